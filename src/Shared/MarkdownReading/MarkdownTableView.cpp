/*
 * Draws a Markdown table whose rows are built as the base class asks for them. Rows are counted in
 * slots, with the header, if there is one, in slot 0. makeRow() turns a slot's source into cells,
 * each either drawn text or a view of its own; layOutRow() and placeRow() size and position them,
 * and paintEvent() draws wash, rules, texts and outline. When the pointer or a caller needs a
 * drawn cell to act like text, bringToLife() lays a real text view over it, and painting skips
 * that cell meanwhile. m_rows holds the built cells and m_liveCells the overlay views.
 */
#include "MarkdownTableView.h"

#include "DrawnText.h"
#include "MarkdownRenderer.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/SystemColors.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

TextAlignment textAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return TextAlignment::center;
    if (alignment & Qt::AlignRight)
        return TextAlignment::right;
    // Anything neither centred nor right falls to the left, including an empty set of flags.
    return TextAlignment::left;
}

} // namespace

MarkdownTableView::MarkdownTableView(MarkdownTable table, Color ink, Font font, Restyle restyle, bool allowsRelativeLinks,
                                     LinkedCell linkedCell, QWidget *parent)
    : LazyRowsView(parent), m_table(std::move(table)), m_ink(std::move(ink)), m_font(std::move(font)), m_restyle(std::move(restyle)),
      m_allowsRelativeLinks(allowsRelativeLinks), m_linkedCell(std::move(linkedCell))
{
    // slotCount() reads m_table, which the initialiser list has already filled by now.
    setRowCount(slotCount());
    // The pointer's moves bring the cell under it to life.
    setMouseTracking(true);
    // Colours are resolved while painting, so a change of appearance needs a repaint but no
    // rebuilding of cells. qOverload picks the update() that takes no arguments.
    connect(&ApplicationAppearance::shared(), &ApplicationAppearance::changed, this, qOverload<>(&QWidget::update));
}

MarkdownTableView::~MarkdownTableView() = default;

// The restyle hook, if given, runs on the parsed text before makeCell() looks for links, so a link
// it adds or removes counts.
AttributedString MarkdownTableView::cellText(const QString &source) const
{
    const AttributedString text = MarkdownRenderer::tableCell(source, m_allowsRelativeLinks);
    return m_restyle ? m_restyle(text) : text;
}

Qt::Alignment MarkdownTableView::alignment(const MarkdownTable &table, qsizetype column)
{
    // A row may hold more cells than the table has alignments; the extra ones go left.
    if (column < 0 || column >= table.alignments.size())
        return Qt::AlignLeft;
    switch (table.alignments.at(column)) {
    case MarkdownTable::Alignment::centre:
        return Qt::AlignHCenter;
    case MarkdownTable::Alignment::right:
        return Qt::AlignRight;
    case MarkdownTable::Alignment::none:
    case MarkdownTable::Alignment::left:
        break;
    }
    return Qt::AlignLeft;
}

int MarkdownTableView::slotCount() const
{
    // A header and three body rows make four slots; without the header the same rows make three.
    return int(m_table.rows.size()) + (m_table.header.isEmpty() ? 0 : 1);
}

// Returns a reference into m_table, so it costs no copy. The slot must be below slotCount(), as
// the row lookup needs an index that exists.
const QStringList &MarkdownTableView::sources(int slot) const
{
    const int row = tableRow(slot);
    return row < 0 ? m_table.header : m_table.rows.at(row);
}

// The header keeps its rule even when no body row follows. The last body row has none, since the
// outline closes the table there.
qreal MarkdownTableView::gapBelow(int slot) const
{
    if (tableRow(slot) < 0)
        return headerRule;
    return slot < slotCount() - 1 ? bodyRule : 0;
}

MarkdownLinkText::Content MarkdownTableView::cellContent(const AttributedString &text, bool isHeader, Qt::Alignment alignment) const
{
    MarkdownLinkText::Content content;
    content.text = text;
    content.font = isHeader ? m_font.withWeight(QFont::DemiBold) : m_font;
    content.alignment = textAlignment(alignment);
    content.linkColor = SystemColors::link();
    content.textColor = m_ink;
    // m_openAction is read at the moment of the click, so an action set later reaches cells that
    // are already built.
    content.onOpen = [this](const QUrl &url) {
        if (m_openAction)
            m_openAction(url);
    };
    return content;
}

