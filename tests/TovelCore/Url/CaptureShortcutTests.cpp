/*
 * Checks the capture shortcut in its stored form, "modifiers:key code", and in the forms derived
 * from it: display text, menu character, and Qt key with modifiers. The modifier number is a sum
 * of bits, 1 Control, 2 Option, 4 Shift and 8 Command, so the default "11:49" is Control, Option
 * and Command with Space.
 */
#include "TovelCore/Url/CaptureShortcut.h"

#include <gtest/gtest.h>

TEST(CaptureShortcut, DecodeFallsBackToTheDefault)
{
    const CaptureShortcut fallback = CaptureShortcut::defaultShortcut;
    EXPECT_EQ(CaptureShortcut::decode(QStringLiteral("11:49")), fallback);
    EXPECT_EQ(CaptureShortcut::decode(QStringLiteral("8:49")), CaptureShortcut(49, {8}));
    EXPECT_EQ(CaptureShortcut::decode(QStringLiteral("13:0")), CaptureShortcut(0, {13}));
    // Shift alone or no modifier is refused, as are a wrong number of fields, blanks, signs,
    // fractions and a code above 65535, the largest a quint16 holds.
    const char *refused[] = {"4:49", "0:49", "49", "1:2:49", ":49", "8:", "x:49", "8:y", "8: 49",
                             " 8:49", "8:65536", "8:-1", "8:4.9", ""};
    for (const char *text : refused)
        EXPECT_EQ(CaptureShortcut::decode(QString::fromUtf8(text)), fallback) << text;
    EXPECT_EQ(CaptureShortcut::decode(std::nullopt), fallback);
    EXPECT_EQ(fallback.encoded(), QStringLiteral("11:49"));
}

TEST(CaptureShortcut, EncodedDecodesToTheSameShortcut)
{
    // Runs through all 16 modifier sums with key codes from both ends of the range. Unacceptable
    // shortcuts are skipped because decode() would answer with the default instead.
    for (int raw = 0; raw < 16; ++raw) {
        for (quint16 code : {quint16(0), quint16(49), quint16(50), quint16(122), quint16(65535)}) {
            const CaptureShortcut shortcut(code, {raw});
            if (shortcut.isAcceptable()) {
                EXPECT_EQ(CaptureShortcut::decode(shortcut.encoded()), shortcut) << raw << ":" << code;
            }
        }
    }
}

TEST(CaptureShortcut, OwnersNamesAndMenuCharacters)
{
    EXPECT_EQ(CaptureShortcut(53, {10}).systemOwner(), QStringLiteral("Force Quit"));
    EXPECT_EQ(CaptureShortcut(49, {10}).systemOwner(), QStringLiteral("Spotlight search in a Finder window"));
    EXPECT_EQ(CaptureShortcut(49, {8}).systemOwner(), QStringLiteral("Spotlight"));
    EXPECT_EQ(CaptureShortcut::defaultShortcut.systemOwner(), std::nullopt);
    // 9 | 4 is 13, Control, Shift and Command. An owner is found by the exact modifier set, so
    // Spotlight's Command with Space does not claim it.
    EXPECT_EQ(CaptureShortcut(49, {9 | 4}).systemOwner(), std::nullopt);

    EXPECT_EQ(CaptureShortcut::defaultShortcut.displayString(), QStringLiteral("\u2303\u2325\u2318Space"));
    // Symbols come in a fixed order, Control, Option, Shift, Command, and then the key.
    EXPECT_EQ(CaptureShortcut(126, {15}).displayString(), QStringLiteral("\u2303\u2325\u21e7\u2318\u2191"));
    // A code without a name still gets readable text but no menu character.
    EXPECT_EQ(CaptureShortcut(10, {8}).displayString(), QStringLiteral("\u2318Key 10"));
    EXPECT_EQ(CaptureShortcut(10, {8}).menuCharacter(), std::nullopt);
    EXPECT_EQ(CaptureShortcut(0, {8}).menuCharacter(), QChar(u'a'));
    EXPECT_EQ(CaptureShortcut(50, {8}).menuCharacter(), QChar(u'`'));
    EXPECT_EQ(CaptureShortcut(49, {8}).menuCharacter(), QChar(u' '));
    EXPECT_EQ(CaptureShortcut(36, {8}).menuCharacter(), std::nullopt);
    EXPECT_EQ(CaptureShortcut(111, {8}).menuCharacter(), std::nullopt);
    EXPECT_EQ(CaptureShortcut::name(22), QStringLiteral("6"));
    EXPECT_EQ(CaptureShortcut::name(117), QStringLiteral("Forward Delete"));
}

TEST(CaptureShortcut, TranslatesToQtKeys)
{
    EXPECT_EQ(CaptureShortcut::qtKey(49), Qt::Key_Space);
    // Codes 51 and 117 are two different delete keys and must not be swapped: backward is
    // Backspace, forward is Delete.
    EXPECT_EQ(CaptureShortcut::qtKey(51), Qt::Key_Backspace);
    EXPECT_EQ(CaptureShortcut::qtKey(117), Qt::Key_Delete);
    EXPECT_EQ(CaptureShortcut::qtKey(22), Qt::Key_6);
    EXPECT_EQ(CaptureShortcut::qtKey(10), std::nullopt);
    EXPECT_EQ(CaptureShortcut::defaultShortcut.qtModifiers(), Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(CaptureShortcut::fromQt(Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier),
              CaptureShortcut::defaultShortcut);
    // Command is Ctrl, Control is Meta: "8:49" is Ctrl+Space, "1:49" Meta+Space.
    EXPECT_EQ(CaptureShortcut::decode(QStringLiteral("8:49")).qtModifiers(), Qt::ControlModifier);
    EXPECT_EQ(CaptureShortcut::decode(QStringLiteral("1:49")).qtModifiers(), Qt::MetaModifier);
    // Shift 4 plus Meta, which is Control 1, gives 5; with Ctrl, which is Command 8, the next line
    // gives 12.
    EXPECT_EQ(CaptureShortcut::fromQt(Qt::Key_K, Qt::ShiftModifier | Qt::MetaModifier), CaptureShortcut(40, {5}));
    EXPECT_EQ(CaptureShortcut::fromQt(Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier), CaptureShortcut(40, {12}));
    // A Qt key with no key code here yields nullopt, not a shortcut with a wrong code.
    EXPECT_EQ(CaptureShortcut::fromQt(Qt::Key_Exclam, Qt::ControlModifier), std::nullopt);
}
