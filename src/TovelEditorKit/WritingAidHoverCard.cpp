/*
 * Builds, places and paints a small card near the pointer. Showing it closes the previous card,
 * assembles the lines, lets a new panel measure itself, and positions that size within the
 * screen's available area. The panel then paints from the same fonts and insets it was measured
 * with, so a change to the layout has to be made in both steps. The editor's window is the panel's
 * parent, and the card keeps a guarded pointer that turns null if the window destroys it first.
 */
#include "TovelEditorKit/WritingAidHoverCard.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/UIComponents/WindowCompositing.h"
#include "TovelEditorKit/WritingAidsController.h"
#include "TovelText/Font.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal barWidth = 5;
constexpr qreal barHeight = 28;
constexpr qreal insetTop = 8;
constexpr qreal insetLeft = 10;
constexpr qreal insetBottom = 8;
constexpr qreal insetRight = 12;
constexpr qreal gap = 8;
constexpr qreal lineSpacing = 1;
constexpr qreal cardMinimumWidth = 175;
constexpr qreal cardMaximumWidth = 340;
constexpr qreal cardMinimumHeight = 48;

// The text starts at 10 + 5 + 8 = 23, past the inset, the bar and the gap.
qreal textLeft()
{
    return insetLeft + barWidth + gap;
}

} // namespace

WritingAidHoverPanel::WritingAidHoverPanel(const QStringList &lines, const QColor &colour, QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput)
    , m_lines(lines)
    , m_colour(colour)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    WindowCompositing::makeTranslucentIfComposited(this);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("writingAidHoverCard"));
}

QFont WritingAidHoverPanel::fontOf(int line) const
{
    // The styles go by position: first the title, last the hint, anything between the detail. The
    // title is tested first, so a lone line would be styled as a title.
    const bool hintLine = line == m_lines.size() - 1;
    if (line == 0)
        return Font::systemFont(11.5, QFont::DemiBold).qfont();
    return Font::systemFont(hintLine ? 9.5 : 10.5).qfont();
}

QColor WritingAidHoverPanel::inkOf(int line) const
{
    if (line == 0)
        return SystemColors::label().resolved();
    return line == m_lines.size() - 1 ? SystemColors::tertiaryLabel().resolved() : SystemColors::secondaryLabel().resolved();
}

QSize WritingAidHoverPanel::sizeHint() const
{
    qreal textWidth = 0;
    qreal textHeight = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QFontMetricsF metrics(fontOf(i));
        textWidth = std::max(textWidth, metrics.horizontalAdvance(m_lines[i]));
        // Spacing is added between lines, not above the first.
        textHeight += metrics.height() + (i > 0 ? lineSpacing : 0);
    }
    // Text 400 wide would need 23 + 400 + 12 = 435, so the card stays at 340 and painting shortens
    // the line.
    const qreal width = std::clamp(textLeft() + textWidth + insetRight, cardMinimumWidth, cardMaximumWidth);
    const qreal height = std::max(insetTop + std::max(barHeight, textHeight) + insetBottom, cardMinimumHeight);
    // Rounded up, as a lost fraction could cut into the text.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void WritingAidHoverPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-unit outline is centred on its path, so a quarter inset keeps it whole inside the
    // window.
    const QRectF plate = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QColor background = SystemColors::controlBackground().resolved();
    // Where nothing shows through the window, its corners would come out black: the card fills
    // the whole window, opaque.
    if (!testAttribute(Qt::WA_TranslucentBackground))
        painter.fillRect(rect(), background);
    background.setAlphaF(0.98f);
    painter.setPen(QPen(SystemColors::separator().resolved(), 0.5));
    painter.setBrush(background);
    painter.drawRoundedRect(plate, 8, 8);

    qreal textHeight = 0;
    for (int i = 0; i < m_lines.size(); ++i)
        textHeight += QFontMetricsF(fontOf(i)).height() + (i > 0 ? lineSpacing : 0);
    const qreal content = height() - insetTop - insetBottom;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // Centres the bar between the insets: a card 48 high has 32 of content, which puts the bar's
    // top at 8 + 2 = 10.
    painter.drawRoundedRect(QRectF(insetLeft, insetTop + (content - barHeight) / 2, barWidth, barHeight), 2, 2);

    const qreal available = width() - textLeft() - insetRight;
    qreal y = insetTop + (content - textHeight) / 2;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QFont font = fontOf(i);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(inkOf(i));
        // Text drawn at a point stands on its baseline, hence the ascent added to the line's top.
        painter.drawText(QPointF(textLeft(), y + metrics.ascent()), metrics.elidedText(m_lines[i], Qt::ElideRight, available));
        y += metrics.height() + lineSpacing;
    }
}

void WritingAidHoverCard::show(const WritingAidHoverPresentation &presentation, const QColor &colour, QPointF globalPointer,
                               QWidget *view)
{
    // Closes first, so the old card goes even when the checks below let no new one open.
    close();
    QWidget *window = view ? view->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    QStringList lines{presentation.title};
    if (!presentation.detail.isEmpty())
        lines.append(presentation.detail);
    // The hint must stay last and the title first, because the panel picks fonts and colours by
    // index.
    lines.append(hint);
    auto *panel = new WritingAidHoverPanel(lines, colour, window);
    const QSize size = panel->sizeHint();
    // Rounds outward to whole units, so the panel is no smaller than its measured size.
    panel->setGeometry(frame(globalPointer, size, visibleFrame(view)).toAlignedRect());
    panel->show();
    panel->raise();
    m_panel = panel;
}

void WritingAidHoverCard::close()
{
    if (QWidget *panel = m_panel) {
        // The pointer is cleared before the panel is hidden, so a repeated call finds nothing to
        // do. Hiding takes effect now; deletion waits for the event loop.
        m_panel = nullptr;
        panel->hide();
        panel->deleteLater();
    }
}

QRectF WritingAidHoverCard::frame(QPointF pointer, QSizeF size, QRectF visible)
{
    qreal x = pointer.x() + 14;
    // With the pointer at 1000, a width of 200 and a right edge of 1100, the card would end at
    // 1214, past 1094, so it flips to 786. The left margin of 6 wins if that is too far out.
    if (x + size.width() > visible.right() - 6)
        x = std::max(visible.left() + 6, pointer.x() - size.width() - 14);
    qreal y = pointer.y() - 16 - size.height();
    // Too little room above puts the card 14 below the pointer, or higher if needed to end 6 above
    // the bottom edge.
    if (y < visible.top() + 6)
        y = std::min(pointer.y() + 14, visible.bottom() - 6 - size.height());
    return QRectF(QPointF(x, y), size);
}

QRectF WritingAidHoverCard::visibleFrame(const QWidget *view)
{
    const QScreen *screen = view && view->window() ? view->window()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}
