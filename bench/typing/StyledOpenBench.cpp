// Opening a note in the editor's text view, styled, to its first painted screen. The window's own
// open shows a note of more than 10,000 links as plain text, which joined real pages of 2 MB and
// more are; the text view made by the editor's host styles any note, so the styled road is
// measured here at every size. The reference is Qt's plain text widget given the same text. A long
// note shows its first screen styled and styles the rest afterwards in slices on the main queue:
// the count of the queue's turns after the first paint (the slices and the background layout), the
// longest turn, and the time until all is styled and laid out are reported beside.
#include "RealPages.h"
#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/TextView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QThread>
#include <benchmark/benchmark.h>
#include <limits>
#include <map>
#include <memory>

namespace {

constexpr qsizetype kilobyte = 1024;

const QString &noteOf(qsizetype kilobytes)
{
    static QHash<qsizetype, QString> made;
    auto found = made.find(kilobytes);
    if (found == made.end()) {
        found = made.insert(kilobytes, kilobytes < 1024 ? VaultGenerator::realSizePage(kilobytes * kilobyte)
                                                        : VaultGenerator::joinedRealPages(kilobytes * kilobyte));
    }
    return *found;
}

// A main queue that runs its tasks one at a time when asked, in the order they fall due, so that
// each turn the window would take is timed alone.
class SteppedQueue final : public Scheduler {
public:
    TaskId schedule(qint64 delayMs, std::function<void()> task) override
    {
        const TaskId id = m_next++;
        m_tasks.emplace(std::pair{m_clock.monotonicMs() + std::max<qint64>(delayMs, 0), id}, std::move(task));
        return id;
    }
    void cancel(TaskId id) override
    {
        std::erase_if(m_tasks, [id](const auto &entry) { return entry.first.second == id; });
    }
    const Clock &clock() const override { return m_clock; }
    bool isEmpty() const { return m_tasks.empty(); }
    // A task asked for later waits as long in real time, outside its turn: work on other threads
    // goes on meanwhile as it would in the window.
    void waitForNext()
    {
        const qint64 due = m_tasks.begin()->first.first;
        if (due > m_clock.monotonicMs()) {
            QThread::msleep(due - m_clock.monotonicMs());
            m_clock.advance(due - m_clock.monotonicMs());
        }
    }
    void runOne()
    {
        auto first = m_tasks.begin();
        std::function<void()> task = std::move(first->second);
        m_tasks.erase(first);
        task();
    }

private:
    VirtualClock m_clock;
    TaskId m_next = 1;
    std::map<std::pair<qint64, TaskId>, std::function<void()>> m_tasks;
};

// The first paint of `widget`'s viewport.
struct ViewportPainted : QObject {
    QWidget *viewport = nullptr;
    bool painted = false;
    ViewportPainted() { qApp->installEventFilter(this); }
    ~ViewportPainted() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && viewport && watched == viewport)
            painted = true;
        return false;
    }
};

double untilPainted(ViewportPainted &paint, const QElapsedTimer &wall)
{
    while (!paint.painted && wall.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(wall.nsecsElapsed()) / 1e6;
}

void styledOpen(benchmark::State &state)
{
    const QString &text = noteOf(state.range(0));
    double styled = 0;
    int opened = 0;
    double longestSlice = 0;
    double inSlices = 0;
    int sliceCount = 0;
    double inStyling = 0;
    double longestStyling = 0;
    double stylingWall = 0;
    double onePass = 0;
    int stylingTurns = 0;
    for (auto _ : state) {
        SteppedQueue queue;
        Preferences defaults{QString()};
        QString draft = text;
        TovelTextViewHost host(queue, defaults);
        TovelTextView parent;
        parent.text = {[&draft] { return draft; }, [&draft](const QString &t) { draft = t; }};
        ViewportPainted paint;
        QElapsedTimer wall;
        wall.start();
        std::unique_ptr<TovelNSTextView> view(host.makeNSView(parent));
        paint.viewport = view->viewport();
        view->resize(900, 800);
        view->setCaretBlinks(false);
        view->show();
        const double ms = untilPainted(paint, wall);
        state.SetIterationTime(ms / 1e3);
        styled += ms;
        ++opened;
        // The rest is styled in slices on the main queue, and laid out there in the background,
        // each turn timed alone.
        TovelTextViewCoordinator &styling = *host.coordinator();
        if (!state.range(1)) {
            // The slices as they ran before the background parse: each cuts and parses its parts.
            styling.backgroundWork = nullptr;
            styling.forgetHighlighted();
            styling.applyHighlighting();
        }
        int slices = 0;
        while (!queue.isEmpty() && slices < 1000000) {
            const bool styling_ = styling.isStylingInSlices();
            queue.waitForNext();
            QElapsedTimer slice;
            slice.start();
            queue.runOne();
            const double sliceMs = double(slice.nsecsElapsed()) / 1e6;
            longestSlice = std::max(longestSlice, sliceMs);
            inSlices += sliceMs;
            if (styling_) {
                inStyling += sliceMs;
                longestStyling = std::max(longestStyling, sliceMs);
                ++stylingTurns;
                stylingWall = double(wall.nsecsElapsed()) / 1e6;
            }
            ++slices;
        }
        sliceCount += slices;
        // The reference: one pass over the whole note, its parse timed on a text the parse cache
        // does not hold (the slices' background parse left this one there).
        QElapsedTimer pass;
        pass.start();
        benchmark::DoNotOptimize(TovelMarkdown::parse(text + QLatin1Char('\n')));
        const double parseMs = double(pass.nsecsElapsed()) / 1e6;
        pass.restart();
        styling.visibleFirstFrom = std::numeric_limits<qsizetype>::max();
        styling.forgetHighlighted();
        styling.applyHighlighting();
        onePass += parseMs + double(pass.nsecsElapsed()) / 1e6;
    }
    double plain = 0;
    for (int i = 0; i < opened; ++i) {
        ViewportPainted paint;
        QElapsedTimer wall;
        wall.start();
        QPlainTextEdit edit;
        paint.viewport = edit.viewport();
        edit.resize(900, 800);
        edit.setPlainText(text);
        edit.show();
        plain += untilPainted(paint, wall);
    }
    state.counters["tovel_ms"] = styled / opened;
    state.counters["qplaintextedit_ms"] = plain / opened;
    state.counters["ratio"] = plain > 0 ? styled / plain : 0;
    state.counters["turns"] = double(sliceCount) / opened;
    state.counters["longest_turn_ms"] = longestSlice;
    state.counters["all_styled_ms"] = (styled + inSlices) / opened;
    // The styling alone, without the background layout's turns: its turns' time added up (the
    // first paint's pass included), the longest, and the whole-note pass beside.
    state.counters["styling_total_ms"] = (styled + inStyling) / opened;
    state.counters["styling_turns"] = double(stylingTurns) / opened;
    state.counters["longest_styling_turn_ms"] = longestStyling;
    state.counters["styled_after_ms"] = stylingWall / opened;
    state.counters["one_pass_ms"] = onePass / opened;
    state.SetLabel(QStringLiteral("%1 KB").arg(text.size() / kilobyte).toStdString());
}

} // namespace

// The second argument: 1 for the whole parse in the background, 0 for the slices parsing as they go.
BENCHMARK(styledOpen)
    ->Name("BM_StyledOpenToFirstPaint")
    ->ArgsProduct({{141, 1024, 2048, 5120}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
