/*
 * Times two costs of showing a note: painting the backgrounds of one screen, and styling a table
 * as a grid. For the first, a generated note is styled and laid out in full before timing, then
 * the same band is painted repeatedly through either the editor's method or its base class. The
 * table benchmark uses a text storage alone, with no layout manager.
 */
#include "TovelEditorKit/TestHighlightHost.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/TableGrid.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// A note dense with code: a fenced block of five lines in every twenty, inline code on most
// other lines.
QString codeDenseNote(int lines)
{
    QString note;
    for (int i = 0; i < lines; ++i) {
        // The pattern repeats every 20 lines: 0 and 6 are the fences, 1 to 5 code, 9, 12, 15 and
        // 18 the long lines, the rest short. A count that leaves a remainder of 1 to 6 would end
        // inside an open fence; 10,000 leaves none.
        const int k = i % 20;
        if (k == 0 || k == 6)
            note += QStringLiteral("```\n");
        else if (k < 6)
            note += QStringLiteral("    let value%1 = compute(%1) // code line\n").arg(i);
        else if (k % 3 == 0)
            note += QStringLiteral("Prose with `inline %1` and `more code` in it, long enough to wrap past the width of the editor.\n").arg(i);
        else
            note += QStringLiteral("Short line %1 with `x`\n").arg(i);
    }
    return note;
}

struct EditorStack {
    TextStorage storage;
    EditorLayoutManager manager;
    TextContainer container{QSizeF(700, TextContainer::unboundedHeight)};
    EditorMarkerLayoutDelegate delegate{true};

    explicit EditorStack(const QString &text)
    {
        manager.setPaintsCodeBackgrounds(true);
        manager.addTextContainer(&container);
        manager.setDelegate(&delegate);
        manager.setDefaultFont(Font(QStringLiteral("DejaVu Sans"), 15));
        // The manager gets its container, delegate and font first, so they are in place when the
        // text arrives.
        storage.addLayoutManager(&manager);
        storage.replaceCharacters({0, 0}, text);
        TestHighlightHost host;
        host.bodyFont = Font(QStringLiteral("DejaVu Sans"), 15);
        host.restyle(storage);
        // Laying out everything here keeps that work out of the timed loop and lets drawScreen
        // take the middle from the full height.
        manager.ensureLayoutForTextContainer(&container);
    }
};

void drawScreen(benchmark::State &state, bool editorPass)
{
    EditorStack stack(codeDenseNote(int(state.range(0))));
    const qreal top = stack.manager.usedRectForTextContainer(&stack.container).height() / 2;
    const TextRange glyphs = stack.manager.glyphRangeForBoundingRect(QRectF(0, top, 700, 900), &stack.container);
    QImage image(700, 900, QImage::Format_ARGB32_Premultiplied);
    // Drawing at -top moves the band to the image's origin: with top at 5000, a line at 5300 lands
    // at 300.
    for (auto _ : state) {
        QPainter painter(&image);
        // The qualified call below bypasses the override, so both variants paint the same glyphs
        // from the same stack.
        if (editorPass)
            stack.manager.drawBackgroundForGlyphRange(painter, glyphs, QPointF(0, -top));
        else
            stack.manager.LayoutManager::drawBackgroundForGlyphRange(painter, glyphs, QPointF(0, -top));
    }
}

} // namespace

// One screen's background pass in the middle of the note: every code block and pill looks up
// its run's full extent over the whole text.
static void BM_EditorBackgroundPassOneScreen(benchmark::State &state) { drawScreen(state, true); }
BENCHMARK(BM_EditorBackgroundPassOneScreen)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference: the text system's own background pass over the same screen.
static void BM_EditorBackgroundPassOneScreenBaseOnly(benchmark::State &state) { drawScreen(state, false); }
BENCHMARK(BM_EditorBackgroundPassOneScreenBaseOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

// The grid of a 300-row, 8-column table, as it is redone on every keystroke inside it.
static void BM_TableGridRestyle(benchmark::State &state)
{
    const int rows = int(state.range(0));
    // The escaped pipe in the sixth cell is text, not a border, so each row keeps the 8 columns
    // passed to the grid.
    QString table = QStringLiteral("| h1 | h2 | h3 | h4 | h5 | h6 | h7 | h8 |\n|---|---|---|---|---|---|---|---|\n");
    for (int r = 0; r < rows; ++r)
        table += QStringLiteral("| cell %1 | **bold** | `code` | [link](u) | [[Note]] | a\\|b | %1 | end |\n").arg(r);
    const Font body(QStringLiteral("DejaVu Sans"), 15);
    TextStorage storage(table, {{TextAttribute::font, body}});
    for (auto _ : state) {
        // The storage is not reset between passes, so from the second one on the grid is applied
        // over its own earlier attributes.
        storage.beginEditing();
        const bool laidOut = TableGrid::apply({0, storage.length()}, 8, storage, storage.string(), body, SystemColors::secondaryLabel(),
                                                  SystemColors::quaternaryLabel(), std::nullopt);
        storage.endEditing();
        if (!laidOut)
            state.SkipWithError("the grid declined the table");
    }
}
BENCHMARK(BM_TableGridRestyle)->Arg(300)->Unit(benchmark::kMillisecond);
