#include "TovelEditorKit/TestHighlightHost.h"

#include "TovelEditorKit/EditorFolding.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// A long note: a level-2 section every 50 lines under a level-1 heading every 500.
QString sectionedNote(int lines)
{
    QString note;
    for (int i = 0; i < lines; ++i) {
        if (i % 500 == 0)
            note += QStringLiteral("# Part %1\n").arg(i / 500);
        else if (i % 50 == 0)
            note += QStringLiteral("## Section %1\n").arg(i / 50);
        else
            note += QStringLiteral("Line %1 of prose with a few words, long enough to be a sentence.\n").arg(i);
    }
    return note;
}

struct FoldingEditor {
    TextView view;
    EditorMarkerLayoutDelegate delegate{true};
    EditorFolding folding{&view};

    FoldingEditor(int lines, int folds)
    {
        view.layoutManager()->setDelegate(&delegate);
        view.resize(800, 900);
        view.setString(sectionedNote(lines));
        // Styled as the editor styles it, so that the storage holds its usual runs.
        TestHighlightHost().restyle(*view.textStorage());
        // Every other level-2 section from the start, so that edits fall between folds.
        const QList<MarkdownSection> sections = MarkdownSections::sections(view.string());
        int folded = 0;
        for (qsizetype i = 1; i < sections.size() && folded < folds; i += 2) {
            if (sections[i].level == 2 && folding.foldSection(sections[i].heading.location))
                ++folded;
        }
        view.layoutManager()->ensureLayoutForTextContainer(view.textContainer());
    }
    ~FoldingEditor() { view.layoutManager()->setDelegate(nullptr); }
};

// The folding work of one keystroke: the guard before the change, the reapply after the
// restyle, the caret adjustment and the marker pass over one screen. The keystroke itself (the
// storage edit) is not timed.
void keystroke(benchmark::State &state)
{
    FoldingEditor editor(10000, int(state.range(0)));
    const qsizetype at = editor.view.string().size() - 10;
    QImage image(800, 900, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    bool insert = true;
    for (auto _ : state) {
        const TextRange range = insert ? TextRange{at, 0} : TextRange{at, 1};
        editor.folding.unfoldIfEdited(range);
        state.PauseTiming();
        editor.view.textStorage()->replaceCharacters(range, insert ? QStringLiteral("x") : QString());
        state.ResumeTiming();
        editor.folding.reapply();
        benchmark::DoNotOptimize(editor.folding.adjust({TextRange{at + (insert ? 1 : 0), 0}}));
        editor.folding.drawMarkers(painter, QRectF(0, 0, 800, 900));
        insert = !insert;
    }
    if (editor.folding.foldedSections().size() != state.range(0))
        state.SkipWithError("folds were lost");
}

} // namespace

BENCHMARK(keystroke)->Name("Folding/keystroke/folds")->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);
