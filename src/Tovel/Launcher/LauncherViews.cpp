/*
 * Builds and paints the launcher's small widgets by hand, in colours from the theme. A card never
 * lights itself: the pointer entering or leaving only calls `onHover`, and the owner answers with
 * `setState`. That call picks a target opacity, fades `m_fill` towards it or jumps there, and
 * `paintEvent` draws whatever `m_fill` holds at that moment. The ring is worked out from the state
 * at paint time, so it changes at once while the fill may still be fading.
 */
#include "Tovel/Launcher/LauncherViews.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelText/Font.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace LauncherViews {

QFont font(qreal pointSize, QFont::Weight weight)
{
    return Font::systemFont(pointSize, weight).qfont();
}

QLabel *label(const QString &text, const QFont &font, const Color &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    // The colour is resolved once, here, and the label keeps that fixed value in its palette. A
    // later change of theme colours reaches the label only if a new palette is set.
    palette.setColor(QPalette::WindowText, colour.resolved());
    label->setPalette(palette);
    return label;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    return label(text, font(13, QFont::DemiBold), ZanthTheme::textPrimary(), parent);
}

} // namespace LauncherViews

namespace {

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

RoundedPlate::RoundedPlate(qreal radius, qreal opacity, QWidget *parent) : QWidget(parent), m_radius(radius), m_opacity(opacity) {}

void RoundedPlate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(QRectF(rect()), m_radius), ZanthTheme::textPrimary().withAlpha(m_opacity).resolved());
}

MiddleElidedLabel::MiddleElidedLabel(const QString &text, QWidget *parent)
    : QWidget(parent), m_text(text), m_colour(ZanthTheme::textSecondary())
{
    // The height stays at the one text line given by `sizeHint`, while the width may shrink and
    // let the text be elided.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString MiddleElidedLabel::shownText() const
{
    // Worked out anew on each call from the current width and font, so a resize or `setFont` needs
    // no cached text to be refreshed.
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, width());
}

QSize MiddleElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text), fontMetrics().height());
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone is enough, so a layout can squeeze the label far below its full
    // text.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().height());
}

void MiddleElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour.resolved());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

ActionCard::ActionCard(const QString &symbol, const QString &title, const QString &description, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setToolTip(description);
    setAccessibleName(title + QStringLiteral(", ") + description);
    setCursor(Qt::PointingHandCursor);
    // Neither a click nor Tab gives the card keyboard focus. What looks like focus is the ring,
    // which comes from `State`.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setFixedHeight(26);
    icon->setPixmap(QPixmap::fromImage(SymbolIcon::named(symbol).image(22, TovelThemeManager::accentNSColor().resolved(), devicePixelRatioF())));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(icon);
    layout->addSpacing(12);
    QLabel *heading = LauncherViews::label(title, LauncherViews::font(13, QFont::DemiBold), ZanthTheme::textPrimary(), this);
    heading->setWordWrap(true);
    // At most two lines, measured as the label lays out one line.
    heading->setMaximumHeight(2 * heading->heightForWidth(QWIDGETSIZE_MAX / 2));
    layout->addWidget(heading);
    layout->addSpacing(3);
    QLabel *body = LauncherViews::label(description, LauncherViews::font(11), ZanthTheme::textSecondary(), this);
    body->setWordWrap(true);
    layout->addWidget(body);
    layout->addStretch();
    // Mouse events over the icon and texts go to the card itself, so its whole face acts as one
    // button.
    for (QWidget *child : {static_cast<QWidget *>(icon), static_cast<QWidget *>(heading), static_cast<QWidget *>(body)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ActionCard::sizeHint() const
{
    QSize hint = layout()->sizeHint();
    // The layout's height is raised to at least 104: a need of 90 gives 104, a need of 130 stays
    // 130. `heightForWidth` and `minimumSizeHint` use the same floor, and the three must agree or
    // the card's height would depend on which one a layout asks.
    hint.setHeight(std::max(hint.height(), 104));
    return hint;
}

int ActionCard::heightForWidth(int width) const
{
    return std::max(layout()->totalHeightForWidth(width), 104);
}

QSize ActionCard::minimumSizeHint() const
{
    QSize hint = layout()->minimumSize();
    hint.setHeight(std::max(hint.height(), 104));
    return hint;
}

void ActionCard::setState(State state)
{
    // An unchanged state returns early, so an owner may push states freely without restarting a
    // running fade.
    if (state == m_state)
        return;
    m_state = state;
    settleFill();
    update();
}

void ActionCard::settleFill()
{
    const qreal target = (m_state.isHovered || m_state.isSelected) ? litFill : quietFill;
    if (m_fade)
        m_fade->stop();
    // With reduced motion, or while the card is hidden, the fill takes its final value without an
    // animation. The repaint is left to `setState`, which calls `update` afterwards.
    if (SystemSettings::shared().reduceMotion() || !isVisible()) {
        m_fill = target;
        return;
    }
    // The animation is made on the first fade, owned by the card and reused, so `valueChanged` is
    // connected only once.
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setDuration(120);
        m_fade->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_fill = value.toReal();
            update();
        });
    }
    // Starts from the opacity drawn now, not from the other end of the range. If the pointer
    // leaves when the fill has reached 0.055, it fades from 0.055 back to 0.035 without first
    // jumping to 0.075.
    m_fade->setStartValue(m_fill);
    m_fade->setEndValue(target);
    m_fade->start();
}

std::optional<QColor> ActionCard::ringColour() const
{
    if (!m_state.isSelected)
        return std::nullopt;
    return m_state.regionFocused ? TovelThemeManager::accentNSColor().resolved() : ZanthTheme::textSecondary().withAlpha(0.6).resolved();
}

void ActionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(QRectF(rect()), 12), ZanthTheme::textPrimary().withAlpha(m_fill).resolved());
    if (const std::optional<QColor> ring = ringColour()) {
        // Drawn inside the border: the pen's middle runs one point in.
        painter.setPen(QPen(*ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The path is inset by 1 and the pen is 2 wide, so radius 11 puts the ring's outer edge on
        // the card's own radius of 12.
        painter.drawPath(roundedPath(QRectF(rect()).adjusted(1, 1, -1, -1), 11));
    }
}

void ActionCard::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    if (onHover)
        onHover(true);
}

void ActionCard::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    if (onHover)
        onHover(false);
}

bool ActionCard::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}
