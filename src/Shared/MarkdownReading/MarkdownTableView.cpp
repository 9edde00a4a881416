#include "MarkdownTableView.h"

#include "MarkdownRenderer.h"

#include "Shared/Themes/SystemColors.h"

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
    return TextAlignment::left;
}

} // namespace

MarkdownTableView::MarkdownTableView(MarkdownTable table, Color ink, Font font, Restyle restyle, bool allowsRelativeLinks,
                                     LinkedCell linkedCell, QWidget *parent)
    : LazyRowsView(parent), m_table(std::move(table)), m_ink(std::move(ink)), m_font(std::move(font)), m_restyle(std::move(restyle)),
      m_allowsRelativeLinks(allowsRelativeLinks), m_linkedCell(std::move(linkedCell))
{
    setRowCount(slotCount());
}

AttributedString MarkdownTableView::cellText(const QString &source) const
{
    const AttributedString text = MarkdownRenderer::tableCell(source, m_allowsRelativeLinks);
    return m_restyle ? m_restyle(text) : text;
}

Qt::Alignment MarkdownTableView::alignment(const MarkdownTable &table, qsizetype column)
{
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
    return int(m_table.rows.size()) + (m_table.header.isEmpty() ? 0 : 1);
}

const QStringList &MarkdownTableView::sources(int slot) const
{
    const int row = tableRow(slot);
    return row < 0 ? m_table.header : m_table.rows.at(row);
}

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
    content.onOpen = [this](const QUrl &url) {
        if (m_openAction)
            m_openAction(url);
    };
    return content;
}

QWidget *MarkdownTableView::makeCell(const QString &source, bool isHeader, int column)
{
    const AttributedString text = cellText(source);
    const Qt::Alignment align = alignment(m_table, column);
    QWidget *view = nullptr;
    if (m_linkedCell && MarkdownRenderer::containsLink(text))
        view = m_linkedCell(text, isHeader, align);
    if (view) {
        view->setParent(this);
        view->setMinimumWidth(0);
        return view;
    }
    if (!m_spareCells.isEmpty()) {
        MarkdownLinkText *cell = m_spareCells.takeLast();
        cell->setSelectedRange({0, 0});
        cell->updateView(cellContent(text, isHeader, align));
        return cell;
    }
    auto *cell = new MarkdownLinkText(cellContent(text, isHeader, align), this);
    // Clicks select and open links; Tab does not stop at every cell of every table.
    cell->setFocusPolicy(Qt::ClickFocus);
    return cell;
}

QList<QWidget *> MarkdownTableView::makeRow(int slot)
{
    const QStringList &cells = sources(slot);
    QList<QWidget *> views;
    views.reserve(cells.size());
    for (int column = 0; column < cells.size(); ++column)
        views.append(makeCell(cells.at(column), tableRow(slot) < 0, column));
    return views;
}

void MarkdownTableView::dropRow(const QList<QWidget *> &views)
{
    // Enough spare cells for the rows a scroll of a few screens brings; the rest go.
    constexpr qsizetype keptSpares = 400;
    for (QWidget *view : views) {
        view->hide();
        // Only the table's own text cells are alike enough to take another cell's text.
        if (view->metaObject() == &MarkdownLinkText::staticMetaObject && m_spareCells.size() < keptSpares)
            m_spareCells.append(static_cast<MarkdownLinkText *>(view));
        else
            view->deleteLater();
    }
}

QWidget *MarkdownTableView::cellView(int row, int column)
{
    const int slot = slotOf(row);
    if (slot < 0 || slot >= slotCount() || column < 0 || column >= sources(slot).size())
        return nullptr;
    ensureBuilt(slot);
    return rowViews(slot).value(column);
}

QWidget *MarkdownTableView::builtCellView(int row, int column) const
{
    const int slot = slotOf(row);
    return slot >= 0 && slot < slotCount() ? rowViews(slot).value(column) : nullptr;
}

int MarkdownTableView::viewHeight(const QWidget *view, int width)
{
    return view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
}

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
        m_lineHeight = MarkdownLinkText::height(MarkdownLinkText::displayString(content), 1000);
    }
    return *m_lineHeight;
}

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

qreal MarkdownTableView::measuredHeight(int, const QList<QWidget *> &views, int width) const
{
    const int cellWidth = textWidth(width, views.size());
    qreal height = 0;
    for (const QWidget *view : views)
        height = std::max<qreal>(height, viewHeight(view, cellWidth) + 2 * cellVerticalInset);
    return height;
}

qreal MarkdownTableView::layOutRow(int, const QList<QWidget *> &views, int width)
{
    const int cellWidth = textWidth(width, views.size());
    qreal height = 0;
    for (QWidget *view : views) {
        auto *text = qobject_cast<MarkdownLinkText *>(view);
        height = std::max<qreal>(height, (text ? text->layOutAt(cellWidth) : viewHeight(view, cellWidth)) + 2 * cellVerticalInset);
    }
    return height;
}

void MarkdownTableView::placeRow(const QList<QWidget *> &views, const QRectF &rowRect)
{
    const qreal share = views.isEmpty() ? rowRect.width() : rowRect.width() / qreal(views.size());
    const int cellWidth = textWidth(rowRect.width(), views.size());
    for (qsizetype index = 0; index < views.size(); ++index) {
        const qreal textHeight = viewHeight(views.at(index), cellWidth);
        const qreal left = share * qreal(index) + cellHorizontalInset;
        // Centred vertically in the row.
        views.at(index)->setGeometry(
            QRectF(left, rowRect.top() + (rowRect.height() - textHeight) / 2, cellWidth, textHeight).toAlignedRect());
    }
}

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
    update();
}

void MarkdownTableView::paintEvent(QPaintEvent *event)
{
    ensureLaidOut();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_ink.resolved();
    const auto withAlpha = [&](qreal alpha) {
        QColor colour = ink;
        colour.setAlphaF(colour.alphaF() * alpha);
        return colour;
    };
    const QRectF bounds(rect());
    const qreal width = laidOutWidth();
    QPainterPath outline;
    outline.addRoundedRect(bounds, outlineRadius, outlineRadius);
    painter.save();
    painter.setClipPath(outline);
    if (!m_table.header.isEmpty() && slotCount() > 0)
        painter.fillRect(QRectF(0, 0, width, rowHeight(0)), withAlpha(0.04));
    if (slotCount() > 0) {
        const int last = rowAt(event->rect().bottom());
        for (int slot = rowAt(event->rect().top()); slot <= last; ++slot)
            if (const qreal rule = gapBelow(slot); rule > 0)
                painter.fillRect(QRectF(0, rowTop(slot) + rowHeight(slot), width, rule), withAlpha(0.12));
    }
    painter.restore();
    // Stroked inside the bounds.
    const qreal half = outlineWidth / 2;
    painter.setPen(QPen(withAlpha(0.12), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), outlineRadius - half, outlineRadius - half);
    painter.end();
    LazyRowsView::paintEvent(event);
}
