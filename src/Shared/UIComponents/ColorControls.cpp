/*
 * Two toolbar colour controls built round a ColorWell, both fed by a binding that is read through
 * its getter and written through its setter. A change flows outward from the well's colorChanged
 * signal: NativeColorWell writes the binding at once but holds back its callback until changes
 * pause, while ToolbarColorButton passes both on immediately. Changes flow inward through
 * updateView, and since ColorWell::setColor emits nothing, an update does not come back as a
 * user's change. A missing getter counts as an invalid colour, and missing setters or callbacks
 * are skipped.
 */
#include "Shared/UIComponents/ColorControls.h"

#include "Shared/Themes/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {
constexpr qreal barWidth = 26;
constexpr qreal barHeight = 5;
constexpr qreal barBottomInset = 3;
constexpr qreal barRadius = 1.5;
constexpr int labelLift = 4;
// Present enough to take the dialog's changes, too faint to be seen.
constexpr qreal wellOpacity = 0.011;
} // namespace

NativeColorWell::NativeColorWell(Inputs inputs, Scheduler *scheduler, QWidget *parent)
    : QWidget(parent), m_parent(std::move(inputs))
{
    // m_ownScheduler owns the fallback made here; a scheduler passed in is only borrowed and must
    // outlive the widget, whose destructor still calls it.
    if (!scheduler) {
        auto *timers = new TimerScheduler;
        m_ownScheduler.reset(timers);
        scheduler = timers;
    }
    m_scheduler = scheduler;
    m_well = new ColorWell(this);
    m_well->setColor(m_parent.color.get ? m_parent.color.get() : QColor());
    const QSize size(int(std::lround(m_parent.width)), int(std::lround(m_parent.height)));
    m_well->setFixedSize(size);
    setFixedSize(size);
    connect(m_well, &ColorWell::colorChanged, this, &NativeColorWell::colorChanged);
}

NativeColorWell::~NativeColorWell()
{
    // Runs before the members are destroyed, so an owned scheduler is still alive for the call.
    m_scheduler->cancel(m_pendingCommit);
}

void NativeColorWell::updateView(const Inputs &inputs)
{
    const QColor wanted = inputs.color.get ? inputs.color.get() : QColor();
    if (m_well->color() != wanted)
        m_well->setColor(wanted);
}

void NativeColorWell::colorChanged()
{
    const QColor color = m_well->color();
    if (m_parent.color.set)
        m_parent.color.set(color);
    // Each change restarts the wait: changes at 0, 100 and 250 ms give one report at 450 ms,
    // carrying the last colour.
    m_scheduler->cancel(m_pendingCommit);
    QPointer<NativeColorWell> owner(this);
    m_pendingCommit = m_scheduler->schedule(reportDelayMs, [owner, color] {
        if (!owner)
            return;
        // Back to zero, the value for no pending task, so a later cancel does not name a finished
        // one.
        owner->m_pendingCommit = 0;
        if (owner->m_parent.onColorChange)
            owner->m_parent.onColorChange(color);
    });
}

ToolbarColorButton::ToolbarColorButton(Inputs inputs, QWidget *parent)
    : QWidget(parent), m_parent(std::move(inputs)), m_isHighlightStyle(m_parent.isHighlightStyle)
{
    setFixedSize(frameSize);
    const QColor color = m_parent.color.get ? m_parent.color.get() : QColor();

    m_well = new ColorWell(this);
    m_well->setColor(color);
    m_well->setSwatchOpacity(wellOpacity);
    // The well fills the strip, y 20 to 30 of the 30-high frame, the same band that
    // mousePressEvent tests.
    m_well->setGeometry(0, frameSize.height() - stripHeight, frameSize.width(), stripHeight);
    // The well is reached through this view's clicks only.
    m_well->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_well, &ColorWell::colorChanged, this, &ToolbarColorButton::colorDidChange);

    m_label = new QLabel(m_parent.label, this);
    m_label->setFont(m_parent.labelFont.qfont());
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->adjustSize();
    const QSize labelSize = m_label->sizeHint();
    m_label->setGeometry((frameSize.width() - labelSize.width()) / 2, (frameSize.height() - labelSize.height()) / 2 - labelLift,
                         labelSize.width(), labelSize.height());
    setLabelColor(color);
    m_barColor = color;
    // A hosted view is updated as soon as it is made, which settles the variant's label colour.
    updateView(m_parent);
}

void ToolbarColorButton::setLabelColor(const QColor &color)
{
    m_labelColor = color;
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, color);
    m_label->setPalette(palette);
}

void ToolbarColorButton::updateView(const Inputs &inputs)
{
    updateColor(inputs.color.get ? inputs.color.get() : QColor(), inputs.displayColor, inputs.isHighlightStyle);
}

void ToolbarColorButton::updateColor(const QColor &color, const std::optional<QColor> &displayColor, bool isHighlightStyle)
{
    m_isHighlightStyle = isHighlightStyle;
    if (m_well->color() != color)
        m_well->setColor(color);
    // The bar prefers the display colour, while the well keeps the bound one, which is what a
    // click on the label applies.
    const QColor bar = displayColor.value_or(color);
    if (m_barColor != bar) {
        m_barColor = bar;
        update();
    }
    // In the highlight style the label stays in the system text colour and the bar alone shows the
    // choice.
    const QColor label = isHighlightStyle ? SystemColors::text().resolved() : bar;
    if (m_labelColor != label)
        setLabelColor(label);
}

void ToolbarColorButton::mousePressEvent(QMouseEvent *event)
{
    const bool inStrip = event->position().y() >= height() - stripHeight;
    if (inStrip) {
        if (m_parent.onOpenPicker)
            m_parent.onOpenPicker();
        else
            m_well->performClick();
        return;
    }
    if (m_parent.onColorChange)
        m_parent.onColorChange(m_well->color());
}

void ToolbarColorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_barColor);
    // At 34 × 30 this gives x 4, y 22, 26 wide and 5 high, so the bar lies inside the strip with 3
    // left below it.
    const QRectF bar((width() - barWidth) / 2, height() - barBottomInset - barHeight, barWidth, barHeight);
    painter.drawRoundedRect(bar, barRadius, barRadius);
}

// The bar and label are not touched here; they follow when updateColor next runs.
void ToolbarColorButton::colorDidChange()
{
    const QColor color = m_well->color();
    if (m_parent.color.set)
        m_parent.color.set(color);
    if (m_parent.onColorChange)
        m_parent.onColorChange(color);
}