// A cell with a link is offered to the m_linkedCell factory first. If there is no factory, or it
// returns null, the cell becomes drawn text like the rest, so each cell ends up with either a view
// or a DrawnText.
MarkdownTableView::Cell MarkdownTableView::makeCell(const QString &source, bool isHeader, int column)
{
    Cell cell;
    cell.text = cellText(source);
    const Qt::Alignment align = alignment(m_table, column);
    if (m_linkedCell && MarkdownRenderer::containsLink(cell.text))
        cell.view = m_linkedCell(cell.text, isHeader, align);
    if (cell.view) {
        cell.view->setParent(this);
        cell.view->setMinimumWidth(0);
        return cell;
    }
    const MarkdownLinkText::Content content = cellContent(cell.text, isHeader, align);
    cell.drawn = std::make_unique<DrawnText>(MarkdownLinkText::displayString(content), content.font, content.linkColor);
    return cell;
}

// Returns just the cells' own views. Drawn cells exist in m_rows alone, so a row without views
// gives an empty list although it is built.
QList<QWidget *> MarkdownTableView::makeRow(int slot)
{
    const QStringList &sources = this->sources(slot);
    std::vector<Cell> cells;
    cells.reserve(sources.size());
    QList<QWidget *> views;
    for (int column = 0; column < sources.size(); ++column) {
        cells.push_back(makeCell(sources.at(column), tableRow(slot) < 0, column));
        if (cells.back().view)
            views.append(cells.back().view);
    }
    m_rows[slot] = std::move(cells);
    return views;
}

// The overlays of a dropped row are removed here as well, because the views passed in come from
// makeRow() and do not include them. An overlay in use stays in m_liveCells and is found again if
// its row is rebuilt.
void MarkdownTableView::dropRow(int slot, const QList<QWidget *> &views)
{
    LazyRowsView::dropRow(slot, views);
    m_rows.erase(slot);
    // The row's own views go with it, unless the user is in one (selecting, or holding the focus).
    for (qsizetype index = m_liveCells.size() - 1; index >= 0; --index) {
        LiveCell &live = m_liveCells[index];
        if (live.slot != slot || live.view->hasFocus() || live.view == pressedWidget())
            continue;
        live.view->hide();
        // Deletion waits for the event loop, in case the view is still handling an event.
        live.view->deleteLater();
        m_liveCells.removeAt(index);
    }
}

// The pointer leads into m_rows and holds until the row is dropped or built again, so callers use
// it at once and do not keep it.
const MarkdownTableView::Cell *MarkdownTableView::builtCell(int slot, int column) const
{
    const auto row = m_rows.find(slot);
    if (row == m_rows.end() || column < 0 || column >= int(row->second.size()))
        return nullptr;
    return &row->second.at(column);
}

const MarkdownTableView::LiveCell *MarkdownTableView::liveCellAt(int slot, int column) const
{
    for (const LiveCell &live : m_liveCells)
        if (live.slot == slot && live.column == column)
            return &live;
    return nullptr;
}

bool MarkdownTableView::isHeld(const MarkdownLinkText *view)
{
    return view->hasFocus() || view->selectedRange().length > 0;
}

// Gives a drawn cell a real text view, reusing an idle one where possible, so sweeping the pointer
// across a table does not create a view per cell. Returns null for a row that is not built and for
// a cell that has its own view.
MarkdownLinkText *MarkdownTableView::bringToLife(int slot, int column)
{
    if (const LiveCell *live = liveCellAt(slot, column))
        return live->view;
    const Cell *cell = builtCell(slot, column);
    if (!cell || !cell->drawn)
        return nullptr;
    const MarkdownLinkText::Content content = cellContent(cell->text, tableRow(slot) < 0, alignment(m_table, column));
    // The view of a cell the user has left takes the new cell; one holding a selection or the
    // focus stays where it is.
    const auto left = std::find_if(m_liveCells.begin(), m_liveCells.end(),
                                   [this](const LiveCell &live) { return live.view != pressedWidget() && !isHeld(live.view); });
    MarkdownLinkText *view = nullptr;
    if (left != m_liveCells.end()) {
        // The cell being left is painted as drawn text again once the overlay is gone, so its area
        // needs a repaint.
        if (const Cell *before = builtCell(left->slot, left->column))
            update(before->place);
        view = left->view;
        left->slot = slot;
        left->column = column;
        // updateView() keeps the selected range when old and new characters are equal, so the
        // range is reset first; two cells reading "yes" would otherwise share it.
        view->setSelectedRange({0, 0});
        view->updateView(content);
    } else {
        view = new MarkdownLinkText(content, this);
        // Clicks select and open links; Tab does not stop at every cell of every table.
        view->setFocusPolicy(Qt::ClickFocus);
        m_liveCells.append({view, slot, column});
    }
    // The overlay takes exactly the rectangle where the text was drawn, so the text does not jump.
    view->setGeometry(cell->place);
    view->show();
    update(cell->place);
    return view;
}

