/*
 * Works out how wide the centre spacer must be to keep a toolbar group centred, in repeated passes
 * run from the event loop. setNeedsCompose() queues compose() or, in a live resize, calls
 * composeLive(). compose() waits until the toolbar shows the last published width, takes a Reading
 * with read(), turns it into a width with solve(), publishes it and schedules another pass until
 * the result stops changing. The static entry points find the composition in a registry keyed by
 * window address. Passes of a run share m_passes, m_pending and m_ceiling; live steps share
 * m_liveBase and m_liveDroppedToFlexible.
 */
#include "Shared/UIComponents/ToolbarComposition.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/UIComponents/Toolbar.h"
#include "Shared/UIComponents/WindowEvents.h"
#include "TovelCore/Support/Scheduler.h"

#include <QHash>
#include <QWidget>
#include <cmath>

// The same text as ToolbarComposerSpacer::centreIdentifier, and the two must change together:
// compose() looks up the spacer's frame by this one, and without a frame it takes a published
// width as not laid out yet.
const QString ToolbarComposition::centreSpacerIdentifier = QStringLiteral("compose.spacer.centre");
std::optional<bool> ToolbarComposition::liveResizeOverride;

namespace {

// Window identity to composition. Entries go when their window is destroyed, so that a new
// window at a recycled address never inherits a dead window's composition.
QHash<const QWidget *, QPointer<ToolbarComposition>> &registry()
{
    static QHash<const QWidget *, QPointer<ToolbarComposition>> entries;
    return entries;
}

double roundHalfAway(double value)
{
    return std::round(value); // std::round rounds halves away from zero
}

// Hidden itself or below a hidden widget, up to (not including) the window.
bool hiddenOrHasHiddenAncestor(const QWidget *widget, const QWidget *window)
{
    // isVisibleTo() ignores whether the window itself is shown, so anchors in a window that is not
    // on screen still count.
    return widget != window && !widget->isVisibleTo(window);
}

double windowLeft(const QWidget *widget, const QWidget *window)
{
    return widget == window ? 0 : widget->mapTo(window, QPoint(0, 0)).x();
}

// A visitor that returns false skips only the children of that widget; its siblings are still
// visited.
void preorder(const QWidget *widget, const std::function<bool(const QWidget *)> &visit)
{
    if (!visit(widget))
        return;
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            preorder(static_cast<QWidget *>(child), visit);
    }
}

// Without a list of visible items the set is empty: itemFrame() then finds nothing, and read()
// counts each item that is not hidden as overflowing.
QSet<QString> visibleSet(const Toolbar &toolbar)
{
    QSet<QString> visible;
    if (auto items = toolbar.visibleItems())
        visible = QSet<QString>(items->begin(), items->end());
    return visible;
}

} // namespace

// A scheduler passed in is not owned and must outlive the composition, since schedulePass() uses
// the raw pointer.
ToolbarComposition::ToolbarComposition(ToolbarCompositionSpec spec, Scheduler *scheduler, QObject *parent)
    : QObject(parent), m_spec(std::move(spec)), m_scheduler(scheduler)
{
    if (!m_scheduler) {
        m_ownScheduler = std::make_unique<TimerScheduler>();
        m_scheduler = m_ownScheduler.get();
    }
}

// Defined here because the header only forward-declares Scheduler, and destroying m_ownScheduler
// needs the complete type.
ToolbarComposition::~ToolbarComposition() = default;

std::optional<QRectF> ToolbarComposition::itemFrame(const QString &identifier, const Toolbar &toolbar,
                                                    const QSet<QString> &visible)
{
    if (!visible.contains(identifier))
        return std::nullopt;
    const qsizetype count = toolbar.itemCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (toolbar.itemIdentifier(i) != identifier)
            continue;
        // The first item with the identifier decides. A view at most one point wide counts as not
        // laid out, so its position cannot distort a span.
        auto frame = toolbar.itemViewFrame(i);
        if (!frame || frame->width() <= 1)
            return std::nullopt;
        return frame;
    }
    return std::nullopt;
}

