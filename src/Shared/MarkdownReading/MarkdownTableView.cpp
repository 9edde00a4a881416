#include "MarkdownTableView.h"
#include "ShownPart.h"

#include "MarkdownRenderer.h"

#include "Shared/Themes/SystemColors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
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
    : QWidget(parent), m_table(std::move(table)), m_ink(std::move(ink)), m_font(std::move(font)), m_restyle(std::move(restyle)),
      m_allowsRelativeLinks(allowsRelativeLinks), m_linkedCell(std::move(linkedCell))
{
    m_views.resize(slotCount());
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

int MarkdownTableView::slotCount() const
{
    return int(m_table.rows.size()) + (m_table.header.isEmpty() ? 0 : 1);
}

const QStringList &MarkdownTableView::sources(int slot) const
{
    const int row = tableRow(slot);
    return row < 0 ? m_table.header : m_table.rows.at(row);
}

qreal MarkdownTableView::ruleBelow(int slot) const
{
    if (tableRow(slot) < 0)
        return headerRule;
    return slot < slotCount() - 1 ? bodyRule : 0;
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
    return cell;
}

bool MarkdownTableView::isBuilt(int slot) const
{
    return !m_views.at(slot).isEmpty() || sources(slot).isEmpty();
}

void MarkdownTableView::buildSlot(int slot)
{
    if (!m_views.at(slot).isEmpty())
        return;
    const QStringList &cells = sources(slot);
    QList<QWidget *> views;
    views.reserve(cells.size());
    for (int column = 0; column < cells.size(); ++column)
        views.append(makeCell(cells.at(column), tableRow(slot) < 0, column));
    m_views[slot] = views;
}

void MarkdownTableView::dropSlot(int slot)
{
    for (QWidget *view : std::as_const(m_views.at(slot))) {
        view->hide();
        view->deleteLater();
    }
    m_views[slot].clear();
}

QWidget *MarkdownTableView::cellView(int row, int column)
{
    const int slot = m_table.header.isEmpty() ? row : row + 1;
    if (slot < 0 || slot >= slotCount() || column < 0 || column >= sources(slot).size())
        return nullptr;
    if (m_views.at(slot).isEmpty()) {
        buildSlot(slot);
        if (m_width >= 0) {
            if (layOut(m_width))
                updateGeometry();
            placeSlot(slot);
            if (isVisible())
                for (QWidget *view : std::as_const(m_views.at(slot)))
                    view->show();
        }
    }
    return m_views.at(slot).value(column);
}

QWidget *MarkdownTableView::builtCellView(int row, int column) const
{
    const int slot = m_table.header.isEmpty() ? row : row + 1;
    return slot >= 0 && slot < slotCount() ? m_views.at(slot).value(column) : nullptr;
}

int MarkdownTableView::builtRowCount() const
{
    return int(std::count_if(m_views.cbegin(), m_views.cend(), [](const QList<QWidget *> &views) { return !views.isEmpty(); }));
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
    const qreal characterWidth = std::max<qreal>(1, QFontMetricsF(m_font.qfont()).averageCharWidth());
    const qreal perLine = std::max<qreal>(1, std::floor(textWidth(width, cells.size()) / characterWidth));
    qsizetype longest = 0;
    for (const QString &cell : cells)
        longest = std::max(longest, cell.size());
    const qreal lines = std::max<qreal>(1, std::ceil(qreal(longest) / perLine));
    return 2 * cellVerticalInset + lines * line;
}

qreal MarkdownTableView::measuredHeight(int slot, int width) const
{
    const QList<QWidget *> &views = m_views.at(slot);
    const int cellWidth = textWidth(width, views.size());
    qreal height = 0;
    for (const QWidget *view : views)
        height = std::max<qreal>(height, viewHeight(view, cellWidth) + 2 * cellVerticalInset);
    return height;
}

bool MarkdownTableView::layOut(int width)
{
    const qreal before = m_tops.isEmpty() ? -1 : m_tops.last();
    const bool newWidth = width != m_width;
    m_width = width;
    m_heights.resize(slotCount());
    for (int slot = 0; slot < slotCount(); ++slot) {
        if (!m_views.at(slot).isEmpty())
            m_heights[slot] = measuredHeight(slot, width);
        else if (newWidth)
            m_heights[slot] = estimatedHeight(slot, width);
    }
    recomputeTops();
    return m_tops.last() != before;
}

void MarkdownTableView::recomputeTops()
{
    m_tops.resize(slotCount() + 1);
    qreal y = 0;
    for (int slot = 0; slot < slotCount(); ++slot) {
        m_tops[slot] = y;
        y += m_heights.at(slot) + ruleBelow(slot);
    }
    m_tops[slotCount()] = y;
}

void MarkdownTableView::placeSlot(int slot)
{
    const QList<QWidget *> &views = m_views.at(slot);
    const qreal share = views.isEmpty() ? m_width : m_width / qreal(views.size());
    const int cellWidth = textWidth(m_width, views.size());
    const qreal rowHeight = m_heights.at(slot);
    for (qsizetype index = 0; index < views.size(); ++index) {
        const qreal textHeight = viewHeight(views.at(index), cellWidth);
        const qreal left = share * qreal(index) + cellHorizontalInset;
        // Centred vertically in the row.
        views.at(index)->setGeometry(QRectF(left, m_tops.at(slot) + (rowHeight - textHeight) / 2, cellWidth, textHeight).toAlignedRect());
    }
}

int MarkdownTableView::slotAt(qreal y) const
{
    // m_tops holds one more entry than there are slots: the table's bottom.
    const auto found = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, y);
    return std::max(0, int(found - m_tops.cbegin()) - 1);
}

