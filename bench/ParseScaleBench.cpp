#include "BenchSupport.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <vector>

// Parse speed and memory against cmark-gfm alone, and how parse, note index and full-text build
// grow with the size of a pathological note.

namespace {

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Bytes the allocator holds for the program right now, every arena and the mapped blocks included.
qint64 allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// cmark-gfm alone, as the application calls it: source positions, footnotes and the same four
// extensions, on text already in UTF-8. Returns the document, which the caller frees.
cmark_node *cmarkParse(const QByteArray &utf8)
{
    static const bool registered = (cmark_gfm_core_extensions_ensure_registered(), true);
    Q_UNUSED(registered);
    static const QList<QByteArray> names = [] {
        QList<QByteArray> list;
        for (const QString &name : MarkdownParser::gfmExtensions())
            list.append(name.toUtf8());
        return list;
    }();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_FOOTNOTES);
    for (const QByteArray &name : names) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name.constData()))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.constData(), std::size_t(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    return document;
}

struct VaultTexts {
    QStringList texts;
    QList<QByteArray> utf8;
    qint64 bytes = 0;
};

// Every Markdown note's body, as the editor and the reader parse it.
const VaultTexts &vaultTexts(int noteCount)
{
    static QHash<int, VaultTexts> made;
    auto found = made.find(noteCount);
    if (found != made.end())
        return *found;
    VaultTexts result;
    for (const TovelNote &note : BenchSupport::benchNotes(noteCount)) {
        if (note.isCanvas() || note.isDocument())
            continue;
        result.texts.append(note.body);
        result.utf8.append(note.body.toUtf8());
        result.bytes += result.utf8.last().size();
    }
    return *made.insert(noteCount, result);
}

// ---- The three pathological notes, at a scale -------------------------------------------------

// A table of many columns: a header, the delimiter row and two body rows.
QString wideTable(int scale)
{
    const int columns = 400 * scale;
    QString header, delimiter, first, second;
    for (int c = 0; c < columns; ++c) {
        header += QStringLiteral("| h%1 ").arg(c);
        delimiter += QStringLiteral("|---");
        first += QStringLiteral("| v%1 ").arg(c);
        second += QStringLiteral("| *w* ");
    }
    return header + QStringLiteral("|\n") + delimiter + QStringLiteral("|\n") + first + QStringLiteral("|\n") + second
        + QStringLiteral("|\n");
}

// One line of prose with marks, links, tags and highlights in it, and no line break.
QString longLine(int scale)
{
    static const QString words = QStringLiteral(
        "Plain words and *emphasis* with **strong** text, `code`, a [[Linked note|link]], #tag and ==marked== "
        "words, [a link](https://example.org) and café 😀 and www.example.com here. ");
    QString line;
    line.reserve(words.size() * 400 * scale + 1);
    for (int i = 0; i < 400 * scale; ++i)
        line += words;
    return line + QLatin1Char('\n');
}

// A frontmatter block with a long "tags" list and a short body.
QString manyTags(int scale)
{
    QString text = QStringLiteral("---\ntitle: Tagged\ntags:\n");
    for (int i = 0; i < 4000 * scale; ++i)
        text += QStringLiteral("  - topic/tag%1\n").arg(i);
    return text + QStringLiteral("---\nA short body with #inline and #topic/tag1.\n");
}

using NoteMaker = QString (*)(int);
const NoteMaker noteMakers[] = {wideTable, longLine, manyTags};
const char *const noteNames[] = {"wide_table", "long_line", "many_tags"};
constexpr int scales[] = {1, 4, 16};

// The best of three runs of `work` in seconds of this thread's CPU time (wall time when `wall`),
// after one run that is not counted. Every scale is measured the same way: a warm best-of-several
// at 1× against a single cold run at 16× would make the ratio say as much about the allocator's
// fresh pages as about the work.
double bestSeconds(bool wall, const std::function<void()> &work)
{
    constexpr int runs = 3;
    work();
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadSeconds();
        work();
        best = std::min(best, wall ? timer.nsecsElapsed() / 1e9 : threadSeconds() - cpu);
    }
    return best;
}

TovelNote noteOf(const QString &fileText)
{
    FrontmatterCodec::Split split = FrontmatterCodec::split(fileText);
    return TovelNote(QStringLiteral("Scale.md"), QStringLiteral("/vault/Scale.md"), std::move(split.frontmatter.values),
                     std::move(split.body), std::nullopt, std::move(split.frontmatter.raw));
}

