/*
 * Prints Markdown as a paged document. `Builder` walks the parsed blocks, nested ones recursively,
 * and flattens them into a list of items with a fixed height and spacing; `Typesetter` then places
 * that list page by page, splitting long texts and drawing a page number at each foot. The list
 * must be complete before the typesetter runs, because a heading looks ahead to the item after it.
 * `draw` works on any paged device, and `pdf` wraps it with a writer into memory. All measures are
 * in points.
 */
#include "Shared/NoteExport/MarkdownPDF.h"

#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/NoteExport/PdfTextFrame.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Url/UrlText.h"
#include "TovelText/SystemFonts.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <memory>
#include <vector>

// Both hooks belong to the calling thread: one set on another thread has no effect on this export.
// An empty hook is skipped.
thread_local MarkdownPDF::Substitution MarkdownPDF::mathSubstitution;
thread_local MarkdownPDF::FigureSource MarkdownPDF::codeFigures;

namespace {

using namespace MarkdownRenderer;

// Large enough for a photograph at print resolution, small enough that a crafted file cannot
// exhaust memory while it is decoded.
constexpr int imageAllocationLimitMegabytes = 256;

// One vertical piece of the page: a text, a figure, a picture or a rule. `Typesetter::drawWhole`
// tests for them in that order.
struct Item {
    std::shared_ptr<PdfTextFrame> text;
    QImage image;
    bool rule = false;
    // The space reserved for the content, without the spacing around it.
    qreal height = 0;
    qreal spaceBefore = 0;
    qreal spaceAfter = 0;
    // Whether a text may start on one page and go on to the next. A text taller than a page is
    // split even when this is false.
    bool breakable = false;
    // Moves the item to the next page when too little of its successor would fit beneath it.
    bool keepWithNext = false;
    std::optional<MarkdownPDF::Figure> figure;
};

const Color &black()
{
    static const Color colour(QColor(Qt::black));
    return colour;
}

// Changes only the line spacing of a given style, so its indents and other settings survive.
ParagraphStyle spaced(qreal lineSpacing, std::optional<ParagraphStyle> style = std::nullopt)
{
    ParagraphStyle result = style.value_or(ParagraphStyle{});
    result.lineSpacing = lineSpacing;
    return result;
}

AttributedString styled(const QString &text, const Font &font, qreal lineSpacing)
{
    TextAttributes attributes;
    attributes.insert(TextAttribute::font, font);
    attributes.insert(TextAttribute::foregroundColor, black());
    attributes.insert(TextAttribute::paragraphStyle, spaced(lineSpacing));
    return AttributedString(text, attributes);
}

AttributedString title(const QString &text)
{
    return styled(text, SystemFonts::font(24, QFont::DemiBold), 3);
}

// Takes only the plain string, so bold, links or code inside a heading print in the heading's own
// font. Levels 3 and deeper share one size.
AttributedString heading(const AttributedString &text, int level)
{
    const qreal size = level == 1 ? 19 : level == 2 ? 16.5 : 14.5;
    return styled(text.string(), SystemFonts::font(size, QFont::DemiBold), 3);
}

AttributedString body(const AttributedString &text)
{
    AttributedString result = text;
    const Font bodyFont = SystemFonts::font(11);
    const TextRange whole{0, result.length()};
    // Changes are collected first and applied after the walk, so the runs are not altered while
    // they are being enumerated.
    QList<std::pair<TextRange, TextAttributes>> changes;
    result.enumerateAttributes(whole, [&](const TextAttributes &attributes, TextRange range, bool &) {
        TextAttributes changed = attributes;
        // A run's own font (bold, italic, code) keeps its face but prints at the body size: the
        // reading view's sizes are for the screen and would stand out of an 11-point page.
        const std::optional<Font> own = attributes.value(TextAttribute::font).font();
        changed.insert(TextAttribute::font, own ? own->withSize(bodyFont.pointSize()) : bodyFont);
        changed.insert(TextAttribute::foregroundColor, black());
        changed.insert(TextAttribute::paragraphStyle, spaced(3, attributes.value(TextAttribute::paragraphStyle).paragraphStyle()));
        changes.append({range, changed});
    });
    for (const auto &[range, attributes] : changes)
        result.setAttributes(attributes, range);
    // Runs last, so the substitution sees the final print fonts and colours.
    if (MarkdownPDF::mathSubstitution)
        result = MarkdownPDF::mathSubstitution(result);
    return result;
}

// Sets the indents of every paragraph style of the text (a run without one gets line spacing 3).
void setIndents(AttributedString &text, qreal firstLine, qreal following, bool add)
{
    QList<std::pair<TextRange, ParagraphStyle>> changes;
    text.enumerateAttribute(TextAttribute::paragraphStyle, {0, text.length()}, [&](const AttributeValue &value, TextRange range, bool &) {
        ParagraphStyle style = value.paragraphStyle().value_or(spaced(3));
        // With `add` the new indents go on top of the old: a list item at 18 and 34 inside one
        // quote moves to 34 and 50. Without it they replace the old ones.
        style.firstLineHeadIndent = (add ? style.firstLineHeadIndent : 0) + firstLine;
        style.headIndent = (add ? style.headIndent : 0) + following;
        changes.append({range, style});
    });
    for (const auto &[range, style] : changes)
        text.addAttribute(TextAttribute::paragraphStyle, style, range);
}

// Wrapped lines start 16 points further in than the marker: level 2 gives 36 for the first line
// and 52 for the rest. Indents already in the text are replaced.
AttributedString bulleted(const AttributedString &text, int indent, const QString &marker)
{
    AttributedString result = styled(marker + QStringLiteral("  "), SystemFonts::font(11), 3);
    result.append(body(text));
    setIndents(result, 18 * indent, 18 * indent + 16, false);
    return result;
}

// The title, when there is one, becomes a first line of its own inside the same text, so both
// share the indent.
AttributedString quoted(const AttributedString &text, const QString &calloutTitle)
{
    AttributedString result;
    if (!calloutTitle.isEmpty())
        result = styled(calloutTitle + u'\n', SystemFonts::font(11, QFont::DemiBold), 3);
    result.append(body(text));
    setIndents(result, 16, 16, false);
    return result;
}

AttributedString monospaced(const QString &text)
{
    return styled(text, SystemFonts::font(9.5, QFont::Normal, FontDesign::monospaced), 2);
}

AttributedString indented(AttributedString text, qreal amount)
{
    // An empty text has no run to carry a paragraph style, and a zero amount would change nothing.
    if (amount > 0 && text.length() > 0)
        setIndents(text, amount, amount, true);
    return text;
}

// Keeps references to the page and the folder lists, so these must outlive it.
struct Builder {
    const MarkdownPDF::Page &page;
    const QStringList &searching;
    const QStringList &roots;
    std::vector<Item> items;

