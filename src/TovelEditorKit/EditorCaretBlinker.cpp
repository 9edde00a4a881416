/*
 * Decides how the caret looks at each drawing and keeps a smooth fade moving with a chain of
 * one-shot timer tasks. Drawing with the smooth style starts the chain and records the opacity
 * used; each tick compares the present opacity with that record, asks for a repaint if the change
 * is visible, and schedules the next tick. Any other style, or reduced motion, cancels the chain
 * and hands back the full colour. Opacity is computed from the time since construction, so late or
 * skipped ticks don't shift the fade.
 */
#include "TovelEditorKit/EditorCaretBlinker.h"

#include "Shared/Themes/SystemSettings.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <cmath>
#include <numbers>

namespace {

// 30 repaints a second are enough for a fade this slow.
constexpr qint64 tickMs = 33;
// Seconds from full opacity down to the lowest and back.
constexpr double period = 1.2;
// Above zero, so the caret stays faintly visible at the bottom of the fade.
constexpr double lowestAlpha = 0.12;
// A step whose colour would differ less than this from the last one drawn waits for the next: near
// fully on and off the fade moves too slowly for the eye to see each frame.
constexpr double smallestStep = 0.04;

bool motionReduced()
{
    if (EditorCaretBlinker::reduceMotionOverride)
        return *EditorCaretBlinker::reduceMotionOverride;
    return SystemSettings::shared().reduceMotion();
}

} // namespace

EditorCaretBlinker::EditorCaretBlinker(Scheduler *scheduler) : m_scheduler(scheduler)
{
    m_start = this->scheduler().clock().now();
}

EditorCaretBlinker::~EditorCaretBlinker()
{
    // The pending task captures `this` and must not fire after destruction.
    if (m_task)
        scheduler().cancel(m_task);
}

Scheduler &EditorCaretBlinker::scheduler()
{
    if (m_scheduler)
        return *m_scheduler;
    // Created on first use, so a blinker given a scheduler never makes its own timers.
    if (!m_ownScheduler)
        m_ownScheduler = std::make_unique<TimerScheduler>();
    return *m_ownScheduler;
}

EditorCaretBlinker::Appearance EditorCaretBlinker::appearance(EditorCaretStyle::Blink blink, bool turnedOn, const Color &colour,
                                                              TextView &textView)
{
    return appearance(blink, turnedOn, colour, textView, scheduler().clock().now());
}

EditorCaretBlinker::Appearance EditorCaretBlinker::appearance(EditorCaretStyle::Blink blink, bool turnedOn, const Color &colour,
                                                              TextView &textView, const QDateTime &now)
{
    switch (blink) {
    case EditorCaretStyle::Blink::smooth:
        if (!motionReduced()) {
            setRunning(true, textView);
            const double alpha = alphaAt(now);
            m_drawnAlpha = alpha;
            return {true, colour.withAlpha(alpha), false};
        }
        setRunning(false, textView);
        // followsPhase keeps its default of true here, since the view's blink phase decides
        // whether the caret shows.
        return {turnedOn, colour};
    case EditorCaretStyle::Blink::off:
        setRunning(false, textView);
        return {true, colour, false};
    case EditorCaretStyle::Blink::standard:
        break;
    }
    setRunning(false, textView);
    return {turnedOn, colour};
}

void EditorCaretBlinker::setRunning(bool running, TextView &textView)
{
    if (!running) {
        if (m_task)
            scheduler().cancel(m_task);
        m_task = 0;
        return;
    }
    // The view is updated even while a task is pending, but a second task is never added, so
    // repeated drawings don't speed up the ticks.
    m_textView = &textView;
    if (!m_task)
        scheduleTick();
}

void EditorCaretBlinker::scheduleTick()
{
    m_task = scheduler().schedule(tickMs, [this] { tick(); });
}

double EditorCaretBlinker::alphaAt(const QDateTime &now) const
{
    const double t = double(m_start.msecsTo(now)) / 1000.0;
    // The cosine is mapped to the range 0.12 to 1: at 0 s the result is 1, at 0.3 s it is 0.56, at
    // 0.6 s it is 0.12, and at 1.2 s it is 1 again.
    return lowestAlpha + (1 - lowestAlpha) * (0.5 + 0.5 * std::cos(2 * std::numbers::pi * t / period));
}

void EditorCaretBlinker::tick()
{
    // The task has just fired, so its id is cleared first; otherwise an early return would leave
    // isRunning true and setRunning would not start a new chain.
    m_task = 0;
    TextView *view = m_textView;
    // A view that can no longer show a caret stops the repaints; the next smooth drawing restarts them.
    if (!view || !view->isVisible() || !view->hasFocus() || !view->selectedRange().isEmpty())
        return;
    // The comparison is with the last drawn opacity, not the last tick's, so small changes add up
    // until they reach the threshold.
    if (m_drawnAlpha && std::abs(alphaAt(scheduler().clock().now()) - *m_drawnAlpha) < smallestStep) {
        scheduleTick();
        return;
    }
    const QRectF drawn = drawnCaret ? drawnCaret() : QRectF();
    // A pixel around the caret for its antialiased edges.
    const QRectF area = drawn.isNull() ? EditorCaretBlinker::strip(*view) : drawn.adjusted(-1, -1, 1, 1);
    // toAlignedRect rounds outwards to whole pixels, so no fraction of the caret's edge is missed.
    const QRect onScreen = QRectF(view->viewportPoint(area.topLeft()), area.size()).toAlignedRect();
    if (repaintStep)
        repaintStep(onScreen);
    else
        view->viewport()->update(onScreen);
    scheduleTick();
}

QRectF EditorCaretBlinker::strip(TextView &textView)
{
    LayoutManager *manager = textView.layoutManager();
    const TextStorage *storage = textView.textStorage();
    if (!manager || !storage || manager->numberOfGlyphs() == 0)
        return textView.visibleDocumentRect();
    const qsizetype caret = textView.selectedRange().location;
    const qsizetype length = storage->length();
    QRectF line;
    const QRectF extra = manager->extraLineFragmentRect();
    // After a final line break the caret stands on a line without glyphs, which the layout manager
    // reports as the extra fragment.
    if (caret >= length && manager->extraLineFragmentTextContainer() && extra.height() > 0) {
        line = extra;
    } else {
        // At the end of the text there is no character under the caret, so the last one stands in
        // for its line.
        const qsizetype character = std::min(caret, std::max<qsizetype>(length - 1, 0));
        const qsizetype glyph = std::min(manager->glyphIndexForCharacter(character), manager->numberOfGlyphs() - 1);
        line = manager->lineFragmentRectForGlyph(glyph);
    }
    // Fragment rectangles are relative to the text container; the origin moves them into document
    // coordinates.
    line.translate(textView.textContainerOrigin());
    return line.adjusted(-4, 0, 4, 0);
}
