/*
 * Checks how a note embedded in another one is looked up, shown and drawn. The tests write a small
 * vault to disk, rebuild the store's indexes and then construct the view, which resolves its
 * target and anchor at that point. A short result sits in one label, while a long text is split
 * into runs of lines that are built near the visible part and released far from it. The drawing
 * checks compare pictures with a single QLabel of the same text, so font, colour, width and
 * wrapping have to agree on both sides.
 */
#include "Tovel/Reading/TransclusionView.h"
#include "Tovel/Reading/TransclusionText.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Theme/WidgetTextColour.h"
#include "TovelText/Font.h"

#include "common/VaultOnDisk.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Note.md has a two-line block that ends in the marker ^abc. Outer.md and Inner.md point at each
// other and Self.md embeds itself, so expanding embeds inside embeds would have no natural end
// here.
VaultOnDisk embedVault()
{
    return VaultOnDisk({
        {QStringLiteral("Note.md"), "# Heading\n\nFirst block line\nstill the block ^abc\n\nAnother block\n"},
        {QStringLiteral("Outer.md"), "Before\n\n![[Inner]]\n\nAfter ^loop\n"},
        {QStringLiteral("Inner.md"), "Inner text ![[Outer#^loop]]\n"},
        {QStringLiteral("Self.md"), "Me again: ![[Self]]\n"},
    });
}

} // namespace

TEST(TransclusionView, EmbedsResolveToTextOrTheirSentence)
{
    VaultOnDisk vault = embedVault();
    vault.store->rebuildDerivedIndexes();
    struct Case {
        const char *target;
        const char *anchor;
        // The exact text expected in the label: the note's own, or the sentence shown in its place
        // when the lookup fails.
        QString shown;
        QString label;
        bool found;
    };
    // ^abc yields both lines of its paragraph without the marker, while a whole note keeps the
    // marker as written. The anchor Heading yields the full note, since that heading is its first
    // line and no other follows. A missing note is reported before a missing block: Missing with
    // ^abc gets the sentence about the note.
    const QList<Case> cases{
        {"Note", "", QStringLiteral("# Heading\n\nFirst block line\nstill the block ^abc\n\nAnother block\n"), QStringLiteral("Note"), true},
        {"Note", "^abc", QStringLiteral("First block line\nstill the block"), QStringLiteral("Note › ^abc"), true},
        {"Note", "Heading", QStringLiteral("# Heading\n\nFirst block line\nstill the block ^abc\n\nAnother block\n"),
         QStringLiteral("Note › Heading"), true},
        {"Note", "^zzz", QStringLiteral("“Note” has no ^zzz to point at."), QStringLiteral("Note › ^zzz"), false},
        {"Missing", "", QStringLiteral("There is no note called “Missing”."), QStringLiteral("Missing"), false},
        {"Missing", "^abc", QStringLiteral("There is no note called “Missing”."), QStringLiteral("Missing › ^abc"), false},
        // An embed inside the embedded note stays its source text: embeds never nest or loop.
        {"Inner", "", QStringLiteral("Inner text ![[Outer#^loop]]\n"), QStringLiteral("Inner"), true},
        {"Self", "", QStringLiteral("Me again: ![[Self]]\n"), QStringLiteral("Self"), true},
    };
    for (const Case &c : cases) {
        // The view is read straight after construction, without being shown, so its text has to be
        // complete by then.
        TransclusionView view(*vault.store, QString::fromUtf8(c.target), QString::fromUtf8(c.anchor));
        EXPECT_EQ(view.contentLabel()->text(), c.shown) << c.target << c.anchor;
        // In its default mode QLabel guesses from the content whether a text is rich text; plain
        // text keeps the note's characters as they are.
        EXPECT_EQ(view.contentLabel()->textFormat(), Qt::PlainText) << c.target << c.anchor;
        EXPECT_EQ(view.sourceButton()->text(), c.label) << c.target << c.anchor;
        EXPECT_EQ(view.resolved().kind == TransclusionView::Resolved::found, c.found) << c.target << c.anchor;
        // Only found text can be selected.
        EXPECT_EQ(bool(view.contentLabel()->textInteractionFlags() & Qt::TextSelectableByMouse), c.found) << c.target << c.anchor;
    }
}

TEST(TransclusionView, TheSourceLinkSelectsAndPinsTheNoteOrDoesNothing)
{
    VaultOnDisk vault = embedVault();
    vault.store->rebuildDerivedIndexes();
    VaultStore &store = *vault.store;
    // Another note is selected first, so that both a changed and an unchanged selection can be
    // seen after a click.
    store.setSelectedNoteID(QStringLiteral("Outer.md"));
    const QStringList tabsBefore = store.openTabs();

    TransclusionView missing(store, QStringLiteral("Missing"), QString());
    missing.show();
    QTest::mouseClick(missing.sourceButton(), Qt::LeftButton);
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Outer.md"));
    // Comparing the full list also catches a tab opened for the missing note.
    EXPECT_EQ(store.openTabs(), tabsBefore);

    TransclusionView found(store, QStringLiteral("Note"), QStringLiteral("^abc"));
    found.show();
    QTest::mouseClick(found.sourceButton(), Qt::LeftButton);
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Note.md"));
    EXPECT_TRUE(store.openTabs().contains(QStringLiteral("Note.md")));
    // Being an open tab without being the preview tab is what pinned means here.
    EXPECT_NE(store.previewTabID(), QStringLiteral("Note.md"));
}

