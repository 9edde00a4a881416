#include "TovelCore/Canvas/CanvasCardMarkdown.h"
#include "TovelCore/Markdown/MarkdownParser.h"

#include <benchmark/benchmark.h>

namespace {

// A card of `lineCount` lines of everything a card holds: headings, tasks, bullets, quotes, marks,
// wikilinks, embeds, highlights and bare addresses.
QString cardText(int lineCount)
{
    static const QStringList kinds{
        QStringLiteral("## Heading with *emphasis*"),
        QStringLiteral("- [ ] call [[Ana Lopes|Ana]] about **the plan**"),
        QStringLiteral("* bullet with `code` and ~~old~~ text"),
        QStringLiteral("> quoted ==key== text and ![[diagram.png]]"),
        QStringLiteral("Plain prose with a link https://example.org/page, and [site](https://a.org)."),
    };
    QStringList lines;
    for (int index = 0; index < lineCount; ++index)
        lines.append(kinds[index % kinds.size()]);
    return lines.join(u'\n');
}

// A note body of about `bytes` characters, in paragraphs.
QString noteBody(qsizetype bytes)
{
    QString body = QStringLiteral("# Title\n\n");
    while (body.size() < bytes)
        body += QStringLiteral("Some prose with **marks** and a [[Link]] in it, repeated.\n\n");
    return body;
}

} // namespace

static void BM_CanvasCardLines(benchmark::State &state)
{
    const QString text = cardText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasCardMarkdown::lines(text));
}
BENCHMARK(BM_CanvasCardLines)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The reference: one raw GFM parse of the same card as a whole text.
static void BM_CanvasCardRawParse(benchmark::State &state)
{
    const QString text = cardText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParser::parse(text, {QStringLiteral("strikethrough")}, false));
}
BENCHMARK(BM_CanvasCardRawParse)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// Reads only the start of the body: a 1 MB note costs about what a 3 KB one does, even with no
// line limit to stop it early.
static void BM_CanvasCardPreview(benchmark::State &state)
{
    const QString body = noteBody(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasCardMarkdown::preview(QStringLiteral("Title"), body, 0));
}
BENCHMARK(BM_CanvasCardPreview)->Arg(3 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMicrosecond);