std::optional<std::pair<int, int>> MarkdownTableView::drawnCellAt(QPointF point) const
{
    // Checked first because looking up a row by height needs at least one row and a finished
    // layout.
    if (rowCount() == 0 || laidOutWidth() <= 0)
        return std::nullopt;
    const int slot = rowAt(point.y());
    const auto row = m_rows.find(slot);
    if (row == m_rows.end())
        return std::nullopt;
    for (int column = 0; column < int(row->second.size()); ++column) {
        const Cell &cell = row->second.at(column);
        // The test uses the cell's text box, not its full share of the row, so a point in the
        // padding finds no cell. Cells with their own view are passed over.
        if (cell.drawn && QRectF(cell.place).contains(point))
            return std::pair{slot, column};
    }
    return std::nullopt;
}

QWidget *MarkdownTableView::liveWidgetAt(QPointF point)
{
    const auto cell = drawnCellAt(point);
    return cell ? bringToLife(cell->first, cell->second) : nullptr;
}

QWidget *MarkdownTableView::mouseTargetOf(QWidget *live) const
{
    // The cast relies on liveWidgetAt() handing out views from bringToLife(), all of them
    // MarkdownLinkText. A scrolling view takes its mouse events on the viewport.
    return static_cast<MarkdownLinkText *>(live)->viewport();
}

// Builds the row if it has to, and brings a drawn cell to life, so the caller gets a widget for
// any cell that exists. The slot is checked before sources() is called, which would index past the
// rows otherwise.
QWidget *MarkdownTableView::cellView(int row, int column)
{
    const int slot = slotOf(row);
    if (slot < 0 || slot >= slotCount() || column < 0 || column >= sources(slot).size())
        return nullptr;
    ensureBuilt(slot);
    const Cell *cell = builtCell(slot, column);
    if (!cell)
        return nullptr;
    return cell->view ? cell->view : bringToLife(slot, column);
}

// Unlike cellView(), this builds nothing: it returns the overlay, then the cell's own view, and
// null for a cell that is merely drawn.
QWidget *MarkdownTableView::builtCellView(int row, int column) const
{
    const int slot = slotOf(row);
    if (const LiveCell *live = liveCellAt(slot, column))
        return live->view;
    const Cell *cell = builtCell(slot, column);
    return cell ? cell->view : nullptr;
}

// Empty for a row that is not built. A drawn cell answers with its display string, a cell with its
// own view with the parsed text.
QString MarkdownTableView::shownText(int row, int column) const
{
    const Cell *cell = builtCell(slotOf(row), column);
    if (!cell)
        return {};
    if (cell->drawn)
        return cell->drawn->string();
    return cell->text.string();
}

QRect MarkdownTableView::cellTextRect(int row, int column) const
{
    const Cell *cell = builtCell(slotOf(row), column);
    return cell ? cell->place : QRect();
}

QRectF MarkdownTableView::characterRect(int row, int column, qsizetype index) const
{
    const Cell *cell = builtCell(slotOf(row), column);
    if (!cell || !cell->drawn)
        return {};
    const QRectF box = cell->drawn->characterRect(index);
    // DrawnText measures from its own top left corner, so the box is moved into the table's
    // coordinates. A null box stays at its origin.
    return box.isNull() ? box : box.translated(cell->place.topLeft());
}

int MarkdownTableView::viewHeight(const QWidget *view, int width)
{
    return view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
}

// Columns share the width equally. In a table 300 wide with three cells, each gets 100, less the
// inset on both sides, rounded down and at least 1.
int MarkdownTableView::textWidth(qreal width, qsizetype count)
{
    const qreal share = count > 0 ? width / qreal(count) : width;
    return std::max(1, int(std::floor(share - 2 * cellHorizontalInset)));
}