// Times `step` at 1×, 4× and 16× for one pathological note and reports every figure and the 16×/1×
// ratio; `reference`, when given, is timed beside it and its own ratio reported as "ref_16x_ratio".
void reportScaling(benchmark::State &state, const std::function<double(const QString &, int)> &step,
                   const std::function<double(const QString &, int)> &reference = {})
{
    const int kind = int(state.range(0));
    double seconds[3] = {}, referenceSeconds[3] = {};
    double total = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const QString text = noteMakers[kind](scales[i]);
            seconds[i] = step(text, scales[i]);
            if (reference)
                referenceSeconds[i] = reference(text, scales[i]);
            if (i == 0)
                state.counters["kB_1x"] = double(text.toUtf8().size()) / 1024.0;
        }
        total = seconds[0] + seconds[1] + seconds[2];
        state.SetIterationTime(total);
    }
    state.counters["ms_1x"] = seconds[0] * 1000;
    state.counters["ms_4x"] = seconds[1] * 1000;
    state.counters["ms_16x"] = seconds[2] * 1000;
    state.counters["16x_ratio"] = seconds[2] / seconds[0];
    if (reference) {
        state.counters["ref_ms_1x"] = referenceSeconds[0] * 1000;
        state.counters["ref_ms_16x"] = referenceSeconds[2] * 1000;
        state.counters["ref_16x_ratio"] = referenceSeconds[2] / referenceSeconds[0];
    }
    state.SetLabel(noteNames[kind]);
}

} // namespace

// Every note of the vault parsed to the application's tree on one thread, against cmark-gfm alone
// with the same options and extensions on the same notes' UTF-8 (made beforehand, so the reference
// pays for no conversion). Manual time is ours; "ratio" is ours over cmark-gfm's.
static void BM_ParseVaultAgainstCmark(benchmark::State &state)
{
    const VaultTexts &vault = vaultTexts(int(state.range(0)));
    double ours = 0, raw = 0;
    for (auto _ : state) {
        double start = threadSeconds();
        for (const QString &text : vault.texts)
            benchmark::DoNotOptimize(TovelMarkdown::parse(text));
        const double oursNow = threadSeconds() - start;
        start = threadSeconds();
        for (const QByteArray &utf8 : vault.utf8) {
            cmark_node *document = cmarkParse(utf8);
            benchmark::DoNotOptimize(document);
            cmark_node_free(document);
        }
        raw += threadSeconds() - start;
        ours += oursNow;
        state.SetIterationTime(oursNow);
    }
    state.counters["notes"] = double(vault.texts.size());
    state.counters["MB"] = double(vault.bytes) / (1024.0 * 1024.0);
    state.counters["cmark_ms"] = raw * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / raw;
    state.SetLabel(BenchSupport::benchNotesLabel(int(state.range(0))).toStdString());
}
BENCHMARK(BM_ParseVaultAgainstCmark)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The memory the trees of every note hold, all kept at once, against cmark-gfm's documents of the
// same notes, all kept at once: what the allocator holds after the parse less what it held before.
static void BM_ParseVaultTreeMemory(benchmark::State &state)
{
    const VaultTexts &vault = vaultTexts(int(state.range(0)));
    qint64 oursBytes = 0, rawBytes = 0;
    for (auto _ : state) {
        {
            std::vector<MarkdownNode> trees;
            trees.reserve(std::size_t(vault.texts.size()));
            malloc_trim(0);
            const qint64 before = allocatedBytes();
            for (const QString &text : vault.texts)
                trees.push_back(MarkdownParser::parse(text, MarkdownParser::gfmExtensions(), true));
            oursBytes = allocatedBytes() - before;
        }
        {
            std::vector<cmark_node *> documents;
            documents.reserve(std::size_t(vault.utf8.size()));
            malloc_trim(0);
            const qint64 before = allocatedBytes();
            for (const QByteArray &utf8 : vault.utf8)
                documents.push_back(cmarkParse(utf8));
            rawBytes = allocatedBytes() - before;
            for (cmark_node *document : documents)
                cmark_node_free(document);
        }
    }
    state.counters["tree_MB"] = double(oursBytes) / (1024.0 * 1024.0);
    state.counters["cmark_MB"] = double(rawBytes) / (1024.0 * 1024.0);
    state.counters["ratio"] = double(oursBytes) / double(rawBytes);
    state.SetLabel(BenchSupport::benchNotesLabel(int(state.range(0))).toStdString());
}
BENCHMARK(BM_ParseVaultTreeMemory)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The parse of one pathological note at 1×, 4× and 16× its size, beside cmark-gfm alone on the same
// text: where cmark-gfm's own ratio is far above 16, the growth is the library's.
static void BM_ParseScaling(benchmark::State &state)
{
    reportScaling(
        state,
        [](const QString &text, int) {
            int round = 0;
            return bestSeconds(false, [&] {
                // A new text each run, so that the parse cache never answers.
                benchmark::DoNotOptimize(TovelMarkdown::parse(text + QString::number(++round)));
            });
        },
        [](const QString &text, int) {
            const QByteArray utf8 = text.toUtf8();
            return bestSeconds(false, [&] { cmark_node_free(cmarkParse(utf8)); });
        });
}
BENCHMARK(BM_ParseScaling)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One pathological note (the first argument) parsed at one scale (the second), as often as the
// library asks: for profiles and for callgrind's counts, which want one size at a time.
static void BM_ParseOnePathologicalNote(benchmark::State &state)
{
    const QString text = noteMakers[state.range(0)](int(state.range(1)));
    int round = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TovelMarkdown::parse(text + QString::number(++round)));
    state.SetLabel(noteNames[state.range(0)]);
}
BENCHMARK(BM_ParseOnePathologicalNote)->ArgsProduct({{0, 1, 2}, {1, 16}})->Unit(benchmark::kMillisecond);

