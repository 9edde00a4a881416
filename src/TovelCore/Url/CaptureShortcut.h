#pragma once

#include <QChar>
#include <QString>
#include <Qt>
#include <optional>

// The global hot key that opens the quick-capture panel. The key is kept as a virtual key code of
// the ANSI US keyboard layout (the stored preference format); qtKey() / fromQt() translate it.
class CaptureShortcut {
public:
    // An option set over a signed integer.
    struct Modifiers {
        int rawValue = 0;

        static constexpr int control = 1;
        static constexpr int option = 2;
        static constexpr int shift = 4;
        static constexpr int command = 8;

        bool contains(int members) const { return (rawValue & members) == members; }
        bool operator==(const Modifiers &) const = default;
    };

    static constexpr quint16 spaceKeyCode = 49;
    static constexpr quint16 escapeKeyCode = 53;
    static const CaptureShortcut defaultShortcut;    // Control-Option-Command-Space, stored as 11:49
    static const CaptureShortcut shippedInTwentyFour; // Option-Command-Space: owned by the system
    static QString storageKey() { return QStringLiteral("TovelCaptureShortcut"); }

    CaptureShortcut(quint16 keyCode, Modifiers modifiers) : keyCode(keyCode), modifiers(modifiers) {}

    quint16 keyCode;
    Modifiers modifiers;

    // True when Control, Option or Command is held: Shift alone cannot make a global hot key.
    bool isAcceptable() const { return (modifiers.rawValue & 11) != 0; }
    // The system feature that takes this combination first, phrased to follow "... uses this for ".
    std::optional<QString> systemOwner() const;
    // "<modifiers>:<key code>" in decimal.
    QString encoded() const;
    // The stored form read back; anything unreadable or unacceptable gives the default.
    static CaptureShortcut decode(const std::optional<QString> &stored);
    // The modifier symbols in the order ⌃⌥⇧⌘, then the key's name: "⌃⌥⌘Space".
    QString displayString() const;
    static QString name(quint16 keyCode);
    // The character of a menu key equivalent: a space for Space, the lower-cased key character
    // otherwise; nothing for keys without one (Return, arrows, function keys, unknown codes).
    std::optional<QChar> menuCharacter() const;

    // The Qt key at this key code's position, or nothing for a code with no entry.
    static std::optional<Qt::Key> qtKey(quint16 keyCode);
    // Control, Option, Shift and Command as Meta, Alt, Shift and Ctrl (Command is Ctrl here).
    Qt::KeyboardModifiers qtModifiers() const;
    // A combination pressed in Qt terms; nothing for a key with no key code.
    static std::optional<CaptureShortcut> fromQt(Qt::Key key, Qt::KeyboardModifiers modifiers);

    bool operator==(const CaptureShortcut &) const = default;
};

size_t qHash(const CaptureShortcut &shortcut, size_t seed = 0) noexcept;
