/*
 * Draws toolbar buttons by hand in two layers, a rounded plate and then a glyph or text. The base
 * class tracks the pointer, runs the action on a click and paints the plate; each subclass picks
 * the plate's colour and draws its content on top. Changes of hover or active state only store the
 * new value and schedule a repaint, and colours are resolved while painting.
 */
#include "Shared/UIComponents/ToolbarButtons.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QEnterEvent>
#include <QKeySequence>
#include <QPainter>

#include <cmath>

ToolbarPlateButton::ToolbarPlateButton(const QString &label, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_action(std::move(action))
{
    setToolTip(label);
    setAccessibleName(label);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action may be empty, as it is by default in the subclasses; the click then does
        // nothing here.
        if (m_action)
            m_action();
    });
}

void ToolbarPlateButton::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void ToolbarPlateButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void ToolbarPlateButton::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    update();
}

void ToolbarPlateButton::paintPlate(QPainter &painter, const QColor &fill) const
{
    // A fully transparent fill is how plateColor says that no plate shows.
    if (fill.alpha() == 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

namespace {

QColor hoverPlate(bool hovering)
{
    return hovering ? SystemColors::systemGray().withAlpha(ToolbarPlateButton::plateOpacity).resolved()
                    : QColor(Qt::transparent);
}

} // namespace

TbHoverButton::TbHoverButton(const QString &icon, const QString &label, bool isActive, std::function<void()> action,
                             QWidget *parent)
    : ToolbarPlateButton(label, std::move(action), parent), m_icon(icon), m_active(isActive)
{
    setFixedSize(frameSize);
}

void TbHoverButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

QColor TbHoverButton::plateColor() const
{
    // Active wins over hovering, so the accent plate stays as it is when the pointer enters.
    if (m_active)
        return ZanthTheme::accentBlue().withAlpha(plateOpacity).resolved();
    return hoverPlate(isHovering());
}

QColor TbHoverButton::glyphColor() const
{
    return (m_active ? ZanthTheme::accentBlue() : ZanthTheme::textPrimary()).resolved();
}

void TbHoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPlate(painter, plateColor());
    // Centres the glyph: in the 28 × 24 frame a 13 point square starts at x 7.5 and y 5.5.
    const QRectF glyph((width() - glyphPointSize) / 2, (height() - glyphPointSize) / 2, glyphPointSize, glyphPointSize);
    SymbolIcon::named(m_icon).paint(painter, glyph, glyphColor());
}

TbTextButton::TbTextButton(const QString &text, const QString &label, std::function<void()> action, QWidget *parent)
    : ToolbarPlateButton(label, std::move(action), parent)
{
    // Has to come before the shortcut is cleared, because setText derives a shortcut from an "&"
    // in the text.
    setText(text);
    // The text is shown as given: an "&" in it is a character, not a keyboard mnemonic.
    setShortcut(QKeySequence());
    setFont(Font::systemFont(textPointSize, QFont::Medium).qfont());
}

QColor TbTextButton::plateColor() const
{
    return hoverPlate(isHovering());
}

QSize TbTextButton::sizeHint() const
{
    // Rounded up so the last character is not cut: a text 30.2 wide gives 31, while one 10.4 wide
    // gives 11 and the minimum of 24 applies. No padding is added.
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
    return QSize(std::max(minimumSide, textWidth), minimumSide);
}

void TbTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPlate(painter, plateColor());
    painter.setPen(ZanthTheme::textPrimary().resolved());
    painter.setFont(font());
    // Without the TextShowMnemonic flag, drawText paints an "&" as it stands.
    painter.drawText(rect(), Qt::AlignCenter, text());
}
