#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// One press and release of a key without modifiers, as the keyboard delivers it.
void press(QWidget *widget, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    QCoreApplication::sendEvent(widget, &up);
}

// The editor's text view in live preview over a note, as a pane builds it.
struct KeysFixture {
    VirtualClock clock;
    ManualScheduler queue{clock};
    Preferences defaults{QString()};
    QString draft;
    TovelTextViewHost host{queue, defaults};
    std::unique_ptr<TovelNSTextView> view;

    explicit KeysFixture(const QString &text) : draft(text)
    {
        TovelTextView parent;
        parent.text = {[this] { return draft; }, [this](const QString &t) { draft = t; }};
        view.reset(host.makeNSView(parent));
        view->resize(800, 600);
        view->setCaretBlinks(false);
    }
    ~KeysFixture() { view.reset(); }
};

// About `bytes` characters of prose in paragraphs with lists and headings.
QString proseOfSize(qsizetype bytes)
{
    const QStringList lines = BenchSupport::longNote(1000).split(u'\n');
    QString block;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        block += lines.at(i) + u'\n';
        if (i % 5 == 4)
            block += u'\n';
    }
    QString note;
    while (note.size() < bytes)
        note += block;
    return note;
}

QString tableOfRows(int rows)
{
    QString table = QStringLiteral("| Name | Count | Note |\n| --- | --- | --- |\n");
    for (int row = 0; row < rows; ++row)
        table += QStringLiteral("| item %1 | %2 | some words |\n").arg(row).arg(row * 3);
    return table;
}

qsizetype middleOfProse(const QString &text)
{
    return text.indexOf(QStringLiteral("A long paragraph"), text.size() / 2) + 8;
}

} // namespace

// Return then Backspace in the middle of prose in a 1 MB note: the list and paragraph rules read
// the whole text per key, then the coordinator re-styles the touched paragraphs.
static void BM_EditorReturnAndBackspace(benchmark::State &state)
{
    KeysFixture editor(proseOfSize(state.range(0)));
    const qsizetype caret = middleOfProse(editor.view->string());
    for (auto _ : state) {
        editor.view->setSelectedRange({caret, 0});
        press(editor.view.get(), Qt::Key_Return);
        press(editor.view.get(), Qt::Key_Backspace);
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_EditorReturnAndBackspace)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The reference: the same two keys in Qt's own plain-text editor on the same text.
static void BM_QtPlainTextReturnAndBackspace(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.setPlainText(proseOfSize(state.range(0)));
    const qsizetype caret = middleOfProse(edit.toPlainText());
    for (auto _ : state) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(int(caret));
        edit.setTextCursor(cursor);
        press(&edit, Qt::Key_Return);
        press(&edit, Qt::Key_Backspace);
    }
}
BENCHMARK(BM_QtPlainTextReturnAndBackspace)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Tab from a cell of a table of 1,000 rows: the table is rendered again whole and the difference written.
static void BM_EditorTableTab(benchmark::State &state)
{
    KeysFixture editor(tableOfRows(int(state.range(0))));
    const qsizetype cell = editor.view->string().indexOf(QStringLiteral("item 500")) + 2;
    for (auto _ : state) {
        editor.view->setSelectedRange({cell, 0});
        press(editor.view.get(), Qt::Key_Tab);
    }
}
BENCHMARK(BM_EditorTableTab)->Arg(1000)->Unit(benchmark::kMillisecond);
