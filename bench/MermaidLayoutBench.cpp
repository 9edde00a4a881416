#include "Shared/MermaidReading/Mermaid.h"

#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Builds the scene of `source` in every iteration; a source that draws nothing is an error.
void drawEachTime(benchmark::State &state, const QString &source)
{
    for (auto _ : state) {
        const auto scene = Mermaid::scene(source, MermaidStyle::print());
        if (!scene)
            state.SkipWithError("no scene");
        benchmark::DoNotOptimize(scene);
    }
}

// A flowchart of `nodes` nodes: about 1.5 edges per node, mostly to recent nodes and one in
// twenty from far back (long edges), every seventh edge labelled, every fifty nodes a subgraph.
// Each node and the edges into it share one line, so 2,000 nodes stay within the line limit. A run
// other than 0 words every label differently, so that none was measured before.
QString flowchart(int nodes, int run = 0)
{
    const QString tail = run ? QStringLiteral(" in run %1").arg(run) : QString();
    std::mt19937 random(2026);
    static const char *const shapes[] = {"[", "]", "(", ")", "{", "}", "([", "])", "((", "))", "[[", "]]"};
    QStringList lines{QStringLiteral("flowchart TD")};
    int edges = 0;
    const auto edge = [&](int from, int to) {
        const QString arrow = ++edges % 7 == 0 ? QStringLiteral("-->|step %1%2|").arg(edges).arg(tail) : QStringLiteral("-->");
        return QStringLiteral("; N%1 %2 N%3").arg(from).arg(arrow).arg(to);
    };
    for (int i = 0; i < nodes; ++i) {
        if (i % 50 == 0)
            lines.append(QStringLiteral("subgraph group%1 [Group %1]").arg(i / 50));
        const int shape = int(random() % 6) * 2;
        QString line = QStringLiteral("    N%1%2Node number %1").arg(i).arg(QLatin1String(shapes[shape])) + tail
                       + QLatin1String(shapes[shape + 1]);
        if (i > 0)
            line += edge(std::max(0, i - 1 - int(random() % 8)), i);
        if (i > 1 && random() % 2 == 0) {
            const int back = random() % 20 == 0 ? int(random() % i) : std::max(0, i - 2 - int(random() % 12));
            line += edge(back, i);
        }
        lines.append(line);
        if (i % 50 == 49)
            lines.append(QStringLiteral("end"));
    }
    return lines.join(u'\n');
}

void BM_MermaidFlowchartScene(benchmark::State &state)
{
    drawEachTime(state, flowchart(int(state.range(0))));
}
BENCHMARK(BM_MermaidFlowchartScene)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same with labels new to the process in every iteration: a diagram laid out for the first
// time, every label measured rather than remembered.
void BM_MermaidFlowchartSceneNewTexts(benchmark::State &state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString source = flowchart(int(state.range(0)), ++run);
        state.ResumeTiming();
        const auto scene = Mermaid::scene(source, MermaidStyle::print());
        if (!scene)
            state.SkipWithError("no scene");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_MermaidFlowchartSceneNewTexts)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// One statement joining 300 nodes to 300 nodes: 90,000 pairs, capped at 20,000 edges.
void BM_MermaidFlowchartDenseList(benchmark::State &state)
{
    QStringList left, right;
    for (int i = 0; i < 300; ++i) {
        left.append(QStringLiteral("A%1").arg(i));
        right.append(QStringLiteral("B%1").arg(i));
    }
    const QString source = QStringLiteral("graph TD\n") + left.join(QStringLiteral(" & ")) + QStringLiteral(" --> ")
                           + right.join(QStringLiteral(" & "));
    for (auto _ : state)
        benchmark::DoNotOptimize(Mermaid::scene(source, MermaidStyle::print()));
}
BENCHMARK(BM_MermaidFlowchartDenseList)->Unit(benchmark::kMillisecond);

