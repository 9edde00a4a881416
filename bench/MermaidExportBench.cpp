/*
 * Times SVG writing, the lifting of diagram fences out of a note and back, and the building of a
 * large class diagram's scene. All input is generated in memory from fixed seeds and counters, so
 * each run measures the same text, and it is made before the timed loop starts. The fence
 * benchmarks share one generated note: tokenising it yields Markdown and a set of figures, and the
 * substitution takes both, with that Markdown first turned into simple HTML.
 */
#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidFences.h"

#include <QRegularExpression>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// A layered flowchart of `nodes` labelled nodes, each joined to one or two of the nodes just
// before it, one edge in seven labelled, a subgraph every fifty nodes.
QString flowchart(int nodes, unsigned seed = 2026)
{
    // The standard fixes the output of mt19937 for a given seed, and the plain remainders below
    // avoid the distributions, whose results differ between standard libraries.
    std::mt19937 random(seed);
    QStringList lines{QStringLiteral("flowchart TD")};
    for (int i = 0; i < nodes; ++i) {
        if (i % 50 == 0)
            lines.append(QStringLiteral("subgraph g%1 [Group %1]").arg(i / 50));
        QString line = QStringLiteral("  N%1[Node number %1]").arg(i);
        // The edge starts one to six nodes back, held at node 0: for node 3 a remainder of 4 gives
        // -2, so N0. Node 0 has nothing before it and gets no edge.
        if (i > 0)
            line += QStringLiteral("; N%1 %2 N%3")
                        .arg(std::max(0, i - 1 - int(random() % 6)))
                        .arg(i % 7 == 0 ? QStringLiteral("-->|step|") : QStringLiteral("-->"))
                        .arg(i);
        // This second edge starts 2 to 11 nodes back and may repeat the first one's source. The
        // index test comes first, so nodes 0 to 2 draw no number here; swapping the tests would
        // change every later edge.
        if (i > 2 && random() % 2 == 0)
            line += QStringLiteral("; N%1 -.-> N%2").arg(std::max(0, i - 2 - int(random() % 10))).arg(i);
        lines.append(line);
        if (i % 50 == 49)
            lines.append(QStringLiteral("end"));
    }
    return lines.join(u'\n');
}

// The SVG writer alone, over the scene of a large flowchart. For scale, the same scene's picture
// at scale 1 is measured beside it.
void BM_MermaidFlowchartSVG(benchmark::State &state)
{
    const auto scene = Mermaid::scene(flowchart(int(state.range(0))), MermaidStyle::print());
    if (!scene) {
        state.SkipWithError("no scene");
        return;
    }
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString svg = scene->svg(MermaidStyle::print());
        // QString::size() counts UTF-16 units, hence the counter's name.
        bytes = svg.size();
        benchmark::DoNotOptimize(svg);
    }
    state.counters["svg_chars"] = double(bytes);
}
BENCHMARK(BM_MermaidFlowchartSVG)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_MermaidFlowchartPictureReference(benchmark::State &state)
{
    const auto scene = Mermaid::scene(flowchart(int(state.range(0))), MermaidStyle::print());
    if (!scene) {
        state.SkipWithError("no scene");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->image(MermaidStyle::print(), 1));
}
BENCHMARK(BM_MermaidFlowchartPictureReference)->Arg(2000)->Unit(benchmark::kMillisecond);

// About 1 MB of prose with 50 small diagrams of the graph kinds spread through it.
QString exportNote()
{
    const QString prose = QStringLiteral("Some prose with **bold** words, a [[link]] and `code` that runs on for a "
                                         "while so that paragraphs are long enough to matter.\n");
    const QStringList diagrams{
        flowchart(12, 7),
        QStringLiteral("stateDiagram-v2\n[*] --> Idle\nIdle --> Busy : go\nstate Busy {\n  Work --> Rest\n}\n"
                       "Busy --> [*]"),
        QStringLiteral("classDiagram\nAnimal <|-- Duck\nAnimal : +int age\nAnimal : +isMammal() bool\n"
                       "class Duck {\n  +swim()\n}"),
        QStringLiteral("erDiagram\nCUSTOMER ||--o{ ORDER : places\nORDER ||--|{ LINE-ITEM : contains\n"
                       "CUSTOMER {\n  string name PK\n}"),
    };
    QString note;
    note.reserve(1 << 20);
    int diagram = 0;
    // Each round adds 125 lines of 125 characters, 15,625 in all, so some 67 rounds are needed.
    // The first 50 carry a diagram, cycling through the four kinds; the rest are prose only.
    while (note.size() < (1 << 20)) {
        for (int i = 0; i < 125; ++i)
            note += prose;
        if (diagram < 50)
            note += QStringLiteral("\n```mermaid\n") + diagrams[diagram++ % diagrams.size()] + QStringLiteral("\n```\n\n");
    }
    return note;
}

