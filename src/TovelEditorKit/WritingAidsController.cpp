/*
 * Runs the analysis cycle of one text view. An edit raises the generation, clears the paint of the
 * caret's paragraph and schedules analyse(), which sends a copied request to the worker and
 * applies the result on the main thread only if the generation still matches. Changes of settings,
 * editing state or view go through refresh(), which chooses between a new analysis, a repaint and
 * clear().
 */
#include "TovelEditorKit/WritingAidsController.h"

#include "Shared/WritingAids/WritingAidsWordLists.h"
#include "TovelCore/Markdown/NativeText.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelEditorKit/WritingAidHoverCard.h"
#include "TovelText/LayoutManager.h"

#include <QEvent>
#include <QMouseEvent>
#include <QSemaphore>
#include <QThreadPool>

WritingAidsController::WritingAidsController(const WritingAidsSettings &settings, QObject *parent)
    : QObject(parent)
    , settings(settings)
    , m_worker(std::make_shared<WritingAidsWorker>())
    , m_hoverCard(std::make_unique<WritingAidHoverCard>())
{
}

WritingAidsController::~WritingAidsController()
{
    // A job still queued or running keeps the worker; it only learns not to start.
    m_worker->abandon();
    cancelPending();
    m_hoverCard->close();
    disconnect(m_defaultsObserver);
    detachFromView();
}

Preferences &WritingAidsController::defaults() const
{
    return m_defaults ? *m_defaults : Preferences::standard();
}

void WritingAidsController::setDefaults(Preferences *defaults)
{
    if (defaults == m_defaults)
        return;
    m_defaults = defaults;
    if (m_defaultsObserver) {
        disconnect(m_defaultsObserver);
        // While a connection is held, observeDefaults() returns early, so the handle must be
        // emptied before observing the new preferences. Before the first attach() there is no
        // observer to move.
        m_defaultsObserver = {};
        observeDefaults();
    }
    if (m_textView)
        refresh();
}

void WritingAidsController::setScheduler(Scheduler *scheduler)
{
    // The pending id belongs to the current scheduler, so it has to be cancelled there before the
    // pointer changes.
    cancelPending();
    m_scheduler = scheduler;
}

void WritingAidsController::setExecutor(Executor *executor)
{
    m_executor = executor;
}

void WritingAidsController::setBlockAnalyser(WritingAidsWorker::BlockAnalyser analyser)
{
    // Queued jobs hold the old worker themselves. Abandoning it makes them drop their results,
    // while new runs go to the fresh worker.
    m_worker->abandon();
    m_worker = std::make_shared<WritingAidsWorker>(std::move(analyser));
}

void WritingAidsController::setPalette(const WritingAidsPalette &palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    hideHoverCard();
    if (isActive())
        repaintAll();
}

void WritingAidsController::setEditing(bool editing)
{
    if (editing == m_isEditing)
        return;
    m_isEditing = editing;
    refresh();
}

void WritingAidsController::observeDefaults()
{
    if (m_defaultsObserver)
        return;
    QPointer<WritingAidsController> self = this;
    m_defaultsObserver = connect(&defaults(), &Preferences::changed, this, [self] {
        if (self)
            self->refresh();
    });
}

void WritingAidsController::attach(TextView *textView)
{
    if (textView == m_textView)
        return;
    hideHoverCard();
    detachFromView();
    m_textView = textView;
    if (textView) {
        m_trackedViewport = textView->viewport();
        m_trackedViewport->setMouseTracking(true);
        m_trackedViewport->installEventFilter(this);
    }
    observeDefaults();
    refresh();
}

void WritingAidsController::detachFromView()
{
    if (m_trackedViewport)
        m_trackedViewport->removeEventFilter(this);
    m_trackedViewport = nullptr;
}

bool WritingAidsController::isActive() const
{
    // The view is tested first because the later terms dereference it. The length limit is
    // inclusive: 2,000,000 characters are still analysed, 2,000,001 are not.
    return m_textView && m_isEditing && settings.isEnabled(defaults()) && WritingAidsWordLists::shared().isLoaded
        && m_textView->textStorage() && m_textView->string().size() <= maximumLength;
}

