#include "Shared/MermaidReading/Mermaid.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// A flowchart of `nodes` nodes: about 1.5 edges per node, mostly to recent nodes and one in
// twenty from far back (long edges), every seventh edge labelled, every fifty nodes a subgraph.
QString flowchart(int nodes)
{
    std::mt19937 random(2026);
    static const char *const shapes[] = {"[", "]", "(", ")", "{", "}", "([", "])", "((", "))", "[[", "]]"};
    QStringList lines{QStringLiteral("flowchart TD")};
    int edges = 0;
    const auto edge = [&](int from, int to) {
        const QString arrow = ++edges % 7 == 0 ? QStringLiteral("-->|step %1|").arg(edges) : QStringLiteral("-->");
        lines.append(QStringLiteral("    N%1 %2 N%3").arg(from).arg(arrow).arg(to));
    };
    for (int i = 0; i < nodes; ++i) {
        if (i % 50 == 0)
            lines.append(QStringLiteral("subgraph group%1 [Group %1]").arg(i / 50));
        const int shape = int(random() % 6) * 2;
        lines.append(QStringLiteral("    N%1%2Node number %1%3").arg(i).arg(QLatin1String(shapes[shape]),
                                                                       QLatin1String(shapes[shape + 1])));
        if (i > 0)
            edge(std::max(0, i - 1 - int(random() % 8)), i);
        if (i > 1 && random() % 2 == 0) {
            const int back = random() % 20 == 0 ? int(random() % i) : std::max(0, i - 2 - int(random() % 12));
            edge(back, i);
        }
        if (i % 50 == 49)
            lines.append(QStringLiteral("end"));
    }
    return lines.join(u'\n');
}

void BM_MermaidFlowchartScene(benchmark::State &state)
{
    const QString source = flowchart(int(state.range(0)));
    for (auto _ : state) {
        const auto scene = Mermaid::scene(source, MermaidStyle::print());
        if (!scene)
            state.SkipWithError("no scene");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_MermaidFlowchartScene)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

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

} // namespace