TEST(TransclusionView, HeightFollowsTheWidthOfItsText)
{
    // The 200 words make 1000 characters, which wrap into more lines at a width of 200 than at
    // 800.
    VaultOnDisk vault({{QStringLiteral("Long.md"), QByteArray("word ").repeated(200)}});
    vault.store->rebuildDerivedIndexes();
    TransclusionView view(*vault.store, QStringLiteral("Long"), QString());
    EXPECT_TRUE(view.hasHeightForWidth());
    EXPECT_GT(view.heightForWidth(200), view.heightForWidth(800));
}

namespace {

// Builds a table as Markdown source, two header lines and then one line for each row. Row 3
// becomes "| Item 3 | a short note on row 3 | 21 |", so the lines differ and a run drawn in the
// wrong place shows in a picture.
QByteArray ledger(int rows)
{
    QByteArray note = "| Item | Note | Amount |\n|---|---|--:|\n";
    for (int row = 0; row < rows; ++row)
        note += "| Item " + QByteArray::number(row) + " | a short note on row " + QByteArray::number(row) + " | "
                + QByteArray::number(row * 7) + " |\n";
    return note;
}

// grab() renders the widget itself, so the part may reach beyond what a scroll area shows.
// Converting both sides to one format lets QImage's comparison judge the pixels alone.
QImage picture(QWidget &widget, QRect part)
{
    return widget.grab(part).toImage().convertToFormat(QImage::Format_RGB32);
}

// The top or bottom `height` points of the text as one label, as a short embed shows it, at the
// long text's width.
QImage asOneLabel(const QString &text, int width, int height, bool atBottom)
{
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setText(text);
    label.setFont(Font::systemFont(14).qfont());
    setWidgetTextColour(&label, ZanthTheme::textPrimary().resolved());
    // The height comes from the wrapped text at this width, so the label's bottom edge is where
    // the text ends.
    label.resize(width, label.heightForWidth(width));
    // For the bottom part the rectangle starts at the label's height minus the wanted height, so
    // the text has to be at least that tall.
    return picture(label, QRect(0, atBottom ? label.height() - height : 0, width, height));
}

} // namespace

// A long embedded note builds only the lines near the screen, and what it draws, at the top and
// once scrolled to the bottom, across the seams between its runs of lines, is what one label of
// the whole text draws there.
TEST(TransclusionView, ALongTextBuildsOnlyTheLinesInSightAndReadsAsOneText)
{
    // 400 rows and two header lines make 402 lines, long enough for the view to give up the single
    // label.
    const QByteArray body = ledger(400);
    VaultOnDisk vault({{QStringLiteral("Ledger.md"), body}});
    vault.store->rebuildDerivedIndexes();
    QScrollArea area;
    area.setWidgetResizable(true);
    // The scroll area takes ownership in setWidget. It is declared after the vault and so
    // destroyed first, which means that the view goes before the store it was built on.
    auto *view = new TransclusionView(*vault.store, QStringLiteral("Ledger"), QString());
    area.setWidget(view);
    area.resize(520, 400);
    area.show();
    // Lets the show, the layout and any work posted by them run before the runs are counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    ASSERT_EQ(view->contentLabel(), nullptr);
    TransclusionText *text = view->longText();
    ASSERT_TRUE(text);
    EXPECT_GT(text->builtRunCount(), 0);
    EXPECT_LT(text->builtRunCount(), text->runCount());
    EXPECT_EQ(text->runText(0) + QLatin1Char('\n') + text->runText(1), QString::fromUtf8(body).section(QLatin1Char('\n'), 0, 99));

    // Down past the first run's end, into the second run.
    ASSERT_TRUE(text->isRunBuilt(1));
    EXPECT_EQ(picture(*text, QRect(0, 0, text->width(), 1000)), asOneLabel(QString::fromUtf8(body), text->width(), 1000, false))
        << "the top differs from one label";

    // Down to the end, as far as the measured heights take the page.
    QScrollBar *bar = area.verticalScrollBar();
    // Runs measured on the way can change the page's height and with it the bar's maximum, so a
    // single jump may stop short of the end. Each pass moves to the new maximum and lets the
    // layout catch up.
    for (int pass = 0; pass < 8; ++pass) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(text->isRunBuilt(text->runCount() - 1)) << "the last lines are not built at the end";
    EXPECT_FALSE(text->isRunBuilt(0)) << "the first lines stay built far above the screen";
    EXPECT_EQ(picture(*text, QRect(0, text->height() - 300, text->width(), 300)),
              asOneLabel(QString::fromUtf8(body), text->width(), 300, true))
        << "the bottom differs from one label";

    // The pointer over a run puts a selectable label exactly over it: the picture stays, a drag
    // selects the words under it.
    const int run = text->runCount() - 1;
    const QRect place = text->runRect(run);
    // Taken before the pointer arrives, to be compared with the picture once the label lies over
    // the run.
    const QImage before = picture(*text, place);
    const QPoint start = place.topLeft() + QPoint(2, 8);
    QTest::mouseMove(text, start);
    QLabel *label = text->liveRun(run);
    ASSERT_TRUE(label) << "the pointer over the run made no label";
    EXPECT_EQ(label->geometry(), place);
    EXPECT_EQ(picture(*text, place), before) << "the label draws the run elsewhere than the text did";
    // The events go to the text widget, not to the label on top of it, yet the selection has to
    // appear in the label.
    QTest::mousePress(text, Qt::LeftButton, {}, start);
    QTest::mouseMove(text, start + QPoint(60, 0));
    QTest::mouseRelease(text, Qt::LeftButton, {}, start + QPoint(60, 0));
    // Needed beside the next check, which an empty selection would also pass. The drag starts at
    // the left edge of the run's first line, so the selected words have to be the beginning of the
    // run.
    EXPECT_TRUE(label->hasSelectedText());
    EXPECT_TRUE(text->runText(run).startsWith(label->selectedText())) << label->selectedText().toStdString();
}
