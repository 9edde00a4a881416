/*
 * Covers the preview that appears when the pointer rests on a row, in three layers: the timing of
 * the hover, the content of the popover, and the one-line form of each kind of block. The hover
 * tests send enter and leave events to a row and move a virtual clock by hand, so no real time
 * passes. The popover and line tests build notes and blocks in memory and read the resulting
 * labels and fields directly.
 */
#include "Tovel/Inspector/NotePreview.h"
#include "Tovel/Inspector/NotePreviewLines.h"

#include "common/StoreTestSupport.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using namespace MarkdownRenderer;

// The frontmatter goes in twice if its order matters: as a hash for the values and as raw text for
// the sequence of the keys.
TovelNote previewNote(const QString &id, const QString &body, QHash<QString, QString> frontmatter = {},
                      std::optional<QString> raw = std::nullopt)
{
    return TovelNote(id, QStringLiteral("/vault/") + id, std::move(frontmatter), body, std::nullopt, raw);
}

// A row with a hover attached, driven by its own clock. The clock is declared before the scheduler
// because the scheduler is constructed from it, and the hover in turn needs both the row and the
// scheduler.
struct HoverRig {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    QWidget row;
    NotePreviewHover *hover;

    // The delay is given in seconds and the scheduler is advanced in milliseconds, so 0.55 here is
    // 550 in the tests.
    HoverRig() : hover(notePreview(&row, previewNote(QStringLiteral("Linked.md"), QStringLiteral("Text")), 0.55, scheduler))
    {
        row.resize(200, 34);
        row.show();
    }
    void enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // sendEvent delivers at once, so the hover has reacted by the time this returns and the
        // real pointer plays no part.
        QCoreApplication::sendEvent(&row, &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &event);
    }
};

