/*
 * Draws a small symbol button whose look follows from its flags and from whether the pointer is
 * over it. The flags and the hover state are the only things that change; each change asks for a
 * repaint, and painting works out plate and ink afresh. The flags also drive the widget's enabled
 * state, so look and behaviour change together. A factory gives Qt an accessible interface that
 * reads the same flags.
 */
#include "Tovel/Canvas/ChromeIconButton.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

// The colour with its opacity scaled, in both appearances.
Color faded(const Color &colour, double opacity)
{
    // Scales the alpha the colour already has: 0.5 faded by 0.4 becomes 0.2. Both appearances are
    // kept, so the result can still be resolved later.
    QColor light = colour.light();
    QColor dark = colour.dark();
    light.setAlphaF(light.alphaF() * opacity);
    dark.setAlphaF(dark.alphaF() * opacity);
    return Color(light, dark);
}

// Qt's own button interface has no selected state; an on button reports one.
class ChromeIconButtonAccessible : public QAccessibleWidget {
public:
    explicit ChromeIconButtonAccessible(ChromeIconButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selected = static_cast<ChromeIconButton *>(widget())->isOn();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // click() does nothing on a disabled button, so the press action respects the flags even
        // though it is still listed.
        if (action == pressAction())
            static_cast<ChromeIconButton *>(widget())->click();
    }
};

QAccessibleInterface *buttonFactory(const QString &className, QObject *object)
{
    if (className != QLatin1StringView(ChromeIconButton::staticMetaObject.className()))
        return nullptr;
    auto *button = qobject_cast<ChromeIconButton *>(object);
    return button ? new ChromeIconButtonAccessible(button) : nullptr;
}

} // namespace

ChromeIconButton::ChromeIconButton(const QString &symbol, const QString &name, Flags flags,
                                   std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_name(name), m_flags(flags)
{
    // Runs for the first button only, so the factory is installed once for the process.
    static const bool factory = [] {
        QAccessible::installFactory(buttonFactory);
        return true;
    }();
    Q_UNUSED(factory);
    setFixedSize(int(side), int(side));
    setToolTip(name);
    setAccessibleName(name);
    setEnabled(flags.enabled);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
    // An empty std::function throws when called, so it is never connected; such a button can be
    // clicked without effect.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void ChromeIconButton::setFlags(Flags flags)
{
    m_flags = flags;
    setEnabled(flags.enabled);
    update();
}

Color ChromeIconButton::ink() const
{
    // Being on is tested before being enabled, so a button that is on but disabled keeps its white
    // icon, and its accent plate too.
    if (m_flags.isOn)
        return Color(QColor(Qt::white));
    if (m_flags.enabled && m_flags.destructive)
        return SystemColors::systemRed();
    if (m_flags.enabled && m_flags.tinted)
        return SystemColors::controlAccent();
    if (m_flags.enabled)
        return ZanthTheme::textSecondary();
    return faded(ZanthTheme::textSecondary(), 0.4);
}

QColor ChromeIconButton::plate() const
{
    if (m_flags.isOn)
        return SystemColors::controlAccent().resolved();
    // Hovering shows a plate only on an enabled button; an on button keeps its full accent plate
    // whether hovered or not.
    if (m_hovering && m_flags.enabled)
        return faded(ZanthTheme::textSecondary(), 0.12).resolved();
    return Qt::transparent;
}

void ChromeIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, side, side);
    if (const QColor fill = plate(); fill.alpha() > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(whole, plateRadius, plateRadius);
        painter.fillPath(rounded, fill);
    }
    // Centres the symbol: (28 - 13) / 2 leaves 7.5 on each side, so it spans 7.5 to 20.5 both
    // ways.
    const QRectF square((side - symbolSize) / 2, (side - symbolSize) / 2, symbolSize, symbolSize);
    SymbolIcon::named(m_symbol).paint(painter, square, ink().resolved());
}

void ChromeIconButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    setCursor(Qt::ArrowCursor);
    update();
}

void ChromeIconButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

bool ChromeIconButton::hitButton(const QPoint &pos) const
{
    // Only the rounded plate takes clicks, not the corners outside it. The point (1, 1) lies about
    // 8.5 from the corner's centre at (7, 7), beyond the radius of 7, and misses; (3, 3) lies
    // about 5.7 away and hits.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, side, side), plateRadius, plateRadius);
    return rounded.contains(QPointF(pos));
}
