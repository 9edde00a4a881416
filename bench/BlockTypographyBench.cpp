#include "TovelEditorKit/TestHighlightHost.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int footnotes = 300;

// The shared long note with a footnote reference in 300 of its prose lines and the 300 notes at
// its end.
QString noteWithFootnotes(int lines)
{
    QStringList body = BenchSupport::longNote(lines).split(u'\n');
    int referenced = 0;
    for (QString &line : body) {
        if (referenced < footnotes && line.startsWith(QStringLiteral("A long paragraph")))
            line.insert(line.indexOf(QStringLiteral(" it.")) + 3, QStringLiteral("[^n%1]").arg(referenced++));
    }
    QString note = body.join(u'\n');
    for (int i = 0; i < footnotes; ++i)
        note += QStringLiteral("\n[^n%1]: The note number %1, a sentence long.").arg(i);
    return note + u'\n';
}

TestHighlightHost host(bool blockTypography)
{
    TestHighlightHost host;
    host.bodyFont = Font(QStringLiteral("DejaVu Sans"), 15);
    host.blockTypography = blockTypography;
    return host;
}

void typeset(TextStorage &storage, TextRange scope)
{
    BlockTypography::apply(storage, storage.string(), scope, Font(QStringLiteral("DejaVu Sans"), 15), SystemColors::tertiaryLabel(),
                           SystemColors::controlAccent(), SystemColors::secondaryLabel(), SystemColors::label(), false,
                           BlockTypography::Profile::markdownEditor);
}

struct Laid {
    LayoutManager manager;
    TextContainer container{QSizeF(700, TextContainer::unboundedHeight)};
    EditorMarkerLayoutDelegate delegate{true};

    Laid(TextStorage &storage, bool withDelegate)
    {
        manager.addTextContainer(&container);
        manager.setDefaultFont(Font(QStringLiteral("DejaVu Sans"), 15));
        if (withDelegate)
            manager.setDelegate(&delegate);
        storage.addLayoutManager(&manager);
    }
};

} // namespace

// The pass over one paragraph in the middle of the note, after the highlighter: the footnote
// numbering and the search for definitions run over the whole text every time.
static void BM_BlockTypographyOneParagraph(benchmark::State &state)
{
    TextStorage storage(noteWithFootnotes(int(state.range(0))));
    host(false).restyle(storage);
    const qsizetype middle = storage.string().indexOf(QStringLiteral("A long paragraph"), storage.length() / 2);
    for (auto _ : state) {
        storage.beginEditing();
        typeset(storage, {middle + 3, 1});
        storage.endEditing();
    }
}
BENCHMARK(BM_BlockTypographyOneParagraph)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_BlockTypographyWholeNote(benchmark::State &state)
{
    TextStorage storage(noteWithFootnotes(int(state.range(0))));
    host(false).restyle(storage);
    for (auto _ : state) {
        storage.beginEditing();
        typeset(storage, {0, storage.length()});
        storage.endEditing();
    }
}
BENCHMARK(BM_BlockTypographyWholeNote)->Arg(10000)->Unit(benchmark::kMillisecond);

// Full layout of the styled note through the live-preview delegate, and of the same text without
// any marks and without a delegate as the reference (the ratio is what counts).
static void BM_EditorFullLayoutLivePreview(benchmark::State &state)
{
    TextStorage storage(noteWithFootnotes(int(state.range(0))));
    host(true).restyle(storage);
    for (auto _ : state) {
        Laid laid(storage, true);
        laid.manager.ensureLayoutForTextContainer(&laid.container);
        benchmark::DoNotOptimize(laid.manager.usedRectForTextContainer(&laid.container));
        storage.removeLayoutManager(&laid.manager);
    }
}
BENCHMARK(BM_EditorFullLayoutLivePreview)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_EditorFullLayoutWithoutMarks(benchmark::State &state)
{
    TextStorage storage(noteWithFootnotes(int(state.range(0))));
    for (auto _ : state) {
        Laid laid(storage, false);
        laid.manager.ensureLayoutForTextContainer(&laid.container);
        benchmark::DoNotOptimize(laid.manager.usedRectForTextContainer(&laid.container));
        storage.removeLayoutManager(&laid.manager);
    }
}
BENCHMARK(BM_EditorFullLayoutWithoutMarks)->Arg(10000)->Unit(benchmark::kMillisecond);

// The styled note without the delegate: what the styling alone (sizes, indents, fonts) costs the
// layout, apart from the delegate's hooks.
static void BM_EditorFullLayoutStyledWithoutDelegate(benchmark::State &state)
{
    TextStorage storage(noteWithFootnotes(int(state.range(0))));
    host(true).restyle(storage);
    for (auto _ : state) {
        Laid laid(storage, false);
        laid.manager.ensureLayoutForTextContainer(&laid.container);
        benchmark::DoNotOptimize(laid.manager.usedRectForTextContainer(&laid.container));
        storage.removeLayoutManager(&laid.manager);
    }
}
BENCHMARK(BM_EditorFullLayoutStyledWithoutDelegate)->Arg(10000)->Unit(benchmark::kMillisecond);
