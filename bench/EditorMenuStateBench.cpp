#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorMenuState.h"

#include "BenchSupport.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The editor's text view over a note of about `bytes`, in an active window; `focused` decides
// whether the menu state follows it.
struct MenuStateFixture {
    VirtualClock clock;
    ManualScheduler queue{clock};
    Preferences defaults{QString()};
    QString draft;
    TovelTextViewHost host{queue, defaults};
    std::unique_ptr<TovelNSTextView> view;

    MenuStateFixture(qsizetype bytes, bool focused)
    {
        const QString block = BenchSupport::longNote(1000) + QStringLiteral("\n\n");
        while (draft.size() < bytes)
            draft += block;
        TovelTextView parent;
        parent.text = {[this] { return draft; }, [this](const QString &t) { draft = t; }};
        view.reset(host.makeNSView(parent));
        view->resize(800, 600);
        view->setCaretBlinks(false);
        view->show();
        QApplication::setActiveWindow(view.get());
        if (focused)
            view->setFocus();
        else
            view->clearFocus();
        EditorMenuState::shared().refresh();
        view->setSelectedRange({draft.size() / 2, 0});
    }
    ~MenuStateFixture() { view.reset(); }
};

// A character typed and taken back in the middle of the note; with `focused`, every change and
// caret move also re-reads the table, the block format and the inline formats of the whole note.
void keystrokes(benchmark::State &state, bool focused)
{
    MenuStateFixture editor(state.range(0), focused);
    for (auto _ : state) {
        editor.view->insertText(QStringLiteral("x"));
        editor.view->deleteBackward();
        editor.queue.runDue();
    }
    state.counters["follows"] = EditorMenuState::focusedEditor(qApp) == editor.view.get() ? 1 : 0;
}

} // namespace

static void BM_EditorKeystrokeWithMenuState(benchmark::State &state) { keystrokes(state, true); }
BENCHMARK(BM_EditorKeystrokeWithMenuState)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The reference: the same keystrokes with no editor focused, so the menu state reads nothing.
static void BM_EditorKeystrokeWithoutMenuState(benchmark::State &state) { keystrokes(state, false); }
BENCHMARK(BM_EditorKeystrokeWithoutMenuState)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
