#include "Shared/CanvasBoardKit/CanvasCardText.h"

#include <benchmark/benchmark.h>

namespace {

// A card of `lineCount` lines of styled text, each with a note link and a web link.
QString styledCard(int lineCount)
{
    static const QStringList kinds{
        QStringLiteral("## Heading with *emphasis* and `code`"),
        QStringLiteral("- [ ] call [[Ana Lopes|Ana]] about **the plan**"),
        QStringLiteral("* bullet with ***both*** and ~~old~~ text"),
        QStringLiteral("Plain prose that runs long enough to wrap in a card, with [site](https://a.org) in it."),
    };
    QStringList lines{QStringLiteral("Card title")};
    for (int index = 1; index < lineCount; ++index)
        lines.append(kinds[index % kinds.size()]);
    return lines.join(u'\n');
}

AttributedString styledString(int lineCount)
{
    ParagraphStyle title;
    title.lineBreakMode = LineBreakMode::truncatingTail;
    title.lineHeightMultiple = 1.2;
    ParagraphStyle body;
    body.lineHeightMultiple = 1.2;
    return CanvasCardText::card(styledCard(lineCount), Color(QColor(10, 120, 200)), title, body);
}

} // namespace

static void BM_CanvasCardTextCard(benchmark::State &state)
{
    const QString text = styledCard(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasCardText::card(text, Color(QColor(10, 120, 200)), {}, {}));
}
BENCHMARK(BM_CanvasCardTextCard)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// Every click lays the whole card out again: the cost grows with the card, a point near its end is
// the worst case.
static void BM_CanvasCardTextLinkAt(benchmark::State &state)
{
    const AttributedString card = styledString(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasCardText::link({40, 100000}, card, 260));
}
BENCHMARK(BM_CanvasCardTextLinkAt)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);
