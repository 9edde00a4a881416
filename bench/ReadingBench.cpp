#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/MarkdownReading/ReadingInline.h"
#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int noteLines = 5000;

// A note of `lines` lines holding every kind of block reading mode places: headings with anchors,
// prose with marks, links, wikilinks and tags, ordered, nested and task lists, callouts, tables,
// fences, embeds, details elements and dividers.
QString readingNote(int lines)
{
    static const QStringList blocks{
        QStringLiteral("## Section heading with #tag <a id='section'></a>\n"),
        QStringLiteral("Prose with *emphasis*, **strong**, ***both***, `code`, a [[Linked note#Part|link]] and "
                       "==highlight== here,\nand ~~struck~~ words, [a site](https://example.org), <u>underlined</u> "
                       "text, a<br>break and #project/alpha in it.\n"),
        QStringLiteral("3. third\n4. fourth\n   - nested one\n   - nested two\n5. fifth\n"),
        QStringLiteral("- [ ] task open\n- [x] task done with **bold**\n"),
        QStringLiteral("> [!tip]- Callout title\n> quoted text with [a link](#intro)\n> and a second line\n"),
        QStringLiteral("| a | b |\n|:--|--:|\n| 1 \\| x | 2 |\n| **3** | [[Four]] |\n"),
        QStringLiteral("```swift\nlet x = 1\nprint(x)\n```\n"),
        QStringLiteral("![[photo.png|300]]\n"),
        QStringLiteral("![[Report.pdf#page=3]]\n"),
        QStringLiteral("<details open>\n<summary>More <b>info</b></summary>\n\nHidden *text* here.\n\n</details>\n"),
        QStringLiteral("***\n"),
    };
    QString note;
    int index = 0;
    while (note.count(QLatin1Char('\n')) < lines)
        note += blocks[index++ % blocks.size()] + QLatin1Char('\n');
    return note;
}

const QString &benchNote()
{
    static const QString note = readingNote(noteLines);
    return note;
}

void collectParagraphs(const MarkdownNode &node, QList<MarkdownNode> &paragraphs)
{
    if (node.is(MarkdownNode::Type::paragraph)) {
        paragraphs.append(node);
        return;
    }
    for (const MarkdownNode &child : node.children)
        collectParagraphs(child, paragraphs);
}

} // namespace

// Placing a note never seen before: its parse and every block built anew.
static void BM_ReadingPlaceCold(benchmark::State &state)
{
    const QString &note = benchNote();
    state.counters["lines"] = double(note.count(QLatin1Char('\n')));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new text each time, so that neither the parse cache nor the placement cache answers.
        const QString text = note + QString::number(++round);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MarkdownRenderer::placedBlocks(text));
    }
    state.SetBytesProcessed(state.iterations() * note.size() * 2);
}
BENCHMARK(BM_ReadingPlaceCold)->Unit(benchmark::kMillisecond);

// Placing the same note again, as the reading view does on each redraw: answered by the cache.
static void BM_ReadingPlaceCached(benchmark::State &state)
{
    const QString note = benchNote(); // a copy of its own, so the comparison reads both texts
    MarkdownRenderer::placedBlocks(note);
    const quint64 placedBefore = MarkdownRenderer::placementCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownRenderer::placedBlocks(note));
    state.counters["misses"] = double(MarkdownRenderer::placementCount() - placedBefore);
}
BENCHMARK(BM_ReadingPlaceCached)->Unit(benchmark::kMicrosecond);

// The reference: cmark-gfm alone on the same note's UTF-8, with the same extensions, building its
// own tree and nothing else.
static void BM_ReadingCmarkParseReference(benchmark::State &state)
{
    cmark_gfm_core_extensions_ensure_registered();
    const QByteArray utf8 = benchNote().toUtf8();
    QList<QByteArray> extensionNames;
    for (const QString &name : MarkdownParser::gfmExtensions())
        extensionNames.append(name.toUtf8());
    for (auto _ : state) {
        cmark_parser *parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_FOOTNOTES);
        for (const QByteArray &name : extensionNames) {
            if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name.constData()))
                cmark_parser_attach_syntax_extension(parser, extension);
        }
        cmark_parser_feed(parser, utf8.constData(), std::size_t(utf8.size()));
        cmark_node *document = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(document);
        cmark_node_free(document);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(state.iterations() * benchNote().size() * 2);
}
BENCHMARK(BM_ReadingCmarkParseReference)->Unit(benchmark::kMillisecond);

// The styled text of every paragraph of the note, from its parsed inline nodes.
static void BM_ReadingInlineTextOfParagraphs(benchmark::State &state)
{
    QList<MarkdownNode> paragraphs;
    collectParagraphs(TovelMarkdown::parse(benchNote()), paragraphs);
    state.counters["paragraphs"] = double(paragraphs.size());
    for (auto _ : state) {
        for (const MarkdownNode &paragraph : paragraphs)
            benchmark::DoNotOptimize(MarkdownRenderer::inlineText(paragraph.children, false));
    }
    state.SetItemsProcessed(state.iterations() * paragraphs.size());
}
BENCHMARK(BM_ReadingInlineTextOfParagraphs)->Unit(benchmark::kMillisecond);