void BM_MermaidFencesTokenised(benchmark::State &state)
{
    const QString note = exportNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(MermaidFences::tokenised(note, MermaidStyle::print(), QStringLiteral("tovel-diagram")));
    state.counters["note_MB"] = double(note.size()) / (1 << 20);
}
BENCHMARK(BM_MermaidFencesTokenised)->Unit(benchmark::kMillisecond);

// The figures put back into HTML the size of the note; the reference is one QString::replace of a
// single key over the same HTML.
void BM_MermaidFencesSubstitute(benchmark::State &state)
{
    const QString note = exportNote();
    const auto [markdown, figures] = MermaidFences::tokenised(note, MermaidStyle::print(), QStringLiteral("tovel-diagram"));
    QString html = markdown;
    // Stands in for a Markdown renderer: only a token alone on its line becomes a paragraph, so
    // MERMAIDDIAGRAMTOKEN3X turns into <p>MERMAIDDIAGRAMTOKEN3X</p>. Without the multiline option,
    // ^ and $ would match only at the ends of the whole text.
    html.replace(QRegularExpression(QStringLiteral("^(MERMAIDDIAGRAMTOKEN\\d+X)$"), QRegularExpression::MultilineOption),
                 QStringLiteral("<p>\\1</p>"));
    for (auto _ : state)
        benchmark::DoNotOptimize(MermaidFences::substitute(figures, html));
    state.counters["figures"] = double(figures.size());
}
BENCHMARK(BM_MermaidFencesSubstitute)->Unit(benchmark::kMillisecond);

void BM_MermaidFencesSubstituteReference(benchmark::State &state)
{
    const QString html = exportNote();
    for (auto _ : state) {
        // The replace works in place, so each iteration starts from its own copy.
        QString copy = html;
        copy.replace(QStringLiteral("<p>MERMAIDDIAGRAMTOKEN0X</p>"), QStringLiteral("figure"));
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_MermaidFencesSubstituteReference)->Unit(benchmark::kMillisecond);

// A class diagram at its limits: 600 classes with members, 1,500 relations.
void BM_MermaidClassAtLimits(benchmark::State &state)
{
    std::mt19937 random(600);
    QStringList lines{QStringLiteral("classDiagram")};
    for (int i = 0; i < 600; ++i)
        lines.append(QStringLiteral("class C%1 {\n  +int field%1\n  +run%1(int n) bool\n}").arg(i));
    static const char *const arrows[] = {"<|--", "*--", "o--", "-->", "..>", "..|>", "--"};
    for (int i = 0; i < 1500; ++i) {
        // The higher number is drawn first, from 1 to 599, then the lower from 0 to one less. No
        // class is joined to itself, and the pairs as written form no cycle.
        const int to = 1 + int(random() % 599);
        const int from = int(random() % to);
        lines.append(QStringLiteral("C%1 %2 C%3 : r%4").arg(from).arg(QLatin1String(arrows[i % 7])).arg(to).arg(i));
    }
    const QString source = lines.join(u'\n');
    for (auto _ : state) {
        // Unlike in the flowchart benchmarks, making the scene from its source is the timed work
        // here.
        const auto scene = Mermaid::scene(source, MermaidStyle::print());
        if (!scene)
            state.SkipWithError("no scene");
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_MermaidClassAtLimits)->Unit(benchmark::kMillisecond);

} // namespace
