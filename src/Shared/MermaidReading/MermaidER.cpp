#include "Shared/MermaidReading/MermaidER.h"

#include "Shared/MermaidReading/MermaidClass.h"
#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidPattern.h"
#include "TovelCore/Support/TextRules.h"

#include <QHash>

namespace {

using EndMark = MermaidScene::Line::EndMark;
using TextRules::trimmedSpacesAndTabs;

#define TOVEL_ER_ENTITY R"((?:"[^"]*"|[\p{L}\p{N}_\-]+(?:\[[^\]]*\])?))"
#define TOVEL_ER_WORDS R"((one or zero|zero or one|one or more|one or many|many\(1\)|1\+|zero or more|zero or many|many\(0\)|0\+|only one|1))"

const Regex &symbolicPattern()
{
    static const Regex regex = MermaidPattern::compiled(QStringLiteral(
        "^(" TOVEL_ER_ENTITY R"()\s*(\|o|\|\||\}o|\}\||o\||o\{|\|\{)(--|\.\.|-\.|\.-)(o\||\|\||o\{|\|\{|\|o|\}o|\}\|)\s*()" TOVEL_ER_ENTITY R"()\s*(?::\s*(.*))?$)"));
    return regex;
}

const Regex &wordedPattern()
{
    static const Regex regex = MermaidPattern::compiled(
        QStringLiteral("^(" TOVEL_ER_ENTITY R"()\s+)" TOVEL_ER_WORDS R"(\s+(to|optionally to)\s+)" TOVEL_ER_WORDS
                       R"(\s+()" TOVEL_ER_ENTITY R"()\s*(?::\s*(.*))?$)"),
        Regex::CaseInsensitive);
    return regex;
}

const Regex &attributePattern()
{
    static const Regex regex = MermaidPattern::compiled(QStringLiteral(
        R"re(^(\S+)\s+(\S+)((?:\s+(?:PK|FK|UK)\s*(?:,\s*(?:PK|FK|UK)\s*)*)?)(?:\s+"([^"]*)")?\s*$)re"));
    return regex;
}

const Regex &entityPattern()
{
    static const Regex regex = MermaidPattern::compiled(QStringLiteral("^" TOVEL_ER_ENTITY "$"));
    return regex;
}

#undef TOVEL_ER_ENTITY
#undef TOVEL_ER_WORDS

bool startsWithAny(const QString &text, std::initializer_list<const char16_t *> prefixes)
{
    for (const char16_t *prefix : prefixes)
        if (text.startsWith(QStringView(prefix)))
            return true;
    return false;
}

struct Reader {
    MermaidGraph graph;
    QHash<QString, QString> aliases;
    QHash<QString, QList<QStringList>> rows;
    // The entity whose attribute block spans the coming lines.
    std::optional<QString> block;

    std::optional<QString> declare(const QString &text)
    {
        QString name = trimmedSpacesAndTabs(text);
        std::optional<QString> alias;
        const qsizetype bracket = name.indexOf(u'[');
        if (bracket >= 0 && name.endsWith(u']')) {
            alias = MermaidFlowchart::clean(name.mid(bracket + 1, name.size() - bracket - 2));
            name = name.left(bracket);
        }
        if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (name.isEmpty())
            return std::nullopt;
        if (!graph.contains(name) && graph.nodes.size() >= MermaidER::maximumNodes)
            return std::nullopt;
        if (alias)
            aliases.insert(name, *alias);
        const QString label = aliases.value(name, name);
        if (graph.contains(name)) {
            MermaidGraph::Node &node = graph.nodes[graph.index.value(name)];
            node.label = label;
            node.shape = MermaidScene::Shape::rectangle;
        } else {
            graph.append(MermaidGraph::Node(name, label));
        }
        return name;
    }

    void relationship(const QString &line, const Regex::Match &match, bool dashed, EndMark start, EndMark end)
    {
        if (graph.edges.size() >= MermaidER::maximumEdges)
            return;
        const std::optional<QString> from = declare(match.captured(line, 1));
        const std::optional<QString> to = declare(match.captured(line, 5));
        if (!from || !to)
            return;
        MermaidGraph::Edge edge(*from, *to);
        edge.arrowAtStart = true;
        edge.arrowAtEnd = true;
        edge.startMark = start;
        edge.endMark = end;
        edge.dashed = dashed;
        const QString label = MermaidFlowchart::clean(match.captured(line, 6));
        if (!label.isEmpty())
            edge.label = label;
        graph.edges.append(edge);
    }

    void attribute(const QString &line)
    {
        const MermaidPattern::Result result = MermaidPattern::match(attributePattern(), line);
        if (!result.match)
            return;
        const Regex::Match &m = *result.match;
        QStringList keys;
        for (const QString &key : m.captured(line, 3).split(u','))
            if (const QString trimmed = trimmedSpacesAndTabs(key); !trimmed.isEmpty())
                keys.append(trimmed);
        rows[*block].append({MermaidClass::generics(m.captured(line, 1)), m.captured(line, 2),
                             keys.join(QStringLiteral(", ")), m.captured(line, 4)});
    }

    void read(const QString &line)
    {
        if (line.isEmpty() || line.startsWith(u"%%"))
            return;
        if (block) {
            if (line == u"}")
                block.reset();
            else
                attribute(line);
            return;
        }
        const QString lower = line.toLower();
        if (lower.startsWith(u"direction ")) {
            graph.direction = MermaidFlowchart::direction(line.mid(10));
            return;
        }
        if (startsWithAny(lower, {u"style ", u"classdef ", u"class ", u"acctitle", u"accdescr", u"title "}))
            return;
        const MermaidPattern::Result symbolic = MermaidPattern::match(symbolicPattern(), line);
        if (symbolic.timedOut)
            return;
        if (symbolic.match) {
            const Regex::Match &m = *symbolic.match;
            relationship(line, m, m.captured(line, 3) != u"--", MermaidER::crowsFoot(m.captured(line, 2)),
                         MermaidER::crowsFoot(m.captured(line, 4)));
            return;
        }
        const MermaidPattern::Result worded = MermaidPattern::match(wordedPattern(), line);
        if (worded.timedOut)
            return;
        if (worded.match) {
            const Regex::Match &m = *worded.match;
            relationship(line, m, m.captured(line, 3).toLower() != u"to",
                         MermaidER::crowsFootOfWords(m.captured(line, 2)),
                         MermaidER::crowsFootOfWords(m.captured(line, 4)));
            return;
        }
        QString entity = line;
        const bool opens = entity.endsWith(u'{');
        if (opens)
            entity = trimmedSpacesAndTabs(entity.chopped(1));
        const MermaidPattern::Result whole = MermaidPattern::match(entityPattern(), entity);
        if (!whole.match)
            return;
        const std::optional<QString> id = declare(entity);
        if (id && opens)
            block = *id;
    }

    void attachTables()
    {
        for (MermaidGraph::Node &node : graph.nodes) {
            const QList<QStringList> entityRows = rows.value(node.id);
            QList<int> kept;
            for (int column = 0; column < 4; ++column)
                if (std::any_of(entityRows.cbegin(), entityRows.cend(),
                                [&](const QStringList &row) { return !row[column].isEmpty(); }))
                    kept.append(column);
            MermaidTable table;
            table.title = node.label;
            MermaidTable::Section section;
            for (const QStringList &row : entityRows) {
                MermaidTable::Row cells;
                for (int column : kept)
                    cells.append(row[column]);
                section.append(cells);
            }
            table.sections = {section};
            for (qsizetype position = 0; position < kept.size(); ++position)
                if (kept[position] == 0 || kept[position] == 3)
                    table.secondaryColumns.insert(int(position));
            node.table = table;
        }
    }
};

} // namespace

std::optional<MermaidGraph> MermaidER::parse(const QStringList &lines)
{
    Reader reader;
    if (!MermaidPattern::readStatements(lines, reader))
        return std::nullopt;
    reader.attachTables();
    return std::move(reader.graph);
}

EndMark MermaidER::crowsFoot(const QString &token)
{
    return EndMark::crowsFoot(token.contains(u'{') || token.contains(u'}'), token.contains(u'o'));
}

EndMark MermaidER::crowsFootOfWords(const QString &words)
{
    const QString lower = words.toLower();
    if (lower == u"one or zero" || lower == u"zero or one")
        return EndMark::crowsFoot(false, true);
    if (lower == u"one or more" || lower == u"one or many" || lower == u"many(1)" || lower == u"1+")
        return EndMark::crowsFoot(true, false);
    if (lower == u"zero or more" || lower == u"zero or many" || lower == u"many(0)" || lower == u"0+")
        return EndMark::crowsFoot(true, true);
    return EndMark::crowsFoot(false, false);
}
