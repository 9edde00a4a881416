/*
 * Stores, shows and translates a hot key made of a key code and a modifier bit set. Two tables
 * carry the knowledge: one ties key codes to names and Qt keys, the other lists combinations the
 * system takes. Preferences enter through decode(), which falls back to the default, and leave
 * through encoded(); key presses enter through fromQt(). The lookups scan the tables from the top,
 * so the first matching row counts.
 */
#include "TovelCore/Url/CaptureShortcut.h"

#include <QHashFunctions>
#include <QStringList>

namespace {

// One row of the key table. The named flag separates keys such as Return, whose name is a word or
// an arrow, from keys whose name is the character itself; menuCharacter() relies on it.
struct Key {
    quint16 code;
    const char16_t *name; // the named key's name, or the character on the key
    bool named;
    Qt::Key qt;
};

// Every key code the shortcut knows: its name or character and its Qt key.
constexpr Key keys[] = {
    {49, u"Space", true, Qt::Key_Space},
    {36, u"Return", true, Qt::Key_Return},
    {76, u"Enter", true, Qt::Key_Enter},
    {48, u"Tab", true, Qt::Key_Tab},
    {51, u"Delete", true, Qt::Key_Backspace},
    {117, u"Forward Delete", true, Qt::Key_Delete},
    {53, u"Escape", true, Qt::Key_Escape},
    {115, u"Home", true, Qt::Key_Home},
    {119, u"End", true, Qt::Key_End},
    {116, u"Page Up", true, Qt::Key_PageUp},
    {121, u"Page Down", true, Qt::Key_PageDown},
    {123, u"\u2190", true, Qt::Key_Left},
    {124, u"\u2192", true, Qt::Key_Right},
    {125, u"\u2193", true, Qt::Key_Down},
    {126, u"\u2191", true, Qt::Key_Up},
    {122, u"F1", true, Qt::Key_F1},
    {120, u"F2", true, Qt::Key_F2},
    {99, u"F3", true, Qt::Key_F3},
    {118, u"F4", true, Qt::Key_F4},
    {96, u"F5", true, Qt::Key_F5},
    {97, u"F6", true, Qt::Key_F6},
    {98, u"F7", true, Qt::Key_F7},
    {100, u"F8", true, Qt::Key_F8},
    {101, u"F9", true, Qt::Key_F9},
    {109, u"F10", true, Qt::Key_F10},
    {103, u"F11", true, Qt::Key_F11},
    {111, u"F12", true, Qt::Key_F12},
    {0, u"A", false, Qt::Key_A},
    {1, u"S", false, Qt::Key_S},
    {2, u"D", false, Qt::Key_D},
    {3, u"F", false, Qt::Key_F},
    {4, u"H", false, Qt::Key_H},
    {5, u"G", false, Qt::Key_G},
    {6, u"Z", false, Qt::Key_Z},
    {7, u"X", false, Qt::Key_X},
    {8, u"C", false, Qt::Key_C},
    {9, u"V", false, Qt::Key_V},
    {11, u"B", false, Qt::Key_B},
    {12, u"Q", false, Qt::Key_Q},
    {13, u"W", false, Qt::Key_W},
    {14, u"E", false, Qt::Key_E},
    {15, u"R", false, Qt::Key_R},
    {16, u"Y", false, Qt::Key_Y},
    {17, u"T", false, Qt::Key_T},
    {18, u"1", false, Qt::Key_1},
    {19, u"2", false, Qt::Key_2},
    {20, u"3", false, Qt::Key_3},
    {21, u"4", false, Qt::Key_4},
    {22, u"6", false, Qt::Key_6},
    {23, u"5", false, Qt::Key_5},
    {24, u"=", false, Qt::Key_Equal},
    {25, u"9", false, Qt::Key_9},
    {26, u"7", false, Qt::Key_7},
    {27, u"-", false, Qt::Key_Minus},
    {28, u"8", false, Qt::Key_8},
    {29, u"0", false, Qt::Key_0},
    {30, u"]", false, Qt::Key_BracketRight},
    {31, u"O", false, Qt::Key_O},
    {32, u"U", false, Qt::Key_U},
    {33, u"[", false, Qt::Key_BracketLeft},
    {34, u"I", false, Qt::Key_I},
    {35, u"P", false, Qt::Key_P},
    {37, u"L", false, Qt::Key_L},
    {38, u"J", false, Qt::Key_J},
    {39, u"'", false, Qt::Key_Apostrophe},
    {40, u"K", false, Qt::Key_K},
    {41, u";", false, Qt::Key_Semicolon},
    {42, u"\\", false, Qt::Key_Backslash},
    {43, u",", false, Qt::Key_Comma},
    {44, u"/", false, Qt::Key_Slash},
    {45, u"N", false, Qt::Key_N},
    {46, u"M", false, Qt::Key_M},
    {47, u".", false, Qt::Key_Period},
    {50, u"`", false, Qt::Key_QuoteLeft},
};

// A decimal number as the stored form writes it: an optional sign and digits, nothing else
// (QString::toInt alone would also take surrounding white space).
bool isDecimal(const QString &text)
{
    const qsizetype start = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Catches both the empty string and a lone sign.
    if (start == text.size())
        return false;
    // The range test admits ASCII digits only, not the digits of other scripts.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Null for a code without a row; otherwise a pointer into the static table, which the caller
// doesn't own.
const Key *keyFor(quint16 code)
{
    for (const Key &key : keys) {
        if (key.code == code)
            return &key;
    }
    return nullptr;
}

// A combination the system claims, with modifiers as the sum of the Modifiers bits.
struct Owner {
    quint16 code;
    int modifiers;
    const char16_t *owner;
};

// For example, {20, 12} is the key "3" with Shift (4) and Command (8).
constexpr Owner owners[] = {
    {49, 8, u"Spotlight"},
    {49, 9, u"the Character Viewer"},
    {49, 10, u"Spotlight search in a Finder window"},
    {49, 1, u"the previous input source"},
    {49, 3, u"the next input source"},
    {48, 8, u"the application switcher"},
    {20, 12, u"a screenshot of the screen"},
    {21, 12, u"a screenshot of a selection"},
    {23, 12, u"the screenshot and recording panel"},
    {53, 10, u"Force Quit"},
};

} // namespace

// 11 is Control (1) + Option (2) + Command (8).
const CaptureShortcut CaptureShortcut::defaultShortcut(spaceKeyCode, {11});
// 10 is Option (2) + Command (8), which has a row in the owners table.
const CaptureShortcut CaptureShortcut::shippedInTwentyFour(spaceKeyCode, {10});

std::optional<QString> CaptureShortcut::systemOwner() const
{
    for (const Owner &o : owners) {
        // The modifiers must match exactly: Space with 10 has an owner, while Space with 11 has
        // none because of the added Control.
        if (o.code == keyCode && o.modifiers == modifiers.rawValue)
            return QString::fromUtf16(o.owner);
    }
    return std::nullopt;
}

QString CaptureShortcut::encoded() const
{
    return QString::number(modifiers.rawValue) + QLatin1Char(':') + QString::number(keyCode);
}

CaptureShortcut CaptureShortcut::decode(const std::optional<QString> &stored)
{
    if (!stored)
        return defaultShortcut;
    // "11:49" gives two pieces, modifiers 11 and code 49. An empty string gives one piece and
    // "1:2:3" three, so both end in the default.
    const QStringList pieces = stored->split(QLatin1Char(':'));
    if (pieces.size() != 2 || !isDecimal(pieces[0]) || !isDecimal(pieces[1]))
        return defaultShortcut;
    // Digits alone don't guarantee a fit: the code 65536 passes isDecimal() but overflows
    // toUShort(), as a negative code fails it.
    bool modifiersOk = false;
    bool codeOk = false;
    const int raw = pieces[0].toInt(&modifiersOk, 10);
    const ushort code = pieces[1].toUShort(&codeOk, 10);
    if (!modifiersOk || !codeOk)
        return defaultShortcut;
    const CaptureShortcut shortcut(code, {raw});
    // "4:49" is refused here, since 4 & 11 is 0 (Shift alone). A code without a table row is still
    // accepted and is shown by name() as "Key" and its number.
    return shortcut.isAcceptable() ? shortcut : defaultShortcut;
}

QString CaptureShortcut::displayString() const
{
    QString text;
    if (modifiers.contains(Modifiers::control))
        text += QChar(0x2303);
    if (modifiers.contains(Modifiers::option))
        text += QChar(0x2325);
    if (modifiers.contains(Modifiers::shift))
        text += QChar(0x21E7);
    if (modifiers.contains(Modifiers::command))
        text += QChar(0x2318);
    return text + name(keyCode);
}

QString CaptureShortcut::name(quint16 keyCode)
{
    if (const Key *key = keyFor(keyCode))
        return QString::fromUtf16(key->name);
    return QStringLiteral("Key ") + QString::number(keyCode);
}

std::optional<QChar> CaptureShortcut::menuCharacter() const
{
    // Space is a named key in the table, so it has to be answered before the named test below
    // would reject it.
    if (keyCode == spaceKeyCode)
        return QLatin1Char(' ');
    const Key *key = keyFor(keyCode);
    if (!key || key->named)
        return std::nullopt;
    // Lower-casing changes letters only; "1" or "=" comes back as it is.
    return QString::fromUtf16(key->name).toLower().at(0);
}

std::optional<Qt::Key> CaptureShortcut::qtKey(quint16 keyCode)
{
    if (const Key *key = keyFor(keyCode))
        return key->qt;
    // An accepted shortcut can still lack a Qt key, so callers must handle the absent value.
    return std::nullopt;
}

Qt::KeyboardModifiers CaptureShortcut::qtModifiers() const
{
    Qt::KeyboardModifiers result;
    // Command is Ctrl and Control is Meta, as in every other shortcut of the application.
    if (modifiers.contains(Modifiers::control))
        result |= Qt::MetaModifier;
    if (modifiers.contains(Modifiers::option))
        result |= Qt::AltModifier;
    if (modifiers.contains(Modifiers::shift))
        result |= Qt::ShiftModifier;
    if (modifiers.contains(Modifiers::command))
        result |= Qt::ControlModifier;
    return result;
}

// The inverse of qtKey() and qtModifiers(). Ctrl+Alt+Space in Qt terms gives 8 | 2 = 10 with code
// 49. The result isn't tested with isAcceptable(), so a key with Shift alone, or with no modifier,
// also comes back as a shortcut.
std::optional<CaptureShortcut> CaptureShortcut::fromQt(Qt::Key qtKey, Qt::KeyboardModifiers qtModifiers)
{
    for (const Key &key : keys) {
        if (key.qt != qtKey)
            continue;
        // Qt modifiers other than these four, such as the keypad flag, are dropped.
        int raw = 0;
        if (qtModifiers & Qt::MetaModifier)
            raw |= Modifiers::control;
        if (qtModifiers & Qt::AltModifier)
            raw |= Modifiers::option;
        if (qtModifiers & Qt::ShiftModifier)
            raw |= Modifiers::shift;
        if (qtModifiers & Qt::ControlModifier)
            raw |= Modifiers::command;
        return CaptureShortcut(key.code, {raw});
    }
    return std::nullopt;
}

// Hashes the same two fields that operator== compares, so equal shortcuts hash alike for a given
// seed.
size_t qHash(const CaptureShortcut &shortcut, size_t seed) noexcept
{
    return qHashMulti(seed, shortcut.keyCode, shortcut.modifiers.rawValue);
}
