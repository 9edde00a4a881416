#include "TovelEditorKit/VimController.h"
#include "TovelEditorKit/VimEngine.h"
#include "TovelText/TextView.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

namespace {

// About `bytes` characters of prose, line by line.
QString noteOfSize(qsizetype bytes)
{
    const QString block = BenchSupport::longNote(1000);
    QString note;
    while (note.size() < bytes)
        note += block + u'\n';
    return note;
}

// A text view that offers its keys to a vim controller first, as the editor's view does.
class VimView : public TextView {
public:
    std::unique_ptr<VimController> vim;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (vim && vim->handle(*event, *this)) {
            event->accept();
            return;
        }
        TextView::keyPressEvent(event);
    }
};

struct VimFixture {
    VimView view;
    qsizetype middle = 0;

    VimFixture(qsizetype bytes, bool vim)
    {
        view.resize(800, 600);
        view.setString(noteOfSize(bytes));
        // The start of a line with text in the middle of the note.
        const QString text = view.string();
        middle = text.indexOf(u'\n', text.size() / 2) + 1;
        while (middle < text.size() && text.at(middle) == u'\n')
            ++middle;
        if (vim) {
            view.vim = std::make_unique<VimController>(&view);
            view.vim->reset();
        }
        view.setSelectedRange({middle, 0});
    }

    void press(Qt::Key key, const QString &text)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&view, &down);
        QCoreApplication::sendEvent(&view, &up);
    }
    void press(char key) { press(Qt::Key(QChar(key).toUpper().unicode()), QString(QChar(key))); }
};

} // namespace

// The reference: an ordinary keystroke and its Backspace in the middle of a 1 MB note.
static void BM_TextViewTypeAndBackspace(benchmark::State &state)
{
    VimFixture f(state.range(0), false);
    for (auto _ : state) {
        f.press(Qt::Key_A, QStringLiteral("a"));
        f.press(Qt::Key_Backspace, QStringLiteral("\b"));
    }
}
BENCHMARK(BM_TextViewTypeAndBackspace)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// "j" then "k", "w" then "b": motions find line and word bounds near the cursor only.
static void BM_VimMotions(benchmark::State &state)
{
    VimFixture f(state.range(0), true);
    for (auto _ : state) {
        f.press('j');
        f.press('k');
        f.press('w');
        f.press('b');
    }
}
BENCHMARK(BM_VimMotions)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// "dd" then "P": two line edits through the view's edit bracket.
static void BM_VimDeleteAndPutLine(benchmark::State &state)
{
    VimFixture f(state.range(0), true);
    for (auto _ : state) {
        f.press('d');
        f.press('d');
        f.press(Qt::Key_P, QStringLiteral("P"));
    }
}
BENCHMARK(BM_VimDeleteAndPutLine)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// "." repeating "x", then "u": the replay and its one edit, then the undo stack.
static void BM_VimRepeatAndUndo(benchmark::State &state)
{
    VimFixture f(state.range(0), true);
    f.press('x');
    const qsizetype before = f.view.string().size();
    f.press('.');
    f.press('u');
    if (f.view.string().size() != before)
        state.SkipWithError("the repeat did not edit and undo");
    for (auto _ : state) {
        f.press('.');
        f.press('u');
    }
}
BENCHMARK(BM_VimRepeatAndUndo)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The engine alone on "j" and "w", with no view: the cost of the model per key.
static void BM_VimEngineMotions(benchmark::State &state)
{
    const QString text = noteOfSize(state.range(0));
    VimEngine engine;
    TextRange selection{text.indexOf(u'\n', text.size() / 2) + 1, 0};
    for (auto _ : state) {
        for (const char *key : {"j", "k", "w", "b"}) {
            const VimOutcome outcome = engine.handle(VimKey(QString::fromLatin1(key)), text, selection);
            selection = outcome.effect->selection;
        }
    }
}
BENCHMARK(BM_VimEngineMotions)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
