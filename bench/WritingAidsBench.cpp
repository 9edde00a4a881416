#include "Shared/WritingAids/WritingAids.h"
#include "Shared/WritingAids/WritingAidsEngine.h"
#include "Shared/WritingAids/Tokenizer.h"
#include "Shared/WritingAids/WritingAidsWordLists.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// Generated prose of about `words` words: headings, paragraphs with list phrases in them, list
// items, quotations and fenced code, with the code's ranges as a caller would exclude them.
struct Prose {
    QString text;
    QList<TextRange> code;
};

Prose prose(int words)
{
    static const QStringList vocabulary = {
        "the", "writer", "walked", "quickly", "to", "a", "very", "old", "house", "and", "it", "was", "finished",
        "at", "the end of the day", "utilize", "really", "I think", "free gift", "notes", "link", "garden",
        "morning", "slowly", "zorp", "thing", "things", "12", "between", "each", "other", "the the"};
    QRandomGenerator random(42);
    Prose made;
    int written = 0;
    int block = 0;
    const auto sentence = [&](int length) {
        QString line;
        for (int i = 0; i < length; ++i) {
            QString word = vocabulary[int(random.bounded(vocabulary.size()))];
            if (i == 0)
                word[0] = word[0].toUpper();
            line += word + (i + 1 < length ? (random.bounded(8) == 0 ? ", " : " ") : ". ");
            written += int(word.count(' ')) + 1;
        }
        return line;
    };
    while (written < words) {
        switch (block++ % 8) {
        case 0:
            made.text += "## Section " + QString::number(block) + "\n\n";
            written += 2;
            break;
        case 3:
            for (int i = 0; i < 4; ++i)
                made.text += "- " + sentence(6 + int(random.bounded(6))) + '\n';
            made.text += '\n';
            break;
        case 5:
            made.text += "> " + sentence(12) + "\n> " + sentence(9) + "\n\n";
            break;
        case 6: {
            const qsizetype start = made.text.size();
            made.text += "```\nlet value = compute(items, 42)\nprint(value)\n```";
            made.code.append(TextRange::fromBounds(start, made.text.size()));
            made.text += "\n\n";
            written += 6;
            break;
        }
        default:
            for (int i = 0; i < 5; ++i)
                made.text += sentence(5 + int(random.bounded(25))) + (i == 2 ? "\n" : "");
            made.text += "\n\n";
        }
    }
    return made;
}

WritingAidsOptions benchOptions(const QString &extra = {})
{
    return WritingAidsOptions(WritingAidsOptions::all().categories,
                              WritingAidsCustomPatterns("zorp\nglimmer of hope\nnotes app\n/\\bthings?\\b/\n/gard[a-z]+/\n" + extra), {});
}

// The controller's road: every block analysed on its own through the entry points, each result
// kept apart as the controller keeps them per block. Returns the number of marks.
qsizetype analyseByBlocks(const Prose &prose, const WritingAidsOptions &options)
{
    QList<WritingAids::Analysis> parts;
    qsizetype marks = 0;
    for (const TextRange &block : WritingAids::blocks(prose.text)) {
        parts.append(WritingAids::analysis(prose.text, block, prose.code, {}, options));
        marks += parts.last().marks.size();
    }
    return marks;
}

} // namespace

// Every block of a note analysed afresh, as after opening it (the engine already built).
static void BM_WritingAidsAnalysis(benchmark::State &state)
{
    const Prose text = prose(int(state.range(0)));
    const WritingAidsOptions options = benchOptions();
    WritingAids::Engine::shared(options);
    qsizetype marks = 0;
    for (auto _ : state)
        marks = analyseByBlocks(text, options);
    state.counters["marks"] = double(marks);
    state.counters["words"] = double(state.range(0));
}
BENCHMARK(BM_WritingAidsAnalysis)->Arg(10'000)->Arg(100'000)->Arg(500'000)->Unit(benchmark::kMillisecond);

// The whole text in one call, for comparison with the block road.
static void BM_WritingAidsAnalysisWhole(benchmark::State &state)
{
    const Prose text = prose(int(state.range(0)));
    const WritingAidsOptions options = benchOptions();
    WritingAids::Engine::shared(options);
    for (auto _ : state)
        benchmark::DoNotOptimize(WritingAids::analysis(text.text, text.code, {}, options));
}
BENCHMARK(BM_WritingAidsAnalysisWhole)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Building the engine over the shipped lists: the first analysis, and each after an options change.
static void BM_WritingAidsEngineBuild(benchmark::State &state)
{
    const WritingAidsWordLists &lists = WritingAidsWordLists::shared();
    const WritingAidsOptions options = benchOptions();
    for (auto _ : state)
        benchmark::DoNotOptimize(WritingAids::Engine(options, lists));
}
BENCHMARK(BM_WritingAidsEngineBuild)->Unit(benchmark::kMillisecond);

static void BM_WritingAidsEngineAfterOptionsChange(benchmark::State &state)
{
    const WritingAidsOptions first = benchOptions();
    const WritingAidsOptions second = benchOptions("another phrase");
    bool flip = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WritingAids::Engine::shared(flip ? first : second));
        flip = !flip;
    }
}
BENCHMARK(BM_WritingAidsEngineAfterOptionsChange)->Unit(benchmark::kMillisecond);

// 10,000 words with and without one expression that backtracks without end: the difference is
// the expressions' budget.
static void BM_WritingAidsCatastrophicExpression(benchmark::State &state)
{
    Prose text = prose(10'000);
    text.text += "\n\nA last line with a long run " + QString(40, 'a') + "!\n";
    const WritingAidsOptions options = benchOptions(state.range(0) ? "/(a+)+$/" : "");
    WritingAids::Engine::shared(options);
    for (auto _ : state)
        benchmark::DoNotOptimize(WritingAids::analysis(text.text, text.code, {}, options));
}
BENCHMARK(BM_WritingAidsCatastrophicExpression)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every word check, count and ignore key rests on the tokens of the paragraph being analysed.
static void BM_WritingAidsTokenizeMegabyte(benchmark::State &state)
{
    QString prose;
    while (prose.size() < 512 * 1024) // 1 MB of UTF-16
        prose += QStringLiteral("It's a well-known fact, in order to succeed, that naïve writers don’t re-read "
                                "their 3.5 drafts; they simply begin again. ");
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokenizer::tokens(prose, 0, prose.size()));
    state.SetBytesProcessed(state.iterations() * prose.size() * 2);
}
BENCHMARK(BM_WritingAidsTokenizeMegabyte)->Unit(benchmark::kMillisecond);

// What the first analysis of a session pays before it can check anything.
static void BM_WritingAidsFirstWordListLoad(benchmark::State &state)
{
    const std::optional<QString> bundle = WritingAidsWordLists::locateBundle();
    for (auto _ : state)
        benchmark::DoNotOptimize(WritingAidsWordLists::load(bundle));
}
BENCHMARK(BM_WritingAidsFirstWordListLoad)->Unit(benchmark::kMillisecond);
