/*
 * Builds the widgets that show a parsed note in reading view. readingBlockView turns one block
 * into a widget and wraps it in a ReadingBlockBox that carries the space around it;
 * nestedBlockList stacks such boxes for blocks that hold other blocks. The two call each other, so
 * quotes, details and indented blocks nest as deep as the parsed tree does. The quoted flag
 * travels down that recursion and dims text, while the context supplies the defaults, the store
 * and the open action the views need.
 */
#include "Tovel/Reading/ReadingBlockViews.h"

#include "Shared/MarkdownReading/CalloutBlockView.h"
#include "Shared/MarkdownReading/MarkdownTableView.h"
#include "Shared/MarkdownReading/ReferenceDetailsDisclosure.h"
#include "Shared/MarkdownSyntax/MarkdownDiagramSyntax.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Reading/ReadingContext.h"
#include "Tovel/Reading/ReadingImageView.h"
#include "Tovel/Reading/ReadingProse.h"
#include "Tovel/Reading/ReadingRichText.h"
#include "Tovel/Reading/TransclusionView.h"
#include "Tovel/Reading/ReadingTaskRow.h"
#include "Tovel/Reading/ReadingTypography.h"
#include "Tovel/Reading/ReadingWidgets.h"
#include "Tovel/Pdf/TovelPDFReaderView.h"
#include "Tovel/Query/QueryResultView.h"
#include "Tovel/Reading/TovelMermaidBlockView.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelText/SystemFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace MarkdownRenderer;
namespace T = ReadingTypography;

// Sets a marker beside its text. The lead keeps its own width at the top, so a bullet or number
// stays by the first line when the text wraps; the text takes the remaining width.
QWidget *row(QWidget *lead, QWidget *text, int spacing)
{
    auto *widget = new ReadingContainer;
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(lead, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return widget;
}

QLabel *readingLabel(const QString &text, const Font &font, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font.qfont());
    setForeground(label, color);
    return label;
}

QWidget *heading(const Blocks::Heading &h, bool quoted, const ReadingContext &context)
{
    auto *label = new ReadingRichLabel;
    label->setObjectName(QStringLiteral("ReadingHeading"));
    label->setHoldsText(context.holdText);
    ReadingRichText::Style style;
    style.font = T::headingFont(h.level, *context.defaults);
    style.color = (quoted ? ZanthTheme::textSecondary() : ZanthTheme::textPrimary()).resolved();
    ReadingRichText::show(label, h.text, style, false);
    return label;
}

QWidget *codeBlock(const Blocks::CodeBlock &code, const ReadingContext &context)
{
    auto *box = new RoundedBox(Color(QColor(128, 128, 128)).withAlpha(0.12), 9);
    box->setObjectName(QStringLiteral("ReadingCodeBlock"));
    auto *inset = new QVBoxLayout(box);
    inset->setContentsMargins(12, 12, 12, 12);
    auto *label = new ReadingRichLabel;
    label->setHoldsText(context.holdText);
    ReadingRichText::Style style;
    style.font = SystemFonts::font(12.5, QFont::Normal, FontDesign::monospaced);
    style.color = ZanthTheme::textPrimary().resolved();
    ReadingRichText::show(label, T::highlighted(code.code, code.language), style, true);
    inset->addWidget(label);
    return box;
}

// Puts a bar to the left of the nested blocks. They are built as quoted whatever surrounds the
// quote, and the last one gives up its bottom gap, because the quote's own box already adds one
// and the bar would otherwise run on below the text.
QWidget *quote(const Blocks::Quote &q, const ReadingContext &context)
{
    auto *widget = new ReadingContainer;
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new FillBar(ZanthTheme::dividerColor(), 3));
    QWidget *list = nestedBlockList(q.blocks, true, true, context);
    list->setContentsMargins(14, 0, 0, 0);
    layout->addWidget(list, 1);
    return widget;
}

} // namespace

// Stacks the blocks without layout spacing, since the gaps live in the boxes themselves. The first
// block counts as being at the top, so a heading that opens a quote gets no space above it. An
// empty list gives an empty container.
QWidget *nestedBlockList(const std::vector<Block> &blocks, bool quoted, bool takeBackLastGap, const ReadingContext &context)
{
    auto *list = new ReadingContainer;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ReadingBlockBox *last = nullptr;
    for (size_t i = 0; i < blocks.size(); ++i) {
        last = readingBlockView(blocks[i], quoted, i == 0, context);
        layout->addWidget(last);
    }
    if (takeBackLastGap && last) {
        QMargins space = last->space();
        // Subtracts the same truncated gap readingBlockView put in: a last block with a gap of 12
        // goes from 12 to 0. An empty list leaves last null, which keeps blocks.back() from being
        // reached.
        space.setBottom(std::max(0, space.bottom() - int(T::bottomGap(blocks.back()))));
        last->setSpace(space);
    }
    return list;
}

