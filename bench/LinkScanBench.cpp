#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Vault/TovelNote.h"

#include <benchmark/benchmark.h>

// Scanning one note for links and tags must stay linear in its length, whatever it holds: a note
// of link and emphasis openers that never close is measured beside an ordinary note of the same
// size, and the two should stay within a small factor of each other.
namespace {

// About `units` UTF-16 units of "[[" and "**" openers on one line, none of them closed.
QString openersNote(qsizetype units)
{
    QString text;
    text.reserve(units + 8);
    while (text.size() < units)
        text += QStringLiteral("[[ ** ");
    return text;
}

// About `units` UTF-16 units of prose with a link, a tag and emphasis now and then.
QString ordinaryNote(qsizetype units)
{
    const QString paragraph = QStringLiteral(
        "The garden plan for spring needs a look at [[Seeds]] and the **watering** schedule. "
        "Compare it with [[Plan|last year's plan]] before ordering #garden/beds supplies.\n\n");
    QString text;
    text.reserve(units + paragraph.size());
    while (text.size() < units)
        text += paragraph;
    return text.left(units);
}

TovelNote noteWith(const QString &body)
{
    return TovelNote(QStringLiteral("Scan.md"), QStringLiteral("/v/Scan.md"), {}, body);
}

void scanNote(benchmark::State &state, const QString &body)
{
    const QList<TovelNote> notes{noteWith(body)};
    for (auto _ : state)
        benchmark::DoNotOptimize(NoteIndex(notes).outgoingLinks().size());
    state.SetBytesProcessed(state.iterations() * body.size() * 2);
}

// The full parse, splitter included. The parse keeps the last few trees by text, so the runs
// rotate through more variants than it keeps.
void parseNote(benchmark::State &state, const QString &body)
{
    QStringList variants;
    for (int i = 0; i <= TovelMarkdown::cacheCapacity; ++i)
        variants.append(body + QString(i + 1, u'x'));
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TovelMarkdown::parse(variants[i++ % variants.size()]).children.size());
    state.SetBytesProcessed(state.iterations() * body.size() * 2);
}

} // namespace

static void BM_MarkdownParseOpeners(benchmark::State &state)
{
    parseNote(state, openersNote(state.range(0)));
}
BENCHMARK(BM_MarkdownParseOpeners)->Arg(45000)->Arg(90000)->Unit(benchmark::kMillisecond);

static void BM_MarkdownParseOrdinary(benchmark::State &state)
{
    parseNote(state, ordinaryNote(state.range(0)));
}
BENCHMARK(BM_MarkdownParseOrdinary)->Arg(45000)->Arg(90000)->Unit(benchmark::kMillisecond);

// The CommonMark parse alone, without the application's own syntax, to tell the two apart.
static void BM_CommonMarkParseOpeners(benchmark::State &state)
{
    const QString body = openersNote(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownParser::parse(body, MarkdownParser::gfmExtensions(), true).children.size());
    state.SetBytesProcessed(state.iterations() * body.size() * 2);
}
BENCHMARK(BM_CommonMarkParseOpeners)->Arg(45000)->Arg(90000)->Unit(benchmark::kMillisecond);

static void BM_NoteIndexScanOpeners(benchmark::State &state)
{
    scanNote(state, openersNote(state.range(0)));
}
BENCHMARK(BM_NoteIndexScanOpeners)->Arg(45000)->Arg(90000)->Unit(benchmark::kMillisecond);

static void BM_NoteIndexScanOrdinary(benchmark::State &state)
{
    scanNote(state, ordinaryNote(state.range(0)));
}
BENCHMARK(BM_NoteIndexScanOrdinary)->Arg(45000)->Arg(90000)->Unit(benchmark::kMillisecond);

// The link finder alone over one line of N "[[" that never close.
static void BM_FindLinksUnclosedLine(benchmark::State &state)
{
    const QString line = QStringLiteral("[[").repeated(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TovelParser::findLinks(line).size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindLinksUnclosedLine)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