qreal MarkdownTableView::singleLineHeight() const
{
    if (!m_lineHeight) {
        MarkdownLinkText::Content content;
        content.text = AttributedString(QStringLiteral("X"));
        content.font = m_font;
        // One letter at a width of 1000 stays on a single line. The result is kept, as it depends
        // on m_font alone.
        m_lineHeight = MarkdownLinkText::height(MarkdownLinkText::displayString(content), 1000);
    }
    return *m_lineHeight;
}

// Guesses a height without parsing the Markdown. With 100 for the text and characters 7 wide, 14
// fit on a line, so a longest cell of 30 characters counts as 3 lines. The longest cell decides,
// because the cells are equally wide.
qreal MarkdownTableView::estimatedHeight(int slot, int width) const
{
    const QStringList &cells = sources(slot);
    const qreal line = singleLineHeight();
    if (cells.isEmpty())
        return 2 * cellVerticalInset + line;
    // Wrapped lines from the source's length at an average character width: close enough for a
    // row out of sight, and measured exactly once the row is built.
    if (!m_characterWidth)
        m_characterWidth = std::max<qreal>(1, QFontMetricsF(m_font.qfont()).averageCharWidth());
    const qreal characterWidth = *m_characterWidth;
    const qreal perLine = std::max<qreal>(1, std::floor(textWidth(width, cells.size()) / characterWidth));
    qsizetype longest = 0;
    for (const QString &cell : cells)
        longest = std::max(longest, cell.size());
    const qreal lines = std::max<qreal>(1, std::ceil(qreal(longest) / perLine));
    return 2 * cellVerticalInset + lines * line;
}

qreal MarkdownTableView::measuredHeight(int slot, const QList<QWidget *> &, int width) const
{
    // Measuring at another width lays the drawn texts out there; the next layout lays them out
    // again at the table's own width.
    return const_cast<MarkdownTableView *>(this)->layOutRow(slot, {}, width);
}

// The tallest cell sets the height of the row. A row that is not built gets the estimate, so the
// table can be given a height before its rows exist.
qreal MarkdownTableView::layOutRow(int slot, const QList<QWidget *> &, int width)
{
    const auto row = m_rows.find(slot);
    if (row == m_rows.end())
        return estimatedHeight(slot, width);
    const int cellWidth = textWidth(width, qsizetype(row->second.size()));
    qreal height = 0;
    for (Cell &cell : row->second)
        height = std::max<qreal>(height, (cell.drawn ? cell.drawn->layOutAt(cellWidth) : viewHeight(cell.view, cellWidth)) + 2 * cellVerticalInset);
    return height;
}

// Sets each cell's place, which hit testing, painting and the overlays all read. The row rectangle
// must already have its final height, since texts are centred in it: a text 20 high in a row of 40
// starts 10 below the top.
void MarkdownTableView::placeRow(int slot, const QList<QWidget *> &, const QRectF &rowRect)
{
    const auto row = m_rows.find(slot);
    if (row == m_rows.end())
        return;
    std::vector<Cell> &cells = row->second;
    const qreal share = cells.empty() ? rowRect.width() : rowRect.width() / qreal(cells.size());
    const int cellWidth = textWidth(rowRect.width(), qsizetype(cells.size()));
    for (qsizetype index = 0; index < qsizetype(cells.size()); ++index) {
        Cell &cell = cells.at(index);
        // Laying out again at the final width matters for drawn text, which a measurement may have
        // left at another width.
        const qreal textHeight = cell.drawn ? cell.drawn->layOutAt(cellWidth) : viewHeight(cell.view, cellWidth);
        const qreal left = share * qreal(index) + cellHorizontalInset;
        // Centred vertically in the row.
        cell.place = QRectF(left, rowRect.top() + (rowRect.height() - textHeight) / 2, cellWidth, textHeight).toAlignedRect();
        if (cell.view)
            cell.view->setGeometry(cell.place);
    }
    // Overlays follow their cells when the table is laid out anew. The column check covers a row
    // that now has fewer cells.
    for (const LiveCell &live : std::as_const(m_liveCells))
        if (live.slot == slot && live.column < qsizetype(cells.size()))
            live.view->setGeometry(cells.at(live.column).place);
}

// Positions are valid after a layout, so one is forced first; ruleRects() and paintEvent() do the
// same.
QList<QRectF> MarkdownTableView::rowRects()
{
    ensureLaidOut();
    QList<QRectF> rows;
    for (int slot = 0; slot < slotCount(); ++slot)
        rows.append(QRectF(0, rowTop(slot), laidOutWidth(), rowHeight(slot)));
    return rows;
}