void MarkdownTableView::updateVisible()
{
    if (m_updating || slotCount() == 0)
        return;
    m_updating = true;
    if (m_width != width())
        layOut(width());
    const QRect shown = shownPartOf(*this);
    bool built = false;
    if (!shown.isEmpty()) {
        const int first = slotAt(shown.top() - margin);
        const int last = slotAt(shown.bottom() + margin);
        for (int slot = first; slot <= last; ++slot) {
            if (!isBuilt(slot)) {
                buildSlot(slot);
                built = true;
            }
        }
        // Far rows go, unless the user is in one of their cells.
        const qreal keepTop = shown.top() - 3 * margin;
        const qreal keepBottom = shown.bottom() + 3 * margin;
        QWidget *focus = QApplication::focusWidget();
        for (int slot = 0; slot < slotCount(); ++slot) {
            if (m_views.at(slot).isEmpty() || (m_tops.at(slot + 1) >= keepTop && m_tops.at(slot) <= keepBottom))
                continue;
            const bool holdsFocus = std::any_of(m_views.at(slot).cbegin(), m_views.at(slot).cend(), [focus](QWidget *view) {
                return focus && (view == focus || view->isAncestorOf(focus));
            });
            if (!holdsFocus)
                dropSlot(slot);
        }
    }
    if (built) {
        const bool grew = layOut(m_width);
        for (int slot = 0; slot < slotCount(); ++slot) {
            if (m_views.at(slot).isEmpty())
                continue;
            placeSlot(slot);
            for (QWidget *view : std::as_const(m_views.at(slot)))
                view->show();
        }
        if (grew)
            updateGeometry();
        update();
    }
    m_updating = false;
}

void MarkdownTableView::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        updateVisible();
    });
}

void MarkdownTableView::watchScrollAreas()
{
    // Scrolling moves an ancestor, not the table: the scroll areas say when other rows come into view.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &MarkdownTableView::updateVisible, Qt::UniqueConnection);
            connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &MarkdownTableView::updateVisible, Qt::UniqueConnection);
        }
    }
}

QList<QRectF> MarkdownTableView::rowRects()
{
    if (m_width != width() && layOut(width()))
        updateGeometry();
    QList<QRectF> rows;
    for (int slot = 0; slot < int(m_heights.size()); ++slot)
        rows.append(QRectF(0, m_tops.at(slot), m_width, m_heights.at(slot)));
    return rows;
}

QList<QRectF> MarkdownTableView::ruleRects()
{
    if (m_width != width() && layOut(width()))
        updateGeometry();
    QList<QRectF> rules;
    for (int slot = 0; slot < int(m_heights.size()); ++slot)
        if (const qreal rule = ruleBelow(slot); rule > 0)
            rules.append(QRectF(0, m_tops.at(slot) + m_heights.at(slot), m_width, rule));
    return rules;
}

int MarkdownTableView::heightForWidth(int width) const
{
    if (width == m_width && !m_tops.isEmpty())
        return int(std::ceil(m_tops.last()));
    // Another width: the built rows are measured at it, the others estimated.
    qreal height = 0;
    for (int slot = 0; slot < slotCount(); ++slot)
        height += (m_views.at(slot).isEmpty() ? estimatedHeight(slot, width) : measuredHeight(slot, width)) + ruleBelow(slot);
    return int(std::ceil(height));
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
    if (layOut(width()))
        updateGeometry();
    for (int slot = 0; slot < slotCount(); ++slot)
        if (!m_views.at(slot).isEmpty())
            placeSlot(slot);
    updateVisible();
    update();
}

void MarkdownTableView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchScrollAreas();
    // Built now, so the first frame has its cells; again once the page has placed the table.
    updateVisible();
    scheduleUpdate();
}

void MarkdownTableView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    scheduleUpdate();
}

void MarkdownTableView::paintEvent(QPaintEvent *event)
{
    if (m_width != width() && layOut(width()))
        updateGeometry();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_ink.resolved();
    const auto withAlpha = [&](qreal alpha) {
        QColor colour = ink;
        colour.setAlphaF(colour.alphaF() * alpha);
        return colour;
    };
    const QRectF bounds(rect());
    QPainterPath outline;
    outline.addRoundedRect(bounds, outlineRadius, outlineRadius);
    painter.save();
    painter.setClipPath(outline);
    if (!m_table.header.isEmpty() && !m_heights.isEmpty())
        painter.fillRect(QRectF(0, 0, m_width, m_heights.first()), withAlpha(0.04));
    bool unbuilt = false;
    if (slotCount() > 0) {
        const int first = slotAt(event->rect().top());
        const int last = slotAt(event->rect().bottom());
        for (int slot = first; slot <= last; ++slot) {
            unbuilt = unbuilt || !isBuilt(slot);
            if (const qreal rule = ruleBelow(slot); rule > 0)
                painter.fillRect(QRectF(0, m_tops.at(slot) + m_heights.at(slot), m_width, rule), withAlpha(0.12));
        }
    }
    painter.restore();
    // Stroked inside the bounds.
    const qreal half = outlineWidth / 2;
    painter.setPen(QPen(withAlpha(0.12), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), outlineRadius - half, outlineRadius - half);
    // Rows came into view without a scroll bar moving (the page grew or was laid out again).
    if (unbuilt)
        scheduleUpdate();
}