std::optional<ToolbarComposition::Span> ToolbarComposition::span(const QStringList &identifiers,
                                                                 const Toolbar &toolbar,
                                                                 const QSet<QString> &visible)
{
    std::optional<Span> result;
    // Items without a usable frame are skipped. Frames 100 to 140 and 150 to 190 give the span 100
    // to 190, gap included.
    for (const QString &identifier : identifiers) {
        auto frame = itemFrame(identifier, toolbar, visible);
        if (!frame)
            continue;
        if (!result)
            result = Span{frame->left(), frame->right()};
        else
            result = Span{std::min(result->lower, frame->left()), std::max(result->upper, frame->right())};
    }
    return result;
}

std::optional<ToolbarComposition::Span> ToolbarComposition::anchor(ToolbarComposerRegion region,
                                                                   const QWidget *window)
{
    if (!window)
        return std::nullopt;
    const QString target = ToolbarComposerRegions::anchorIdentifier(region);
    std::optional<Span> found;
    preorder(window, [&](const QWidget *widget) {
        // Returning false does not stop the siblings, so this check keeps the first match from
        // being replaced by a later one.
        if (found)
            return false;
        // A hidden or collapsed widget of the right name is passed over and the search goes on, so
        // a usable one further down can still serve as the anchor.
        if (widget->objectName() == target && !hiddenOrHasHiddenAncestor(widget, window)
            && widget->width() > 1) {
            const double left = windowLeft(widget, window);
            found = Span{left, left + widget->width()};
            return false;
        }
        return true;
    });
    return found;
}

// Returns the x coordinate where the centre group may begin at the earliest, before the minimum
// gap is added: the rightmost edge of title widgets and of the visible items that come before
// `before`.
double ToolbarComposition::leadingLimit(const QWidget *window, const Toolbar &toolbar,
                                        const QSet<QString> &visible, const std::optional<QString> &before)
{
    double limit = 0;
    if (window) {
        // The window manager draws the title, so title views are widgets a window marks as such.
        preorder(window, [&](const QWidget *widget) {
            // Asking property() for a name the class lacks searches the meta-object first; the
            // list of dynamic names is empty, and cheap, for nearly every widget.
            const QList<QByteArray> names = widget->dynamicPropertyNames();
            if (names.isEmpty())
                return true;
            const bool titleField = names.contains("toolbarTitleField") && widget->property("toolbarTitleField").toBool();
            const bool titleView = names.contains("toolbarTitleView") && widget->property("toolbarTitleView").toBool();
            if ((titleField || titleView) && !hiddenOrHasHiddenAncestor(widget, window)) {
                const double left = windowLeft(widget, window);
                // A field is often wider than its text, so the smaller of hint and width counts:
                // at left 80 with hint 120 and width 300 the limit is 200, not 380.
                if (titleField)
                    limit = std::max(limit, left + std::min(widget->sizeHint().width(), widget->width()));
                if (titleView)
                    limit = std::max(limit, left + titleViewAllowance);
            }
            return true;
        });
    }
    const qsizetype count = toolbar.itemCount();
    for (qsizetype i = 0; i < count; ++i) {
        const QString identifier = toolbar.itemIdentifier(i);
        // Stopping at the centre group keeps it from limiting itself. Without `before`, each
        // visible item counts.
        if (before && identifier == *before)
            break;
        if (auto frame = itemFrame(identifier, toolbar, visible))
            limit = std::max(limit, frame->right());
    }
    return limit;
}

bool ToolbarComposition::isHidden(const Toolbar &toolbar, qsizetype index)
{
    return toolbar.itemHidden(index);
}

