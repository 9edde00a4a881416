// The editor as a user writes in it: notes opened through the switcher, keys to the focus widget,
// what the text view draws and what the autosave writes.
#include "Journey.h"
#include "JourneyEditing.h"

#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/SpellingUnderline.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

// Opens a menu of the main window's menu bar by clicking its title; the menu as it shows.
QMenu *openMenu(Journey &journey, const QString &title)
{
    auto *bar = qobject_cast<QMenuBar *>(journey.mainWindow().menuWidget());
    if (!bar)
        return nullptr;
    for (QAction *action : bar->actions()) {
        if (QString(action->text()).remove(u'&') == title && action->menu()) {
            journey.click(bar, bar->actionGeometry(action).center());
            QMenu *menu = action->menu();
            return Journey::waitUntil([menu] { return menu->isVisible(); }, 3000) ? menu : nullptr;
        }
    }
    return nullptr;
}

// Closes `menu` with Escape, and leaves the menu bar with Escape again where it kept the keys,
// as a user does to get back to the text.
bool closeMenu(Journey &journey, QMenu *menu)
{
    journey.press(Qt::Key_Escape);
    if (!Journey::waitUntil([menu] { return !menu->isVisible(); }, 3000))
        return false;
    if (qobject_cast<QMenuBar *>(Journey::focusWidget()))
        journey.press(Qt::Key_Escape);
    return Journey::waitUntil([] { return !qobject_cast<QMenuBar *>(Journey::focusWidget()); }, 3000);
}

// The menu's items as they read, separators left out.
QStringList itemTitles(const QMenu &menu)
{
    QStringList titles;
    for (QAction *action : menu.actions())
        if (!action->isSeparator() && action->isVisible())
            titles.append(QString(action->text()).remove(u'&'));
    return titles;
}

// The shown widget of `type` whose accessible name is `name`.
template <typename Type>
Type *shownNamed(QWidget *root, const QString &name)
{
    for (Type *widget : root->findChildren<Type *>())
        if (widget->isVisible() && widget->accessibleName() == name)
            return widget;
    return nullptr;
}

} // namespace

// A link to a heading of the same note has no target before its "#": the heading is all it has
// to show, so live preview keeps it as the link's text.
TEST(JourneysEditor, LinksToAHeadingOfTheSameNoteShowTheHeading)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Guide.md"),
                         "# Guide\n\nOpening words.\n\nSee [[#Setup]] first.\n\nThen ![[#Usage]] follows.\n\n"
                         "Or [[#Setup|the set-up]] again.\n\n## Setup\n\nSteps.\n\n## Usage\n\nUse.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Guide"));
    TovelNSTextView *text = journey.textView();
    ASSERT_NE(text, nullptr);
    const struct {
        const char *link;
        const char *shown;
    } cases[] = {{"[[#Setup]]", "Setup"}, {"![[#Usage]]", "Usage"}, {"[[#Setup|the set-up]]", "the set-up"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link);
        const QString link = QString::fromUtf8(c.link);
        const qsizetype at = text->string().indexOf(link);
        ASSERT_GE(at, 0);
        EXPECT_TRUE(Journey::waitUntil([&] { return shownText(*text, {at, link.size()}) == QString::fromUtf8(c.shown); }, 3000))
            << "drawn: " << shownText(*text, {at, link.size()}).toStdString();
    }
    journey.quit();
}

// With the default settings pairing and smart punctuation are both on: a typed pair of double
// quotes comes out curly, its closing half stepped over, and Backspace in an empty pair takes both.
TEST(JourneysEditor, TypedQuotesPairCurlyWithTheDefaultSettings)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Quotes.md"), "# Quotes\n\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Quotes"));
    journey.clickIntoText();
    journey.type(QStringLiteral("She said \"word\" and \""));
    journey.press(Qt::Key_Backspace);
    journey.type(QStringLiteral("left. Code `\"x\"` stays"));
    const QString expected = QStringLiteral("# Quotes\n\nShe said “word” and left. Code `\"x\"` stays");
    EXPECT_EQ(journey.editorText(), expected);
    journey.quit();
    EXPECT_EQ(QString::fromUtf8(journey.readFile(QStringLiteral("Quotes.md"))), expected);
}

