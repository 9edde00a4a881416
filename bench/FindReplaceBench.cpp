#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Editing/FindEngine.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/FindReplaceSession.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kMatches = 10000;

void press(QWidget *widget, Qt::Key key, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &down);
    QCoreApplication::sendEvent(widget, &up);
}

// About a megabyte of prose in which "needle" occurs `matches` times, spread evenly.
QString noteWithMatches(qsizetype bytes, int matches)
{
    const QString block = BenchSupport::longNote(1000) + QStringLiteral("\n\n");
    QString prose;
    while (prose.size() < bytes)
        prose += block;
    prose.replace(QStringLiteral("needle"), QStringLiteral("thread"));
    const qsizetype step = prose.size() / matches;
    QString note;
    note.reserve(prose.size() + matches * 8);
    for (int i = 0; i < matches; ++i) {
        note += QStringView(prose).mid(i * step, step);
        note += QStringLiteral(" needle ");
    }
    return note;
}

// The editor's text view over a note with the find bar's session showing every match.
struct FindFixture {
    VirtualClock clock;
    ManualScheduler queue{clock};
    Preferences defaults{QString()};
    QString draft;
    TovelTextViewHost host{queue, defaults};
    std::unique_ptr<TovelNSTextView> view;

    explicit FindFixture(const QString &text) : draft(text)
    {
        TovelTextView parent;
        parent.text = {[this] { return draft; }, [this](const QString &t) { draft = t; }};
        view.reset(host.makeNSView(parent));
        view->resize(800, 600);
        view->setCaretBlinks(false);
        FindReplaceSession &session = view->findSession();
        session.show(false);
        session.setQuery(QStringLiteral("needle"));
    }
    ~FindFixture() { view.reset(); }
};

// The reference's highlights: every match found again and painted as extra selections.
void highlightAll(QPlainTextEdit &edit, const QString &query)
{
    QList<QTextEdit::ExtraSelection> selections;
    QTextCursor cursor(edit.document());
    QTextCharFormat format;
    format.setBackground(Qt::yellow);
    while (!(cursor = edit.document()->find(query, cursor)).isNull())
        selections.append({cursor, format});
    edit.setExtraSelections(selections);
}

} // namespace

// A letter typed and erased in a 1 MB note while the bar shows 10,000 matches: every keystroke
// searches the whole text again and repaints the highlights, with no pause in between.
static void BM_FindBarTypingWithMatches(benchmark::State &state)
{
    FindFixture editor(noteWithMatches(state.range(0), kMatches));
    if (editor.view->findSession().matches().size() != kMatches)
        state.SkipWithError("unexpected match count");
    const qsizetype caret = editor.view->string().size() / 2;
    for (auto _ : state) {
        editor.view->setSelectedRange({caret, 0});
        press(editor.view.get(), Qt::Key_X, QStringLiteral("x"));
        press(editor.view.get(), Qt::Key_Backspace);
        editor.queue.runDue();
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_FindBarTypingWithMatches)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The reference: the same keys in Qt's plain-text editor, finding and highlighting every match
// after each one.
static void BM_QtPlainTextTypingWithMatches(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.setPlainText(noteWithMatches(state.range(0), kMatches));
    const int caret = edit.document()->characterCount() / 2;
    for (auto _ : state) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(caret);
        edit.setTextCursor(cursor);
        press(&edit, Qt::Key_X, QStringLiteral("x"));
        highlightAll(edit, QStringLiteral("needle"));
        press(&edit, Qt::Key_Backspace);
        highlightAll(edit, QStringLiteral("needle"));
    }
}
BENCHMARK(BM_QtPlainTextTypingWithMatches)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Replace All of 10,000 matches as one edit in the view, undone outside the timing.
static void BM_FindBarReplaceAll(benchmark::State &state)
{
    FindFixture editor(noteWithMatches(state.range(0), kMatches));
    FindReplaceSession &session = editor.view->findSession();
    session.setShowsReplace(true);
    session.setReplacement(QStringLiteral("pin"));
    for (auto _ : state) {
        session.replaceAll();
        editor.queue.runDue();
        state.PauseTiming();
        editor.view->undo();
        editor.queue.runDue();
        state.ResumeTiming();
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_FindBarReplaceAll)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: the replaced text alone, as the find engine computes it.
static void BM_FindEngineReplacingAll(benchmark::State &state)
{
    const QString text = noteWithMatches(state.range(0), kMatches);
    for (auto _ : state) {
        auto outcome = FindEngine::replacingAll(QStringLiteral("needle"), QStringLiteral("pin"), text);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_FindEngineReplacingAll)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The reference: Qt's plain-text editor replacing every match through one edit block.
static void BM_QtPlainTextReplaceAll(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.setPlainText(noteWithMatches(state.range(0), kMatches));
    for (auto _ : state) {
        QTextCursor block(edit.document());
        block.beginEditBlock();
        QTextCursor cursor(edit.document());
        while (!(cursor = edit.document()->find(QStringLiteral("needle"), cursor)).isNull())
            cursor.insertText(QStringLiteral("pin"));
        block.endEditBlock();
        state.PauseTiming();
        edit.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QtPlainTextReplaceAll)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);