std::optional<ToolbarComposition::Reading> ToolbarComposition::read(const QWidget *window,
                                                                    const ToolbarCompositionSpec &spec)
{
    const Toolbar *toolbar = Toolbar::of(window);
    if (!toolbar || !toolbar->isVisible())
        return std::nullopt;
    const QSet<QString> visible = visibleSet(*toolbar);
    Reading reading;
    const qsizetype count = toolbar->itemCount();
    for (qsizetype i = 0; i < count && !reading.overflowing; ++i) {
        // An item that is neither shown nor deliberately hidden was pushed out for lack of room.
        if (!visible.contains(toolbar->itemIdentifier(i)) && !isHidden(*toolbar, i))
            reading.overflowing = true;
    }
    if (spec.fixedGapPair) {
        auto first = itemFrame(spec.fixedGapPair->first, *toolbar, visible);
        auto second = itemFrame(spec.fixedGapPair->second, *toolbar, visible);
        if (first && second)
            reading.fixedGap = second->left() - first->right();
    }
    reading.centre = span(spec.centre, *toolbar, visible);
    // The first member of the centre group that is visible marks where the leading items end; a
    // hidden first member must not, as the scan would depend on an item nobody sees.
    std::optional<QString> before;
    for (const QString &identifier : spec.centre) {
        if (visible.contains(identifier)) {
            before = identifier;
            break;
        }
    }
    // Segments with nothing measurable are left out, so solve() takes the first remaining one as
    // the spacer's right neighbour.
    for (const QStringList &segment : spec.segments) {
        if (auto s = span(segment, *toolbar, visible))
            reading.segments.append(*s);
    }
    reading.content = anchor(ToolbarComposerRegion::content, window);
    reading.card = anchor(ToolbarComposerRegion::card, window);
    reading.leadingLimit = leadingLimit(window, *toolbar, visible, before);
    return reading;
}

// Computes the spacer width that puts the centre group in the middle of its area, or nothing when
// there is no room or no group to place. Example: content 200 to 1000, no card, a group 200 wide
// and the segment at 900. The group should start at 600 - 100 = 500 and end at 700, which leaves
// 900 - 700 - 24 = 176 for the spacer.
std::optional<double> ToolbarComposition::solve(const Reading &reading, const ToolbarCompositionSpec &spec,
                                                double windowWidth, std::optional<double> current)
{
    if (reading.overflowing || !reading.centre || reading.segments.isEmpty())
        return std::nullopt;
    const double w = reading.centre->upper - reading.centre->lower;
    // The leading limit and the window's width stand in for a missing content anchor, and a card
    // always sets the right end when there is one.
    const double left = reading.content ? reading.content->lower : reading.leadingLimit;
    const double right = reading.card ? reading.card->lower : reading.content ? reading.content->upper : windowWidth;
    const double target = (left + right) * 0.5 - w * 0.5;
    const double floor = reading.leadingLimit + spec.minimumGap;
    // Centring yields to the leading items: when the middle would put the group over them, it
    // moves right to the limit plus the minimum gap.
    const double x = std::max(target, floor);
    const double segmentLeft = reading.segments.first().lower;
    const double s = roundHalfAway(segmentLeft - (x + w) - itemPadding);
    if (s < itemMinimumWidth)
        return std::nullopt;
    if (!current)
        return s;
    // Drift is how far the measured gap departs from the published width plus padding. With 176
    // published and a measured gap of 203 it is 203 - 176 - 24 = 3, so 173 is returned. The clamp
    // limits one pass's correction to 6, so a single odd measurement cannot throw the width far
    // off.
    double drift = (segmentLeft - reading.centre->upper) - std::max(*current, itemMinimumWidth) - itemPadding;
    drift = std::clamp(drift, -driftClamp, driftClamp);
    const double s2 = roundHalfAway(s - drift);
    if (s2 < itemMinimumWidth)
        return std::nullopt;
    return s2;
}

// Extrapolates from the width at the start of the resize. Growth is halved, since the centre moves
// by half of it, while shrinking is taken off in full. From base 100 at window width 1000, 1100
// gives 150, 950 gives 50, and 930 gives 30, which is below the minimum and so nothing.
std::optional<double> ToolbarComposition::liveSpacer(std::optional<double> base, double baseWidth, double width)
{
    if (!base)
        return std::nullopt;
    const double delta = width - baseWidth;
    const double growth = delta >= 0 ? delta * 0.5 : delta;
    const double value = roundHalfAway(*base + growth);
    if (value < itemMinimumWidth)
        return std::nullopt;
    return value;
}

