/*
 * Reduces one Markdown block to a short, drawable description: a style, a text, a line limit and,
 * where the style needs them, a symbol, marker, level or callout kind. The block is a variant, and
 * one function per kind fills in the line through two small helpers. Nothing here touches a widget
 * or keeps state, so the same block gives the same line.
 */
#include "Tovel/Inspector/NotePreviewLines.h"

#include <QFileInfo>

namespace {

using namespace MarkdownRenderer;

// Sets the fields most kinds share. Marker, level and callout keep their defaults, and the kinds
// that need them add them afterwards.
BlockPreviewLine line(BlockPreviewLine::Style style, QString text, int lineLimit, QString symbol = {})
{
    BlockPreviewLine l;
    l.style = style;
    l.text = std::move(text);
    l.lineLimit = lineLimit;
    l.symbol = std::move(symbol);
    return l;
}

// The symbol comes first here but last in `line`; both are strings, so swapping them would still
// compile.
BlockPreviewLine iconLine(const QString &symbol, const QString &text, int lineLimit)
{
    return line(BlockPreviewLine::Style::icon, text, lineLimit, symbol);
}

// Merges several lambdas into one object whose call operators form an overload set, which
// `std::visit` uses to choose by the block's type.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets the template arguments be deduced from the lambdas, whose types cannot be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

// There is no catch-all among the functions, so a new kind of block without one here fails to
// compile instead of being shown wrongly.
BlockPreviewLine blockPreviewLine(const MarkdownRenderer::Block &block)
{
    using Style = BlockPreviewLine::Style;
    return std::visit(
        Overloaded{
            [](const Blocks::Heading &b) {
                BlockPreviewLine l = line(Style::heading, b.text.string(), 1);
                l.level = b.level;
                return l;
            },
            [](const Blocks::Paragraph &b) { return line(Style::paragraph, b.text.string(), 3); },
            [](const Blocks::ListItem &b) {
                BlockPreviewLine l = line(Style::bullet, b.text.string(), 2);
                l.marker = QStringLiteral("•");
                return l;
            },
            [](const Blocks::OrderedItem &b) {
                BlockPreviewLine l = line(Style::numbered, b.text.string(), 2);
                // Number 3 gives the marker "3.".
                l.marker = QString::number(b.number) + QLatin1Char('.');
                return l;
            },
            [](const Blocks::Task &b) {
                return iconLine(b.done ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), b.text.string(), 1);
            },
            [](const Blocks::CodeBlock &b) { return line(Style::code, b.code, 2); },
            [](const Callout &b) {
                BlockPreviewLine l = line(Style::callout, b.title, 0, b.kind.symbol());
                l.callout = b.kind;
                return l;
            },
            [](const Blocks::Quote &b) { return line(Style::quote, summary(b.blocks).string(), 2); },
            [](const Blocks::Table &b) {
                // Only the header row stands for the table. Cells are trimmed and their escaped
                // pipes restored, so the columns Name and Size read "Name · Size".
                QStringList cells;
                for (const QString &cell : b.table.header)
                    cells.append(unescapingPipes(cell.trimmed()));
                return iconLine(QStringLiteral("tablecells"), cells.join(QStringLiteral(" · ")), 1);
            },
            [](const Blocks::Query &b) {
                return iconLine(QStringLiteral("line.3.horizontal.decrease.circle"),
                                QStringLiteral("Query • ") + NoteQuery::rawValue(b.query.view), 0);
            },
            [](const Blocks::Image &b) {
                // An image without alternative text still needs a visible line, so a fixed word
                // takes its place.
                return iconLine(QStringLiteral("photo"), b.alt.isEmpty() ? QStringLiteral("Image") : b.alt, 1);
            },
            [](const Blocks::Transclusion &b) {
                QString text = b.target;
                // Target Plan with anchor Goals reads "Plan › Goals"; without an anchor the
                // separator is left out too.
                if (!b.anchor.isEmpty())
                    text += QStringLiteral(" › ") + b.anchor;
                return iconLine(QStringLiteral("text.quote"), text, 1);
            },
            [](const Blocks::Pdf &b) {
                QString text = QFileInfo(b.path).fileName();
                // Tests whether a page is given, not whether it is nonzero: pages count from 0, so
                // page 0 of papers/atlas.pdf reads "atlas.pdf • p1".
                if (b.page)
                    text += QStringLiteral(" • p") + QString::number(*b.page + 1);
                return iconLine(QStringLiteral("doc.richtext"), text, 1);
            },
            [](const Blocks::DefinitionTerm &b) { return line(Style::term, b.text.string(), 1); },
            [](const Blocks::DefinitionDescription &b) { return line(Style::description, b.text.string(), 1); },
            [](const Details &b) {
                // The chevron shows how the section starts out in the note; the preview line
                // itself shows the summary alone.
                return line(Style::details, b.summary.string(), 1,
                            b.openByDefault ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
            },
            [](const Blocks::Indented &b) { return line(Style::indented, summary(b.blocks).string(), 2); },
            [](const Blocks::Divider &) { return line(Style::divider, QString(), 0); },
        },
        block.value);
}
