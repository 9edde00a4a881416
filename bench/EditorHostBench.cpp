#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/SpellChecker.h"
#include "TovelText/TextStorage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct EditorFixture {
    VirtualClock clock;
    ManualScheduler queue{clock};
    Preferences defaults{QString()};
    QString draft;
    TovelTextViewHost host{queue, defaults};
    std::unique_ptr<TovelNSTextView> view;

    explicit EditorFixture(const QString &text, bool spelling = false) : draft(text)
    {
        TovelTextView parent;
        parent.text = {[this] { return draft; }, [this](const QString &t) { draft = t; }};
        parent.spellCheckEnabled = spelling;
        view.reset(host.makeNSView(parent));
        view->resize(800, 600);
        view->setCaretBlinks(false);
    }
    ~EditorFixture() { view.reset(); }
};

// The long note with a blank line after every fifth line, so that it falls into paragraphs as
// notes do (a note without blank lines is one block group, re-styled whole on every keystroke).
QString noteWithParagraphs(int lines)
{
    const QStringList source = BenchSupport::longNote(lines).split(u'\n');
    QString note;
    for (qsizetype i = 0; i < source.size(); ++i) {
        note += source.at(i) + u'\n';
        if (i % 5 == 4)
            note += u'\n';
    }
    return note;
}

// A note of about `bytes` characters made of the long-note paragraphs.
QString noteOfSize(qsizetype bytes)
{
    const QString block = noteWithParagraphs(1000);
    QString note;
    while (note.size() < bytes)
        note += block;
    return note;
}

} // namespace

// One typed character in the middle of a long note: the edit, the Markdown written back to the
// binding and the re-styled scope, as the coordinator runs them.
static void BM_EditorKeystroke(benchmark::State &state)
{
    EditorFixture editor(noteWithParagraphs(int(state.range(0))));
    const qsizetype middle = editor.view->string().indexOf(QStringLiteral("A long paragraph"), editor.view->string().size() / 2);
    editor.view->setSelectedRange({middle + 1, 0});
    for (auto _ : state)
        editor.view->insertText(QStringLiteral("x"));
    if (editor.draft != editor.view->string())
        state.SkipWithError("the binding was not written back");
}
BENCHMARK(BM_EditorKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference: the same edit in a plain text view with no coordinator.
static void BM_PlainTextViewKeystroke(benchmark::State &state)
{
    TextView view;
    view.resize(800, 600);
    view.setString(noteWithParagraphs(int(state.range(0))));
    const qsizetype middle = view.string().indexOf(QStringLiteral("A long paragraph"), view.string().size() / 2);
    view.setSelectedRange({middle + 1, 0});
    for (auto _ : state)
        view.insertText(QStringLiteral("x"));
}
BENCHMARK(BM_PlainTextViewKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole-note pass over a note of about 1 MB, as after a replaced text.
static void BM_EditorWholeNotePass(benchmark::State &state)
{
    EditorFixture editor(noteOfSize(state.range(0)));
    for (auto _ : state) {
        editor.host.coordinator()->forgetHighlighted();
        editor.host.coordinator()->applyHighlighting();
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_EditorWholeNotePass)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);

// Continuous spell checking of the paragraph a keystroke touched, with the installed dictionary.
static void BM_SpellCheckAfterKeystroke(benchmark::State &state)
{
    TextView view;
    view.setString(BenchSupport::longNote(int(state.range(0))));
    // Loaded here: the shared checker's dictionary comes from a worker a little later.
    view.setSpellChecker(SpellChecker::enchant(SpellChecker::preferredLanguages()));
    view.setContinuousSpellCheckingEnabled(true);
    if (view.spellChecker()->language().isEmpty()) {
        state.SkipWithError("no dictionary installed");
        return;
    }
    const qsizetype middle = view.string().indexOf(QStringLiteral("A long paragraph"), view.string().size() / 2);
    view.setSelectedRange({middle + 1, 0});
    for (auto _ : state)
        view.insertText(QStringLiteral("x"));
}
BENCHMARK(BM_SpellCheckAfterKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);