void ToolbarComposition::registerComposition(ToolbarComposition *composition, QWidget *window)
{
    auto &entries = registry();
    // Entries whose composition has died are dropped here, even when the call then registers
    // nothing.
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it.value())
            it = entries.erase(it);
        else
            ++it;
    }
    if (!composition || !window)
        return;
    // Registering a window that still has an entry only replaces the composition and adds no
    // second handler. The handler uses the address purely as a key.
    if (!entries.contains(window)) {
        QObject::connect(window, &QObject::destroyed, [window] { registry().remove(window); });
    }
    entries.insert(window, composition);
    composition->m_registeredWindow = window;
}

ToolbarComposition *ToolbarComposition::compositionFor(const QWidget *window)
{
    return window ? registry().value(window).data() : nullptr;
}

void ToolbarComposition::setNeedsComposeFor(QWidget *window)
{
    if (ToolbarComposition *composition = compositionFor(window))
        composition->setNeedsCompose(window);
}

void ToolbarComposition::liveResizeStarted(QWidget *window)
{
    if (ToolbarComposition *composition = compositionFor(window)) {
        // The start is seen at the first resize, so take the width from before it.
        const WindowEvents *events = WindowEvents::find(window);
        const double width = events && events->inLiveResize() ? events->liveResizeStartWidth() : window->width();
        composition->m_liveBase = LiveBase{width, composition->m_centreSpacer};
        // With no published width there is nothing to extrapolate from, so composeLive() leaves
        // the spacer alone until the resize ends.
        composition->m_liveDroppedToFlexible = !composition->m_centreSpacer.has_value();
    }
}

void ToolbarComposition::liveResizeEnded(QWidget *window)
{
    if (ToolbarComposition *composition = compositionFor(window)) {
        composition->m_liveBase.reset();
        composition->m_liveDroppedToFlexible = false;
        // The extrapolated width is only an estimate, so a measured run replaces it. The live
        // state has to be cleared first, or the next resize would start from the old base.
        composition->setNeedsCompose(window);
    }
}

void ToolbarComposition::anchorLeftWindow(const QWidget *window)
{
    ToolbarComposition *composition = compositionFor(window);
    if (!composition)
        return;
    // Queued, so the pass request comes after the widget change in progress. With the composition
    // as context object, Qt drops the call if the composition is destroyed before then.
    QMetaObject::invokeMethod(
        composition,
        [composition] {
            // Uses the guarded pointer stored at registration, because the address passed in may
            // no longer belong to a living window.
            QWidget *registered = composition->m_registeredWindow;
            if (registered && registered->isVisible())
                composition->setNeedsCompose(registered);
        },
        Qt::QueuedConnection);
}

bool ToolbarComposition::inLiveResize(const QWidget *window) const
{
    return liveResizeOverride.value_or(WindowEvents::isInLiveResize(window));
}

void ToolbarComposition::setNeedsCompose(QWidget *window)
{
    if (!window)
        return;
    if (inLiveResize(window)) {
        composeLive(window);
        return;
    }
    // A new run gets a full pass budget and forgets the ceiling, because a width that overflowed
    // before may fit now.
    m_passes = 0;
    m_ceiling.reset();
    schedulePass(window, 0);
}

void ToolbarComposition::schedulePass(QWidget *window, qint64 delayMs)
{
    // Composition or window may be destroyed before a delayed pass fires; the guarded pointers
    // turn the pass into a no-op then.
    QPointer<ToolbarComposition> self(this);
    QPointer<QWidget> target(window);
    auto pass = [self, target] {
        if (self && target)
            self->compose(target);
    };
    if (delayMs == 0)
        QMetaObject::invokeMethod(this, pass, Qt::QueuedConnection);
    else
        m_scheduler->schedule(delayMs, pass);
}

