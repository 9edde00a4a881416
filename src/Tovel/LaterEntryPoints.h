#pragma once

#include <QDateTime>
#include <QString>

// Entry points the start-up calls into parts of the shell that come later. Each is a stand-in that
// does nothing until its part lands and replaces it here.

// Lets Ctrl shortcuts follow the key positions of a Latin layout (X11 only).
namespace ShortcutKeyLayout {
inline void installEventNormalizer(const QString &defaultsKey) { Q_UNUSED(defaultsKey); }
} // namespace ShortcutKeyLayout
