/*
 * Turns a key event into the character a shortcut should see. normalized() is the entry point: it
 * picks out the Ctrl presses that carry text, asks shortcutCharacter() for the character and
 * decides whether it replaces the event's own text. shortcutCharacter() tries its sources in a
 * fixed order: the US position of a letter, the typed text, the ASCII layout passed in, then the
 * US position again as a fallback. Two constant tables hold the key codes, and the only outside
 * state is the preference that mode() reads.
 */
#include "Shared/UIComponents/ShortcutKeyLayout.h"

#include "TovelCore/Support/Preferences.h"

namespace ShortcutKeyLayout {

namespace {

// One Unicode scalar from 0x20 to 0x7E.
bool isPrintableAscii(const QString &text)
{
    return text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() <= 0x7E;
}

// Its first scalar above ASCII and below the block some platforms use for function keys.
bool isNonAsciiText(const QString &text)
{
    // Works on the first code point rather than the first UTF-16 unit, so a surrogate pair is
    // judged as one character. Empty text is not counted as non-ASCII.
    if (text.isEmpty())
        return false;
    const char32_t first = text.toUcs4().value(0);
    return first >= 0x80 && first <= 0xF6FF;
}

// One pair serves both directions: keyCodeFromX11() and x11FromKeyCode() scan the same table, so
// each code may appear once on either side.
struct X11Key {
    quint32 x11;
    quint16 code;
};

// X11 (evdev + 8) → US ANSI key codes, for the character keys and the keys shortcuts use most.
constexpr X11Key x11Keys[] = {
    {38, 0},   {56, 11},  {54, 8},   {40, 2},   {26, 14},  {41, 3},   {42, 5},   {43, 4},   {31, 34},
    {44, 38},  {45, 40},  {46, 37},  {58, 46},  {57, 45},  {32, 31},  {33, 35},  {24, 12},  {27, 15},
    {39, 1},   {28, 17},  {30, 32},  {55, 9},   {25, 13},  {53, 7},   {29, 16},  {52, 6},   {19, 29},
    {10, 18},  {11, 19},  {12, 20},  {13, 21},  {14, 23},  {15, 22},  {16, 26},  {17, 28},  {18, 25},
    {20, 27},  {21, 24},  {34, 33},  {35, 30},  {47, 41},  {48, 39},  {59, 43},  {60, 47},  {61, 44},
    {51, 42},  {49, 50},
    // Return, tab, space, backspace, escape, forward delete, arrows.
    {36, 36},  {23, 48},  {65, 49},  {22, 51},  {9, 53},   {119, 117}, {113, 123}, {114, 124}, {116, 125},
    {111, 126},
};

} // namespace

const QHash<quint16, QString> &qwertyLetter()
{
    static const QHash<quint16, QString> table = [] {
        const std::pair<quint16, const char *> pairs[] = {
            {0, "a"},  {11, "b"}, {8, "c"},  {2, "d"},  {14, "e"}, {3, "f"},  {5, "g"},  {4, "h"},  {34, "i"},
            {38, "j"}, {40, "k"}, {37, "l"}, {46, "m"}, {45, "n"}, {31, "o"}, {35, "p"}, {12, "q"}, {15, "r"},
            {1, "s"},  {17, "t"}, {32, "u"}, {9, "v"},  {13, "w"}, {7, "x"},  {16, "y"}, {6, "z"},  {29, "0"},
            {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {23, "5"}, {22, "6"}, {26, "7"}, {28, "8"}, {25, "9"},
            {27, "-"}, {24, "="}, {33, "["}, {30, "]"}, {41, ";"}, {39, "'"}, {43, ","}, {47, "."}, {44, "/"},
            {42, "\\"}, {50, "`"},
        };
        QHash<quint16, QString> result;
        for (const auto &[code, character] : pairs)
            result.insert(code, QString::fromLatin1(character));
        return result;
    }();
    return table;
}

std::optional<quint16> keyCodeFromX11(quint32 x11KeyCode)
{
    for (const X11Key &key : x11Keys)
        if (key.x11 == x11KeyCode)
            return key.code;
    return std::nullopt;
}

std::optional<quint32> x11FromKeyCode(quint16 keyCode)
{
    for (const X11Key &key : x11Keys)
        if (key.code == keyCode)
            return key.x11;
    return std::nullopt;
}

Mode mode(const QString &defaultsKey)
{
    // A preference without a boolean value counts as off.
    return Preferences::standard().boolValue(defaultsKey).value_or(false) ? Mode::qwertyPosition
                                                                          : Mode::layoutCharacter;
}

std::optional<QString> shortcutCharacter(const KeyEvent &event, Mode mode, const AsciiLayout &asciiLayout)
{
    if (event.type == KeyEvent::Type::other)
        return std::nullopt;
    const std::optional<QString> base = event.charactersIgnoringModifiers.isEmpty()
                                            ? std::nullopt
                                            : std::optional<QString>(event.charactersIgnoringModifiers.toLower());
    const auto position = qwertyLetter().constFind(event.keyCode);
    // Only letters are pinned to their US position; digits and punctuation fall through to the
    // layout. On Dvorak the key with code 8 types "j", yet this returns "c".
    if (mode == Mode::qwertyPosition && position != qwertyLetter().cend()) {
        const QChar first = position->at(0);
        if (first >= u'a' && first <= u'z')
            return *position;
    }
    // With Alt or Meta held the typed text may be a symbol of that combination, so it is trusted
    // only without them.
    if (!event.option && !event.control) {
        const QString typed = event.characters.toLower();
        if (isPrintableAscii(typed))
            return typed;
    }
    if (base && isNonAsciiText(*base)) {
        if (asciiLayout)
            if (const std::optional<QString> ascii = asciiLayout(event.keyCode))
                if (isPrintableAscii(ascii->toLower()))
                    return ascii->toLower();
        // Last resort when the ASCII layout gives nothing printable: Cyrillic "с" on code 8
        // becomes "c".
        if (position != qwertyLetter().cend())
            return *position;
    }
    return base;
}

KeyEvent normalized(const KeyEvent &event, Mode mode, const AsciiLayout &asciiLayout)
{
    if (event.type != KeyEvent::Type::keyDown || !event.command)
        return event;
    const QString &typed = event.charactersIgnoringModifiers;
    if (typed.isEmpty())
        return event;
    std::optional<QString> character = shortcutCharacter(event, mode, asciiLayout);
    // Comparing with the lower-cased text keeps a press that already types the right character
    // from being rewritten.
    if (!character || !isPrintableAscii(*character) || *character == typed.toLower())
        return event;
    // In this mode a key that types ASCII is left alone even if the character differs: Shift+1 on
    // a US layout gives "!" against "1", and the event stays as it came.
    if (mode == Mode::layoutCharacter && !isNonAsciiText(typed))
        return event;
    // shortcutCharacter() answers in lower case, so Shift has to be put back into the text.
    if (event.shift)
        character = character->toUpper();
    KeyEvent result = event;
    result.characters = *character;
    result.charactersIgnoringModifiers = *character;
    return result;
}

} // namespace ShortcutKeyLayout
