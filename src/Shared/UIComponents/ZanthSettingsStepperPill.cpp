/*
 * Draws a value between two chevron buttons on a rounded pill. The chevrons do not change the
 * value themselves; they run the callbacks passed to the constructor. One set of helpers gives all
 * the measurements, so the size hint, the buttons' places and the painted text agree. The scale is
 * looked up at each call and not stored, so a later layout or paint uses the scale then in force.
 */
#include "Shared/UIComponents/ZanthSettingsStepperPill.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/UIComponents/ZanthSettingsScale.h"
#include "TovelText/Font.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A chevron drawn as its symbol only; a disabled one is faded and, being disabled, takes no clicks.
class ChevronButton : public QAbstractButton {
public:
    ChevronButton(const QString &symbol, QWidget *parent) : QAbstractButton(parent), m_symbol(SymbolIcon::named(symbol))
    {
        // Tab reaches the chevron, but clicking it does not take the focus.
        setFocusPolicy(Qt::TabFocus);
    }

    qreal drawnOpacity() const { return isEnabled() ? 1.0 : 0.35; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(drawnOpacity());
        // The symbol grows with the font factor while the button around it grows with `metric`.
        // Unscaled, it is an 11 point square centred in a 24 by 20 button.
        const qreal side = 11 * zanthSettingsScale(this).type;
        const QRectF symbolRect(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
        m_symbol.paint(painter, symbolRect, SystemColors::secondaryLabel().resolved());
    }
    // The whole rectangle takes clicks, not just the smaller symbol.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    SymbolIcon m_symbol;
};

} // namespace

ZanthSettingsStepperPill::ZanthSettingsStepperPill(const QString &value, bool canDecrease, bool canIncrease,
                                                   const QString &decreaseLabel, const QString &increaseLabel,
                                                   std::function<void()> decrease, std::function<void()> increase,
                                                   QWidget *parent)
    : QWidget(parent), m_value(value)
{
    // `chevron` reads `m_value` for the accessible description, so the value must already be set,
    // as the initialiser list does.
    m_decrease = chevron(QStringLiteral("chevron.left"), decreaseLabel, canDecrease, std::move(decrease));
    m_increase = chevron(QStringLiteral("chevron.right"), increaseLabel, canIncrease, std::move(increase));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QAbstractButton *ZanthSettingsStepperPill::chevron(const QString &symbol, const QString &label, bool enabled,
                                                   std::function<void()> action)
{
    auto *button = new ChevronButton(symbol, this);
    button->setToolTip(label);
    button->setAccessibleName(label);
    // The value text is hidden from assistive technology; each chevron announces it instead.
    button->setAccessibleDescription(m_value);
    button->setEnabled(enabled);
    // Calling an empty function would throw, so without an action nothing is connected and a click
    // has no effect.
    if (action)
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

QFont ZanthSettingsStepperPill::valueFont() const
{
    // Tabular figures cannot be switched on through Qt here; the face's own figures are used.
    return Font::systemFont(13 * zanthSettingsScale(this).type, QFont::DemiBold).qfont();
}

qreal ZanthSettingsStepperPill::valueWidth() const
{
    const qreal textWidth = std::ceil(QFontMetricsF(valueFont()).horizontalAdvance(m_value));
    // The minimum of 44 keeps the chevrons in place while short values differ in width: unscaled,
    // a text 30 wide still gets 44, and one 50.2 wide gets 51.
    return std::max(44 * zanthSettingsScale(this).metric, textWidth);
}

QSizeF ZanthSettingsStepperPill::chevronSize() const
{
    const qreal m = zanthSettingsScale(this).metric;
    return {24 * m, 20 * m};
}

QSize ZanthSettingsStepperPill::sizeHint() const
{
    const QSizeF chevron = chevronSize();
    const qreal textHeight = std::ceil(QFontMetricsF(valueFont()).height());
    // Unscaled, a short value gives 2 * 24 + 44 = 92 points across. The height is that of the
    // taller of chevron and text, so a large font factor cannot cut the value off.
    return QSize(int(std::ceil(2 * chevron.width() + valueWidth())),
                 int(std::ceil(std::max(chevron.height(), textHeight))));
}

QRectF ZanthSettingsStepperPill::valueRect() const
{
    return QRectF(chevronSize().width(), 0, valueWidth(), height());
}

void ZanthSettingsStepperPill::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSizeF chevron = chevronSize();
    const qreal top = (height() - chevron.height()) / 2;
    m_decrease->setGeometry(QRectF(QPointF(0, top), chevron).toRect());
    // The right chevron starts where the value ends, at 24 + 44 = 68 for a short unscaled value,
    // and so finishes at the hinted width of 92.
    m_increase->setGeometry(QRectF(QPointF(valueRect().right(), top), chevron).toRect());
}

void ZanthSettingsStepperPill::paintEvent(QPaintEvent *)
{
    const qreal radius = 7 * zanthSettingsScale(this).metric;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath pill;
    pill.addRoundedRect(bounds, radius, radius);
    painter.fillPath(pill, SystemColors::control().resolved());

    painter.setPen(SystemColors::label().resolved());
    painter.setFont(valueFont());
    painter.drawText(valueRect(), Qt::AlignCenter | Qt::TextSingleLine, m_value);

    QColor border = SystemColors::label().resolved();
    border.setAlphaF(0.15);
    painter.setPen(QPen(border, 0.5));
    painter.setBrush(Qt::NoBrush);
    // The border comes last, over the fill, and is moved in by half the pen's width so that its
    // outer edge is not clipped.
    painter.drawRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
}
