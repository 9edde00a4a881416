/*
 * Lays out a bar and an exit control by hand in one fixed-height row and fades them together
 * through an opacity effect. The faded flag switches at once and governs mouse input and what
 * assistive tools see, while the opacity follows by animation. The accessible interface reads that
 * flag live, so the flag has to change before the accessibility event is sent.
 */
#include "TovelEditorKit/FocusChromeRow.h"

#include "Shared/Themes/Animation.h"
#include "TovelEditorKit/FocusViewMetrics.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Faded chrome is invisible, so assistive tools must not find it or its controls either.
class FocusChromeRowAccessible : public QAccessibleWidget {
public:
    explicit FocusChromeRowAccessible(FocusChromeRow *row) : QAccessibleWidget(row, QAccessible::ToolBar) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (row()->isFaded())
            s.invisible = true;
        return s;
    }
    // Count and child() must agree: while faded, both report an empty row.
    int childCount() const override { return row()->isFaded() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return row()->isFaded() ? nullptr : QAccessibleWidget::child(index);
    }

private:
    FocusChromeRow *row() const { return static_cast<FocusChromeRow *>(widget()); }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    // Qt offers every factory each class name it looks up, so null here passes the object on to
    // the others.
    if (className == QLatin1String("FocusChromeRow") && object && object->isWidgetType())
        return new FocusChromeRowAccessible(static_cast<FocusChromeRow *>(object));
    return nullptr;
}

} // namespace

FocusChromeRow::FocusChromeRow(bool isFaded, qreal height, QWidget *bar, QWidget *exit, QWidget *parent)
    : QWidget(parent), m_isFaded(isFaded), m_height(height), m_bar(bar), m_exit(exit),
      m_effect(new QGraphicsOpacityEffect(this)), m_animation(new QVariantAnimation(this))
{
    static std::once_flag installed;
    // Accessibility factories are global to the process, so one installation serves all rows.
    std::call_once(installed, [] { QAccessible::installFactory(accessibleFactory); });

    m_bar->setParent(this);
    m_exit->setParent(this);
    // Widget heights are whole pixels, so 27.5 becomes 28; rowHeight() still returns the unrounded
    // value.
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The first state is applied directly, so a row created faded starts out invisible instead of
    // animating there.
    m_effect->setOpacity(isFaded ? 0 : 1);
    setGraphicsEffect(m_effect);
    setAttribute(Qt::WA_TransparentForMouseEvents, isFaded);
    Animation::easeOut(FocusViewMetrics::fadeDuration).applyTo(*m_animation);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_effect->setOpacity(value.toReal()); });
    layoutLayers();
}

void FocusChromeRow::setFaded(bool faded)
{
    if (faded == m_isFaded)
        return;
    m_isFaded = faded;
    // Clicks stop at once: a row on its way out must not take the click meant for the text.
    setAttribute(Qt::WA_TransparentForMouseEvents, faded);
    m_animation->stop();
    // Starts from the opacity now on screen, so reversing midway does not jump: a fade-out caught
    // at 0.4 runs back from 0.4 to 1.
    m_animation->setStartValue(m_effect->opacity());
    m_animation->setEndValue(faded ? 0.0 : 1.0);
    m_animation->start();
    QAccessible::State changed;
    // Set for both directions, because this marks which state bit changed, not its new value; the
    // value comes from state().
    changed.invisible = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

qreal FocusChromeRow::opacity() const
{
    return m_effect->opacity();
}

QSize FocusChromeRow::sizeHint() const
{
    const int side = int(2 * FocusViewMetrics::chromeLeading);
    return QSize(m_bar->sizeHint().width() + side, height());
}

QSize FocusChromeRow::minimumSizeHint() const
{
    // No minimum width, so the row never keeps its window from narrowing; layoutLayers() shrinks
    // the bar instead.
    return QSize(0, height());
}

bool FocusChromeRow::event(QEvent *event)
{
    // A bar whose text grew asks its parent for room.
    if (event->type() == QEvent::LayoutRequest)
        layoutLayers();
    return QWidget::event(event);
}

void FocusChromeRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void FocusChromeRow::layoutLayers()
{
    const int leading = int(FocusViewMetrics::chromeLeading);
    const QSize barSize = m_bar->sizeHint();
    // Margins are kept on both sides and the bar is centred in what remains. With a width of 600
    // and a leading of 100, room is 400, and a bar 300 wide sits at 100 + 50 = 150. A row narrower
    // than its margins gives the bar zero width, not a negative one.
    const int room = std::max(0, width() - 2 * leading);
    const int barWidth = std::min(barSize.width(), room);
    const int barHeight = std::min(barSize.height(), height());
    m_bar->setGeometry(leading + (room - barWidth) / 2, (height() - barHeight) / 2, barWidth, barHeight);

    const QSize exitSize = m_exit->sizeHint();
    const int exitHeight = std::min(exitSize.height(), height());
    // Placed from the trailing edge without regard to the bar, so the exit's size never shifts the
    // bar off centre.
    m_exit->setGeometry(width() - int(FocusViewMetrics::exitTrailing) - exitSize.width(), (height() - exitHeight) / 2,
                        exitSize.width(), exitHeight);
}