// Tries the block's kinds in turn and falls through to a thin horizontal line when none fits.
// Headings and paragraphs take their colour from quoted, and details and indented blocks hand it
// on to their children; list items and definitions look the same inside a quote. The returned box
// has no parent until the caller adds it to a layout.
ReadingBlockBox *readingBlockView(const Block &block, bool quoted, bool atTop, const ReadingContext &context)
{
    const int bottom = int(T::bottomGap(block));
    const Font reading = T::readingFont(*context.defaults);
    QWidget *view = nullptr;
    QMargins space(0, 0, 0, bottom);

    if (const auto *h = block.as<Blocks::Heading>()) {
        view = heading(*h, quoted, context);
        // A level 2 heading gets 34 above it and a level 3 heading 24, but either gets 0 as the
        // first block of its list.
        space.setTop(atTop ? 0 : (h->level <= 2 ? 34 : 24));
    } else if (const auto *p = block.as<Blocks::Paragraph>()) {
        view = quoted ? readingProse(p->text, ZanthTheme::textSecondary(), TovelThemeManager::secondaryNSColor(), true, false, context)
                      : plainProse(p->text, context);
    } else if (const auto *item = block.as<Blocks::ListItem>()) {
        view = row(readingLabel(QStringLiteral("\u2022"), reading, ZanthTheme::textSecondary().resolved()),
                   plainProse(item->text, context), 8);
        // Indent is a nesting depth, not a width: depth 2 moves the item 40 to the right.
        space.setLeft(20 * item->indent);
    } else if (const auto *item = block.as<Blocks::OrderedItem>()) {
        QLabel *label = readingLabel(QString::number(item->number) + QLatin1Char('.'), reading, ZanthTheme::textSecondary().resolved());
        label->setObjectName(QStringLiteral("ReadingItemNumber"));
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // The shared minimum width and right alignment line up the full stops of "9." and "10."
        // while the numbers fit in 22; a wider number pushes its own text further right.
        label->setMinimumWidth(22);
        view = row(label, plainProse(item->text, context), 8);
        space.setLeft(20 * item->indent);
    } else if (const auto *task = block.as<Blocks::Task>()) {
        view = makeReadingTaskRow(task->text, task->done, task->line, context);
        space.setLeft(20 * task->indent);
    } else if (const auto *code = block.as<Blocks::CodeBlock>()) {
        if (MarkdownDiagramSyntax::isMermaid(code->language))
            view = new TovelMermaidBlockView(code->code, context.defaults->stringValue(QStringLiteral("TovelTheme")).value_or(QStringLiteral("system")),
                                             context.dark);
        else
            view = codeBlock(*code, context);
    } else if (const auto *callout = block.as<Callout>()) {
        // The callback holds its own copy of the context, so it stays usable after this function
        // has returned and the reference is gone.
        const ReadingContext copy = context;
        view = new CalloutBlockView(*callout, [copy](const AttributedString &body) { return plainProse(body, copy); });
    } else if (const auto *q = block.as<Blocks::Quote>()) {
        view = quote(*q, context);
    } else if (const auto *table = block.as<Blocks::Table>()) {
        auto *tableView = new MarkdownTableView(table->table, ZanthTheme::textPrimary(), reading,
                                                [reading](const AttributedString &text) { return T::restyled(text, reading); });
        tableView->setOpenAction(context.open);
        view = tableView;
    } else if (const auto *query = block.as<Blocks::Query>()) {
        view = new QueryResultView(*context.store, query->query, context.open);
    } else if (const auto *image = block.as<Blocks::Image>()) {
        view = makeReadingImageView(image->path, image->alt, image->width, image->height, context);
    } else if (const auto *embed = block.as<Blocks::Transclusion>()) {
        view = new TransclusionView(*context.store, embed->target, embed->anchor);
    } else if (const auto *pdf = block.as<Blocks::Pdf>()) {
        view = new TovelPDFReaderView(*context.store, pdf->path, pdf->page, std::nullopt, false);
    } else if (const auto *term = block.as<Blocks::DefinitionTerm>()) {
        auto *label = new ReadingRichLabel;
        label->setHoldsText(context.holdText);
        ReadingRichText::Style style;
        style.font = reading.withWeight(QFont::Bold);
        style.color = ZanthTheme::textPrimary().resolved();
        ReadingRichText::show(label, T::restyled(term->text, reading), style, true);
        view = label;
        space.setTop(6);
    } else if (const auto *description = block.as<Blocks::DefinitionDescription>()) {
        auto *widget = new ReadingContainer;
        auto *layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new FillBar(ZanthTheme::dividerColor(), 2));
        QWidget *text = plainProse(description->text, context);
        text->setContentsMargins(12, 0, 0, 0);
        layout->addWidget(text, 1);
        view = widget;
        space.setLeft(20);
    } else if (const auto *details = block.as<Details>()) {
        // The children's last gap is taken back because the details box brings its own. The 8 on
        // top parts the content from the summary line.
        QWidget *content = nestedBlockList(details->children, quoted, true, context);
        content->setContentsMargins(0, 8, 0, 0);
        view = new ReferenceDetailsDisclosure(details->openByDefault, plainProse(details->summary, context), content);
    } else if (const auto *indented = block.as<Blocks::Indented>()) {
        // Unlike quotes and details, the last child keeps its bottom gap here, in addition to the
        // gap of the indented block itself.
        view = nestedBlockList(indented->blocks, quoted, false, context);
        // Fractions are dropped: 28.8 points become 28.
        space.setLeft(int(indented->points));
    } else {
        auto *line = new FillBar(ZanthTheme::dividerColor(), 1);
        line->setMinimumWidth(0);
        // The bar is opened up in width and held to a height of 1, which turns it from an upright
        // bar into a line across the column.
        line->setMaximumWidth(QWIDGETSIZE_MAX);
        line->setFixedHeight(1);
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        view = line;
        space.setTop(14);
    }
    return new ReadingBlockBox(view, space);
}
