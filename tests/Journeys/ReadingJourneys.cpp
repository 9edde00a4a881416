// The reading view and the text's own links as a user reaches them: Read with Ctrl+2, clicks where
// the thing is drawn, keys to the focus widget.
#include "Journey.h"

#include "Shared/MarkdownReading/CalloutBlockView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "Tovel/Reading/ReadingView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

ReadingView *shownReadingView(Journey &journey)
{
    for (ReadingView *view : journey.mainWindow().findChildren<ReadingView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// Where the character at `index` of a text view is drawn, in its viewport's coordinates.
QPoint whereDrawn(const TextView &view, qsizetype index)
{
    const QRectF box = view.layoutManager()->boundingRectForGlyphRange({index, 1}, view.textContainer());
    return view.viewportPoint(box.center() + view.textContainerOrigin()).toPoint();
}

// The shown text view inside `root` whose text holds `needle`.
TextView *shownTextHolding(QWidget *root, const QString &needle)
{
    for (TextView *view : root->findChildren<TextView *>())
        if (view->isVisible() && view->string().contains(needle))
            return view;
    return nullptr;
}

// The text the sidebar's tag filter chip names, or empty when no chip is shown.
QString shownTagChip(Journey &journey)
{
    const QString prefix = QStringLiteral("Remove tag filter ");
    for (QWidget *widget : journey.mainWindow().findChildren<QWidget *>())
        if (widget->isVisible() && widget->accessibleName().startsWith(prefix))
            return widget->accessibleName().mid(prefix.size());
    return QString();
}

} // namespace

// A nested tag names the whole path: clicking it, in the reading view or with Ctrl in the editor,
// filters the sidebar by all of it and not by its last part.
TEST(JourneysReading, ClickingANestedTagFiltersTheSidebarByTheWholeTag)
{
    struct Case {
        const char *name;
        bool read;
    };
    for (const Case &c : {Case{"Read", true}, Case{"Write", false}}) {
        SCOPED_TRACE(c.name);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Tagged.md"), "# Tagged\n\nFiled under #project/alpha today.\n"},
                            {QStringLiteral("Other.md"), "Also #alpha here.\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Tagged"));

        TextView *text = nullptr;
        if (c.read) {
            journey.press(Qt::Key_2, Qt::ControlModifier);
            ASSERT_TRUE(Journey::waitUntil([&] { return shownReadingView(journey) != nullptr; })) << "Ctrl+2 showed no reading view";
            ASSERT_TRUE(Journey::waitUntil([&] { return (text = shownTextHolding(shownReadingView(journey), QStringLiteral("#project/alpha"))); }))
                << "the reading view draws no tag";
        } else {
            text = journey.textView();
        }
        ASSERT_NE(text, nullptr);
        const qsizetype at = text->string().indexOf(QStringLiteral("#project/alpha")) + 3;
        journey.click(text->viewport(), whereDrawn(*text, at), Qt::LeftButton,
                      c.read ? Qt::NoModifier : Qt::ControlModifier);

        ASSERT_TRUE(Journey::waitUntil([&] { return !shownTagChip(journey).isEmpty(); }, 3000)) << "no tag filter shows";
        EXPECT_EQ(shownTagChip(journey), QStringLiteral("#project/alpha"));
        EXPECT_EQ(journey.app().store().sidebarTagFilter().value_or(QString()), QStringLiteral("project/alpha"));
        journey.quit();
    }
}

// A callout's kind is a word as users write them, hyphens, digits and underscores included: the
// editor styles the header as a callout and Read draws a callout card, not a plain quote.
TEST(JourneysReading, CalloutKindsWithHyphensAndUnderscoresAreCallouts)
{
    const QStringList kinds{QStringLiteral("my-tip"), QStringLiteral("warning-sign"), QStringLiteral("side_note2")};
    QByteArray note = "# Kinds\n";
    for (const QString &kind : kinds)
        note += "\n> [!" + kind.toUtf8() + "] About " + kind.toUtf8() + "\n> Body of " + kind.toUtf8() + ".\n";
    Journey journey;
    journey.writeFiles({{QStringLiteral("Kinds.md"), note}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Kinds"));

    TovelNSTextView *text = journey.textView();
    ASSERT_NE(text, nullptr);
    for (const QString &kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        const qsizetype header = text->string().indexOf(QStringLiteral("> [!") + kind);
        ASSERT_GE(header, 0);
        EXPECT_EQ(text->textStorage()->attribute(EditorAttribute::tovelCalloutKind, header).string().value_or(QString()), kind);
    }

    journey.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(Journey::waitUntil([&] { return shownReadingView(journey) != nullptr; })) << "Ctrl+2 showed no reading view";
    QStringList titles;
    ASSERT_TRUE(Journey::waitUntil([&] {
        titles.clear();
        for (CalloutBlockView *card : shownReadingView(journey)->findChildren<CalloutBlockView *>())
            if (card->isVisible())
                titles.append(card->callout().title);
        return titles.size() == kinds.size();
    }, 3000)) << "callout cards shown: " << titles.join(u',').toStdString();
    for (const QString &kind : kinds)
        EXPECT_TRUE(titles.contains(QStringLiteral("About ") + kind)) << kind.toStdString();
    journey.quit();
}

// In Read the page keys move the page: Page Down and Page Up by a screen, End to the bottom and
// Home back to the top, sent to whatever has the keys after Ctrl+2.
TEST(JourneysReading, PageKeysScrollTheReadingView)
{
    QByteArray note = "# Long\n";
    for (int i = 1; i <= 150; ++i)
        note += "\nParagraph " + QByteArray::number(i) + " of a long note, with [[Other]] to follow.\n";
    Journey journey;
    journey.writeFiles({{QStringLiteral("Long.md"), note}, {QStringLiteral("Other.md"), "Other.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Long"));
    journey.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(Journey::waitUntil([&] { return shownReadingView(journey) != nullptr; })) << "Ctrl+2 showed no reading view";
    QScrollBar *bar = shownReadingView(journey)->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(Journey::waitUntil([&] { return bar->maximum() > 3 * bar->pageStep(); })) << "the page never grew longer than the window";
    Journey::settle(200);
    ASSERT_EQ(bar->value(), 0);

    journey.press(Qt::Key_PageDown);
    Journey::settle();
    const int onePage = bar->value();
    EXPECT_GT(onePage, bar->pageStep() / 2) << "Page Down did not scroll a screen";
    journey.press(Qt::Key_PageDown);
    Journey::settle();
    EXPECT_GT(bar->value(), onePage) << "a second Page Down did not go on";
    journey.press(Qt::Key_PageUp);
    Journey::settle();
    EXPECT_EQ(bar->value(), onePage) << "Page Up did not come back a screen";

    journey.press(Qt::Key_End);
    EXPECT_TRUE(Journey::waitUntil([&] { return bar->value() == bar->maximum(); }, 3000)) << "End stopped at " << bar->value() << " of " << bar->maximum();
    journey.press(Qt::Key_Home);
    Journey::settle();
    EXPECT_EQ(bar->value(), 0) << "Home did not reach the top";
    journey.quit();
}