    // The frame is laid out and drawn at the full content width, but a smaller `measuringWidth`
    // decides the height. A narrower layout may need more lines, so the reserved height can exceed
    // what is drawn.
    void addText(const AttributedString &text, qreal measuringWidth, qreal before, qreal after, bool breakable,
                 bool keep)
    {
        auto frame = std::make_shared<PdfTextFrame>(text, page.contentWidth());
        qreal height = frame->height();
        if (measuringWidth < page.contentWidth())
            height = PdfTextFrame(text, measuringWidth).height();
        items.push_back({frame, {}, false, std::ceil(height), before, after, breakable, keep});
    }

    void append(const std::vector<Block> &blocks, int depth, qreal inset)
    {
        for (const Block &block : blocks)
            append(block, depth, inset);
    }

    void append(const Block &block, int depth, qreal inset)
    {
        // Each level of quote or details adds 16 points and `inset` comes on top: depth 2 with an
        // inset of 10 gives 42.
        const qreal indent = depth * 16 + inset;
        const qreal width = page.contentWidth();
        if (const auto *h = block.as<Blocks::Heading>()) {
            // Kept with the next item, so a heading does not stand alone at the foot of a page.
            addText(indented(heading(h->text, h->level), indent), width, h->level <= 2 ? 20 : 14, 8, true, true);
        } else if (const auto *p = block.as<Blocks::Paragraph>()) {
            addText(indented(body(p->text), indent), width, 0, 11, true, false);
        } else if (const auto *item = block.as<Blocks::ListItem>()) {
            addText(indented(bulleted(item->text, item->indent, QStringLiteral("•")), indent), width, 0, 4, true, false);
        } else if (const auto *item = block.as<Blocks::OrderedItem>()) {
            addText(indented(bulleted(item->text, item->indent, QString::number(item->number) + u'.'), indent), width, 0,
                    4, true, false);
        } else if (const auto *task = block.as<Blocks::Task>()) {
            addText(indented(bulleted(task->text, task->indent, task->done ? QStringLiteral("☑") : QStringLiteral("☐")),
                             indent),
                    width, 0, 4, true, false);
        } else if (const auto *code = block.as<Blocks::CodeBlock>()) {
            std::optional<MarkdownPDF::Figure> figure =
                MarkdownPDF::codeFigures ? MarkdownPDF::codeFigures(code->language, code->code) : std::nullopt;
            // The size is used as a divisor when the figure is scaled, so a zero, negative or
            // non-finite one is refused and the code prints as text instead.
            if (figure && figure->paint && figure->size.width() > 0 && figure->size.height() > 0 && std::isfinite(figure->size.width())
                && std::isfinite(figure->size.height())) {
                Item item{nullptr, {}, false, MarkdownPDF::imageHeight(figure->size, page), 8, 12, false, false};
                item.figure = std::move(figure);
                items.push_back(std::move(item));
            } else {
                addText(indented(monospaced(code->code), indent), width - 20, 6, 12, false, false);
            }
        } else if (const auto *table = block.as<Blocks::Table>()) {
            // Printed as padded text, so the columns line up only in the monospaced font.
            addText(indented(monospaced(MarkdownPDF::plainText(table->table)), indent), width - 20, 6, 12, false, false);
        } else if (const auto *callout = block.as<Callout>()) {
            addText(indented(quoted(callout->body, callout->title), indent), width - 16, 6, 12, true, false);
        } else if (const auto *quote = block.as<Blocks::Quote>()) {
            append(quote->blocks, depth + 1, inset);
        } else if (const auto *details = block.as<Details>()) {
            AttributedString summary = styled(QStringLiteral("▾ "), SystemFonts::font(11), 3);
            summary.append(details->summary);
            // The summary is kept with what follows, and the children are always printed, as paper
            // cannot unfold them.
            addText(indented(body(summary), indent), width, 0, 5, true, true);
            append(details->children, depth + 1, inset);
        } else if (const auto *nested = block.as<Blocks::Indented>()) {
            // Adds its own points to the inset and leaves the depth alone, so it does not count as
            // a quote level.
            append(nested->blocks, depth, inset + nested->points);
        } else if (const auto *image = block.as<Blocks::Image>()) {
            const QImage picture = MarkdownPDF::loadImage(image->path, searching, roots);
            if (picture.isNull()) {
                // A picture that cannot be loaded leaves its alternative text, or its path when
                // that is empty.
                const QString alt = image->alt.isEmpty() ? image->path : image->alt;
                addText(indented(body(AttributedString(alt)), indent), width, 0, 11, true, false);
            } else if (picture.width() > 0 && picture.height() > 0) {
                items.push_back({nullptr, picture, false, MarkdownPDF::imageHeight(MarkdownPDF::pointSize(picture), page),
                                 8, 12, false, false});
            }
        } else if (block.as<Blocks::Divider>()) {
            items.push_back({nullptr, {}, true, 1, 10, 10, false, false});
        }
        // Queries, embedded notes and PDFs and definition lists have no print form.
    }
};

// Places items from top to bottom, with `m_y` as the current position. The painter is active from
// construction until `run` ends it, so one object serves one document.
class Typesetter {
public:
    Typesetter(QPagedPaintDevice &device, const MarkdownPDF::Page &page) : m_device(device), m_page(page), m_painter(&device)
    {
        // The page is laid out in points; a printer counts in its own dots.
        m_painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
        m_top = page.margin;
        // Content stops 18 points above the bottom margin: on a page 842 high with a margin of 50
        // that is 774, while the page number's baseline is at 798.
        m_limit = page.height - page.margin - 18;
        m_y = m_top;
    }

