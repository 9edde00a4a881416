#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextStorage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

// A note styled as the writing view shows it: every line a list item with a hidden marker drawn
// as a bullet, a bold word and a link on each.
void styleLines(TextStorage &storage)
{
    const QString &text = storage.string();
    const Font bold(QStringLiteral("DejaVu Sans"), 13, QFont::Bold);
    storage.beginEditing();
    qsizetype line = 0;
    while (line < text.size()) {
        qsizetype end = text.indexOf(u'\n', line);
        if (end < 0)
            end = text.size();
        if (end - line > 12) {
            storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, {line, 2});
            storage.addAttribute(EditorAttribute::tovelListGlyph, QStringLiteral("\u2022"), {line, 1});
            storage.addAttribute(TextAttribute::font, bold, {line + 2, 4});
            storage.addAttribute(TextAttribute::link, QUrl(QStringLiteral("https://example.com/")), {line + 7, 4});
        }
        line = end + 1;
    }
    storage.endEditing();
}

// About a megabyte of text: 10,000 lines of a long note run about 600 KB.
QString megabyteNote()
{
    QString text;
    while (text.size() < 1024 * 1024)
        text += BenchSupport::longNote(4000);
    return text.left(1024 * 1024);
}

struct CopyFixture {
    MemoryPasteboard pasteboard;
    WritingTextView view;
    explicit CopyFixture(const QString &text)
    {
        EditorPasteboard::setCurrent(&pasteboard);
        view.setPasteboard(&pasteboard);
        view.setString(text);
        styleLines(*view.textStorage());
        view.selectAll();
    }
    ~CopyFixture() { EditorPasteboard::setCurrent(nullptr); }
};

} // namespace

// Copy of a 1 MB selection: the projection walk, the Markdown and the RTF.
static void BM_WritingViewCopyMegabyte(benchmark::State &state)
{
    CopyFixture f(megabyteNote());
    for (auto _ : state)
        f.view.copy();
    state.counters["bytes"] = double(f.pasteboard.data(Pasteboard::rtf).size());
}
BENCHMARK(BM_WritingViewCopyMegabyte)->Unit(benchmark::kMillisecond);

// Reference: the text view's own copy of the same selection (plain text and HTML).
static void BM_WritingViewCopyMegabyteReference(benchmark::State &state)
{
    CopyFixture f(megabyteNote());
    for (auto _ : state)
        f.view.TextView::copy();
}
BENCHMARK(BM_WritingViewCopyMegabyteReference)->Unit(benchmark::kMillisecond);

// The accessible text of a 10,000-line note.
static void BM_WritingViewAccessibleText(benchmark::State &state)
{
    CopyFixture f(BenchSupport::longNote(10000));
    const qsizetype length = f.view.textStorage()->length();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.view.accessibilityString({0, length}));
}
BENCHMARK(BM_WritingViewAccessibleText)->Unit(benchmark::kMillisecond);
