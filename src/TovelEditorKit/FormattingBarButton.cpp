/*
 * Draws a formatting button and describes it to screen readers from the same state. look turns
 * presence, enabled, pressed and hover state into colours and opacities; paintEvent draws that
 * result, and the accessible interface reads its value and selected flag from it. The setters and
 * pointer events change the state and ask for a repaint. Whether the form is floating is read once
 * in the constructor, and size and colours follow from it.
 */
#include "TovelEditorKit/FormattingBarButton.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QPainter>

namespace {

constexpr qreal symbolSize = 13;

// Screen readers hear the title, the presence as the value and "selected" when on.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(FormattingBarButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    // The cast relies on the factory below, which makes this interface for FormattingBarButton
    // objects.
    FormattingBarButton *button() const { return static_cast<FormattingBarButton *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return button()->title();
        case QAccessible::Value:
            return button()->look().presence.accessibleValue;
        case QAccessible::Description:
            return button()->help();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selected = button()->look().presence.selected;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // click() emits the same clicked signal as the mouse, and does nothing on a disabled
        // button.
        if (action == pressAction())
            button()->click();
    }
};

QAccessibleInterface *buttonAccessibleFactory(const QString &className, QObject *object)
{
    // Qt asks with each class name up the object's inheritance chain; returning null lets it go on
    // to other factories.
    if (className == QLatin1String("FormattingBarButton") && object && object->isWidgetType())
        return new ButtonAccessible(static_cast<FormattingBarButton *>(object));
    return nullptr;
}

} // namespace

// The order of the tests is the priority: disabled beats pressed, and pressed beats hover, so a
// pressed button under the pointer gets 0.24 and not 0.14.
qreal FormattingButtonStyle::backgroundOpacity(bool enabled, bool pressed, bool hovering)
{
    if (!enabled)
        return 0;
    if (pressed)
        return 0.24;
    return hovering ? 0.14 : 0;
}

qreal FormattingButtonStyle::opacity(bool enabled)
{
    return enabled ? 1 : 0.45;
}

FormattingBarButton::FormattingBarButton(const QString &symbol, const QString &title, const QString &help,
                                         FormattingPresence presence, const QColor &tint, const std::optional<QColor> &accent,
                                         std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_title(title), m_help(help), m_presence(presence), m_tint(tint),
      m_accent(accent.value_or(systemAccent())), m_floating(floatingAvailable())
{
    // A function static runs its initialiser once per process, so the factory is registered with
    // the first button and not again for later ones.
    static const bool installed = (QAccessible::installFactory(buttonAccessibleFactory), true);
    (void)installed;
    setToolTip(help);
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // sizeHint reads m_floating, which the initialiser list has already set.
    setFixedSize(sizeHint());
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void FormattingBarButton::setPresence(FormattingPresence presence)
{
    if (presence == m_presence)
        return;
    // Taken before the assignment, since look reads m_presence.
    const bool wasSelected = look().presence.selected;
    m_presence = presence;
    update();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // In a state change event a set flag means that this state changed, not that it is now on;
        // the reader asks state() for the new value.
        changed.selected = wasSelected != look().presence.selected;
        QAccessibleStateChangeEvent stateChange(this, changed);
        QAccessible::updateAccessibility(&stateChange);
    }
}

QColor FormattingBarButton::systemAccent()
{
    return SystemColors::controlAccent().resolved();
}

QSize FormattingBarButton::sizeHint() const
{
    return m_floating ? QSize(28, 30) : QSize(26, 24);
}

FormattingBarButton::Look FormattingBarButton::look() const
{
    Look look;
    const bool on = m_presence == FormattingPresence::on;
    if (m_floating) {
        // When on, the capsule carries the accent, so the symbol turns white and the decoration
        // gets a transparent colour in place of the accent.
        look.symbol = on ? QColor(Qt::white) : m_tint;
        look.capsule = on ? m_accent : QColor(Qt::transparent);
        look.presence = FormattingPresenceDecoration::of(m_presence, on ? QColor(Qt::transparent) : m_accent);
    } else {
        look.symbol = m_presence == FormattingPresence::off ? m_tint : m_accent;
        look.capsule = Qt::transparent;
        look.presence = FormattingPresenceDecoration::of(m_presence, m_accent);
    }
    look.interaction = formattingOpacity(m_tint, FormattingButtonStyle::backgroundOpacity(isEnabled(), isDown(), m_hovering));
    look.opacity = FormattingButtonStyle::opacity(isEnabled());
    return look;
}

void FormattingBarButton::paintEvent(QPaintEvent *)
{
    const Look l = look();
    const QRectF frame = rect();
    QPainter painter(this);
    // Set before anything is drawn, so a disabled button fades as a whole to 0.45, decoration
    // included.
    painter.setOpacity(l.opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    l.presence.paintBackground(painter, frame);
    if (l.interaction.alpha() != 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(l.interaction);
        painter.drawRoundedRect(frame, FormattingButtonStyle::radius, FormattingButtonStyle::radius);
    }
    // Drawn after the highlight and before the symbol, so the capsule lies over the hover colour
    // and under the glyph.
    if (l.capsule.alpha() != 0) {
        // Half the shorter side rounds the ends fully: 28 × 30 gives a radius of 14.
        const qreal r = std::min(frame.width(), frame.height()) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(l.capsule);
        painter.drawRoundedRect(frame, r, r);
    }
    // In a 26 × 24 cell the centre is (13, 12), so the symbol starts at (6.5, 5.5).
    const QRectF symbolRect(frame.center().x() - symbolSize / 2, frame.center().y() - symbolSize / 2, symbolSize, symbolSize);
    SymbolIcon::named(m_symbol).paint(painter, symbolRect, l.symbol);
    l.presence.paintOverlay(painter, frame);
}

void FormattingBarButton::enterEvent(QEnterEvent *event)
{
    if (isEnabled()) {
        m_hovering = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void FormattingBarButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void FormattingBarButton::changeEvent(QEvent *event)
{
    // A button disabled under the pointer drops its hover; enabling it again does not bring the
    // highlight back until the pointer enters anew.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hovering = false;
    QAbstractButton::changeEvent(event);
}
