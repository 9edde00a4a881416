#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// Gives Ctrl shortcuts a usable ASCII character whatever the keyboard layout: with a layout that
// types no Latin letters, Ctrl plus the key at the US position of C arrives as Ctrl+C; with the
// preference on, letters keep their US (QWERTY) positions on layouts that move them.
//
// Key codes are the US ANSI virtual key codes the shortcut tables were written for; X11 key codes
// are turned into them by one fixed table. Ctrl stands for Command, Alt for Option, Meta for
// Control.
namespace ShortcutKeyLayout {

enum class Mode { layoutCharacter, qwertyPosition };

// A key event as the rules see it. Function and arrow keys carry no characters.
struct KeyEvent {
    enum class Type { keyDown, keyUp, other };
    Type type = Type::keyDown;
    quint16 keyCode = 0;
    bool command = false;
    bool option = false;
    bool control = false;
    bool shift = false;
    // The text typed with the modifiers applied, and the text the key types without them.
    QString characters;
    QString charactersIgnoringModifiers;
    bool isRepeat = false;

    friend bool operator==(const KeyEvent &, const KeyEvent &) = default;
};

// The character a key types in the current ASCII-capable layout with no modifiers.
using AsciiLayout = std::function<std::optional<QString>(quint16 keyCode)>;

// The 47 character keys of the US ANSI keyboard: key code → the character it types on a US layout.
const QHash<quint16, QString> &qwertyLetter();

// The US ANSI key code of an X11 key code (evdev + 8); absent for keys the table lacks.
std::optional<quint16> keyCodeFromX11(quint32 x11KeyCode);
std::optional<quint32> x11FromKeyCode(quint16 keyCode);

// `qwertyPosition` when the preference holds true, read at each call.
Mode mode(const QString &defaultsKey);

// The lower-case shortcut character of the event under the mode; absent for events that are not
// key presses or releases.
std::optional<QString> shortcutCharacter(const KeyEvent &event, Mode mode, const AsciiLayout &asciiLayout);

// The event with the shortcut character as its text, for Ctrl key presses the mode improves;
// every other event comes back unchanged.
KeyEvent normalized(const KeyEvent &event, Mode mode, const AsciiLayout &asciiLayout);

// Watches the application's X11 key presses and delivers the normalised ones in their place,
// reading the preference at every press. Once per process; later calls do nothing, whatever their
// key. Without X11 (Wayland, offscreen) nothing is installed. Returns whether it installed now.
bool installEventNormalizer(const QString &defaultsKey);

} // namespace ShortcutKeyLayout