void WritingAidsController::refresh()
{
    hideHoverCard();
    const bool active = isActive();
    const WritingAidsOptions options = settings.options(defaults());
    const bool quotes = settings.includesQuotes(defaults());
    const bool rhythm = settings.rhythm(defaults());
    if (active) {
        // A new analysis is needed when the aids have just become active or when the options or
        // the quote choice differ from last time. Rhythm is not a separate part of the request, so
        // a change of it alone needs only a repaint.
        if (!m_lastActive || !m_lastOptions || options != *m_lastOptions || quotes != m_lastQuotes)
            schedule(0);
        else if (rhythm != m_lastRhythm)
            repaintAll();
    } else if (m_lastActive || !m_marks.isEmpty()) {
        clear();
    }
    m_lastActive = active;
    m_lastOptions = options;
    m_lastQuotes = quotes;
    m_lastRhythm = rhythm;
}

void WritingAidsController::textDidChange()
{
    // This outdates an analysis already under way: its captured number no longer matches when the
    // result arrives.
    ++m_generation;
    hideHoverCard();
    if (isActive() && m_textView->layoutManager()) {
        // Until apply() runs, the held ranges describe the text before the edit, so
        // selectionDidChange() must not paint from them.
        m_stale = true;
        const QString text = m_textView->string();
        // The clamp keeps the paragraph lookup inside the text: a caret at 12 in a text of 10
        // characters becomes 10.
        const qsizetype caret = std::clamp<qsizetype>(m_textView->selectedRange().location, 0, text.size());
        const TextRange paragraph = TextLines::paragraphRange(text, caret);
        if (!paragraph.isEmpty())
            removePaintedKeys(paragraph);
        schedule(idleDelay);
    } else if (!m_marks.isEmpty()) {
        clear();
    }
}

void WritingAidsController::cancelPending()
{
    if (m_pending) {
        (m_scheduler ? m_scheduler : m_ownScheduler.get())->cancel(m_pending);
        m_pending = 0;
    }
}

void WritingAidsController::schedule(double delaySeconds)
{
    // One task waits at a time, and each call restarts the wait. With a delay of 0.3 seconds,
    // edits at 0 and 0.2 give one analysis at 0.5.
    cancelPending();
    if (!m_scheduler && !m_ownScheduler)
        m_ownScheduler = std::make_unique<TimerScheduler>();
    Scheduler *scheduler = m_scheduler ? m_scheduler : m_ownScheduler.get();
    QPointer<WritingAidsController> self = this;
    m_pending = scheduler->schedule(delaySeconds <= 0 ? 0 : qint64(delaySeconds * 1000), [self] {
        if (!self)
            return;
        // The id is spent once the task runs. Left set, it would make the next cancelPending()
        // cancel a finished task.
        self->m_pending = 0;
        self->analyse();
    });
}

WritingAidsWorker::Request WritingAidsController::request() const
{
    // The text crosses to another thread: it goes as a copy of its own.
    return {NativeText::contiguous(m_textView->string()), settings.options(defaults()), settings.includesQuotes(defaults()),
            extraExclusions};
}

void WritingAidsController::analyse()
{
    if (!isActive())
        return;
    const WritingAidsWorker::Request job = request();
    // Taken together with the request on the main thread, so a match later means the result's
    // ranges fit the current text.
    const quint64 generation = m_generation;
    // The job shares ownership of the worker, because the destructor or setBlockAnalyser() may let
    // go of it during the run.
    std::shared_ptr<WritingAidsWorker> worker = m_worker;
    Executor *executor = m_executor ? m_executor : &worker->executor();
    QPointer<WritingAidsController> self = this;
    // Queued behind an older run that is still working, this one stops it rather than waits.
    const quint64 run = worker->startRun();
    executor->runInBackground([worker, job, generation, executor, self, run] {
        if (worker->isAbandoned())
            return;
        std::optional<WritingAids::Analysis> analysis = worker->compute(job, run);
        if (!analysis || worker->isAbandoned())
            return;
        // `self` is read on the main thread only, where it is decided whether anyone still waits.
        executor->runOnMain(worker->anchor(), [self, generation, analysis = std::move(*analysis)] {
            // The generation alone would not notice aids switched off during the run, since
            // refresh() does not raise it; hence the second isActive().
            if (self && self->m_generation == generation && self->isActive())
                self->apply(analysis);
        });
    });
}

