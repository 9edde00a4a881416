#pragma once

#include <QString>
#include <QStringView>

// Path-name arithmetic on "/"-separated paths, done on the text alone (no file is touched).
// The extension rules are the ones titles and ids are built with: only the last extension
// counts, and a name that is all extension (".md") or ends in a dot has none.
namespace FileName {

// The last path component: "Projects/Plan.md" gives "Plan.md". Trailing slashes are ignored.
QString lastComponent(QStringView path);

// The extension of the last component without the dot, as written: "a.b.MD" gives "MD".
QString pathExtension(QStringView path);

// The last component without its extension: "Meeting 2024.01.05.md" gives "Meeting 2024.01.05".
QString baseName(QStringView path);

} // namespace FileName
