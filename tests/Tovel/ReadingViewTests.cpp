/*
 * Tests the view that renders a Markdown note as a page of widgets, from single text rules up to
 * whole pages compared pixel by pixel. The ReadingTest fixture keeps a vault on disk and a desktop
 * that records what it is asked to open. A test writes notes, opens one or builds a single block
 * with the open view's context, then checks geometry, text, files or recorded requests. context()
 * needs a page opened first, as it comes from that view. Layout and painting run through the event
 * loop, so processEvents() often stands between an action and its check.
 */
#include "Tovel/Pdf/TovelPDFReaderView.h"
#include "Tovel/Reading/ReadingBlockViews.h"
#include "Tovel/Reading/ReadingImageView.h"
#include "Tovel/Reading/ReadingLazyColumn.h"
#include "Tovel/Reading/ReadingProse.h"
#include "Tovel/Reading/ReadingRichText.h"
#include "Tovel/Reading/ReadingTaskRow.h"
#include "Tovel/Reading/ReadingTypography.h"
#include "Tovel/Reading/ReadingView.h"
#include "Tovel/Reading/ReadingWidgets.h"
#include "Tovel/Reading/TovelMermaidBlockView.h"
#include "Tovel/Editor/PropertiesCardView.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Workspace/Workspace.h"
#include "Shared/MarkdownReading/CalloutBlockView.h"
#include "Shared/MarkdownReading/MarkdownLinkText.h"
#include "Shared/MarkdownReading/MarkdownTableView.h"
#include "Shared/MarkdownReading/ReadingAttribute.h"
#include "Shared/MarkdownReading/ReferenceDetailsDisclosure.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelTestSupport.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <set>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>


using namespace MarkdownRenderer;

namespace {

// A desktop that records what it is asked to open.
struct RecordingDesktop final : Workspace {
    QStringList openedFiles;
    QList<QUrl> openedUrls;
    // Claims that any path is readable, so the answer does not depend on the disk.
    bool isReadable(const QString &) override { return true; }
    QStringList applicationsToOpen(const QString &) override { return {}; }
    std::optional<QString> defaultApplicationToOpen(const QString &) override { return std::nullopt; }
    QString ownApplication() override { return {}; }
    void open(const QString &fileUrl) override { openedFiles.append(fileUrl); }
    // This form with two arguments records nothing, so openedFiles counts the calls made with a
    // file alone.
    void open(const QString &, const QString &) override {}
    void openUrl(const QUrl &url) override { openedUrls.append(url); }
};

// Encodes a solid red picture of the given size in memory, which gives the image tests real files
// whose natural size they know.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Blank lines between the texts make each one a block of its own, so a paragraph's number is also
// its block index: paragraphs(3) gives blocks 0, 1 and 2.
QString paragraphs(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Paragraph %1.").arg(i);
    return lines.join(QStringLiteral("\n\n"));
}

// The order of the members matters: `scoped` refers to `desktop`, and the view refers to the
// vault's store, so each is declared after what it uses and is destroyed before it.
struct ReadingTest : ::testing::Test {
    DiskVault vault{{{QStringLiteral("Projects/Plan.md"), "# One\n\ntext\n\n## Two\n\nmore\n"},
                     {QStringLiteral("Welcome.md"), "hello"}}};
    RecordingDesktop desktop;
    Desktop::Scoped scoped{{&desktop, nullptr, nullptr}};
    Preferences &prefs = vault.harness.preferences;
    std::unique_ptr<ReadingView> view;

    // Opens a note in a new page and lets its first layout settle. The page opened before is
    // deleted once the new one is built, so references returned by earlier calls dangle. The
    // derived indexes are rebuilt first, from the notes the store holds at that moment.
    ReadingView &open(const QString &id, QSize size = {900, 700})
    {
        vault.store->rebuildDerivedIndexes();
        view = std::make_unique<ReadingView>(*vault.store, vault.note(id));
        view->resize(size);
        view->show();
        QApplication::processEvents();
        return *view;
    }
    // Writes a note and has the store take it in.
    void put(const QString &id, const QByteArray &text)
    {
        // The file has to be on disk before load() reads the vault. A page that should show the
        // new text is then opened with open().
        vault.write(id, text);
        vault.load();
    }
    // Valid after open() only; before that `view` is null.
    ReadingContext context() { return view->context(); }
    // Body text as the reading view sets it.
    ReadingRichText::Style proseStyle() const
    {
        // The preferences are read on each call, so a style made earlier keeps its old font when a
        // test changes the font size.
        ReadingRichText::Style prose;
        prose.font = ReadingTypography::readingFont(prefs);
        prose.color = ZanthTheme::textPrimary().resolved();
        prose.lineSpacing = ReadingTypography::readingLineSpacing(prefs);
        return prose;
    }
    // Deletes the page and handles pending events while the store and the desktop still exist.
    void TearDown() override
    {
        view.reset();
        QApplication::processEvents();
    }
};

// Finds a T in the widget itself or below it. findChild() looks at descendants alone, yet a
// factory may return the wanted widget either bare or wrapped, so the widget is tried first. It
// must not be null.
template<class T>
T *firstOf(QWidget *widget)
{
    if (auto *self = qobject_cast<T *>(widget))
        return self;
    return widget->findChild<T *>();
}

} // namespace

// ---- Text rules

TEST_F(ReadingTest, FontsAtTheStandardSize)
{
    open(QStringLiteral("Welcome.md"));
    const Font reading = ReadingTypography::readingFont(prefs);
    // With no size set in the preferences the body text is 15 points, and inline code comes out
    // two points smaller.
    EXPECT_EQ(reading.pointSize(), 15);
    const AttributedString text = ReadingTypography::restyled(inlineText(QStringLiteral("a `mono` **bold** *ital* ***both***")), reading);
    // Looks at the first occurrence of the piece, so the pieces have to be distinct within the
    // sample text.
    const auto fontAt = [&](const QString &piece) {
        return text.attribute(TextAttribute::font, text.string().indexOf(piece)).font();
    };
    // Guards the checks below, which look into these fonts without testing again that they are
    // there.
    ASSERT_TRUE(fontAt(QStringLiteral("mono")) && fontAt(QStringLiteral("bold")) && fontAt(QStringLiteral("ital")) && fontAt(QStringLiteral("both")));
    EXPECT_EQ(fontAt(QStringLiteral("mono"))->pointSize(), 13);
    EXPECT_TRUE(QFontInfo(fontAt(QStringLiteral("mono"))->qfont()).fixedPitch());
    EXPECT_TRUE(fontAt(QStringLiteral("bold"))->isBold());
    EXPECT_FALSE(fontAt(QStringLiteral("bold"))->isItalic());
    EXPECT_TRUE(fontAt(QStringLiteral("ital"))->isItalic());
    EXPECT_FALSE(fontAt(QStringLiteral("ital"))->isBold());
    EXPECT_TRUE(fontAt(QStringLiteral("both"))->isBold() && fontAt(QStringLiteral("both"))->isItalic());
    // Plain words carry no font of their own after restyling; they take the one of the widget that
    // shows them.
    EXPECT_FALSE(fontAt(QStringLiteral("a ")));
    const QList<qreal> headings{26, 21, 18, 15};
    for (int level = 1; level <= 4; ++level)
        EXPECT_EQ(ReadingTypography::headingFont(level, prefs).pointSize(), headings[level - 1]) << level;
    prefs.setValue(QStringLiteral("TovelEditorFontSize"), 20);
    EXPECT_EQ(ReadingTypography::readingFont(prefs).pointSize(), 20);
    // Headings follow the body size: level 1 is 26 at a body of 15, and 26 × 20 / 15 is about
    // 34.7, which agrees with the 35 expected here.
    EXPECT_EQ(ReadingTypography::headingFont(1, prefs).pointSize(), 35);
}

