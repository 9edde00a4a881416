#include "MarkdownTableView.h"

#include "MarkdownRenderer.h"

#include "Shared/Themes/SystemColors.h"

#include <QPainter>
#include <QPainterPath>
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
    : QWidget(parent), m_table(std::move(table)), m_ink(std::move(ink)), m_font(std::move(font)), m_restyle(std::move(restyle)),
      m_allowsRelativeLinks(allowsRelativeLinks), m_linkedCell(std::move(linkedCell))
{
    if (!m_table.header.isEmpty())
        addRow(m_table.header, -1);
    for (int row = 0; row < m_table.rows.size(); ++row)
        addRow(m_table.rows.at(row), row);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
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

void MarkdownTableView::addRow(const QStringList &cells, int row)
{
    const bool isHeader = row < 0;
    for (int column = 0; column < cells.size(); ++column) {
        const AttributedString text = cellText(cells.at(column));
        const Qt::Alignment align = alignment(m_table, column);
        QWidget *view = nullptr;
        if (m_linkedCell && MarkdownRenderer::containsLink(text))
            view = m_linkedCell(text, isHeader, align);
        if (view) {
            view->setParent(this);
            view->setMinimumWidth(0);
        } else {
            MarkdownLinkText::Content content;
            content.text = text;
            content.font = isHeader ? m_font.withWeight(QFont::DemiBold) : m_font;
            content.alignment = textAlignment(align);
            content.linkColor = SystemColors::link();
            content.textColor = m_ink;
            content.onOpen = [this](const QUrl &url) {
                if (m_openAction)
                    m_openAction(url);
            };
            auto *cell = new MarkdownLinkText(content, this);
            // Clicks select and open links; Tab does not stop at every cell of every table.
            cell->setFocusPolicy(Qt::ClickFocus);
            view = cell;
        }
        m_cells.append({view, row, column});
    }
}

QWidget *MarkdownTableView::cellView(int row, int column) const
{
    for (const Cell &cell : m_cells) {
        if (cell.row == row && cell.column == column)
            return cell.view;
    }
    return nullptr;
}

int MarkdownTableView::viewHeight(const QWidget *view, int width)
{
    return view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
}

MarkdownTableView::Layout MarkdownTableView::layoutFor(qreal width) const
{
    Layout layout;
    layout.cells.resize(m_cells.size());
    qreal y = 0;
    const bool hasHeader = !m_table.header.isEmpty();
    const int firstRow = hasHeader ? -1 : 0;
    const int lastRow = int(m_table.rows.size()) - 1;
    qsizetype next = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const qsizetype begin = next;
        while (next < m_cells.size() && m_cells.at(next).row == row)
            ++next;
        const qsizetype count = next - begin;
        // Each row shares the width among its own cells.
        const qreal share = count > 0 ? width / qreal(count) : width;
        const int textWidth = std::max(1, int(std::floor(share - 2 * cellHorizontalInset)));
        qreal rowHeight = 0;
        for (qsizetype index = begin; index < next; ++index)
            rowHeight = std::max<qreal>(rowHeight, viewHeight(m_cells.at(index).view, textWidth) + 2 * cellVerticalInset);
        if (count == 0)
            rowHeight = 2 * cellVerticalInset + QFontMetricsF(m_font.qfont()).height();
        for (qsizetype index = begin; index < next; ++index) {
            const qreal textHeight = viewHeight(m_cells.at(index).view, textWidth);
            const qreal left = share * qreal(index - begin) + cellHorizontalInset;
            // Centred vertically in the row.
            layout.cells[index] = QRectF(left, y + (rowHeight - textHeight) / 2, textWidth, textHeight);
        }
        layout.rows.append(QRectF(0, y, width, rowHeight));
        y += rowHeight;
        const qreal rule = row < 0 ? headerRule : (row < lastRow ? bodyRule : 0);
        if (rule > 0) {
            layout.rules.append(QRectF(0, y, width, rule));
            y += rule;
        }
    }
    layout.height = y;
    return layout;
}

int MarkdownTableView::heightForWidth(int width) const
{
    return int(std::ceil(layoutFor(width).height));
}

QSize MarkdownTableView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize MarkdownTableView::minimumSizeHint() const
{
    return {0, 0};
}

void MarkdownTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Layout layout = layoutFor(width());
    for (qsizetype index = 0; index < m_cells.size(); ++index)
        m_cells.at(index).view->setGeometry(layout.cells.at(index).toAlignedRect());
    update();
}

void MarkdownTableView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_ink.resolved();
    const auto withAlpha = [&](qreal alpha) {
        QColor colour = ink;
        colour.setAlphaF(colour.alphaF() * alpha);
        return colour;
    };
    const QRectF bounds(rect());
    const Layout layout = layoutFor(width());
    QPainterPath outline;
    outline.addRoundedRect(bounds, outlineRadius, outlineRadius);
    painter.save();
    painter.setClipPath(outline);
    if (!m_table.header.isEmpty() && !layout.rows.isEmpty())
        painter.fillRect(layout.rows.first(), withAlpha(0.04));
    for (const QRectF &rule : std::as_const(layout.rules))
        painter.fillRect(rule, withAlpha(0.12));
    painter.restore();
    // Stroked inside the bounds.
    const qreal half = outlineWidth / 2;
    painter.setPen(QPen(withAlpha(0.12), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), outlineRadius - half, outlineRadius - half);
}