QList<QRectF> MarkdownTableView::ruleRects()
{
    ensureLaidOut();
    QList<QRectF> rules;
    for (int slot = 0; slot < slotCount(); ++slot)
        if (const qreal rule = gapBelow(slot); rule > 0)
            rules.append(QRectF(0, rowTop(slot) + rowHeight(slot), laidOutWidth(), rule));
    return rules;
}

void MarkdownTableView::resizeEvent(QResizeEvent *event)
{
    LazyRowsView::resizeEvent(event);
    // The outline follows the widget's edges, so after a resize the old one has to be painted over
    // everywhere.
    update();
}

// Paints from back to front: the header wash and rules, clipped to the outline near the corners,
// then the texts, then the outline. Row lookups limit the work to the rows the repaint touches.
void MarkdownTableView::paintEvent(QPaintEvent *event)
{
    ensureLaidOut();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_ink.resolved();
    const auto withAlpha = [&](qreal alpha) {
        QColor colour = ink;
        // Scales the ink's own alpha instead of replacing it: ink at 0.5 with a factor of 0.12
        // gives 0.06.
        colour.setAlphaF(colour.alphaF() * alpha);
        return colour;
    };
    const QRectF bounds(rect());
    const qreal width = laidOutWidth();
    // A long table is far taller than the screen: the rounded outline is clipped to and stroked
    // only where the repaint reaches a corner, which spares rasterising the whole table's outline.
    const qreal cornerZone = outlineRadius + outlineWidth + 1;
    const bool nearCorners = event->rect().top() < cornerZone || event->rect().bottom() > bounds.height() - cornerZone;
    QPainterPath outline;
    outline.addRoundedRect(bounds, outlineRadius, outlineRadius);
    painter.save();
    painter.setClipRect(event->rect());
    if (nearCorners)
        painter.setClipPath(outline, Qt::IntersectClip);
    if (!m_table.header.isEmpty() && slotCount() > 0)
        painter.fillRect(QRectF(0, 0, width, rowHeight(0)), withAlpha(0.04));
    if (slotCount() > 0) {
        const int last = rowAt(event->rect().bottom());
        for (int slot = rowAt(event->rect().top()); slot <= last; ++slot)
            if (const qreal rule = gapBelow(slot); rule > 0)
                painter.fillRect(QRectF(0, rowTop(slot) + rowHeight(slot), width, rule), withAlpha(0.12));
    }
    // Ends the rounded clip, which was meant for the wash and the rules.
    painter.restore();
    // The rows' texts, but where a cell has its own view over it.
    if (slotCount() > 0) {
        const bool dark = ApplicationAppearance::shared().effective() == Appearance::dark;
        // As a text view's painter draws them, so that a cell's view over its text changes no pixel.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRectF dirty(event->rect());
        const int last = rowAt(event->rect().bottom());
        for (int slot = rowAt(event->rect().top()); slot <= last; ++slot) {
            const auto row = m_rows.find(slot);
            if (row == m_rows.end())
                continue;
            for (int column = 0; column < int(row->second.size()); ++column) {
                Cell &cell = row->second.at(column);
                // A cell under an overlay is skipped, because the overlay draws no background and
                // the text would show twice.
                if (cell.drawn && cell.place.intersects(event->rect()) && !liveCellAt(slot, column))
                    cell.drawn->draw(painter, cell.place.topLeft(), dirty, dark);
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroked inside the bounds.
    const qreal half = outlineWidth / 2;
    painter.setPen(QPen(withAlpha(0.12), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving the path in by half its width keeps the whole stroke
    // within the widget; the radius shrinks by the same half.
    const QRectF stroked = bounds.adjusted(half, half, -half, -half);
    if (nearCorners) {
        painter.drawRoundedRect(stroked, outlineRadius - half, outlineRadius - half);
    } else {
        // Away from the corners the two sides are plain lines, run one unit past the repaint so
        // that their ends fall outside it. For a repaint from 100 with a height of 50, bottom() is
        // 149 and the lines go from 99 to 151.
        const qreal top = event->rect().top() - 1;
        const qreal bottom = event->rect().bottom() + 2;
        painter.drawLine(QPointF(stroked.left(), top), QPointF(stroked.left(), bottom));
        painter.drawLine(QPointF(stroked.right(), top), QPointF(stroked.right(), bottom));
    }
    // The painter is closed before the base class paints, since a widget can have one active
    // painter at a time.
    painter.end();
    LazyRowsView::paintEvent(event);
}