// Links, wiki links, tags and math need the link text view; other prose gets a selectable label.
// Two cases are easy to misread: "5$ or 6$" is not math, while a formula written inside code still
// asks for the link text view.
TEST_F(ReadingTest, TheProseRulePicksTheLinkTextViewForLinksAndMathOnly)
{
    open(QStringLiteral("Welcome.md"));
    const struct {
        const char *markdown;
        bool linkView;
    } cases[] = {
        {"plain words", false},
        {"see [site](https://example.com)", true},
        {"a [[Plan]] link", true},
        {"a #tag here", true},
        {"area $x^2$ here", true},
        {"costs 5$ or 6$", false},
        {"`$x$` in code", true},
    };
    const ReadingContext ctx = context();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.markdown);
        const AttributedString text = inlineText(QString::fromUtf8(c.markdown));
        // The rule is asked about restyled text, while plainProse() below gets the text unstyled.
        // Both have to reach the same answer, or the widget would not suit its content.
        EXPECT_EQ(ReadingTypography::needsLinkTextView(ReadingTypography::restyled(text, ReadingTypography::readingFont(prefs))), c.linkView);
        std::unique_ptr<QWidget> prose(plainProse(text, ctx));
        EXPECT_EQ(qobject_cast<ReadingTextView *>(prose.get()) != nullptr, c.linkView);
        if (!c.linkView) {
            auto *label = qobject_cast<QLabel *>(prose.get());
            ASSERT_TRUE(label);
            EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
    }
}

// The shown text is "done x", so index 0 lies in a plain word and the last index in the link. Both
// must be struck in the secondary colour. The link's own colour comes from linkTextAttributes(),
// apart from the strike.
TEST_F(ReadingTest, StruckTextInTheLinkTextViewUsesTheSecondaryLabelColour)
{
    open(QStringLiteral("Welcome.md"));
    std::unique_ptr<QWidget> prose(readingProse(inlineText(QStringLiteral("done [x](https://a.b)")), ZanthTheme::textSecondary(),
                                                TovelThemeManager::secondaryNSColor(), false, true, context()));
    auto *linkView = qobject_cast<ReadingTextView *>(prose.get());
    ASSERT_TRUE(linkView);
    const AttributedString &shown = *linkView->textStorage();
    for (qsizetype i : {qsizetype(0), shown.length() - 1}) {
        EXPECT_EQ(shown.attribute(TextAttribute::strikethroughStyle, i).number(), UnderlineStyle::single);
        EXPECT_EQ(shown.attribute(TextAttribute::strikethroughColor, i).color(), TovelThemeManager::secondaryNSColor());
    }
    EXPECT_EQ(linkView->linkTextAttributes().value(TextAttribute::foregroundColor).color(), TovelThemeManager::linkNSColor());
}

// Pairs each kind of block with the space kept below it. A failure prints the variant's index,
// since the blocks here are empty and have no text to tell them apart.
TEST_F(ReadingTest, BottomGapsOfEveryKind)
{
    const std::vector<std::pair<Block, qreal>> cases{
        {Blocks::Heading{}, 12}, {Blocks::Paragraph{}, 17}, {Blocks::ListItem{}, 6}, {Blocks::OrderedItem{}, 6},
        {Blocks::Task{}, 3}, {Blocks::CodeBlock{}, 17}, {Callout{}, 17}, {Blocks::Quote{}, 17},
        {Blocks::Table{}, 20}, {Blocks::Query{}, 20}, {Blocks::Image{}, 17}, {Blocks::Transclusion{}, 14},
        {Blocks::Pdf{}, 16}, {Blocks::DefinitionTerm{}, 3}, {Blocks::DefinitionDescription{}, 6}, {Details{}, 17},
        {Blocks::Indented{}, 0}, {Blocks::Divider{}, 14},
    };
    // Catches an entry dropped from the table; a kind added to the table needs this count raised.
    ASSERT_EQ(cases.size(), 18u);
    for (const auto &[block, gap] : cases)
        EXPECT_EQ(ReadingTypography::bottomGap(block), gap) << block.value.index();
}

// In a known language the quoted string gets a colour of its own. In an unknown one the code stays
// a single run without attributes, so the colour of the surrounding style applies to all of it.
TEST_F(ReadingTest, CodeIsColouredOnlyInAKnownLanguage)
{
    const AttributedString known = ReadingTypography::highlighted(QStringLiteral("let x = \"s\" // c"), QStringLiteral("swift"));
    EXPECT_TRUE(known.attribute(TextAttribute::foregroundColor, known.string().indexOf(u'"')).color());
    const AttributedString unknown = ReadingTypography::highlighted(QStringLiteral("let x = \"s\""), QStringLiteral("klingon"));
    EXPECT_EQ(unknown.runs().size(), 1);
    EXPECT_TRUE(unknown.runs().first().attributes.isEmpty());
}