    bool isActive() const { return m_painter.isActive(); }

    // Each pass draws an item, draws part of it, or opens a page and tries the same item again.
    // `i` moves on only once an item is finished. The list is changed on the way, as a split text
    // is replaced by its remainder.
    void run(std::vector<Item> &items)
    {
        for (size_t i = 0; i < items.size();) {
            Item &item = items[i];
            const bool atTop = m_y <= m_top;
            const qreal available = m_limit - m_y - item.spaceBefore;
            // Not applied at the top of a page, where moving on would gain no room and the item
            // would move forever.
            if (item.keepWithNext && i + 1 < items.size() && !atTop) {
                const Item &next = items[i + 1];
                // At most 40 points of the next item are asked for. A heading 20 high with 8 after
                // it, before a paragraph 200 high, needs 68; with 60 available it moves.
                const qreal need = item.height + item.spaceAfter + next.spaceBefore + std::min(next.height, qreal(40));
                if (need > available) {
                    newPage();
                    continue;
                }
            }
            if (item.height <= available) {
                drawWhole(item);
                ++i;
                continue;
            }
            // Something taller than a whole page is split like a text, so that nothing is lost.
            const bool tallerThanPage = item.height > m_page.contentHeight() - item.spaceBefore;
            // Only texts can be split; pictures, figures and rules move to the next page whole.
            const bool splits = item.text && (item.breakable || tallerThanPage);
            if (!splits) {
                // A fresh page offers no more room than this one, so the item is drawn as it is.
                if (atTop) {
                    drawWhole(item);
                    ++i;
                } else {
                    newPage();
                }
                continue;
            }
            // A strip this low is left empty and the text starts on the next page.
            if (available <= 24) {
                newPage();
                continue;
            }
            const qsizetype shown = item.text->charactersFitting(available);
            if (shown == 0) {
                if (atTop) {
                    // One line taller than a page: drawn once, cut at the page's end.
                    m_painter.save();
                    m_painter.setClipRect(QRectF(0, 0, m_page.width, m_limit));
                    drawWhole(item);
                    m_painter.restore();
                    ++i;
                }
                newPage(); // otherwise the text moves whole to the next page
                continue;
            }
            m_y += item.spaceBefore;
            item.text->draw(m_painter, QPointF(m_page.margin, m_y), shown);
            // Refers into the frame that `item` owns, so the remainder must be built before `item`
            // is overwritten.
            const AttributedString &text = item.text->text();
            // The whole text can fit although its reserved height did not, because that height may
            // have been measured at a narrower width.
            if (shown >= text.length()) {
                ++i;
            } else {
                auto rest = std::make_shared<PdfTextFrame>(text.attributedSubstring({shown, text.length() - shown}),
                                                          m_page.contentWidth());
                // The remainder takes the item's place with no space before it, keeps the space
                // after it, and stays breakable so that it can run over several pages.
                item = Item{rest, {}, false, std::ceil(rest->height()), 0, item.spaceAfter, true, false};
            }
            newPage();
        }
        // `newPage` draws the footer of the page it leaves, so the last page needs its own.
        drawFooter();
        m_ended = m_painter.end();
    }

