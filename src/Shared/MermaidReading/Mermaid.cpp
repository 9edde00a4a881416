/*
 * Turns the source of a diagram into a scene: the text is split and cleaned, the first word of the
 * header picks a builder from a table, and the builder gets the cleaned lines and the style.
 * Flowchart, state, class and entity relationship diagrams are parsed into a graph that
 * MermaidLayout then arranges, while the other kinds go straight to their own module. An absent
 * result at one step ends the path and is passed on as absent. The naming of a kind scans the raw
 * source by itself, so it also works for text that gives no scene.
 */
#include "Shared/MermaidReading/Mermaid.h"

#include "Shared/MarkdownSyntax/MarkdownDiagramSyntax.h"

#include "Shared/MermaidReading/MermaidClass.h"
#include "Shared/MermaidReading/MermaidER.h"
#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidGantt.h"
#include "Shared/MermaidReading/MermaidGit.h"
#include "Shared/MermaidReading/MermaidJourney.h"
#include "Shared/MermaidReading/MermaidLayout.h"
#include "Shared/MermaidReading/MermaidMindmap.h"
#include "Shared/MermaidReading/MermaidPie.h"
#include "Shared/MermaidReading/MermaidSequence.h"
#include "Shared/MermaidReading/MermaidState.h"
#include "Shared/MermaidReading/MermaidTimeline.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelCore/Support/TextRules.h"

#include <QHash>
#include <functional>

namespace {

using TextRules::trimmedSpacesAndTabs;

bool isBlank(const QString &line)
{
    return trimmedSpacesAndTabs(line).isEmpty();
}

void dropLeadingBlankLines(QStringList &lines)
{
    qsizetype blank = 0;
    while (blank < lines.size() && isBlank(lines[blank]))
        ++blank;
    lines.remove(0, blank);
}

using Builder = std::function<std::optional<MermaidScene>(const QStringList &, const MermaidStyle &)>;

// The shared second half of the graph kinds: a parser's refusal passes through, so layout runs
// only on a graph that was read.
std::optional<MermaidScene> graphScene(const std::optional<MermaidGraph> &graph, const MermaidStyle &style)
{
    if (!graph)
        return std::nullopt;
    return MermaidLayout::scene(*graph, style);
}

std::optional<MermaidScene> flowchart(const QStringList &lines, const MermaidStyle &style)
{
    return graphScene(MermaidFlowchart::parse(lines), style);
}

std::optional<MermaidScene> stateDiagram(const QStringList &lines, const MermaidStyle &style)
{
    return graphScene(MermaidState::parse(lines), style);
}

std::optional<MermaidScene> classDiagram(const QStringList &lines, const MermaidStyle &style)
{
    return graphScene(MermaidClass::parse(lines), style);
}

std::optional<MermaidScene> entityRelationship(const QStringList &lines, const MermaidStyle &style)
{
    return graphScene(MermaidER::parse(lines), style);
}

const QHash<QString, Builder> &builders()
{
    // Keys are lower case because kindWord() lowers the header's word; a key with a capital would
    // never be found. The table is built on first use and then only read.
    static const QHash<QString, Builder> table{
        {QStringLiteral("graph"), flowchart},
        {QStringLiteral("flowchart"), flowchart},
        {QStringLiteral("flowchart-elk"), flowchart},
        {QStringLiteral("statediagram"), stateDiagram},
        {QStringLiteral("statediagram-v2"), stateDiagram},
        {QStringLiteral("classdiagram"), classDiagram},
        {QStringLiteral("classdiagram-v2"), classDiagram},
        {QStringLiteral("erdiagram"), entityRelationship},
        {QStringLiteral("sequencediagram"), MermaidSequence::scene},
        {QStringLiteral("pie"), MermaidPie::scene},
        {QStringLiteral("gantt"), MermaidGantt::scene},
        {QStringLiteral("gitgraph"), MermaidGit::scene},
        {QStringLiteral("mindmap"), MermaidMindmap::scene},
        {QStringLiteral("timeline"), MermaidTimeline::scene},
        {QStringLiteral("journey"), MermaidJourney::scene},
    };
    return table;
}

} // namespace

QStringList Mermaid::lines(const QString &source)
{
    QStringList result;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < source.size()) {
        if (TextLines::isLineSeparator(source[i])) {
            result.append(source.mid(start, i - start));
            // The whole terminator is stepped over, so that "a", CRLF, "b" gives two lines and not
            // an empty one between them.
            i += TextLines::terminatorLength(source, i, true);
            start = i;
        } else {
            ++i;
        }
    }
    // The rest after the last break is added even when empty: "a" with a closing line feed gives
    // "a" and "", and an empty source gives one empty line.
    result.append(source.mid(start));
    return result;
}

std::optional<QStringList> Mermaid::cleanedLines(const QString &source)
{
    QStringList kept;
    for (QString line : lines(source)) {
        line.replace(u'\t', QStringLiteral("    "));
        // Comments go before the front matter is looked for, so one above the opening "---" does
        // not hide it. A "%%" after other text on its line stays.
        if (!trimmedSpacesAndTabs(line).startsWith(u"%%"))
            kept.append(line);
    }
    dropLeadingBlankLines(kept);
    if (!kept.isEmpty() && trimmedSpacesAndTabs(kept.first()) == u"---") {
        // Without a closing "---" nothing is removed, and the opening one stays as a header that
        // matches no builder.
        for (qsizetype i = 1; i < kept.size(); ++i) {
            if (trimmedSpacesAndTabs(kept[i]) == u"---") {
                // Both markers go with what they enclose: with the closing one at index 2, three
                // lines are removed.
                kept.remove(0, i + 1);
                break;
            }
        }
    }
    dropLeadingBlankLines(kept);
    if (kept.isEmpty())
        return std::nullopt;
    // Only the header loses its indentation; the later lines keep theirs for the parsers.
    kept.first() = trimmedSpacesAndTabs(kept.first());
    // Counted after cleaning, so comments and front matter do not use up the limit, but blank
    // lines inside the diagram do.
    if (kept.size() > maximumLines)
        return std::nullopt;
    return kept;
}

QString Mermaid::kindWord(const QString &header)
{
    // "gitGraph: x" gives "gitgraph"; a header without words gives an empty string, since value(0)
    // allows an empty list.
    QString word = header.split(u' ', Qt::SkipEmptyParts).value(0).toLower();
    if (word.endsWith(u':'))
        word.chop(1);
    return word;
}

std::optional<MermaidScene> Mermaid::scene(const QString &source, const MermaidStyle &style)
{
    const std::optional<QStringList> cleaned = cleanedLines(source);
    if (!cleaned)
        return std::nullopt;
    const auto builder = builders().constFind(kindWord(cleaned->first()));
    if (builder == builders().constEnd())
        return std::nullopt;
    return (*builder)(*cleaned, style);
}

QString Mermaid::kind(const QString &source)
{
    bool inFrontMatter = false;
    for (const QString &line : lines(source)) {
        const QString trimmed = trimmedSpacesAndTabs(line);
        if (trimmed == u"---") {
            inFrontMatter = !inFrontMatter;
            continue;
        }
        if (inFrontMatter || trimmed.isEmpty() || trimmed.startsWith(u"%%"))
            continue;
        return trimmed.split(u' ', Qt::SkipEmptyParts).value(0);
    }
    return QStringLiteral("diagram");
}

bool Mermaid::isMermaid(const QString &language)
{
    return MarkdownDiagramSyntax::isMermaid(language);
}
