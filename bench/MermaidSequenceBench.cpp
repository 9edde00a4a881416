#include "Shared/MermaidReading/Mermaid.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

// The line limit's worth of a sequence diagram among 50 participants: messages of every kind,
// notes every ninth line, blocks nested three deep with dividers. A run other than 0 words every
// message and note differently, so that none of its texts was measured before.
QString sequence(int run = 0)
{
    const QString tail = run ? QStringLiteral(" in run %1").arg(run) : QString();
    QStringList lines{QStringLiteral("sequenceDiagram"), QStringLiteral("autonumber")};
    static const char *const arrows[] = {"->>", "-->>", "->", "-x", "-)"};
    int depth = 0;
    for (int i = 0; lines.size() < 5000; ++i) {
        const int from = i * 7 % 50, to = (i * 13 + 1) % 50;
        if ((i % 40 == 0 || i % 40 == 5 || i % 40 == 10) && depth < 3) {
            lines.append(QStringLiteral("loop Round %1").arg(i));
            ++depth;
        } else if (i % 40 == 20 && depth > 0) {
            lines.append(QStringLiteral("else retry %1").arg(i));
        } else if ((i % 40 == 30 || i % 40 == 32 || i % 40 == 34) && depth > 0) {
            lines.append(QStringLiteral("end"));
            --depth;
        } else if (i % 9 == 0) {
            lines.append(QStringLiteral("note over P%1,P%2: a note about step %3").arg(from).arg(to).arg(i) + tail);
        } else {
            lines.append(QStringLiteral("P%1%2P%3: message number %4").arg(from).arg(QLatin1String(arrows[i % 5])).arg(to).arg(i)
                         + tail);
        }
    }
    return lines.join(u'\n');
}

QString timeline()
{
    QStringList lines{QStringLiteral("timeline"), QStringLiteral("title A long history")};
    for (int i = 0; i < 300; ++i) {
        if (i % 25 == 0)
            lines.append(QStringLiteral("section Era %1").arg(i / 25));
        lines.append(QStringLiteral("Period number %1 with a title long enough to wrap : the first event of this period, "
                                    "also wrapped : a second event")
                         .arg(i));
    }
    return lines.join(u'\n');
}

QString journey()
{
    QStringList lines{QStringLiteral("journey"), QStringLiteral("title A long day")};
    for (int i = 0; i < 300; ++i) {
        if (i % 20 == 0)
            lines.append(QStringLiteral("section Hour %1").arg(i / 20));
        lines.append(QStringLiteral("Task number %1 of the day: %2: Ann, Ben, Actor %3").arg(i).arg(i % 5 + 1).arg(i % 12));
    }
    return lines.join(u'\n');
}

void BM_MermaidSequenceScene(benchmark::State &state)
{
    const QString source = sequence();
    for (auto _ : state) {
        const auto scene = Mermaid::scene(source, MermaidStyle::print());
        if (!scene)
            state.SkipWithError("no scene");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_MermaidSequenceScene)->Unit(benchmark::kMillisecond);

// The same with texts new to the process in every iteration: the layout of a diagram seen for the
// first time, every text measured rather than remembered.
void BM_MermaidSequenceSceneNewTexts(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString source = sequence(++run);
        state.ResumeTiming();
        const auto scene = Mermaid::scene(source, MermaidStyle::print());
        if (!scene)
            state.SkipWithError("no scene");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_MermaidSequenceSceneNewTexts)->Unit(benchmark::kMillisecond);

// Scene and PNG at scale 3, which the picture cap may lower.
void pngEachTime(benchmark::State &state, const QString &source)
{
    for (auto _ : state) {
        const auto scene = Mermaid::scene(source, MermaidStyle::print());
        if (!scene) {
            state.SkipWithError("no scene");
            break;
        }
        benchmark::DoNotOptimize(scene->png(MermaidStyle::print(), 3));
    }
}

void BM_MermaidSequencePng(benchmark::State &state)
{
    pngEachTime(state, sequence());
}
BENCHMARK(BM_MermaidSequencePng)->Unit(benchmark::kMillisecond);

void BM_MermaidTimelinePng(benchmark::State &state)
{
    pngEachTime(state, timeline());
}
BENCHMARK(BM_MermaidTimelinePng)->Unit(benchmark::kMillisecond);

void BM_MermaidJourneyPng(benchmark::State &state)
{
    pngEachTime(state, journey());
}
BENCHMARK(BM_MermaidJourneyPng)->Unit(benchmark::kMillisecond);

} // namespace