    bool ended() const { return m_ended; }

private:
    // Moves down by the reserved height rather than the drawn one, so the position agrees with the
    // fit test in `run`.
    void drawWhole(const Item &item)
    {
        m_y += item.spaceBefore;
        if (item.text) {
            item.text->draw(m_painter, QPointF(m_page.margin, m_y), item.text->text().length());
        } else if (item.figure) {
            const QSizeF size = item.figure->size;
            // The smaller ratio keeps the proportions: 1000 × 500 on a content width of 500 has a
            // reserved height of 250 and is drawn at 0.5.
            const qreal scale = std::min(m_page.contentWidth() / size.width(), item.height / size.height());
            item.figure->paint(m_painter, QRectF(m_page.margin, m_y, size.width() * scale, size.height() * scale));
        } else if (!item.image.isNull()) {
            // The same size that `Builder` passed to `imageHeight`; another measure here would not
            // match the reserved height.
            const QSizeF size = MarkdownPDF::pointSize(item.image);
            const qreal scale = std::min(m_page.contentWidth() / size.width(), item.height / size.height());
            m_painter.drawImage(QRectF(m_page.margin, m_y, size.width() * scale, size.height() * scale), item.image);
        } else if (item.rule) {
            // Saved and restored so that the thin grey pen does not reach later items.
            m_painter.save();
            m_painter.setPen(QPen(QColor(0, 0, 0, 64), 0.5));
            m_painter.drawLine(QPointF(m_page.margin, m_y), QPointF(m_page.width - m_page.margin, m_y));
            m_painter.restore();
        }
        m_y += item.height + item.spaceAfter;
    }