// heightForWidth() must give the same height as plainHeightForWidth() at each width, whichever way
// it measures. The label's QTextDocument child shows which way was taken: it stays empty when the
// label measured from the markup, and is filled when spaces or line breaks fold in HTML.
TEST_F(ReadingTest, LabelsMeasureTheirMarkupAsTheirHtmlReads)
{
    open(QStringLiteral("Welcome.md"));
    const ReadingRichText::Style prose = proseStyle();
    ReadingRichText::Style struck = prose;
    struck.strikethrough = ZanthTheme::textSecondary().resolved();
    ReadingRichText::Style heading;
    heading.font = ReadingTypography::headingFont(2, prefs);
    heading.color = ZanthTheme::textPrimary().resolved();
    ReadingRichText::Style code;
    code.font = Font::monospacedFont(12.5);
    code.color = heading.color;

    const struct {
        const char *text;
        const ReadingRichText::Style *style;
        bool readsHtml; // spaces or breaks the HTML reader folds: measured the plain way
    } cases[] = {
        {"A paragraph with *emphasis*, **strong** words and `code` long enough to wrap in a narrow column.", &prose, false},
        {"*a* **b** `c` & \"quotes\" it's 5 < 6", &prose, false},
        {"averyveryveryveryveryveryveryveryveryveryveryverylongwordwithoutanybreak", &struck, false},
        {"مرحبا بالعالم and שלום mixed with 漢字の文章が長く続く場合の折り返し 😀", &prose, false},
        {"Section heading with `code`", &heading, false},
        {"let x = \"s\" // one line", &code, false},
        {"two  spaces", &code, true},
        {"line one\nline two", &code, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const AttributedString text = c.style == &code ? ReadingTypography::highlighted(QString::fromUtf8(c.text), QStringLiteral("swift"))
                                                       : ReadingTypography::restyled(inlineText(QString::fromUtf8(c.text)), prose.font);
        // A fresh label for each case, as a document filled by an earlier case would spoil the
        // check for emptiness below.
        ReadingRichLabel label;
        ReadingRichText::show(&label, text, *c.style, true);
        EXPECT_EQ(label.text(), ReadingRichText::html(text, *c.style));
        // The widths run from 1, narrower than a single letter, to 2000, which leaves ample room,
        // so both forced breaks and unbroken lines are covered.
        QList<int> measured;
        for (int width : {1, 40, 150, 333, 700, 2000})
            measured.append(label.heightForWidth(width));
        // Measuring from the markup leaves the label's own document unread.
        EXPECT_EQ(label.findChild<QTextDocument *>()->isEmpty(), !c.readsHtml);
        // Asked after the check above, because the plain way may read the text into the document.
        QList<int> plain;
        for (int width : {1, 40, 150, 333, 700, 2000})
            plain.append(label.plainHeightForWidth(width));
        EXPECT_EQ(measured, plain);
    }

    // Margins count as QLabel counts them, and text set past the markup is measured as it reads.
    ReadingRichLabel label;
    // The contents margins take 3 + 5 and the label's margin 2 on each side, so at a width of 90
    // the text has 90 − 8 − 4 = 78 to wrap in. Height grows by 4 + 6 + 4 = 14 in the same way.
    ReadingRichText::show(&label, inlineText(QStringLiteral("some words to wrap at a narrow width")), prose, true);
    label.setContentsMargins(3, 4, 5, 6);
    label.setMargin(2);
    EXPECT_EQ(label.heightForWidth(90), label.plainHeightForWidth(90));
    // setText() goes past ReadingRichText::show(), so the runs handed over before no longer
    // describe the label. Measuring from them would return the height of the old words.
    label.setText(QStringLiteral("<div>other<br>lines</div>"));
    EXPECT_EQ(label.heightForWidth(90), label.plainHeightForWidth(90));
    // A label holding its text for a row out of view measures as it will once it shows the text,
    // and shows it unchanged when it is released.
    for (const char *words : {"held words that wrap at a narrow width", "held\nlines the HTML reads"}) {
        SCOPED_TRACE(words);
        const AttributedString text = inlineText(QString::fromUtf8(words));
        ReadingRichLabel held;
        // Set before show(), so that the words are held back from the start: text() stays empty
        // while the sizes already have to be right.
        held.setHoldsText(true);
        ReadingRichText::show(&held, text, prose, true);
        EXPECT_TRUE(held.isHoldingText());
        EXPECT_TRUE(held.text().isEmpty());
        ReadingRichLabel shown;
        ReadingRichText::show(&shown, text, prose, true);
        for (int width : {40, 120, 700})
            EXPECT_EQ(held.heightForWidth(width), shown.heightForWidth(width));
        EXPECT_EQ(held.sizeHint(), shown.sizeHint());
        // Hands the held text to the label. From here on it must match a label that was shown its
        // text directly, in both markup and height.
        held.releaseText();
        EXPECT_FALSE(held.isHoldingText());
        EXPECT_EQ(held.text(), shown.text());
        EXPECT_EQ(held.heightForWidth(333), shown.plainHeightForWidth(333));
    }
}

// A reading label draws the layout it measured from its runs; QLabel draws its HTML. The pixels
// must be the same, with and without a selection, and the label leaves its own document unread.
TEST_F(ReadingTest, LabelsDrawTheirMarkupAsQLabelDrawsTheirHtml)
{
    open(QStringLiteral("Welcome.md"));
    const ReadingRichText::Style prose = proseStyle();
    ReadingRichText::Style struck = prose;
    struck.strikethrough = ZanthTheme::textSecondary().resolved();
    ReadingRichText::Style heading;
    heading.font = ReadingTypography::headingFont(1, prefs);
    heading.color = ZanthTheme::textSecondary().resolved();
    const struct {
        const char *text;
        const ReadingRichText::Style *style;
    } cases[] = {
        {"A paragraph with *emphasis*, **strong** words and `code` long enough to wrap in a narrow column.", &prose},
        {"مرحبا بالعالم and שלום mixed with 漢字の文章が長く続く場合の折り返し 😀", &prose},
        {"struck ~~through~~ words that wrap once or twice", &struck},
        {"A heading with `code`", &heading},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const AttributedString text = ReadingTypography::restyled(inlineText(QString::fromUtf8(c.text)), prose.font);
        ReadingRichLabel ours;
        QLabel theirs;
        // Both labels get the same text, margins and size. `ours` comes first because its height
        // sets the size of both. The 7 extra pixels leave slack below the text, so its vertical
        // placement is compared as well.
        for (QLabel *label : {static_cast<QLabel *>(&ours), &theirs}) {
            ReadingRichText::show(label, text, *c.style, true);
            label->setContentsMargins(2, 3, 4, 5);
            label->resize(260, ours.heightForWidth(260) + 7);
        }
        EXPECT_EQ(ours.grab().toImage(), theirs.grab().toImage());
        // An empty document shows that the picture came from the label's own drawing and not from
        // the HTML path, which would make the comparison pass trivially.
        EXPECT_TRUE(ours.findChild<QTextDocument *>()->isEmpty());
        // Selects nine characters from index 2 in both labels, so the highlight has to match too.
        ours.setSelection(2, 9);
        theirs.setSelection(2, 9);
        EXPECT_EQ(ours.grab().toImage(), theirs.grab().toImage());
    }
}

// ---- The page

TEST_F(ReadingTest, ExtraSpaceAfterListRuns)
{
    // The extra space brings a list's small bottom gap up to a paragraph's 17: a bullet has 6 and
    // gets 11, a task has 3 and gets 14. Before a heading or another list item nothing is added.
    const Block bullet = Blocks::ListItem{}, numbered = Blocks::OrderedItem{}, task = Blocks::Task{};
    const Block paragraph = Blocks::Paragraph{}, heading = Blocks::Heading{};
    const struct {
        // A pointer, since the first block of a page has none before it; null gives no extra
        // space.
        const Block *previous;
        const Block &next;
        qreal gap;
    } cases[] = {
        {&bullet, paragraph, 11}, {&numbered, paragraph, 11}, {&task, paragraph, 14}, {&bullet, heading, 0},
        {&task, heading, 0},      {&task, bullet, 0},         {&bullet, task, 0},     {&paragraph, paragraph, 0},
        {nullptr, paragraph, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadingView::gapAfterListRun(c.previous, c.next), c.gap);
}

TEST_F(ReadingTest, OutlineDestinations)
{
    // The blocks are numbered 0 "Intro", 1 the quote, 2 "Setup" and 3 the second "Intro". The
    // quoted heading is no heading of the page, so the heading indexes 0, 1 and 2 stand for the
    // blocks 0, 2 and 3.
    const QList<PlacedBlock> placed = placedBlocks(QStringLiteral("# Intro\n\n> # Quoted\n\n## Setup\n\n## Intro\n"));
    const auto target = [](QString heading, std::optional<int> index, QString note = QStringLiteral("N.md")) {
        return std::optional<VaultStore::OutlineTarget>(VaultStore::OutlineTarget{heading, 1, index, note});
    };
    // A heading index decides alone: "x" with index 2 gives block 3, and an index outside 0 to 2
    // gives nothing. Without an index the title must match exactly, including case and spaces. A
    // target for another note, or for none, is ignored.
    const struct {
        std::optional<VaultStore::OutlineTarget> target;
        std::optional<int> id;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {target(QStringLiteral("Setup"), 1), 2},
        {target(QStringLiteral("x"), 2), 3},
        {target(QStringLiteral("x"), 3), std::nullopt},
        {target(QStringLiteral("x"), -1), std::nullopt},
        {target(QStringLiteral("Setup"), std::nullopt), 2},
        {target(QStringLiteral("setup"), std::nullopt), std::nullopt},
        {target(QStringLiteral(" Setup"), std::nullopt), std::nullopt},
        {target(QStringLiteral("Quoted"), std::nullopt), std::nullopt},
        {target(QStringLiteral("Setup"), std::nullopt, QStringLiteral("Other.md")), std::nullopt},
        {VaultStore::OutlineTarget{QStringLiteral("Setup"), 1, std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadingView::outlineDestination(c.target, QStringLiteral("N.md"), placed), c.id)
            << (c.target ? c.target->heading.toStdString() : "none");
}

TEST_F(ReadingTest, HeaderShowsTheTitleAndPath)
{
    ReadingView &page = open(QStringLiteral("Projects/Plan.md"));
    // The title is the file's name without its extension, not the first heading of the note, which
    // is "One".
    EXPECT_EQ(page.titleLabel()->text(), "Plan");
    EXPECT_EQ(page.pathLabel()->text(), "Projects/Plan.md");
    EXPECT_EQ(page.titleLabel()->toolTip(), "Projects/Plan.md");
    EXPECT_EQ(page.pathLabel()->accessibleName(), "Note path");
    EXPECT_FALSE(page.titleLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(ReadingTest, FourHundredBlocksAreEagerAndOneMoreIsLazy)
{
    // Up to 400 blocks the page builds a row for each at once; from 401 on it builds rows near the
    // view. The two halves sit right on either side of that limit.
    put(QStringLiteral("Long.md"), paragraphs(400).toUtf8());
    ReadingView &eager = open(QStringLiteral("Long.md"));
    EXPECT_FALSE(eager.isLazy());
    EXPECT_EQ(eager.builtRowCount(), 400);

    put(QStringLiteral("Long.md"), paragraphs(401).toUtf8());
    // Deletes the page that `eager` refers to, so that name must not be used from here on.
    ReadingView &lazy = open(QStringLiteral("Long.md"));
    EXPECT_TRUE(lazy.isLazy());
    EXPECT_GT(lazy.builtRowCount(), 0);
    EXPECT_LT(lazy.builtRowCount(), 100);
    // Scrolling to the last block builds it and brings it into view.
    lazy.scrollToBlock(400);
    QApplication::processEvents();
    QWidget *last = lazy.rowForBlock(400);
    ASSERT_TRUE(last);
    // The row's rectangle in the coordinates of the viewport. It is enough that the two touch; the
    // row does not have to fit in completely.
    const QRect inViewport(last->mapTo(lazy.scrollArea()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(lazy.scrollArea()->viewport()->rect().intersects(inViewport));
    // Jumping to the end must not build the rows passed on the way, or the page would lose the
    // point of being lazy.
    EXPECT_LT(lazy.builtRowCount(), 100);
}

// Every placed kind of block, a few times over: enough rows that most wait below the view.
static QByteArray mixedNote()
{
    QByteArray note;
    // With each list item counted as a block, a section makes 15 blocks and the note 180, well
    // below the limit of 400 for pages built at once.
    for (int i = 0; i < 12; ++i) {
        note += "## Section " + QByteArray::number(i) + "\n\n"
                "A paragraph with *emphasis*, **strong** words and `code`, long enough to wrap at least once in a "
                "column of the page, and then some more words.\n\n"
                "- a bullet\n- another bullet that is long enough to wrap in the column of the reading page, it goes on\n\n"
                "1. first\n2. second\n\n"
                "- [ ] an open task\n- [x] a done task\n\n"
                "After the list.\n\n"
                "```swift\nlet x = 1\nlet y = \"two\"\n```\n\n"
                "> A quoted paragraph.\n>\n> - quoted item\n\n"
                "> [!note] Callout\n> Its body.\n\n"
                "| A | B |\n|---|---|\n| 1 | 2 |\n\n"
                "---\n\n";
    }
    return note;
}

// The rows a page or so below the view wait with their text unlaid while the first frame is
// painted; laid out in slices afterwards, the page ends exactly as when every row is laid out at once.
TEST_F(ReadingTest, RowsLaidOutAfterTheFirstFrameEndAsRowsLaidOutAtOnce)
{
    put(QStringLiteral("Mixed.md"), mixedNote());
    vault.store->rebuildDerivedIndexes();
    const TovelNote note = vault.note(QStringLiteral("Mixed.md"));
    // Rows that wait for layout are looked at here on a page built at once; a longer note would
    // turn the page lazy and test something else.
    ASSERT_LE(placedBlocks(note.body).size(), ReadingView::eagerLimit);
    const auto shown = [&](ReadingView &view) {
        view.resize(900, 700);
        view.show();
    };
    // Where every visible widget of the column sits on the page, and the page's pixels.
    const auto look = [](ReadingView &view) {
        // The page's own rectangle goes first, so a difference in total height shows up even if
        // the widgets agree.
        QList<QRect> places{view.page()->rect()};
        for (QWidget *widget : view.column()->findChildren<QWidget *>())
            if (widget->isVisible())
                places.append(QRect(widget->mapTo(view.page(), QPoint(0, 0)), widget->size()));
        return std::pair{places, view.page()->grab().toImage()};
    };

    ReadingView slices(*vault.store, note);
    shown(slices);
    // No event has been handled since show(), so the slices have not started to work through the
    // rows below the view.
    EXPECT_GT(slices.waitingRowCount(), 0);
    // Each round of events lets the slices advance. The limit of 10000 turns a stall into a failed
    // assertion instead of an endless loop.
    for (int i = 0; i < 10000 && slices.waitingRowCount() > 0; ++i)
        QApplication::processEvents();
    ASSERT_EQ(slices.waitingRowCount(), 0);
    QApplication::processEvents();

    ReadingView atOnce(*vault.store, note);
    shown(atOnce);
    // Asking for any row, even the first, lays out all rows still waiting, as the next check
    // confirms. The returned row is not needed.
    atOnce.rowForBlock(0);
    EXPECT_EQ(atOnce.waitingRowCount(), 0);
    QApplication::processEvents();

    // Both pages are measured at the end, with no rows waiting in either, so differences come from
    // the way they were laid out.
    const auto [slicePlaces, slicePixels] = look(slices);
    const auto [oncePlaces, oncePixels] = look(atOnce);
    EXPECT_EQ(slicePlaces, oncePlaces);
    EXPECT_TRUE(slicePixels == oncePixels);
}

// Scrolled before the slices are through, the rows that come into view are laid out and shown.
TEST_F(ReadingTest, WaitingRowsScrolledIntoViewAreShown)
{
    put(QStringLiteral("Long.md"), paragraphs(400).toUtf8());
    vault.store->rebuildDerivedIndexes();
    ReadingView view(*vault.store, vault.note(QStringLiteral("Long.md")));
    view.resize(900, 700);
    view.show();
    // Checked without handling events after show(), since the slices would otherwise use the time
    // to finish.
    ASSERT_GT(view.waitingRowCount(), 0);
    QScrollBar *bar = view.scrollArea()->verticalScrollBar();
    // The new position has to lay out its rows during this call: no events are handled between
    // here and the checks below.
    bar->setValue(bar->maximum() / 2);
    const QRect viewport = view.scrollArea()->viewport()->rect();
    int inView = 0;
    // Direct children alone are the page's rows; a deeper search would also return boxes nested
    // inside containers such as quotes.
    for (ReadingBlockBox *row : view.column()->findChildren<ReadingBlockBox *>(Qt::FindDirectChildrenOnly)) {
        if (!viewport.intersects(QRect(row->mapTo(view.scrollArea()->viewport(), QPoint(0, 0)), row->size())))
            continue;
        ++inView;
        EXPECT_FALSE(row->isDeferred());
        EXPECT_TRUE(row->content()->isVisible());
        auto *label = qobject_cast<QLabel *>(row->content());
        ASSERT_TRUE(label);
        EXPECT_FALSE(label->text().isEmpty());
    }
    // Without this the loop could skip each row and the test would pass with nothing checked.
    EXPECT_GT(inView, 3);
    // Rows out of view still wait, which shows that scrolling did not simply lay out the whole
    // page.
    EXPECT_GT(view.waitingRowCount(), 0);
}

TEST_F(ReadingTest, PropertiesCardAndHeaderFollowFrontmatterPreferenceAndFocus)
{
    // The frontmatter is what gives this note a properties card; "Welcome.md", opened at the end,
    // has none and so shows no card even with the preference on.
    put(QStringLiteral("Card.md"), "---\ntags: a\n---\nBody");
    ReadingView &page = open(QStringLiteral("Card.md"));
    ASSERT_TRUE(page.propertiesCardRow());
    EXPECT_TRUE(firstOf<PropertiesCardView>(page.propertiesCardRow()));

    // Focus takes away both the card and the header. The checks follow with no event handling in
    // between, so the page must react to the store's change at once.
    vault.store->setIsFocusing(true);
    EXPECT_FALSE(page.propertiesCardRow());
    EXPECT_TRUE(page.header()->isHidden());
    vault.store->setIsFocusing(false);
    EXPECT_TRUE(page.propertiesCardRow());
    EXPECT_FALSE(page.header()->isHidden());

    // The preference removes the card of a page already open, and again without waiting for
    // events.
    prefs.setValue(ReadingView::showPropertiesCardKey, false);
    EXPECT_FALSE(page.propertiesCardRow());

    prefs.setValue(ReadingView::showPropertiesCardKey, true);
    // Replaces the page opened above, so `page` is not to be used past this line.
    ReadingView &plain = open(QStringLiteral("Welcome.md"));
    EXPECT_FALSE(plain.propertiesCardRow());
}

TEST_F(ReadingTest, ColumnWidthAndCard)
{
    ReadingView &page = open(QStringLiteral("Welcome.md"), {1200, 700});
    // The viewport's width is the base of the sums below, because it leaves out the scroll bar if
    // there is one.
    const int pane = page.scrollArea()->viewport()->width();
    EXPECT_EQ(page.column()->width(), int(std::round(page.measure())));
    // The column sits in the middle of the pane, with the space left over split evenly on its two
    // sides.
    EXPECT_EQ(page.column()->mapTo(page.page(), QPoint(0, 0)).x(), (pane - page.column()->width()) / 2);
    const QRectF card = page.cardRect();
    EXPECT_EQ(card.top(), 20);
    // The card reaches 40 beyond the column on each side, hence the 80, and keeps 20 clear above
    // and below within the page.
    EXPECT_EQ(card.width(), page.column()->width() + 80);
    EXPECT_EQ(card.bottom(), page.page()->height() - 20);

    // A text width of 0 lifts the fixed measure: the column takes the whole pane less the 80 that
    // the card's sides need.
    prefs.setValue(QStringLiteral("TovelTextWidth"), 0);
    QApplication::processEvents();
    EXPECT_EQ(page.column()->width(), pane - 80);
}

TEST_F(ReadingTest, OutlineRequestsScrollOnlyWhileShownAndEveryTime)
{
    // "First" is block 0, the paragraphs follow as 1 to 60, and "Second" is block 61 with heading
    // index 1. The paragraphs after it leave enough room to scroll the heading up.
    QString body = QStringLiteral("# First\n\n") + paragraphs(60) + QStringLiteral("\n\n# Second\n\n") + paragraphs(60);
    put(QStringLiteral("Outline.md"), body.toUtf8());
    // A target set before the page exists is old news to it: the page opens at the top and does
    // not jump.
    vault.store->setOutlineTarget(VaultStore::OutlineTarget{QStringLiteral("Second"), 1, std::nullopt, QStringLiteral("Outline.md")});
    ReadingView &page = open(QStringLiteral("Outline.md"));
    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);

    // The second field differs in each request of this test, so asking for the same heading again
    // still makes a new value.
    vault.store->setOutlineTarget(VaultStore::OutlineTarget{QStringLiteral("Second"), 2, 1, QStringLiteral("Outline.md")});
    const int scrolled = bar->value();
    EXPECT_GT(scrolled, 0);
    QWidget *row = page.rowForBlock(61);
    ASSERT_TRUE(row);
    const int rowY = row->mapTo(page.scrollArea()->viewport(), QPoint(0, 0)).y();
    // The point a fifth of the way down the row meets the point a fifth of the way down the
    // viewport; in a viewport 700 high that is y = 140. One pixel is allowed for rounding.
    EXPECT_NEAR(rowY + row->height() * 0.2, page.scrollArea()->viewport()->height() * 0.2, 1);

    // Scrolls away by hand, then asks for the same heading again. A page that compared headings
    // alone would stay at the top.
    bar->setValue(0);
    vault.store->setOutlineTarget(VaultStore::OutlineTarget{QStringLiteral("Second"), 3, 1, QStringLiteral("Outline.md")});
    EXPECT_EQ(bar->value(), scrolled);

    bar->setValue(0);
    // The heading exists here as well, but the request names another note, so this page must not
    // move.
    vault.store->setOutlineTarget(VaultStore::OutlineTarget{QStringLiteral("Second"), 4, 1, QStringLiteral("Welcome.md")});
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ReadingTest, FragmentLinksScrollToAnAnchorAndOthersGoToTheRouter)
{
    QString body = paragraphs(60) + QStringLiteral("\n\n<a id='end'></a>\n\nThe end.\n");
    put(QStringLiteral("Anchors.md"), body.toUtf8());
    ReadingView &page = open(QStringLiteral("Anchors.md"));
    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    // A fragment without an anchor leaves the page where it is.
    page.handle(QUrl(QStringLiteral("#nowhere")));
    EXPECT_EQ(bar->value(), 0);
    page.handle(QUrl(QStringLiteral("#end")));
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(desktop.openedUrls.isEmpty());
    // Its fragment matches the anchor on this page, yet the address has a host of its own, so it
    // goes to the desktop whole instead of scrolling.
    page.handle(QUrl(QStringLiteral("https://example.com/#end")));
    EXPECT_EQ(desktop.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/#end"))});
}

// ---- Links

TEST_F(ReadingTest, TheRouterOpensOnlyWebAndMailAddresses)
{
    ReadingView &page = open(QStringLiteral("Welcome.md"));
    // Web schemes count in either case, as "HTTPS" shows. Other schemes, relative paths and tovel
    // addresses that are neither a note nor a tag lead nowhere.
    const struct {
        const char *url;
        bool opens;
    } cases[] = {
        {"http://example.com", true}, {"HTTPS://example.com/a", true}, {"mailto:me@example.com", true},
        {"ftp://example.com/f", false}, {"file:///etc/passwd", false}, {"attachments/report.pdf", false},
        {"tovel://elsewhere/Welcome", false}, {"tovel:Welcome", false}, {"javascript:alert(1)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        // Clears the traces of the case before, so each address is judged by its own effect.
        desktop.openedUrls.clear();
        vault.store->setSelectedNoteID(std::nullopt);
        page.handleExternalLink(QUrl(QString::fromUtf8(c.url)));
        EXPECT_EQ(desktop.openedUrls.size(), c.opens ? 1 : 0);
        // A refused address must not select a note either, although "Welcome" in the tovel cases
        // is the name of a note that exists.
        EXPECT_FALSE(vault.store->selectedNoteID());
    }
    EXPECT_TRUE(desktop.openedFiles.isEmpty());
}

TEST_F(ReadingTest, NoteLinksOpenTheLastComponentAndCreateMissingNotesAtTheRoot)
{
    ReadingView &page = open(QStringLiteral("Welcome.md"));
    // The last component, "Plan", names the note, which is found in its folder without ".md" in
    // the link.
    page.handleExternalLink(QUrl(QStringLiteral("tovel://note/Projects/Plan")));
    EXPECT_EQ(vault.store->selectedNoteID(), "Projects/Plan.md");

    // No note has this name, so one is made. The %20 is decoded first, which is why the file's
    // name has a real space, and the new note is selected.
    page.handleExternalLink(QUrl(QStringLiteral("tovel://note/New%20Idea")));
    EXPECT_TRUE(QFileInfo::exists(vault.path(QStringLiteral("New Idea.md"))));
    EXPECT_EQ(vault.store->selectedNoteID(), "New Idea.md");
    EXPECT_TRUE(vault.store->notesByID().contains(QStringLiteral("New Idea.md")));

    // A name the vault refuses makes nothing and says nothing.
    const auto files = QDir(vault.root).entryList(QDir::Files);
    page.handleExternalLink(QUrl(QStringLiteral("tovel://note/.hidden")));
    page.handleExternalLink(QUrl(QStringLiteral("tovel://note/")));
    EXPECT_EQ(QDir(vault.root).entryList(QDir::Files), files);
    // The selection stays on the note made before, so a refused name does not even close what was
    // open.
    EXPECT_EQ(vault.store->selectedNoteID(), "New Idea.md");
    EXPECT_FALSE(vault.store->errorMessage());
}

TEST_F(ReadingTest, TagLinksFilterTheSidebarOrSearchWithAlt)
{
    ReadingView &page = open(QStringLiteral("Welcome.md"));
    Qt::KeyboardModifiers held = Qt::NoModifier;
    // Stands in for the keyboard. `held` is captured by reference, so the assignment further down
    // changes what the page sees at the next link.
    page.setKeyboardModifiers([&held] { return held; });
    // A nested tag keeps its whole path, "project/alpha", unlike a note link, which is reduced to
    // its last component.
    page.handleExternalLink(QUrl(QStringLiteral("tovel://tag/project/alpha")));
    EXPECT_EQ(vault.store->sidebarTagFilter(), "project/alpha");
    EXPECT_EQ(vault.store->overlay(), VaultStore::Overlay::none);

    // With Alt the tag goes into the overlay as the query "tag:beta", while the sidebar keeps the
    // filter of the earlier click.
    held = Qt::AltModifier;
    page.handleExternalLink(QUrl(QStringLiteral("tovel://tag/beta")));
    EXPECT_EQ(vault.store->overlayQuery(), "tag:beta");
    EXPECT_EQ(vault.store->sidebarTagFilter(), "project/alpha");
}

TEST_F(ReadingTest, LastPathComponentKeepsWhatDoesNotDecode)
{
    // Escapes are decoded and a slash at the end is passed over. The byte FF cannot occur in
    // UTF-8, so the last name stays in its escaped form instead of turning into a replacement
    // character.
    EXPECT_EQ(ReadingLinkRouter::lastPathComponent(QUrl(QStringLiteral("tovel://note/My%20Note"))), "My Note");
    EXPECT_EQ(ReadingLinkRouter::lastPathComponent(QUrl(QStringLiteral("tovel://tag/a/b/"))), "b");
    EXPECT_EQ(ReadingLinkRouter::lastPathComponent(QUrl(QStringLiteral("tovel://note/bad%FF"))), "bad%FF");
}

// ---- Tasks

TEST_F(ReadingTest, TheTaskBoxTogglesTheLineInTheFile)
{
    put(QStringLiteral("Tasks.md"), "Intro\n\n- [ ] buy milk\n");
    ReadingView &page = open(QStringLiteral("Tasks.md"));
    // Looked up anew each time, since a toggle changes the note and the page may build its rows
    // again; a kept pointer could dangle.
    auto box = [&] { return page.column()->findChild<ReadingTaskBox *>(); };
    ASSERT_TRUE(box());
    EXPECT_FALSE(box()->isDone());
    EXPECT_EQ(box()->toolTip(), "Mark as done");
    // A click writes through to the file: the check reads the note from disk, and the page then
    // has to show the new state as well.
    QTest::mouseClick(box(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(vault.read(QStringLiteral("Tasks.md")), "Intro\n\n- [x] buy milk\n");
    ASSERT_TRUE(box());
    EXPECT_TRUE(box()->isDone());
    EXPECT_EQ(box()->toolTip(), "Mark as not done");
    QTest::mouseClick(box(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(vault.read(QStringLiteral("Tasks.md")), "Intro\n\n- [ ] buy milk\n");

    // A row whose line no longer holds a task writes nothing.
    std::unique_ptr<QWidget> stale(makeReadingTaskRow(AttributedString(QStringLiteral("old")), false, 0, page.context()));
    QTest::mouseClick(stale->findChild<ReadingTaskBox *>(), Qt::LeftButton);
    EXPECT_EQ(vault.read(QStringLiteral("Tasks.md")), "Intro\n\n- [ ] buy milk\n");
}

// ---- Images

TEST_F(ReadingTest, ImagesResolveInsideTheVaultInOrder)
{
    vault.write(QStringLiteral("root.png"), png(600, 300));
    vault.write(QStringLiteral("attachments/att.png"), png(600, 300));
    vault.write(QStringLiteral("Projects/beside.png"), png(600, 300));
    // The name exists in both places, in different sizes. The attachments folder is tried before
    // the note's own folder, so its copy wins.
    vault.write(QStringLiteral("attachments/both.png"), png(10, 10));
    vault.write(QStringLiteral("Projects/both.png"), png(20, 20));
    // A real file next to the vault. The references that climb out of it must be refused because
    // of where they lead, not because nothing is there.
    vault.write(QStringLiteral("../outside.png"), png(10, 10));
    open(QStringLiteral("Projects/Plan.md"));
    const TovelNote note = vault.note(QStringLiteral("Projects/Plan.md"));
    const struct {
        const char *reference;
        const char *found;
    } cases[] = {
        {"root.png", "root.png"}, {"att.png", "attachments/att.png"}, {"beside.png", "Projects/beside.png"},
        {"both.png", "attachments/both.png"}, {"../outside.png", nullptr}, {"../../outside.png", nullptr},
        {"missing.png", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference);
        const std::optional<QString> found = resolveImageUrl(QString::fromUtf8(c.reference), *vault.store, note);
        // Canonical paths are compared because the two may be spelled differently for the same
        // file, for instance through a link in the temporary folder. An empty result gives an
        // empty path and fails.
        if (c.found)
            EXPECT_EQ(QFileInfo(found.value_or(QString())).canonicalFilePath(), QFileInfo(vault.path(QString::fromUtf8(c.found))).canonicalFilePath());
        else
            EXPECT_FALSE(found);
    }
    // The picture is 600 by 300 and asked for at a width of 300, so its height follows as 150. A
    // description that merely repeats the file's name is not shown as a caption.
    std::unique_ptr<QWidget> shown(makeReadingImageView(QStringLiteral("beside.png"), QStringLiteral("beside.png"), 300, std::nullopt, context()));
    auto *picture = firstOf<ReadingImagePicture>(shown.get());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->drawnSize(700), QSizeF(300, 150));
    EXPECT_FALSE(shown->findChild<QLabel *>(QStringLiteral("ReadingImageCaption")));
    std::unique_ptr<QWidget> outside(makeReadingImageView(QStringLiteral("../../outside.png"), QString(), 300, std::nullopt, context()));
    EXPECT_TRUE(outside->findChild<QWidget *>(QStringLiteral("ReadingImageMissing")));
}

TEST_F(ReadingTest, ImageSizesCaptionsAndTheMissingLook)
{
    vault.write(QStringLiteral("small.png"), png(50, 25));
    vault.write(QStringLiteral("bad.png"), "not a picture");
    open(QStringLiteral("Welcome.md"));
    // The file is 50 by 25. A width of 200 stretches it to 200 by 100, but a column of 100 caps it
    // at 100 by 50. With no width given, as further down, it keeps its natural size.
    std::unique_ptr<QWidget> stretched(makeReadingImageView(QStringLiteral("small.png"), QStringLiteral("A cat"), 200, std::nullopt, context()));
    EXPECT_EQ(firstOf<ReadingImagePicture>(stretched.get())->drawnSize(700), QSizeF(200, 100));
    EXPECT_EQ(firstOf<ReadingImagePicture>(stretched.get())->drawnSize(100), QSizeF(100, 50));
    auto *caption = stretched->findChild<QLabel *>(QStringLiteral("ReadingImageCaption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "A cat");
    std::unique_ptr<QWidget> natural(makeReadingImageView(QStringLiteral("small.png"), QString(), std::nullopt, std::nullopt, context()));
    EXPECT_EQ(firstOf<ReadingImagePicture>(natural.get())->drawnSize(700), QSizeF(50, 25));

    // A file that does not exist and one that cannot be decoded look the same to the reader: the
    // description, or the reference if there is none, followed by "(not found)".
    for (const char *reference : {"gone.png", "bad.png"}) {
        SCOPED_TRACE(reference);
        for (const QString &alt : {QString(), QStringLiteral("Alt text")}) {
            std::unique_ptr<QWidget> missing(makeReadingImageView(QString::fromUtf8(reference), alt, std::nullopt, std::nullopt, context()));
            QStringList texts;
            for (QLabel *label : missing->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
            EXPECT_EQ(texts, (QStringList{alt.isEmpty() ? QString::fromUtf8(reference) : alt, QStringLiteral("(not found)")}));
        }
    }
}

TEST_F(ReadingTest, AClickOnAnImageOpensItsFile)
{
    vault.write(QStringLiteral("small.png"), png(50, 25));
    open(QStringLiteral("Welcome.md"));
    std::unique_ptr<QWidget> shown(makeReadingImageView(QStringLiteral("small.png"), QString(), std::nullopt, std::nullopt, context()));
    // The view needs a real size and one round of layout before a click can land on the picture.
    shown->resize(400, 100);
    shown->show();
    QApplication::processEvents();
    auto *picture = firstOf<ReadingImagePicture>(shown.get());
    EXPECT_EQ(picture->toolTip(), "Click to open in your image viewer");
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(desktop.openedFiles.size(), 1);
    // Compares the name alone, since the folder in front of it is a temporary one.
    EXPECT_EQ(QFileInfo(desktop.openedFiles.first()).fileName(), "small.png");
}

TEST_F(ReadingTest, AHugeImageShowsTheMissingLook)
{
    // A header claiming 40000 by 40000 pixels, with no pixel data behind it.
    QImage tiny(1, 1, QImage::Format_RGB32);
    // The two numbers replaced below are the width and height in the BMP header, at the bytes 18
    // and 22, four bytes each. They are copied in the host's byte order, which matches the format
    // on a little-endian machine.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "BMP");
    qint32 side = 40000;
    bytes.replace(18, 4, reinterpret_cast<const char *>(&side), 4);
    bytes.replace(22, 4, reinterpret_cast<const char *>(&side), 4);
    vault.write(QStringLiteral("huge.bmp"), bytes);
    // 40000 × 40000 is 1.6 billion pixels, about 6.4 GB at four bytes each. The loader has to give
    // up with a null image instead of trying to hold it.
    EXPECT_TRUE(loadReadingImage(vault.path(QStringLiteral("huge.bmp"))).isNull());
}

// ---- Mermaid

TEST_F(ReadingTest, MermaidPicturesScaleDownAndAskPerAppearance)
{
    QStringList asked;
    // Stands in for the diagram renderer: it notes each request with its theme and appearance, so
    // the test can count how often a picture is asked for. A source starting with "nope" plays a
    // kind of diagram that cannot be drawn.
    auto pictures = [&asked](const QString &source, const QString &theme, bool dark) -> std::optional<MermaidPicture> {
        asked << theme + (dark ? "|dark" : "|light");
        if (source.startsWith(u"nope"))
            return std::nullopt;
        // 600 by 300 pixels at a ratio of 2 cover 300 by 150 on the page, the size reported along
        // with the bitmap.
        QImage bitmap(600, 300, QImage::Format_ARGB32);
        bitmap.setDevicePixelRatio(2);
        bitmap.fill(Qt::blue);
        return MermaidPicture{QSizeF(300, 150), bitmap};
    };
    TovelMermaidBlockView light(QStringLiteral("graph TD\nA-->B"), QStringLiteral("system"), false, pictures);
    ASSERT_TRUE(light.hasPicture());
    EXPECT_EQ(light.accessibleName(), "Diagram");
    // A picture is never enlarged: in 600 it stays 300 wide. In 200 it shrinks by a third to 200
    // by 100, and heightForWidth() has to agree.
    EXPECT_EQ(light.drawnSize(600), QSizeF(300, 150));
    EXPECT_EQ(light.drawnSize(200), QSizeF(200, 100));
    EXPECT_EQ(light.heightForWidth(200), 100);
    light.show(QStringLiteral("graph TD\nA-->B"), QStringLiteral("system"), true);
    // Nothing changed since the call before, so the picture at hand is used again: two requests
    // are recorded for three showings.
    light.show(QStringLiteral("graph TD\nA-->B"), QStringLiteral("system"), true);
    EXPECT_EQ(asked, (QStringList{"system|light", "system|dark"}));

    // Drawn at the leading edge.
    light.resize(600, 150);
    const QImage drawn = paintedImage(light);
    // In a widget 600 wide the picture covers x from 0 to 299, so x = 10 is blue and x = 450 stays
    // transparent. A centred picture would reach from 150 to 449 and fail at x = 10.
    EXPECT_EQ(drawn.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(drawn.pixelColor(450, 10).alpha(), 0);

    TovelMermaidBlockView undrawn(QStringLiteral("nope-chart\n  a b"), QStringLiteral("system"), false, pictures);
    EXPECT_FALSE(undrawn.hasPicture());
    ASSERT_TRUE(undrawn.notice());
    // The notice names the first word of the source, which is the kind of diagram, and the source
    // below it can be selected while the notice cannot.
    EXPECT_EQ(undrawn.notice()->text(), "Mermaid nope-chart is not drawn in Tovel yet. The source:");
    EXPECT_EQ(undrawn.notice()->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(undrawn.sourceText()->text(), "nope-chart\n  a b");
    EXPECT_TRUE(undrawn.sourceText()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// ---- Block views

TEST_F(ReadingTest, QuotesContainersAndHeadingSpace)
{
    open(QStringLiteral("Welcome.md"));
    const ReadingContext ctx = context();
    const QList<PlacedBlock> placed = placedBlocks(QStringLiteral("# Top\n\n### Three\n\n> ## Inside\n> - item\n>\n> para\n"));
    ASSERT_EQ(placed.size(), 3);
    std::unique_ptr<ReadingBlockBox> top(readingBlockView(placed[0].block, false, false, ctx));
    // The top of 34 belongs to a level 1 heading and the 12 below is the gap that headings have in
    // general; level 3 gets 24 above.
    EXPECT_EQ(top->space(), QMargins(0, 34, 0, 12));
    std::unique_ptr<ReadingBlockBox> three(readingBlockView(placed[1].block, false, false, ctx));
    EXPECT_EQ(three->space().top(), 24);
    // Headings are not restyled: inline code keeps the inline renderer's font.
    prefs.setValue(QStringLiteral("TovelEditorFontSize"), 20);
    std::unique_ptr<ReadingBlockBox> coded(readingBlockView(placedBlocks(QStringLiteral("## Use `code`"))[0].block, false, false, ctx));
    EXPECT_TRUE(qobject_cast<QLabel *>(coded->content())->text().contains(ReadingRichText::fontCss(Font::monospacedFont(13))));
    // Puts the standard size back before the quote is built.
    prefs.remove(QStringLiteral("TovelEditorFontSize"));

    std::unique_ptr<ReadingBlockBox> quote(readingBlockView(placed[2].block, false, false, ctx));
    EXPECT_EQ(quote->space().bottom(), 17);
    QList<ReadingBlockBox *> children = quote->findChildren<ReadingBlockBox *>();
    // The heading, the list item and the paragraph of the quote, in that order. The search goes
    // down all levels, so a box nested inside one of them would change the count.
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(children[0]->space().top(), 0); // the first heading of a container
    EXPECT_EQ(children[2]->space().bottom(), 0); // the last paragraph's 17 taken back
    // The item's text is in its last label.
    auto *item = firstOf<QLabel>(children[1]->content()->findChildren<QLabel *>().last());
    auto *paragraph = qobject_cast<QLabel *>(children[2]->content());
    ASSERT_TRUE(item && paragraph);
    // Inside a quote the paragraphs turn italic and secondary in colour, while list items stay
    // upright and primary.
    EXPECT_TRUE(paragraph->font().italic());
    EXPECT_FALSE(item->font().italic());
    // section(',', 0, 2) cuts the colour off at the third comma, which keeps the match independent
    // of how the opacity is written.
    EXPECT_TRUE(paragraph->text().contains(rgba(ZanthTheme::textSecondary().resolved()).section(u',', 0, 2)));
    EXPECT_TRUE(item->text().contains(rgba(ZanthTheme::textPrimary().resolved()).section(u',', 0, 2)));
}

TEST_F(ReadingTest, TableLinksGoThroughThePageAndPdfEmbedsShowTheReader)
{
    open(QStringLiteral("Welcome.md"));
    const ReadingContext ctx = context();
    MarkdownTable table;
    table.header = {QStringLiteral("Where")};
    table.rows = {{QStringLiteral("[home](https://example.com/home)")}};
    std::unique_ptr<ReadingBlockBox> box(readingBlockView(Blocks::Table{table}, false, false, ctx));
    auto *tableView = firstOf<MarkdownTableView>(box.get());
    ASSERT_TRUE(tableView);
    // The click below is aimed at a glyph, which has no position until the table is shown and laid
    // out.
    box->resize(400, 200);
    box->show();
    QApplication::processEvents();
    auto *cell = qobject_cast<MarkdownLinkText *>(tableView->cellView(0, 0));
    ASSERT_TRUE(cell);
    // Takes the second glyph of "home" and moves its centre from the text container to the
    // viewport: first the container's origin is added, then viewportPoint() converts the result.
    const QRectF glyph = cell->layoutManager()->boundingRectForGlyphRange({1, 1}, cell->textContainer());
    QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, cell->viewportPoint(glyph.center() + cell->textContainerOrigin()).toPoint());
    // The link in the cell travels through the page's own link handling, which is what puts it on
    // the recording desktop.
    EXPECT_EQ(desktop.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://example.com/home"))});

    // The bare PDF header is enough, since the checks concern the path the reader is given and not
    // a drawn page.
    vault.write(QStringLiteral("Docs/paper.pdf"), "%PDF-1.4\n");
    std::unique_ptr<ReadingBlockBox> inside(readingBlockView(Blocks::Pdf{QStringLiteral("Docs/paper.pdf"), 1}, false, false, ctx));
    auto *reader = qobject_cast<TovelPDFReaderView *>(inside->content());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->url());
    EXPECT_TRUE(reader->url()->endsWith(QStringLiteral("Docs/paper.pdf")));
    EXPECT_TRUE(reader->missingText().isEmpty());
    EXPECT_EQ(inside->space().bottom(), 16);
    std::unique_ptr<ReadingBlockBox> outside(readingBlockView(Blocks::Pdf{QStringLiteral("../outside.pdf"), std::nullopt}, false, false, ctx));
    auto *missing = qobject_cast<TovelPDFReaderView *>(outside->content());
    ASSERT_TRUE(missing);
    // A path that leaves the vault still yields a reader, but one without a file, which shows a
    // message instead.
    EXPECT_FALSE(missing->url());
    EXPECT_FALSE(missing->missingText().isEmpty());
}

TEST_F(ReadingTest, DetailsCalloutsCodeAndNumbers)
{
    open(QStringLiteral("Welcome.md"));
    const ReadingContext ctx = context();
    // The last field keeps the details closed at first; their content starts 8 below the summary
    // line.
    std::unique_ptr<ReadingBlockBox> details(readingBlockView(Details{inlineText(QStringLiteral("More")), {}, false}, false, false, ctx));
    auto *disclosure = firstOf<ReferenceDetailsDisclosure>(details->content());
    ASSERT_TRUE(disclosure);
    EXPECT_FALSE(disclosure->isExpanded());
    EXPECT_EQ(disclosure->content()->contentsMargins(), QMargins(0, 8, 0, 0));

    const Callout folded{CalloutKind::tip, QStringLiteral("T"), inlineText(QStringLiteral("body")), false};
    // From here on `open` is this callout and hides the fixture's method of the same name.
    Callout open = folded;
    // With no starting state given, a callout begins expanded; the explicit false in `folded`
    // keeps the other one shut.
    open.openByDefault.reset();
    // The box is a temporary that lives until the end of the whole statement, so the callout found
    // inside it is still there when isExpanded() is called.
    EXPECT_FALSE(firstOf<CalloutBlockView>(std::unique_ptr<ReadingBlockBox>(readingBlockView(folded, false, false, ctx)).get())->isExpanded());
    EXPECT_TRUE(firstOf<CalloutBlockView>(std::unique_ptr<ReadingBlockBox>(readingBlockView(open, false, false, ctx)).get())->isExpanded());

    std::unique_ptr<ReadingBlockBox> unknown(readingBlockView(Blocks::CodeBlock{QStringLiteral("x = 1"), QStringLiteral("klingon")}, false, false, ctx));
    auto *code = firstOf<QLabel>(unknown->content());
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->textInteractionFlags() & Qt::TextSelectableByMouse);
    // An unknown language brings no colours of its own, so the code shows in the primary text
    // colour.
    EXPECT_TRUE(code->text().contains(rgba(ZanthTheme::textPrimary().resolved()).section(u',', 0, 2)));
    // The language "mermaid" sends the code to the diagram view, yet the block keeps the gap of a
    // code block, 17.
    std::unique_ptr<ReadingBlockBox> diagram(readingBlockView(Blocks::CodeBlock{QStringLiteral("graph TD\nA-->B"), QStringLiteral("mermaid")}, false, false, ctx));
    EXPECT_TRUE(qobject_cast<TovelMermaidBlockView *>(diagram->content()));
    EXPECT_EQ(diagram->space().bottom(), 17);

    // One and two digits: a minimum width of 22 together with right alignment keeps the dots of a
    // list lined up while the numbers grow.
    for (int number : {7, 12}) {
        std::unique_ptr<ReadingBlockBox> item(readingBlockView(Blocks::OrderedItem{inlineText(QStringLiteral("x")), number, 1}, false, false, ctx));
        item->resize(400, 60);
        item->show();
        QApplication::processEvents();
        auto *label = item->findChild<QLabel *>(QStringLiteral("ReadingItemNumber"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QString::number(number) + ".");
        EXPECT_GE(label->width(), 22);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        // One level of nesting moves the item in by 20.
        EXPECT_EQ(item->space().left(), 20);
    }
}

// Far from the card's ends the page repeats one band of the card down the screen: its left and
// right edges (shadow, outline, fill) are drawn as the card is drawn where its ends are in view.
TEST_F(ReadingTest, TheMiddleOfATallCardIsDrawnAsItsEdgesAreNearItsTop)
{
    QByteArray text = "# Long\n\n";
    // With the heading this makes 401 blocks, one more than a page builds at once, so the card is
    // both tall and lazily filled.
    for (int paragraph = 0; paragraph < 400; ++paragraph)
        text += "A paragraph of reading text.\n\n";
    put(QStringLiteral("Long.md"), text);
    ReadingView &page = open(QStringLiteral("Long.md"), {900, 700});
    QWidget *viewport = page.scrollArea()->viewport();
    // A line well below the card's top corners, and only the margins beside the card's text.
    const auto margins = [&] {
        const QImage shot = viewport->grab().toImage();
        const int y = 400;
        QList<QRgb> left;
        QList<QRgb> right;
        // The right strip is read from the outer edge inwards, like the left one, so both lists
        // begin at the edge of the viewport.
        for (int x = 0; x < 100; ++x) {
            left.append(shot.pixel(x, y));
            right.append(shot.pixel(shot.width() - 1 - x, y));
        }
        return std::pair{left, right};
    };
    const auto atTop = margins();
    QScrollBar *bar = page.scrollArea()->verticalScrollBar();
    // Makes sure the middle is far from both ends: half of more than 3000 is over 1500, about
    // twice the height of the view.
    ASSERT_GT(bar->maximum(), 3000);
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    const auto inMiddle = margins();
    // The strips are taken at the same height of the viewport, so equal lists mean that scrolling
    // changed nothing beside the text.
    EXPECT_EQ(inMiddle.first, atTop.first) << "the left edge of the card differs in its middle";
    EXPECT_EQ(inMiddle.second, atTop.second) << "the right edge of the card differs in its middle";
    // Not blank: the card's edge is there.
    EXPECT_GT(std::set<QRgb>(atTop.first.cbegin(), atTop.first.cend()).size(), 3u);
}
