/*
 * Checks how a Ctrl key press on a non-Latin or rearranged keyboard becomes the character its
 * shortcut expects. Presses are built by hand and given to normalized() with a mode and an
 * AsciiLayout, a function from a key code to the ASCII text of that key, or none. Further cases
 * use keymaps compiled by xkbcommon in place of the hand-made layouts, convert between the two key
 * code numberings, and deliver an event to a real window. The mode is read from shared
 * preferences, which the case that writes them leaves at false.
 */
#include "Shared/UIComponents/ShortcutKeyDelivery.h"
#include "Shared/UIComponents/ShortcutKeyLayout.h"
#include "Shared/UIComponents/XkbAsciiLayout.h"

#include "TovelCore/Support/Preferences.h"

#include <QAction>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QWidget>

#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

using namespace ShortcutKeyLayout;

namespace {

// US ANSI key codes used below.
constexpr quint16 keyA = 0, keyQ = 12, keyC = 8, key1 = 18, keyLeft = 123, keyF5 = 96;

// Fills both character fields alike, as for a press without Shift or Alt; cases where they differ
// overwrite one of them afterwards.
KeyEvent press(quint16 code, const QString &typed, bool command = true)
{
    KeyEvent event;
    event.keyCode = code;
    event.command = command;
    event.characters = typed;
    event.charactersIgnoringModifiers = typed;
    return event;
}

// The layouts the cases type on, by key code: what each key types with no modifiers.
AsciiLayout layout(QHash<quint16, QString> keys)
{
    // The table is captured by value because the returned function outlives the parameter.
    return [keys](quint16 code) -> std::optional<QString> {
        // QHash::value() gives an empty string for a missing key, which would pass for an answer,
        // so absence is turned into nullopt first.
        if (!keys.contains(code))
            return std::nullopt;
        return keys.value(code);
    };
}

const AsciiLayout usLayout = [](quint16 code) -> std::optional<QString> {
    if (!qwertyLetter().contains(code))
        return std::nullopt;
    return qwertyLetter().value(code);
};
// French AZERTY: A and Q swap places, the digit row types symbols.
const AsciiLayout azerty = layout({{keyA, "q"}, {keyQ, "a"}, {keyC, "c"}, {key1, "&"}});
// Answers for no key, which forces normalized() back on the US position.
const AsciiLayout nothingAscii = [](quint16) { return std::optional<QString>(); };

// Owns one reference to the context and one to the keymap and drops both at the end of the scope.
// A copy would release the same pointers twice, so keep it as a plain local.
struct ScopedXkb {
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap *keymap = nullptr;
    explicit ScopedXkb(const char *layouts)
    {
        // The layouts are a comma-separated list whose order counts: "ru,us" puts Russian first.
        xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
        keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~ScopedXkb()
    {
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
    }
};

} // namespace

TEST(ShortcutKeyLayout, normalisesCtrlShortcutsByTheRulesOfEachMode)
{
    // This is the Cyrillic letter, which only looks like a Latin c. Typing the Latin one here
    // would turn the case into the unchanged one.
    KeyEvent russianC = press(keyC, QStringLiteral("с"));
    KeyEvent azertyA = press(keyQ, QStringLiteral("a"));
    KeyEvent azertyDigit = press(key1, QStringLiteral("&"));
    KeyEvent shifted = press(keyC, QStringLiteral("С"));
    // With Shift the two fields differ: the capital in one, the small letter in the other.
    shifted.charactersIgnoringModifiers = QStringLiteral("с");
    shifted.shift = true;
    KeyEvent withAlt = press(keyC, QStringLiteral("©"));
    withAlt.charactersIgnoringModifiers = QStringLiteral("с");
    withAlt.option = true;

    // For example, azertyA is key 12 typing "a". By character it stays "a", while by position key
    // 12 is Q on a US keyboard, so "q" is expected.
    const struct {
        const char *name;
        KeyEvent event;
        Mode mode;
        AsciiLayout ascii;
        QString expected; // empty: unchanged
    } cases[] = {
        {"Russian C from the ASCII layout", russianC, Mode::layoutCharacter, usLayout, "c"},
        {"Russian C from the US position", russianC, Mode::layoutCharacter, nothingAscii, "c"},
        {"AZERTY A stays A", azertyA, Mode::layoutCharacter, azerty, ""},
        {"AZERTY by position: Q", azertyA, Mode::qwertyPosition, azerty, "q"},
        {"a digit key is not moved by position", azertyDigit, Mode::qwertyPosition, azerty, ""},
        {"Ctrl+Shift gives the capital", shifted, Mode::layoutCharacter, usLayout, "C"},
        {"Alt's character is not taken", withAlt, Mode::layoutCharacter, usLayout, "c"},
        {"an arrow", press(keyLeft, QString()), Mode::qwertyPosition, usLayout, ""},
        {"a function key", press(keyF5, QString()), Mode::layoutCharacter, usLayout, ""},
        {"already the shortcut character", press(keyC, QStringLiteral("c")), Mode::qwertyPosition, usLayout, ""},
        {"without Ctrl", press(keyC, QStringLiteral("с"), false), Mode::layoutCharacter, usLayout, ""},
    };
    for (const auto &c : cases) {
        const KeyEvent result = normalized(c.event, c.mode, c.ascii);
        if (c.expected.isEmpty()) {
            // Compares the whole event, so an unchanged result may not differ in any field that
            // takes part in the comparison.
            EXPECT_EQ(result, c.event) << c.name;
        } else {
            EXPECT_EQ(result.characters, c.expected) << c.name;
            EXPECT_EQ(result.charactersIgnoringModifiers, c.expected) << c.name;
            EXPECT_EQ(result.keyCode, c.event.keyCode) << c.name;
            EXPECT_EQ(result.shift, c.event.shift) << c.name;
        }
    }
    // A release is left alone by normalized(), yet shortcutCharacter() still answers for it; for
    // an event of type other it gives none.
    KeyEvent release = russianC;
    release.type = KeyEvent::Type::keyUp;
    EXPECT_EQ(normalized(release, Mode::layoutCharacter, usLayout), release);
    EXPECT_EQ(shortcutCharacter(release, Mode::layoutCharacter, usLayout), QStringLiteral("c"));
    KeyEvent other = russianC;
    other.type = KeyEvent::Type::other;
    EXPECT_EQ(shortcutCharacter(other, Mode::layoutCharacter, usLayout), std::nullopt);
}

TEST(ShortcutKeyLayout, tablesAndTheModePreference)
{
    EXPECT_EQ(qwertyLetter().size(), 47);
    EXPECT_EQ(qwertyLetter().value(50), "`");
    EXPECT_EQ(qwertyLetter().value(42), "\\");
    // Every character key round-trips through its X11 key code.
    for (auto it = qwertyLetter().cbegin(); it != qwertyLetter().cend(); ++it) {
        const std::optional<quint32> x11 = x11FromKeyCode(it.key());
        ASSERT_TRUE(x11.has_value()) << it.value().toStdString();
        EXPECT_EQ(keyCodeFromX11(*x11), it.key());
    }
    // X11 numbers the C key 54, the evdev code 46 plus 8, while the table calls it 8.
    EXPECT_EQ(keyCodeFromX11(54), keyC);

    const QString key = QStringLiteral("TovelShortcutsUseQWERTYKeyPositions");
    // Read before the key is written here, so a missing value has to count like false.
    EXPECT_EQ(mode(key), Mode::layoutCharacter);
    Preferences::standard().setValue(key, true);
    EXPECT_EQ(mode(key), Mode::qwertyPosition);
    Preferences::standard().setValue(key, false);
    EXPECT_EQ(mode(key), Mode::layoutCharacter);
}

TEST(XkbAsciiLayout, takesTheFirstLayoutThatTypesAsciiForTheKey)
{
    const struct {
        const char *layouts;
        quint16 key;
        std::optional<QString> expected;
    } cases[] = {
        {"us,ru", keyC, QStringLiteral("c")},
        {"ru,us", keyC, QStringLiteral("c")},
        {"fr", keyQ, QStringLiteral("a")},
        {"fr", keyA, QStringLiteral("q")},
        {"ru", keyC, std::nullopt},
        {"us", keyLeft, std::nullopt},
    };
    for (const auto &c : cases) {
        ScopedXkb xkb(c.layouts);
        // Stops before the lookup when the keymap could not be compiled, for instance without
        // keyboard data installed.
        ASSERT_NE(xkb.keymap, nullptr) << c.layouts;
        EXPECT_EQ(XkbAsciiLayout::character(xkb.keymap, c.key), c.expected) << c.layouts << " " << c.key;
    }
    // Nothing ASCII on the Russian layout: the US position answers.
    ScopedXkb russian("ru");
    const KeyEvent result = normalized(press(keyC, QStringLiteral("с")), Mode::layoutCharacter,
                                       [&](quint16 code) { return XkbAsciiLayout::character(russian.keymap, code); });
    EXPECT_EQ(result.characters, "c");
}

TEST(ShortcutKeyLayout, aRedeliveredKeyTriggersTheShortcutAndInstallingWithoutX11DoesNothing)
{
    QWidget window;
    auto *copy = new QAction(&window);
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // With this context the shortcut does not hinge on which window is active.
    copy->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(copy);
    // The window has to be shown before deliver(), since windowHandle() is null until the native
    // window exists.
    window.show();
    QSignalSpy triggered(copy, &QAction::triggered);
    KeyEvent event = press(keyC, QStringLiteral("c"));
    EXPECT_EQ(qtKey(event.characters), Qt::Key_C);
    EXPECT_EQ(qtModifiers(event), Qt::ControlModifier);
    deliver(window.windowHandle(), event, 54, 4, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(triggered.count(), 1);

    // The offscreen platform has no X11: nothing is installed, now or on a later call.
    EXPECT_FALSE(installEventNormalizer(QStringLiteral("TovelShortcutsUseQWERTYKeyPositions")));
    EXPECT_FALSE(installEventNormalizer(QStringLiteral("another")));
}