// The Edit menu names the step its Undo and Redo would take, as the editor named it, and choosing
// the item takes that step.
TEST(JourneysEditor, TheEditMenuNamesTheStepUndoWouldTake)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Pets.md"), "# Pets\n\nA cat and a cat.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Pets"));
    journey.clickIntoText();
    journey.type(QStringLiteral("More."));

    QMenu *edit = openMenu(journey, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr) << "no Edit menu opened";
    EXPECT_TRUE(itemTitles(*edit).contains(QStringLiteral("Undo Typing"))) << itemTitles(*edit).join(u',').toStdString();
    ASSERT_TRUE(closeMenu(journey, edit)) << "Escape left the menus with the keys";

    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    ASSERT_TRUE(Journey::waitUntil([] { return qobject_cast<QLineEdit *>(Journey::focusWidget()) != nullptr; })) << "the find field has no focus: " << (Journey::focusWidget() ? Journey::focusWidget()->metaObject()->className() : "none");
    journey.type(QStringLiteral("cat"));
    QLineEdit *replacement = shownNamed<QLineEdit>(&journey.mainWindow(), QStringLiteral("Replace"));
    ASSERT_NE(replacement, nullptr) << "no replace field shows";
    journey.click(replacement, replacement->rect().center());
    journey.type(QStringLiteral("dog"));
    QWidget *all = shownNamed<QWidget>(&journey.mainWindow(), QStringLiteral("All"));
    ASSERT_NE(all, nullptr) << "no Replace All button shows";
    journey.click(all, all->rect().center());
    const QString replaced = QStringLiteral("# Pets\n\nA dog and a dog.\nMore.");
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editorText() == replaced; }, 3000)) << journey.editorText().toStdString();
    // Escape closes the bar and gives the keys back to the text.
    journey.press(Qt::Key_Escape);
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == journey.textView(); }, 3000)) << "the text did not get the keys back";

    edit = openMenu(journey, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    QAction *undo = edit->actions().value(0);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(QString(undo->text()).remove(u'&'), QStringLiteral("Undo Replace All"));
    journey.click(edit, edit->actionGeometry(undo).center());
    EXPECT_TRUE(Journey::waitUntil([&] { return journey.editorText() == QStringLiteral("# Pets\n\nA cat and a cat.\nMore."); }, 3000))
        << "choosing the item did not undo: " << journey.editorText().toStdString();

    edit = openMenu(journey, QStringLiteral("Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(itemTitles(*edit).contains(QStringLiteral("Redo Replace All"))) << itemTitles(*edit).join(u',').toStdString();
    ASSERT_TRUE(closeMenu(journey, edit));
    journey.quit();
}

// Return typed inside a misspelt word splits it: the tail on its new line is checked again with
// the edit and keeps no squiggle of the word it was part of.
TEST(JourneysEditor, ReturnInsideAMisspeltWordLeavesNoSquiggleOnItsTail)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Split.md"), "# Split\n\nA wrongold\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Split"));
    TovelNSTextView *text = journey.textView();
    ASSERT_NE(text, nullptr);
    LayoutManager *layout = text->layoutManager();
    const auto squiggledAt = [&](qsizetype at) { return layout->temporaryAttribute(TextAttribute::spellingUnderlineStyle, at).isValid(); };
    ASSERT_TRUE(Journey::waitUntil([&] { return squiggledAt(text->string().indexOf(QStringLiteral("wrongold"))); }, 5000))
        << "no misspelling is underlined (is a dictionary installed?)";

    journey.clickIntoText();
    journey.press(Qt::Key_End, Qt::ControlModifier);
    journey.press(Qt::Key_Left);
    for (int i = 0; i < 3; ++i)
        journey.press(Qt::Key_Left);
    journey.press(Qt::Key_Return);
    ASSERT_TRUE(Journey::waitUntil([&] { return text->string().contains(QStringLiteral("wrong\n")) && text->string().contains(QStringLiteral("\nold")); }, 3000))
        << text->string().toStdString();
    Journey::settle(300);
    const qsizetype tail = text->string().indexOf(QStringLiteral("\nold")) + 1;
    for (qsizetype at = tail; at < tail + 3; ++at)
        EXPECT_FALSE(squiggledAt(at)) << "\"old\" kept the squiggle of the word it was split from, at " << at;
    journey.quit();
}

// The spell checker and the writing aids underline side by side: turning the aids on keeps the
// misspelling squiggles, and turning them off again takes only the aids' own marks away.
TEST(JourneysEditor, WritingAidsLeaveTheSpellingSquigglesAlone)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Aids.md"), "# Aids\n\nThis is teh really very basically good plan.\n\nAnother line.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Aids"));
    TovelNSTextView *text = journey.textView();
    ASSERT_NE(text, nullptr);
    LayoutManager *layout = text->layoutManager();
    const qsizetype typo = text->string().indexOf(QStringLiteral("teh")) + 1;
    const auto squiggled = [&] { return layout->temporaryAttribute(TextAttribute::spellingUnderlineStyle, typo).isValid(); };
    const auto aidsMarked = [&] {
        for (qsizetype at = 0; at < text->string().size(); ++at)
            if (layout->temporaryAttribute(EditorAttribute::writingAidMark, at).isValid())
                return true;
        return false;
    };
    ASSERT_TRUE(Journey::waitUntil(squiggled, 5000)) << "no misspelling is underlined (is a dictionary installed?)";

    const QKeySequence aidsKey(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_D);
    journey.press(aidsKey);
    ASSERT_TRUE(Journey::waitUntil(aidsMarked, 5000)) << "the writing aids marked nothing";
    EXPECT_TRUE(squiggled()) << "the aids took the misspelling's squiggle";

    journey.press(aidsKey);
    ASSERT_TRUE(Journey::waitUntil([&] { return !aidsMarked(); }, 5000)) << "turning the aids off left their marks";
    EXPECT_TRUE(squiggled()) << "turning the aids off wiped the misspelling's squiggle";
    journey.quit();
}

// The formatting bar's first-use hint fades out when its time is up; the bar hidden and shown
// again while it fades brings the hint back whole, and it stays so.
TEST(JourneysEditor, TheFormattingBarsHintComesBackWholeWhenTheBarReturnsAsItFades)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Hint.md"), "# Hint\n\nSome text.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Hint"));
    journey.clickIntoText();
    QLabel *hint = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] {
        for (QLabel *label : journey.mainWindow().findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().endsWith(QStringLiteral(" hides this bar")))
                hint = label;
        }
        return hint != nullptr;
    }));
    const auto drawnOpacity = [&] {
        const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(hint->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    ASSERT_TRUE(Journey::waitUntil([&] { return drawnOpacity() < 1; }, 15000));
    const QKeySequence toggleBar(Qt::META | Qt::CTRL | Qt::Key_B);
    journey.press(toggleBar);
    journey.press(toggleBar);
    Journey::settle(1500);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(drawnOpacity(), 1);
    journey.quit();
}