// A 5,000-node chain with an edge from its first node to every later one: millions of dummy
// points, refused by the item cap.
void BM_MermaidFlowchartLongEdges(benchmark::State &state)
{
    QStringList chain, later;
    for (int i = 0; i < 5000; ++i) {
        chain.append(QStringLiteral("N%1").arg(i));
        if (i > 0)
            later.append(QStringLiteral("N%1").arg(i));
    }
    const QString source = QStringLiteral("graph TD\n") + chain.join(QStringLiteral("-->")) + QStringLiteral("\nN0 --> ")
                           + later.join(QStringLiteral(" & "));
    for (auto _ : state) {
        const auto scene = Mermaid::scene(source, MermaidStyle::print());
        if (scene)
            state.SkipWithError("the capped drawing was made");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_MermaidFlowchartLongEdges)->Unit(benchmark::kMillisecond);

// 1,000 gantt tasks in 20 sections: durations and "after" chains.
void BM_MermaidGantt1000Tasks(benchmark::State &state)
{
    QStringList lines{QStringLiteral("gantt"), QStringLiteral("dateFormat YYYY-MM-DD"), QStringLiteral("title Plan")};
    for (int i = 0; i < 1000; ++i) {
        if (i % 50 == 0)
            lines.append(QStringLiteral("section Part %1").arg(i / 50));
        if (i % 10 == 0)
            lines.append(QStringLiteral("Task %1 : t%1, 2024-01-%2, %3d").arg(i).arg(1 + i % 28, 2, 10, QChar(u'0')).arg(1 + i % 5));
        else
            lines.append(QStringLiteral("Task %1 : t%1, after t%2, %3d").arg(i).arg(i - 1 - i % 3).arg(1 + i % 4));
    }
    const QString source = lines.join(u'\n');
    drawEachTime(state, source);
}
BENCHMARK(BM_MermaidGantt1000Tasks)->Unit(benchmark::kMillisecond);

// The bounded worst case: 1,000 tasks of 20,000 days each with weekends excluded, every day
// walked.
void BM_MermaidGanttLongestWalks(benchmark::State &state)
{
    QStringList lines{QStringLiteral("gantt"), QStringLiteral("excludes weekends")};
    lines.append(QStringLiteral("First : 2024-01-01, 20000d"));
    for (int i = 1; i < 1000; ++i)
        lines.append(QStringLiteral("Task %1 : 20000d").arg(i));
    const QString source = lines.join(u'\n');
    for (auto _ : state)
        benchmark::DoNotOptimize(Mermaid::scene(source, MermaidStyle::print()));
}
BENCHMARK(BM_MermaidGanttLongestWalks)->Unit(benchmark::kMillisecond);

// 1,000 commits on 20 branches with merges, tags and long labels.
void BM_MermaidGit1000Commits(benchmark::State &state)
{
    QStringList lines{QStringLiteral("gitGraph")};
    for (int b = 1; b < 20; ++b)
        lines.append(QStringLiteral("branch b%1\ncommit id: \"start %1\"\ncheckout main").arg(b));
    int commits = 19;
    for (int i = 0; commits < 1000; ++i) {
        const int b = i % 20;
        lines.append(b == 0 ? QStringLiteral("checkout main") : QStringLiteral("checkout b%1").arg(b));
        if (i % 7 == 6 && b != 0) {
            lines.append(QStringLiteral("merge main tag: \"v%1\"").arg(i));
        } else {
            lines.append(QStringLiteral("commit id: \"c%1 with a longer message\" type: %2").arg(i).arg(i % 5 == 0 ? "HIGHLIGHT" : "NORMAL"));
        }
        ++commits;
    }
    const QString source = lines.join(u'\n');
    drawEachTime(state, source);
}
BENCHMARK(BM_MermaidGit1000Commits)->Unit(benchmark::kMillisecond);

// A mindmap of 1,000 nodes, 10 levels deep.
void BM_MermaidMindmap1000Nodes(benchmark::State &state)
{
    QStringList lines{QStringLiteral("mindmap"), QStringLiteral("root((Centre))")};
    std::mt19937 random(90);
    int depth = 1;
    for (int i = 1; i < 1000; ++i) {
        depth = std::clamp(depth + int(random() % 3) - 1, 1, 10);
        lines.append(QString(depth * 2, u' ') + QStringLiteral("Idea number %1 with some words").arg(i));
    }
    const QString source = lines.join(u'\n');
    drawEachTime(state, source);
}
BENCHMARK(BM_MermaidMindmap1000Nodes)->Unit(benchmark::kMillisecond);

// Just under the item cap: a 5,000-node chain with 38 edges from its first node to its last
// ones, each crossing about 5,000 ranks: about 195,000 items.
void BM_MermaidFlowchartNearItemCap(benchmark::State &state)
{
    QStringList chain, ends;
    for (int i = 0; i < 5000; ++i)
        chain.append(QStringLiteral("N%1").arg(i));
    for (int i = 4962; i < 5000; ++i)
        ends.append(QStringLiteral("N%1").arg(i));
    drawEachTime(state, QStringLiteral("graph TD\n") + chain.join(QStringLiteral("-->")) + QStringLiteral("\nN0 --> ")
                            + ends.join(QStringLiteral(" & ")));
}
BENCHMARK(BM_MermaidFlowchartNearItemCap)->Unit(benchmark::kMillisecond);

} // namespace
