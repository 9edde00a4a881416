/*
 * Keeps the two columns' frames and the window size, first estimated from the sidebar's width and
 * later replaced by measured values, and turns a frame into padding by comparing edges.
 */
#include "Shared/UIComponents/WelcomeWindowLayout.h"

#include "Shared/UIComponents/WelcomeSplitWindow.h"

#include <algorithm>

WelcomeWindowLayout::WelcomeWindowLayout(QSizeF windowSize, qreal columnWidth, QObject *parent)
    : QObject(parent), m_windowSize(windowSize)
{
    const qreal inset = WelcomeSplitWindow::sidebarInset;
    const qreal card = WelcomeSplitWindow::cardWidth(columnWidth);
    const qreal w = windowSize.width();
    const qreal h = windowSize.height();
    // With an 800 by 500 window, a card of 200 and an inset of 8, the sidebar is (8, 8, 200, 484)
    // and the content (208, 0, 592, 500).
    m_sidebarFrame = QRectF(inset, inset, card, std::max<qreal>(0, h - 2 * inset));
    m_contentFrame = QRectF(card + inset, 0, std::max<qreal>(0, w - inset - card), h);
}

void WelcomeWindowLayout::update(const QRectF &sidebar, const QRectF &content, QSizeF windowSize)
{
    if (sidebar.isEmpty() || content.isEmpty())
        return;
    // Each value is stored just before its own signal, so a slot on the sidebar's signal still
    // reads the old content frame and window size.
    if (m_sidebarFrame != sidebar) {
        m_sidebarFrame = sidebar;
        emit sidebarFrameChanged(sidebar);
    }
    if (m_contentFrame != content) {
        m_contentFrame = content;
        emit contentFrameChanged(content);
    }
    if (m_windowSize != windowSize) {
        m_windowSize = windowSize;
        emit windowSizeChanged(windowSize);
    }
}

WelcomeWindowLayout::EdgeInsets WelcomeWindowLayout::padding(const QRectF &placing, Column in) const
{
    return padding(placing, in == Column::sidebar ? m_sidebarFrame : m_contentFrame);
}

WelcomeWindowLayout::EdgeInsets WelcomeWindowLayout::padding(const QRectF &p, const QRectF &c)
{
    return EdgeInsets{std::max<qreal>(0, p.top() - c.top()), std::max<qreal>(0, p.left() - c.left()),
                      std::max<qreal>(0, c.bottom() - p.bottom()), std::max<qreal>(0, c.right() - p.right())};
}