// The memory one pathological note's tree holds at 1×, 4× and 16×, beside cmark-gfm's document.
static void BM_ParseScalingMemory(benchmark::State &state)
{
    const int kind = int(state.range(0));
    double ours[3] = {}, raw[3] = {};
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const QString text = noteMakers[kind](scales[i]);
            const QByteArray utf8 = text.toUtf8();
            malloc_trim(0);
            qint64 before = allocatedBytes();
            {
                const MarkdownNode tree = MarkdownParser::parse(text, MarkdownParser::gfmExtensions(), true);
                ours[i] = double(allocatedBytes() - before);
            }
            malloc_trim(0);
            before = allocatedBytes();
            cmark_node *document = cmarkParse(utf8);
            raw[i] = double(allocatedBytes() - before);
            cmark_node_free(document);
        }
    }
    state.counters["tree_MB_16x"] = ours[2] / (1024.0 * 1024.0);
    state.counters["cmark_MB_16x"] = raw[2] / (1024.0 * 1024.0);
    state.counters["tree_16x_ratio"] = ours[2] / ours[0];
    state.counters["cmark_16x_ratio"] = raw[2] / raw[0];
    state.counters["tree_over_cmark"] = ours[2] / raw[2];
    state.SetLabel(noteNames[kind]);
}
BENCHMARK(BM_ParseScalingMemory)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The note index of a vault of the one pathological note: its frontmatter read, then links and
// tags found, at 1×, 4× and 16×.
static void BM_NoteIndexScaling(benchmark::State &state)
{
    reportScaling(state, [](const QString &text, int) {
        return bestSeconds(false, [&] {
            const QList<TovelNote> notes{noteOf(text)};
            benchmark::DoNotOptimize(NoteIndex(notes).tagCounts().size());
        });
    });
}
BENCHMARK(BM_NoteIndexScaling)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The many-tags note's index at one scale (the argument), run as often as the library asks: for
// profiles, and for instruction and cache-miss counts under callgrind, which want one size at a
// time without the note's making (leave "manyTags" out of the collection).
static void BM_NoteIndexManyTags(benchmark::State &state)
{
    const QString text = manyTags(int(state.range(0)));
    for (auto _ : state) {
        const QList<TovelNote> notes{noteOf(text)};
        benchmark::DoNotOptimize(NoteIndex(notes).tagCounts().size());
    }
    state.counters["tags"] = 4000.0 * double(state.range(0));
}
BENCHMARK(BM_NoteIndexManyTags)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// The first full-text build of a vault of the one pathological note, into a fresh database, at 1×,
// 4× and 16× (wall time: the database works on its own queue).
static void BM_FullTextScaling(benchmark::State &state)
{
    reportScaling(state, [](const QString &text, int scale) {
        const QList<TovelNote> notes{noteOf(text)};
        double best = 1e300;
        for (int run = 0; run < (scale >= 16 ? 1 : 3); ++run) {
            QTemporaryDir support;
            qputenv("TOVEL_SUPPORT_DIR", support.path().toLocal8Bit());
            SearchIndex index(QStringLiteral("scale"));
            index.open();
            QElapsedTimer timer;
            timer.start();
            index.rebuild(notes);
            best = std::min(best, timer.nsecsElapsed() / 1e9);
        }
        return best;
    });
}
BENCHMARK(BM_FullTextScaling)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
