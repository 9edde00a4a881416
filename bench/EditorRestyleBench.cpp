#include "Tovel/Editor/TovelTextView.h"
#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/TextStorage.h"
#include "VaultGenerator.h"

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>
#include <memory>

// The styling cost of one keystroke in a 1 MB note that holds an HTML line and a reference
// definition, as most real notes with either do.
namespace {

// The repository's pages and the generator's large note, joined to about `bytes`, with an HTML
// line and a link reference definition near the top and a link that uses it in every copy.
QString noteWithHtmlAndDefinition(qsizetype bytes)
{
    const QDir root = QFileInfo(QStringLiteral(__FILE__)).dir();
    QString pages;
    for (const QString &page : {QStringLiteral("../README.md"), QStringLiteral("../docs/architecture.md")}) {
        QFile file(root.filePath(page));
        if (file.open(QIODevice::ReadOnly))
            pages += QString::fromUtf8(file.readAll()) + QStringLiteral("\n\n");
    }
    pages += VaultGenerator::largeNote(2000) + QStringLiteral("\n\nSee [the guide][guide] for more.\n\n");
    QString note = QStringLiteral("<div align=\"center\">A banner</div>\n\n[guide]: https://example.com/guide\n\n");
    while (note.size() < bytes)
        note += pages;
    return note;
}

struct Editor {
    VirtualClock clock;
    ManualScheduler queue{clock};
    Preferences defaults{QString()};
    QString draft;
    TovelTextViewHost host{queue, defaults};
    std::unique_ptr<TovelNSTextView> view;
    qsizetype restyled = 0;

    explicit Editor(const QString &text) : draft(text)
    {
        TovelTextView parent;
        parent.text = {[this] { return draft; }, [this](const QString &t) { draft = t; }};
        view.reset(host.makeNSView(parent));
        view->resize(800, 600);
        view->setCaretBlinks(false);
        TextStorage *storage = view->textStorage();
        QObject::connect(storage, &TextStorage::willProcessEditing, [this, storage] {
            if (storage->editedMask() == TextStorage::editedAttributes)
                restyled += storage->editedRange().length;
        });
        const QString &shown = view->string();
        view->setSelectedRange({shown.indexOf(QStringLiteral("\n\n"), shown.size() / 2) + 2, 0});
    }
    ~Editor() { view.reset(); }
};

} // namespace

// One typed character in the middle of the note: the edit, the binding and the restyle.
static void BM_RestyleKeystrokeBesideHtmlAndDefinition(benchmark::State &state)
{
    Editor editor(noteWithHtmlAndDefinition(state.range(0)));
    editor.restyled = 0;
    for (auto _ : state)
        editor.view->insertText(QStringLiteral("x"));
    state.counters["restyled_chars_per_key"] = double(editor.restyled) / double(state.iterations());
    state.counters["note_chars"] = double(editor.view->string().size());
}
BENCHMARK(BM_RestyleKeystrokeBesideHtmlAndDefinition)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same keystroke styled as before, over the whole note: what every key cost in such a note.
static void BM_RestyleKeystrokeWholeNote(benchmark::State &state)
{
    Editor editor(noteWithHtmlAndDefinition(state.range(0)));
    editor.restyled = 0;
    for (auto _ : state) {
        editor.host.coordinator()->forgetHighlighted();
        editor.view->insertText(QStringLiteral("x"));
    }
    state.counters["restyled_chars_per_key"] = double(editor.restyled) / double(state.iterations());
}
BENCHMARK(BM_RestyleKeystrokeWholeNote)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: the same keystroke in Qt's plain text widget holding the same text.
static void BM_RestyleKeystrokePlainTextEdit(benchmark::State &state)
{
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.setPlainText(noteWithHtmlAndDefinition(state.range(0)));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(int(edit.document()->characterCount() / 2));
    edit.setTextCursor(cursor);
    for (auto _ : state)
        edit.insertPlainText(QStringLiteral("x"));
}
BENCHMARK(BM_RestyleKeystrokePlainTextEdit)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
