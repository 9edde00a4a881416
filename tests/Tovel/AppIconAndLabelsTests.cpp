/*
 * Covers three small parts of the interface: the accessibility label derived from a help text, the
 * selection bar's table of actions, and the app icon view. The first two are compared with tables
 * of expected values. The icon is painted into an image and sampled at chosen pixels, and its test
 * depends on no window icon being set when it begins.
 */
#include "Tovel/Themes/SelectionBarSymbols.h"
#include "Tovel/Themes/TovelAppIcon.h"
#include "Tovel/Themes/TovelControlAccessibility.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelTestSupport.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(TovelControlAccessibility, dropsOnlyATrailingShortcutInParentheses)
{
    // Only a last group in parentheses that reads as a shortcut goes, together with the space
    // before it. "(12)" and "(name)" have no modifier and stay, "Bold(⌘B)" lacks the space, and a
    // blank after the closing parenthesis keeps the whole text. Double spaces inside the text are
    // untouched.
    const struct {
        QString help, label;
    } cases[] = {
        {QStringLiteral("Toggle  bold text (\u2318B)"), QStringLiteral("Toggle  bold text")},
        {QStringLiteral("Toggle  bold text (Ctrl+B)"), QStringLiteral("Toggle  bold text")},
        {QStringLiteral("Outline (Ctrl+Shift+K)"), QStringLiteral("Outline")},
        {QStringLiteral("Raise (\u2325\u21E7\u2303 Up)"), QStringLiteral("Raise")},
        {QStringLiteral("Backlinks (12)"), QStringLiteral("Backlinks (12)")},
        {QStringLiteral("Bold(\u2318B)"), QStringLiteral("Bold(\u2318B)")},
        {QStringLiteral("Sort (name) (\u2318S)"), QStringLiteral("Sort (name)")},
        {QStringLiteral("Sort (\u2318S) (name)"), QStringLiteral("Sort (\u2318S) (name)")},
        {QStringLiteral("Zoom (Alt+Z)"), QStringLiteral("Zoom")},
        {QStringLiteral("Menu (Meta+M)"), QStringLiteral("Menu")},
        {QStringLiteral("Bold (\u2318B) "), QStringLiteral("Bold (\u2318B) ")},
        {QStringLiteral(")"), QStringLiteral(")")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TovelControlAccessibility::label(c.help), c.label) << c.help.toStdString();
}

TEST(SelectionBarSymbols, sixActionsInOrderEachWithABundledSymbol)
{
    const QList<SelectionBarSymbols::Action> &actions = SelectionBarSymbols::actions();
    // Guards the indexing below, which runs to a fixed six.
    ASSERT_EQ(actions.size(), 6);
    const struct {
        const char *symbol, *help;
        const InlineMark &mark;
    } expected[] = {
        {"bold", "Bold", InlineMark::bold},
        {"italic", "Italic", InlineMark::italic},
        {"underline", "Underline", InlineMark::underline},
        {"strikethrough", "Strikethrough", InlineMark::strikethrough},
        {"highlighter", "Highlight", InlineMark::highlight},
        {"chevron.left.forwardslash.chevron.right", "Code", InlineMark::code},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(actions[i].symbol, expected[i].symbol);
        EXPECT_EQ(actions[i].help, expected[i].help);
        EXPECT_EQ(actions[i].mark, expected[i].mark);
        // The symbol name must lead to a real icon, or the button would be blank.
        EXPECT_FALSE(SymbolIcon::named(actions[i].symbol).isNull()) << expected[i].symbol;
    }
}

TEST(TovelAppIcon, withoutAnIconDrawsTheGradientTileAndDoesNotLookAgain)
{
    // This first lookup finds nothing, and that answer is the one kept for the rest of the test.
    EXPECT_FALSE(TovelAppIcon::iconImage().has_value());
    TovelAppIcon icon(64);
    EXPECT_EQ(icon.size(), QSize(64, 64));
    const QImage image = paintedImage(icon);
    // Outside the rounded corner, then the gradient's two ends, then the white symbol in the middle.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // Both points lie 12 pixels in from opposite corners of the 64 pixel tile, where the gradient
    // has already begun to blend, so the match is loose.
    EXPECT_TRUE(near(image.pixelColor(12, 12), ZanthTheme::tovelAccent().resolved(), 40));
    EXPECT_TRUE(near(image.pixelColor(52, 52), ZanthTheme::tovelAccentLight().resolved(), 40));
    int white = 0;
    // Counts near-white pixels in the central 28 by 28 square. More than 20 of those 784 are
    // enough to show a symbol without fixing its shape.
    for (int y = 18; y < 46; ++y)
        for (int x = 18; x < 46; ++x)
            white += image.pixelColor(x, y).lightness() > 240;
    EXPECT_GT(white, 20);

    // An icon that appears later is not picked up: the lookup happened once.
    QPixmap later(32, 32);
    later.fill(Qt::red);
    QGuiApplication::setWindowIcon(QIcon(later));
    EXPECT_FALSE(TovelAppIcon::iconImage().has_value());
    // The window icon belongs to the whole application, so it is emptied again for tests that run
    // later in the process.
    QGuiApplication::setWindowIcon(QIcon());
}
