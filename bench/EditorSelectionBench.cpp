#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorFormattingState.h"

#include "BenchSupport.h"

#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The editor's text view in live preview over a note, reporting to a formatting state.
struct SelectionFixture {
    VirtualClock clock;
    ManualScheduler queue{clock};
    Preferences defaults{QString()};
    QString draft;
    TovelTextViewHost host{queue, defaults};
    EditorFormattingState state{queue};
    std::unique_ptr<TovelNSTextView> view;

    explicit SelectionFixture(const QString &text) : draft(text)
    {
        TovelTextView parent;
        parent.text = {[this] { return draft; }, [this](const QString &t) { draft = t; }};
        view.reset(host.makeNSView(parent));
        view->resize(800, 600);
        view->setCaretBlinks(false);
        view->formattingState = &state;
    }
    ~SelectionFixture() { view.reset(); }
};

QString noteOfSize(qsizetype bytes)
{
    const QString block = BenchSupport::longNote(1000) + QStringLiteral("\n\n");
    QString note;
    while (note.size() < bytes)
        note += block;
    return note;
}

} // namespace

// Everything selected in a 1 MB note, then everything but the last character, alternately: each
// final selection change reports the block format, the inline formats and the counts again.
static void BM_EditorSelectAllReports(benchmark::State &state)
{
    SelectionFixture editor(noteOfSize(state.range(0)));
    const qsizetype length = editor.view->string().size();
    bool whole = false;
    for (auto _ : state) {
        whole = !whole;
        editor.view->setSelectedRange({0, whole ? length : length - 1});
        editor.queue.runDue();
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_EditorSelectAllReports)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The reference: the same selections in Qt's own plain-text editor on the same text.
static void BM_QtPlainTextSelectAll(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.setPlainText(noteOfSize(state.range(0)));
    const int length = edit.document()->characterCount() - 1;
    bool whole = false;
    for (auto _ : state) {
        whole = !whole;
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(0);
        cursor.setPosition(whole ? length : length - 1, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
}
BENCHMARK(BM_QtPlainTextSelectAll)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