QString text(QWidget *w)
{
    QStringList parts;
    for (QLabel *l : w->findChildren<QLabel *>())
        parts.append(l->text());
    // findChildren leaves out the widget it is called on, so a line that is itself a label has to
    // be added here, ahead of its children.
    if (auto *l = qobject_cast<QLabel *>(w))
        parts.prepend(l->text());
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(NotePreviewHover, OpensAFullDelayAfterTheLastEntryAndClosesOnLeaving)
{
    {
        HoverRig rig;
        rig.enter();
        rig.scheduler.advance(549);
        // Leaving 1 ms before the delay ends must cancel the pending preview, and the long wait
        // afterwards shows that it doesn't open late.
        rig.leave();
        rig.scheduler.advance(5000);
        EXPECT_FALSE(rig.hover->isShowing());
    }
    {
        HoverRig rig;
        rig.enter();
        rig.scheduler.advance(550);
        ASSERT_TRUE(rig.hover->isShowing());
        EXPECT_TRUE(rig.hover->window()->isVisible());
        // The preview opens while the user may be typing elsewhere, so its window must neither
        // activate nor take the focus.
        EXPECT_TRUE(rig.hover->window()->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(rig.hover->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        // The popover sits beyond the row's trailing edge.
        EXPECT_GT(rig.hover->window()->popover()->mapToGlobal(QPoint(0, 0)).x(), rig.row.mapToGlobal(QPoint(rig.row.width(), 0)).x());
        rig.leave();
        // The clock isn't advanced after leaving, so closing has no delay of its own.
        EXPECT_FALSE(rig.hover->isShowing());
    }
    {
        HoverRig rig;
        rig.enter();
        rig.scheduler.advance(300);
        rig.leave();
        rig.scheduler.advance(100);
        // The second entry comes at 400 ms, so the preview is due at 950. After the next step the
        // clock is at 949, well past the 550 at which the first entry would have fired.
        rig.enter();
        rig.scheduler.advance(549);
        EXPECT_FALSE(rig.hover->isShowing());
        rig.scheduler.advance(1);
        EXPECT_TRUE(rig.hover->isShowing());
    }
}

TEST(NotePreviewPopover, EmptyBodyChipsBlocksAndPath)
{
    // A QHash has no dependable order, so the chips can only get theirs from the raw text.
    const QHash<QString, QString> five = {{"e", "5"}, {"a", "1"}, {"d", "4"}, {"b", "2"}, {"c", "3"}};
    const QString raw = QStringLiteral("---\nd: 4\nb: 2\ne: 5\na: 1\nc: 3\n---");
    // A body made of nothing but spaces, tabs and line breaks counts as empty.
    NotePreviewPopover blank(previewNote(QStringLiteral("Blank.md"), QStringLiteral("  \n\t\n"), five, raw));
    ASSERT_TRUE(blank.emptyLabel());
    EXPECT_EQ(blank.emptyLabel()->text(), QStringLiteral("This note is empty."));
    EXPECT_TRUE(blank.blockLines().isEmpty());
    QStringList chips;
    for (QLabel *chip : blank.chips())
        chips.append(chip->text());
    // The first three keys in raw order are kept. a and c are dropped although they would come
    // early in a sorted list.
    EXPECT_EQ(chips, QStringList({"d: 4", "b: 2", "e: 5"}));
    EXPECT_EQ(blank.pathLabel()->text(), QStringLiteral("Blank.md"));
    EXPECT_EQ(blank.width(), NotePreviewPopover::popoverWidth);

    QString ten;
    for (int i = 1; i <= 10; ++i)
        ten += QStringLiteral("Paragraph %1\n\n").arg(i);
    const QString longPath = QStringLiteral("Projects/Archive/2019/Quarterly/Reviews/Very long folder name/Final notes.md");
    NotePreviewPopover full(previewNote(longPath, ten));
    EXPECT_FALSE(full.emptyLabel());
    EXPECT_TRUE(full.chips().isEmpty());
    // Ten paragraphs are cut to four lines. The size is asserted because the next line reads index
    // 3.
    ASSERT_EQ(full.blockLines().size(), 4);
    EXPECT_EQ(text(full.blockLines().at(3)), QStringLiteral("Paragraph 4"));
    const QString shownPath = full.pathLabel()->text();
    EXPECT_TRUE(shownPath.startsWith(QStringLiteral("Projects/"))) << shownPath.toStdString();
    EXPECT_TRUE(shownPath.endsWith(QStringLiteral("notes.md"))) << shownPath.toStdString();
    // The path is shortened in the middle: the first folder and the file name stay readable, with
    // an ellipsis between them.
    EXPECT_TRUE(shownPath.contains(QChar(0x2026))) << shownPath.toStdString();
}

TEST(NotePreviewLines, CompactLinesOfBlockKinds)
{
    using Style = BlockPreviewLine::Style;
    // The page of a PDF is stored from 0 and shown from 1, so 2 reads p3. An image without a
    // description falls back to the word Image.
    const std::tuple<Block, Style, QString, QString> cases[] = {
        {Blocks::Pdf{QStringLiteral("Files/Report.pdf"), std::nullopt}, Style::icon, QStringLiteral("doc.richtext"), QStringLiteral("Report.pdf")},
        {Blocks::Pdf{QStringLiteral("Files/Report.pdf"), 2}, Style::icon, QStringLiteral("doc.richtext"), QStringLiteral("Report.pdf • p3")},
        {Blocks::Image{QStringLiteral("a.png"), QString(), std::nullopt, std::nullopt}, Style::icon, QStringLiteral("photo"), QStringLiteral("Image")},
        {Blocks::Image{QStringLiteral("a.png"), QStringLiteral("Sunset"), std::nullopt, std::nullopt}, Style::icon, QStringLiteral("photo"), QStringLiteral("Sunset")},
        {Blocks::Transclusion{QStringLiteral("Plans"), QStringLiteral("Goals")}, Style::icon, QStringLiteral("text.quote"), QStringLiteral("Plans › Goals")},
        {Blocks::Task{AttributedString(QStringLiteral("Ship")), true}, Style::icon, QStringLiteral("checkmark.square.fill"), QStringLiteral("Ship")},
    };
    for (const auto &[block, style, symbol, text] : cases) {
        const BlockPreviewLine line = blockPreviewLine(block);
        EXPECT_EQ(line.style, style) << text.toStdString();
        EXPECT_EQ(line.symbol, symbol) << text.toStdString();
        EXPECT_EQ(line.text, text);
    }
    const BlockPreviewLine numbered = blockPreviewLine(Blocks::OrderedItem{AttributedString(QStringLiteral("Step")), 3});
    EXPECT_EQ(numbered.marker, QStringLiteral("3."));

    const QList<PlacedBlock> placed = placedBlocks(QStringLiteral("| A | B |\n|---|---|\n| 1 | 2 |\n"));
    ASSERT_FALSE(placed.isEmpty());
    // A table is reduced to its header cells, and the row with 1 and 2 doesn't appear.
    EXPECT_EQ(blockPreviewLine(placed.first().block).text, QStringLiteral("A · B"));
}