void ToolbarComposition::publish(std::optional<double> width)
{
    // Stored before the signal goes out, so a slot that reads centreSpacer() sees the new width.
    m_centreSpacer = width;
    emit centreSpacerChanged(width);
}

void ToolbarComposition::compose(QWidget *window)
{
    if (!floatingAvailable() || !window)
        return;
    // A pass scheduled before the live resize began must not measure a moving layout;
    // liveResizeEnded() starts a fresh run.
    if (inLiveResize(window)) {
        m_pending = 0;
        m_passes = 0;
        return;
    }
    const Toolbar *toolbar = Toolbar::of(window);
    if (!window->isVisible() || !toolbar)
        return;
    const std::optional<Reading> reading = read(window, m_spec);
    if (!reading)
        return;

    const auto spacerFrame = itemFrame(centreSpacerIdentifier, *toolbar, visibleSet(*toolbar));
    const double drawn = std::max(m_centreSpacer.value_or(itemMinimumWidth), itemMinimumWidth);
    // Measuring before the toolbar has caught up would make solve() correct against an old layout.
    // A missing spacer matters only if a width was published.
    if ((!spacerFrame && m_centreSpacer) || (spacerFrame && std::abs(spacerFrame->width() - drawn) >= settleTolerance)) {
        // The toolbar has not laid out the published width yet.
        if (m_pending > retryLimit - 1) {
            // Gives up after 20 retries of 50 ms, about a second, and leaves the published width
            // as it is.
            m_pending = 0;
            return;
        }
        ++m_pending;
        schedulePass(window, retryDelayMs);
        return;
    }
    m_pending = 0;

    // An overflow proves the published width too large, so later passes of this run stay below it.
    // With 200 published the ceiling is 160; this pass publishes nothing as the width, which
    // shrinks the spacer to its minimum, and a later solution of 190 is cut to 160.
    if (reading->overflowing && m_centreSpacer)
        m_ceiling = std::max(*m_centreSpacer - ceilingMargin, 0.0);
    std::optional<double> width;
    if (!reading->overflowing)
        width = solve(*reading, m_spec, window->width(), m_centreSpacer);
    if (width && m_ceiling && *m_ceiling < *width)
        width = *m_ceiling >= itemMinimumWidth ? m_ceiling : std::nullopt;

    // Settled means no width before and after, or two widths at most half a point apart. Going
    // from a width to none, or back, is a change.
    const bool settled = (!width && !m_centreSpacer)
        || (width && m_centreSpacer && std::abs(*width - *m_centreSpacer) <= settleTolerance);
    // The limit of 12 published widths ends a run whose solutions keep swinging between values.
    if (settled || m_passes > passLimit - 1) {
        m_passes = 0;
        return;
    }
    ++m_passes;
    publish(width);
    schedulePass(window, retryDelayMs);
}

void ToolbarComposition::composeLive(QWidget *window)
{
    const double width = window->width();
    // Reached when no start was recorded: this step only sets the base, and extrapolation begins
    // with the next one.
    if (!m_liveBase) {
        m_liveBase = LiveBase{width, m_centreSpacer};
        m_liveDroppedToFlexible = !m_centreSpacer.has_value();
        return;
    }
    if (m_liveDroppedToFlexible)
        return;
    std::optional<double> next;
    if (!m_liveBase->spacer) {
        m_liveDroppedToFlexible = true;
    } else {
        next = liveSpacer(m_liveBase->spacer, m_liveBase->width, width);
        // Once the width falls below the minimum the spacer stays at its minimum for the rest of
        // the resize, even if the window grows again, so it does not flicker around the threshold.
        if (!next)
            m_liveDroppedToFlexible = true;
    }
    if (next == m_centreSpacer)
        return;
    QPointer<ToolbarComposition> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, next] {
            // Compared again because another queued step or a pass may have published in between.
            if (self && self->m_centreSpacer != next)
                self->publish(next);
        },
        Qt::QueuedConnection);
}
