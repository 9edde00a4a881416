#pragma once

#include "Shared/UIComponents/ShortcutKeyLayout.h"

class QWindow;

namespace ShortcutKeyLayout {

// Delivers the key press to the window as if the platform had sent it, shortcuts first, keeping
// the native codes, time and repeat flag.
void deliver(QWindow *window, const KeyEvent &event, quint32 nativeScanCode, quint32 nativeModifiers,
             ulong timestamp);

// Qt's key and modifiers for an event's character and modifier keys.
int qtKey(const QString &character);
Qt::KeyboardModifiers qtModifiers(const KeyEvent &event);

} // namespace ShortcutKeyLayout