void WritingAidsController::analyseNow()
{
    if (!isActive()) {
        clear();
        return;
    }
    const WritingAidsWorker::Request job = request();
    const quint64 run = m_worker->startRun();
    if (m_executor) {
        // A computation that yields nothing counts as an empty analysis, so apply() then replaces
        // the old marks with none.
        apply(m_worker->compute(job, run).value_or(WritingAids::Analysis()));
        return;
    }
    // The caller blocks on the semaphore until the pool's job has finished, which is what lets the
    // lambda use these locals by reference.
    WritingAids::Analysis analysis;
    QSemaphore done;
    std::shared_ptr<WritingAidsWorker> worker = m_worker;
    worker->pool()->start([worker, &job, &analysis, &done, run] {
        analysis = worker->compute(job, run).value_or(WritingAids::Analysis());
        done.release();
    });
    done.acquire();
    apply(analysis);
}

void WritingAidsController::apply(const WritingAids::Analysis &analysis)
{
    m_marks = analysis.marks;
    m_sentences = analysis.sentences;
    m_stale = false;
    m_readability = analysis.counts.readability();
    if (onReadability)
        onReadability(m_readability->summary());
    repaintAll();
}

void WritingAidsController::clear()
{
    hideHoverCard();
    cancelPending();
    m_marks.clear();
    m_sentences.clear();
    m_paintedCaretSentence.reset();
    m_stale = true;
    // The callback hears of a clear only if a summary was held, so repeated clears report it once.
    if (m_readability) {
        m_readability.reset();
        if (onReadability)
            onReadability(std::nullopt);
    }
    if (m_textView && m_textView->layoutManager()) {
        const qsizetype length = m_textView->string().size();
        if (length > 0)
            removePaintedKeys({0, length});
        m_textView->setToolTip(QString());
        redraw();
    }
}

void WritingAidsController::selectionDidChange()
{
    m_hoveredMark.reset();
    hideHoverCard();
    if (!isActive() || m_stale || !m_textView)
        return;
    const std::optional<TextRange> sentence = caretSentence(m_textView->selectedRange().location);
    if (sentence == m_paintedCaretSentence)
        return;
    // At most two sentences change: the one the caret left, which gets its marks back, and the one
    // it entered, which loses them.
    QList<TextRange> ranges;
    if (m_paintedCaretSentence)
        ranges.append(*m_paintedCaretSentence);
    if (sentence)
        ranges.append(*sentence);
    m_paintedCaretSentence = sentence;
    repaint(ranges);
}

// The first match wins, so where two sentences both touch the caret, the earlier one in the list
// is taken. The marks' own sentence ranges serve when no listed sentence matches.
std::optional<TextRange> WritingAidsController::caretSentence(qsizetype location) const
{
    for (const WritingAidSentence &sentence : m_sentences) {
        if (sentence.range.touches(location))
            return sentence.range;
    }
    for (const WritingAidMark &mark : m_marks) {
        if (mark.sentenceRange.touches(location))
            return mark.sentenceRange;
    }
    return std::nullopt;
}

bool WritingAidsController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_trackedViewport) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Moves with a button held, such as a selection drag, do not open or change the card.
            if (mouse->buttons() == Qt::NoButton)
                mouseMoved(mouse->position(), mouse->globalPosition());
            break;
        }
        case QEvent::Leave:
            mouseExited();
            break;
        default:
            break;
        }
    }
    // Events are observed, not consumed: the base filter returns false, so the viewport still
    // handles them.
    return QObject::eventFilter(watched, event);
}