    void newPage()
    {
        // The footer comes first, with the old number: after the device's `newPage` the painter
        // draws on the next sheet.
        drawFooter();
        m_device.newPage();
        ++m_number;
        m_y = m_top;
    }

    void drawFooter()
    {
        TextAttributes attributes;
        attributes.insert(TextAttribute::font, SystemFonts::font(9));
        attributes.insert(TextAttribute::foregroundColor, Color(QColor::fromRgbF(0, 0, 0, 0.55f)));
        const AttributedString number(QString::number(m_number), attributes);
        const PdfTextFrame frame(number, m_page.width);
        const qreal baseline = m_page.height - m_page.margin + 6;
        // Centred on the whole page width. The frame is placed by its top, so the first baseline
        // is subtracted to put the digits on the wanted line.
        frame.draw(m_painter, QPointF((m_page.width - frame.usedWidth()) / 2, baseline - frame.firstBaseline()),
                   number.length());
    }

    QPagedPaintDevice &m_device;
    const MarkdownPDF::Page &m_page;
    QPainter m_painter;
    qreal m_top = 0;
    qreal m_limit = 0;
    qreal m_y = 0;
    int m_number = 1;
    bool m_ended = false;
};

// Whether a picture file may be read: inside the folder it was looked up in, or inside one of the
// roots, with ".." and symbolic links resolved.
bool confinedImage(const QString &file, const QString &folder, const QStringList &roots)
{
    // An empty folder means an absolute path, for which only the roots count.
    if (!folder.isEmpty() && VaultPath::isInside(folder, file) && VaultPath::resolvesInside(folder, file))
        return true;
    // A path that leaves its folder, such as "../shared/a.png", is still accepted when it ends up
    // inside a root.
    for (const QString &root : roots) {
        if (VaultPath::isInside(root, file) && VaultPath::resolvesInside(root, file))
            return true;
    }
    return false;
}

QImage readImage(const QString &file)
{
    QImageReader reader(file);
    // Past this limit the read fails and gives a null image, which callers treat like a missing
    // file.
    reader.setAllocationLimit(imageAllocationLimitMegabytes);
    // Applies the orientation stored in the file, so a photograph taken sideways prints upright.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

QSizeF MarkdownPDF::pointSize(const QImage &image)
{
    // Converts dots per metre to dots per inch. At a density that reaches the threshold the print
    // size follows it: 3000 pixels at 300 dpi become 720 points. Below it one pixel is one point.
    const qreal dotsPerInch = image.dotsPerMeterX() * 0.0254;
    if (dotsPerInch >= highDensityDotsPerInch)
        return QSizeF(image.size()) * (72 / dotsPerInch);
    return QSizeF(image.size());
}

qreal MarkdownPDF::imageHeight(QSizeF size, const Page &page)
{
    // Shrinks to the content width first and then to the height, without enlarging. On a content
    // area of 500 × 700 a 1000 × 2000 picture becomes 1000 high, then 700. Both sides must be
    // above zero, as they are divided by.
    const qreal fitted = size.height() * std::min(page.contentWidth() / size.width(), qreal(1));
    return std::ceil(fitted * std::min(page.contentHeight() / fitted, qreal(1)));
}

QImage MarkdownPDF::loadImage(const QString &path, const QStringList &searching, const QStringList &roots)
{
    const QString decoded = UrlText::percentDecodedOrSame(path);
    // Web addresses are not fetched; the caller prints the alternative text.
    if (decoded.startsWith(QLatin1String("http")) || decoded.isEmpty())
        return {};
    // An absolute path is tried as it stands within the roots, and if that fails it is looked up
    // below each search folder as well.
    if (decoded.startsWith(u'/')) {
        const QString file = QDir::cleanPath(decoded);
        if (confinedImage(file, {}, roots)) {
            const QImage image = readImage(file);
            if (!image.isNull())
                return image;
        }
    }
    for (const QString &folder : searching) {
        // The path is cleaned before the check, so ".." steps are already resolved when it is
        // compared with the folder.
        const QString file = QDir::cleanPath(folder + u'/' + decoded);
        if (!confinedImage(file, folder, roots))
            continue;
        const QImage image = readImage(file);
        // A file that is missing or cannot be decoded does not end the search; the first readable
        // picture wins.
        if (!image.isNull())
            return image;
    }
    return {};
}

QString MarkdownPDF::plainText(const MarkdownTable &table)
{
    QList<QStringList> rows;
    const auto cells = [](const QStringList &row) {
        QStringList texts;
        for (const QString &cell : row)
            texts.append(MarkdownRenderer::tableCell(cell).string());
        return texts;
    };
    rows.append(cells(table.header));
    for (const QStringList &row : table.rows)
        rows.append(cells(row));
    // The header sets the number of columns. A longer row keeps its extra cells, which are neither
    // measured nor padded.
    const qsizetype columns = table.header.size();
    QList<qsizetype> widths(columns, 0);
    for (const QStringList &row : rows) {
        // A row may be shorter than the header, so the loop stops at whichever ends first.
        for (qsizetype c = 0; c < std::min(columns, row.size()); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    }
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList padded;
        // With "Name" above "Al" the column is 4 wide, and "Al" gets two spaces of padding before
        // the two that separate the columns.
        for (qsizetype c = 0; c < row.size(); ++c)
            padded.append(c < columns ? row[c].leftJustified(widths[c], u' ') : row[c]);
        lines.append(padded.join(QStringLiteral("  ")));
    }
    return lines.join(u'\n');
}

bool MarkdownPDF::draw(QPagedPaintDevice &device, const QString &titleText, const QString &markdown,
                       const QStringList &imageSearchPaths, const Page &page, const QStringList &imageRoots)
{
    Builder builder{page, imageSearchPaths, imageRoots, {}};
    // The title is an item like the others and is kept with the first block.
    builder.addText(title(titleText), page.contentWidth(), 0, 22, true, true);
    builder.append(MarkdownRenderer::blocks(markdown, false), 0, 0);
    Typesetter typesetter(device, page);
    // The painter could not start on the device, so nothing can be drawn.
    if (!typesetter.isActive())
        return false;
    typesetter.run(builder.items);
    return typesetter.ended();
}

QByteArray MarkdownPDF::pdf(const QString &titleText, const QString &markdown, const QString &creator,
                            const QStringList &imageSearchPaths, const Page &page, const QStringList &imageRoots)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        // The scope destroys the writer before the buffer is closed and the bytes are returned.
        QPdfWriter writer(&buffer);
        // One device unit is one point, so the typesetter's scale is 1. This and the page settings
        // come before `draw`, which starts the painter and with it the first page.
        writer.setResolution(72);
        // The exact match keeps the given size instead of snapping to a similar standard one.
        writer.setPageSize(QPageSize(QSizeF(page.width, page.height), QPageSize::Point, QString(), QPageSize::ExactMatch));
        // The typesetter places its content inside `page.margin` itself; a writer margin would
        // shift everything a second time.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(titleText);
        writer.setCreator(creator);
        // A failed drawing gives empty bytes, like a buffer that does not open, so callers have
        // one case to test.
        if (!draw(writer, titleText, markdown, imageSearchPaths, page, imageRoots))
            return {};
    }
    buffer.close();
    return bytes;
}
