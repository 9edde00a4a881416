/*
 * Times laying out, editing and querying long text held in a TextStorage, LayoutManager and
 * TextContainer, and measures the memory it takes. Text goes into the storage, and sizes, carets
 * and hit tests are read back from the manager joined to it. The keystroke, newline, hit-test and
 * caret runs ask for the whole layout before their loop, so the loop times only what follows; the
 * full-layout and memory runs build a fresh document inside it. Full layout, memory and the
 * long-paragraph keystroke have a counterpart on Qt's QTextDocument.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include "BenchSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

// The three parts are joined by the addresses of this struct's own members, so an Editor has to
// stay where it was built; copying or moving it would leave the links pointing at the old one.
struct Editor {
    TextStorage storage;
    LayoutManager manager;
    // QtDocument is given the same width, font and size; change them in both places, and in the
    // long-paragraph run, or the figures stop being comparable.
    TextContainer container{QSizeF(700, TextContainer::unboundedHeight)};

    explicit Editor(int lines)
    {
        manager.addTextContainer(&container);
        manager.setDefaultFont(Font(QStringLiteral("DejaVu Sans"), 15));
        storage.addLayoutManager(&manager);
        // A range is a location and a length, so {0, 0} replaces nothing and inserts the note at
        // the start. It comes last, when the container, font and manager are already in place.
        storage.replaceCharacters({0, 0}, BenchSupport::longNote(lines));
    }
};

} // namespace

static void BM_TextFullLayout(benchmark::State &state)
{
    BenchSupport::resetPeakMemory();
    for (auto _ : state) {
        // Built inside the loop so that no iteration finds a layout left by the one before; making
        // the note and filling the storage are therefore part of the time.
        Editor editor(int(state.range(0)));
        benchmark::DoNotOptimize(editor.manager.usedRectForTextContainer(&editor.container));
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_TextFullLayout)->Arg(10000)->Unit(benchmark::kMillisecond);

// One typed character in the middle of the note, then what the view asks for: the new size and
// the caret.
static void BM_TextRelayoutAfterKeystroke(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    // Without this first request the opening iteration would also pay for the layout of the whole
    // note.
    editor.manager.usedRectForTextContainer(&editor.container);
    const qsizetype at = editor.storage.length() / 2;
    bool insert = true;
    for (auto _ : state) {
        // Insertions and removals alternate at the same spot, so the text is never more than one
        // character longer than at the start, however many iterations run.
        if (insert)
            editor.storage.replaceCharacters({at, 0}, QStringLiteral("x"));
        else
            editor.storage.replaceCharacters({at, 1}, QString());
        insert = !insert;
        benchmark::DoNotOptimize(editor.manager.usedRectForTextContainer(&editor.container));
        // After an insertion, at + 1 is the caret just behind the new character.
        benchmark::DoNotOptimize(editor.manager.insertionPointRect(at + 1));
    }
}
BENCHMARK(BM_TextRelayoutAfterKeystroke)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A new paragraph: the paragraph list changes shape.
static void BM_TextRelayoutAfterNewline(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    editor.manager.usedRectForTextContainer(&editor.container);
    const qsizetype at = editor.storage.length() / 2;
    bool insert = true;
    for (auto _ : state) {
        if (insert)
            editor.storage.replaceCharacters({at, 0}, QStringLiteral("\n"));
        else
            editor.storage.replaceCharacters({at, 1}, QString());
        insert = !insert;
        benchmark::DoNotOptimize(editor.manager.usedRectForTextContainer(&editor.container));
    }
}
BENCHMARK(BM_TextRelayoutAfterNewline)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_TextHitTest(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    // This one call both brings the layout about before the loop and gives the range for the
    // random points.
    const qreal height = editor.manager.usedRectForTextContainer(&editor.container).height();
    // The fixed seed gives the same sequence of points in every run, so runs can be compared.
    QRandomGenerator random(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.manager.insertionIndexForPoint(QPointF(random.bounded(700.0), random.bounded(height)), &editor.container));
}
BENCHMARK(BM_TextHitTest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_TextCaretLocation(benchmark::State &state)
{
    Editor editor(int(state.range(0)));
    editor.manager.usedRectForTextContainer(&editor.container);
    QRandomGenerator random(7);
    const int length = int(editor.storage.length());
    // The upper bound is exclusive: positions run from 0 to length - 1, and the caret behind the
    // last character is not asked for.
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.manager.insertionPointRect(random.bounded(length)));
}
BENCHMARK(BM_TextCaretLocation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The reference for the figures above: Qt's own document with its plain-text layout, in the same
// run.
namespace {

struct QtDocument {
    QTextDocument document;
    explicit QtDocument(const QString &text)
    {
        // The layout is a child of the document, which deletes it; setting it also discards the
        // document's default layout.
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        document.setDefaultFont(Font(QStringLiteral("DejaVu Sans"), 15).qfont());
        document.setTextWidth(700);
        document.setPlainText(text);
    }
    // Lays out every block, as a full layout of the note.
    qreal layOutAll()
    {
        qreal height = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            QTextLayout *layout = block.layout();
            // Qt's plain-text layout works lazily: a block without lines is laid out when its
            // bounding rectangle is asked for, so visiting every block forces the full layout.
            if (layout->lineCount() == 0)
                document.documentLayout()->blockBoundingRect(block);
            height += document.documentLayout()->blockBoundingRect(block).height();
        }
        return height;
    }
};

// Repeats a 33-character phrase without a line break and cuts it to the exact length: for 200,000
// characters, 6,061 copies make 200,013 and the last 13 are dropped.
QString longParagraph(int characters)
{
    QString text;
    while (text.size() < characters)
        text += QStringLiteral("words in one very long paragraph ");
    text.truncate(characters);
    return text;
}

} // namespace

static void BM_QTextDocumentFullLayout(benchmark::State &state)
{
    const QString note = BenchSupport::longNote(int(state.range(0)));
    BenchSupport::resetPeakMemory();
    for (auto _ : state) {
        QtDocument document(note);
        benchmark::DoNotOptimize(document.layOutAll());
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_QTextDocumentFullLayout)->Arg(10000)->Unit(benchmark::kMillisecond);

// Memory held by the fully laid out note, ours against Qt's document.
static void BM_TextLaidOutMemory(benchmark::State &state)
{
    const QString note = BenchSupport::longNote(int(state.range(0)));
    for (auto _ : state) {
        const qint64 before = BenchSupport::residentMemoryBytes();
        Editor editor(int(state.range(0)));
        editor.manager.ensureLayoutForTextContainer(&editor.container);
        benchmark::DoNotOptimize(editor.manager.usedRectForTextContainer(&editor.container));
        // Read while the editor is still alive, so the difference holds its text and layout.
        state.counters["laid_out_MB"] = double(BenchSupport::residentMemoryBytes() - before) / (1024.0 * 1024.0);
    }
}
// One iteration only: the counter is overwritten each time, and a second round could reuse memory
// freed by the first and show too little growth.
BENCHMARK(BM_TextLaidOutMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_QTextDocumentLaidOutMemory(benchmark::State &state)
{
    const QString note = BenchSupport::longNote(int(state.range(0)));
    for (auto _ : state) {
        const qint64 before = BenchSupport::residentMemoryBytes();
        QtDocument document(note);
        benchmark::DoNotOptimize(document.layOutAll());
        state.counters["laid_out_MB"] = double(BenchSupport::residentMemoryBytes() - before) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_QTextDocumentLaidOutMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A keystroke in the middle of a 200,000-character paragraph, then the caret's position.
static void BM_TextLongParagraphKeystroke(benchmark::State &state)
{
    // Joined by hand as in Editor, whose constructor fills in a note of many lines and takes no
    // other text.
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(700, TextContainer::unboundedHeight)};
    manager.addTextContainer(&container);
    manager.setDefaultFont(Font(QStringLiteral("DejaVu Sans"), 15));
    storage.addLayoutManager(&manager);
    storage.replaceCharacters({0, 0}, longParagraph(int(state.range(0))));
    manager.ensureLayoutForTextContainer(&container);
    const qsizetype at = storage.length() / 2;
    bool insert = true;
    for (auto _ : state) {
        if (insert)
            storage.replaceCharacters({at, 0}, QStringLiteral("x"));
        else
            storage.replaceCharacters({at, 1}, QString());
        insert = !insert;
        benchmark::DoNotOptimize(manager.insertionPointRect(at + 1));
    }
}
BENCHMARK(BM_TextLongParagraphKeystroke)->Arg(200000)->Unit(benchmark::kMillisecond);

static void BM_QTextDocumentLongParagraphKeystroke(benchmark::State &state)
{
    QtDocument qt(longParagraph(int(state.range(0))));
    qt.layOutAll();
    QTextDocument &document = qt.document;
    // characterCount includes the paragraph separator Qt keeps at the end, so 200,000 characters
    // give 200,001 / 2 = 100,000, still the middle.
    const int at = document.characterCount() / 2;
    bool insert = true;
    for (auto _ : state) {
        QTextCursor cursor(&document);
        cursor.setPosition(at);
        if (insert)
            cursor.insertText(QStringLiteral("x"));
        else
            cursor.deleteChar();
        insert = !insert;
        const QTextBlock block = document.findBlock(at);
        // Comes before the line lookup, because it makes sure the block has lines to look in.
        benchmark::DoNotOptimize(document.documentLayout()->blockBoundingRect(block));
        // A block's layout counts from the block's own start, so the document position is made
        // relative to it.
        benchmark::DoNotOptimize(block.layout()->lineForTextPosition(at - block.position()).cursorToX(at - block.position()));
    }
}
BENCHMARK(BM_QTextDocumentLongParagraphKeystroke)->Arg(200000)->Unit(benchmark::kMillisecond);
