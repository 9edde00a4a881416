/*
 * Reads the statements of a git graph and draws them as commits on horizontal branch lanes.
 * Parsing replays the statements in order against a current branch, as git itself would: each new
 * commit takes the branch's latest commit as parent and becomes the latest in turn. Commits and
 * branches refer to one another by list index, so both lists only grow while reading. Drawing
 * first fixes a y for each branch and an x for each commit, and then derives lanes, links, dots,
 * labels and tags from those two tables.
 */
#include "Shared/MermaidReading/MermaidGit.h"

#include "Shared/MermaidReading/MermaidLayout.h"
#include "Shared/MermaidReading/MermaidNumber.h"
#include "Shared/MermaidReading/MermaidText.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>
#include <cmath>

namespace {

using Kind = MermaidGit::Commit::Kind;
using TextRules::trimmedSpacesAndTabs;

// The quoted form is tried first, so a quoted value may contain spaces; otherwise the value ends
// at the next space. The pattern is built once and kept.
const Regex &attributePattern()
{
    static const Regex regex(QStringLiteral(R"re((id|tag|type|msg|order|parent):\s*("[^"]*"|\S+))re"));
    return regex;
}

// The state of the replay. The current branch always has an entry in the lanes, because it starts
// as "main", registered by the constructor, and changes only to names already registered.
struct Parser {
    MermaidGit::Graph graph;
    QHash<QString, qsizetype> lanes;
    // The latest commit of a branch. A branch is missing here until it has a commit or is forked
    // from a branch that has one.
    QHash<QString, qsizetype> heads;
    // Commits by their written id, for cherry-picks; a repeated id points to the latest commit
    // that used it.
    QHash<QString, qsizetype> ids;
    QString current = QStringLiteral("main");

    Parser()
    {
        graph.branches.append({current, 0});
        lanes.insert(current, 0);
    }

    // Without an order of its own a branch sorts by its creation index. The third branch gets 2,
    // so a later one with order 0.5 lands between the first and the second.
    qsizetype lane(const QString &name, std::optional<double> order)
    {
        if (const auto found = lanes.constFind(name); found != lanes.constEnd())
            return *found;
        const qsizetype index = graph.branches.size();
        graph.branches.append({name, order.value_or(double(index))});
        lanes.insert(name, index);
        return index;
    }

    std::optional<qsizetype> head(const QString &branch) const
    {
        const auto found = heads.constFind(branch);
        return found == heads.constEnd() ? std::nullopt : std::optional<qsizetype>(*found);
    }

    // Callers must collect the parents first: this moves the head of the current branch to the new
    // commit, which would otherwise become its own parent.
    void append(MermaidGit::Commit commit, const QHash<QString, QString> &attributes)
    {
        commit.lane = lanes.value(current);
        graph.commits.append(std::move(commit));
        heads.insert(current, graph.commits.size() - 1);
        if (const auto id = attributes.constFind(QStringLiteral("id")); id != attributes.constEnd())
            ids.insert(*id, graph.commits.size() - 1);
    }

    static std::optional<QString> value(const QHash<QString, QString> &attributes, const char *key)
    {
        const auto found = attributes.constFind(QLatin1String(key));
        return found == attributes.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

    void commit(const QString &rest)
    {
        const QHash<QString, QString> attrs = MermaidGit::attributes(rest);
        MermaidGit::Commit commit;
        const QString type = attrs.value(QStringLiteral("type")).toUpper();
        commit.kind = type == u"REVERSE" ? Kind::reverse : type == u"HIGHLIGHT" ? Kind::highlight : Kind::normal;
        if (const auto parent = head(current))
            commit.parents.append(*parent);
        // The id takes precedence over the message, even when it is an empty text. A message is
        // only shown and cannot be named by a cherry-pick.
        commit.label = value(attrs, "id");
        if (!commit.label)
            commit.label = value(attrs, "msg");
        commit.tag = value(attrs, "tag");
        append(std::move(commit), attrs);
    }

    void branch(const QString &rest)
    {
        const QString name = MermaidGit::argument(rest);
        // A repeated name is ignored completely: it neither changes the order of the existing
        // branch nor switches to it.
        if (name.isEmpty() || lanes.contains(name))
            return;
        std::optional<double> order;
        if (const auto text = value(MermaidGit::attributes(rest), "order")) {
            // Only finite orders: a NaN would leave the lanes without a consistent sort order.
            if (const auto number = MermaidNumber::decimal(*text); number && std::isfinite(*number))
                order = number;
        }
        lane(name, order);
        // The fork point has to be read before the current branch changes. The new branch shares
        // that commit as its head, so its first commit gets it as parent; forked before any
        // commit, the branch starts with a root.
        if (const auto parent = head(current))
            heads.insert(name, *parent);
        current = name;
    }

    void checkout(const QString &rest)
    {
        const QString name = MermaidGit::argument(rest);
        // An unknown name leaves the current branch as it was, so the commits that follow stay on
        // it.
        if (lanes.contains(name))
            current = name;
    }

    void merge(const QString &rest)
    {
        const QString name = MermaidGit::argument(rest);
        if (!lanes.contains(name) || name == current)
            return;
        const QHash<QString, QString> attrs = MermaidGit::attributes(rest);
        MermaidGit::Commit commit;
        if (const auto parent = head(current))
            commit.parents.append(*parent);
        // Just after a fork both branches have the same head, and the merge then keeps a single
        // parent. Otherwise the merged head comes second, which decides how its link is routed in
        // the drawing.
        if (const auto merged = head(name); merged && !commit.parents.contains(*merged))
            commit.parents.append(*merged);
        const QString type = attrs.value(QStringLiteral("type")).toUpper();
        commit.kind = type == u"HIGHLIGHT" ? Kind::highlight : type == u"REVERSE" ? Kind::reverse : Kind::merge;
        commit.label = value(attrs, "id");
        commit.tag = value(attrs, "tag");
        append(std::move(commit), attrs);
    }

    void cherryPick(const QString &rest)
    {
        const QHash<QString, QString> attrs = MermaidGit::attributes(rest);
        const auto id = value(attrs, "id");
        // Only ids of commits already read can be copied, so the source always lies to the left of
        // the copy.
        if (!id || !ids.contains(*id))
            return;
        MermaidGit::Commit commit;
        commit.kind = Kind::cherryPick;
        commit.label = QStringLiteral("cherry-pick: ") + *id;
        if (const auto parent = head(current))
            commit.parents.append(*parent);
        commit.tag = value(attrs, "tag");
        // The source is kept apart from the parents, because its link is drawn dashed.
        commit.cherryFrom = ids.value(*id);
        // The copy's own id is not recorded.
        append(std::move(commit), {});
    }

    void read(const QString &line)
    {
        // Keywords are matched in lower case, but the arguments are cut from the original line,
        // since branch names and ids are case-sensitive.
        const QString lower = line.toLower();
        if (lower == u"commit" || lower.startsWith(u"commit "))
            commit(line.mid(6));
        else if (lower.startsWith(u"branch "))
            branch(line.mid(7));
        else if (lower.startsWith(u"checkout ") || lower.startsWith(u"switch "))
            checkout(line.mid(line.indexOf(u' ')));
        else if (lower.startsWith(u"merge "))
            merge(line.mid(6));
        else if (lower.startsWith(u"cherry-pick "))
            cherryPick(line.mid(12));
    }
};

} // namespace

QString MermaidGit::argument(const QString &text)
{
    const QString trimmed = trimmedSpacesAndTabs(text);
    if (trimmed.startsWith(u'"')) {
        const qsizetype close = trimmed.indexOf(u'"', 1);
        if (close > 0)
            return trimmed.mid(1, close - 1);
    }
    // Also reached when a quote is never closed: the first word is then returned with its quote.
    // Blank text gives an empty name, which no branch can have.
    return trimmed.split(u' ', Qt::SkipEmptyParts).value(0);
}

QHash<QString, QString> MermaidGit::attributes(const QString &text)
{
    QHash<QString, QString> result;
    for (const Regex::Match &match : attributePattern().matches(text)) {
        QString value = match.captured(text, 2);
        // The size check keeps a lone quote character as it is, since it would count as both the
        // opening and the closing one.
        if (value.size() > 1 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        result.insert(match.captured(text, 1).toLower(), value);
    }
    return result;
}

std::optional<MermaidGit::Graph> MermaidGit::parse(const QStringList &lines)
{
    Parser parser;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = trimmedSpacesAndTabs(lines[i]);
        // Once the maximum is reached the remaining lines are skipped, branch statements included,
        // and the graph read so far is drawn.
        if (line.isEmpty() || line.startsWith(u"%%") || parser.graph.commits.size() >= maximumCommits)
            continue;
        parser.read(line);
    }
    if (parser.graph.commits.isEmpty())
        return std::nullopt;
    return std::move(parser.graph);
}

std::optional<MermaidScene> MermaidGit::scene(const QStringList &lines, const MermaidStyle &style)
{
    const std::optional<Graph> parsed = parse(lines);
    if (!parsed)
        return std::nullopt;
    const Graph &graph = *parsed;
    const Font regular = MermaidText::systemFont(style.fontSize);
    const Font small = MermaidText::systemFont(std::max<qreal>(style.fontSize - 2, 9));

    // Rows by (order, lane).
    QList<qsizetype> sorted(graph.branches.size());
    for (qsizetype b = 0; b < sorted.size(); ++b)
        sorted[b] = b;
    // Stable, so that branches with equal orders keep their order of creation.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](qsizetype a, qsizetype b) { return graph.branches[a].second < graph.branches[b].second; });
    const bool anyTag = std::any_of(graph.commits.begin(), graph.commits.end(), [](const Commit &c) { return c.tag.has_value(); });
    const qreal spacing = anyTag ? 78 : 56;
    const qreal start = anyTag ? 52 : 30;
    QList<qreal> laneY(graph.branches.size());
    // Turns rows back into branch indices. Orders 0, 3, 1 sort the branches as 0, 2, 1; without
    // tags branch 2 then lies at 86 and branch 1 at 142.
    for (qsizetype row = 0; row < sorted.size(); ++row)
        laneY[sorted[row]] = qreal(row) * spacing + start;

    qreal nameColumn = 0;
    for (const auto &branch : graph.branches)
        nameColumn = std::max(nameColumn, MermaidText::size(branch.first, regular).width());
    nameColumn += 20;

    QList<qreal> xs(graph.commits.size());
    qreal previousHalf = 0;
    for (qsizetype i = 0; i < graph.commits.size(); ++i) {
        const Commit &commit = graph.commits[i];
        // Each commit has its own column, whatever its lane, as wide as the larger of its label
        // and its tag with padding. Half widths of 30 and 25 put two centres 30 + 25 + 14 = 69
        // apart; narrow ones stay 44 apart.
        qreal w = commit.label ? MermaidText::size(*commit.label, small).width() : 0;
        if (commit.tag)
            w = std::max(w, MermaidText::size(*commit.tag, regular).width() + 16);
        const qreal half = w > 0 ? w / 2 : 0;
        xs[i] = i == 0 ? 16 + nameColumn + 30 : xs[i - 1] + std::max<qreal>(previousHalf + half + 14, 44);
        previousHalf = half;
    }
    // Taking the last position needs at least one commit, which parsing guarantees.
    const qreal lineEnd = xs.last() + std::max<qreal>(20, previousHalf) + 10;

    MermaidScene scene;
    const QFontMetricsF metrics = MermaidText::metrics(regular);
    const qreal nameHeight = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()) + 10;
    for (qsizetype b = 0; b < graph.branches.size(); ++b) {
        MermaidScene::Line lane{{QPointF(16 + nameColumn + 6, laneY[b]), QPointF(lineEnd, laneY[b])}};
        lane.dashed = true;
        lane.faint = true;
        lane.arrowAtEnd = false;
        scene.lines.append(lane);
        MermaidScene::Box name{QRectF(16, laneY[b] - nameHeight / 2, nameColumn, nameHeight), MermaidScene::Shape::rounded,
                               graph.branches[b].first};
        // The colour follows the creation index, not the row, so it matches the commits and links
        // of the branch even when an order moves its lane.
        name.tint = int(b);
        scene.boxes.append(name);
    }

    const auto point = [&](qsizetype i) { return QPointF(xs[i], laneY[graph.commits[i].lane]); };
    for (qsizetype i = 0; i < graph.commits.size(); ++i) {
        const Commit &commit = graph.commits[i];
        const QPointF c = point(i);
        for (qsizetype k = 0; k < commit.parents.size(); ++k) {
            const QPointF p = point(commit.parents[k]);
            QList<QPointF> points{p, c};
            // A link to the first parent changes lane at the parent, a link to a merged one at the
            // merge. From (100, 30) to (188, 86) the corner is (100, 86) in the first case and
            // (188, 30) in the second.
            if (p.y() != c.y())
                points = k == 0 ? QList<QPointF>{p, QPointF(p.x(), c.y()), c} : QList<QPointF>{p, QPointF(c.x(), p.y()), c};
            MermaidScene::Line line{points};
            line.arrowAtEnd = false;
            line.colourIndex = int(commit.lane);
            scene.lines.append(line);
        }
        if (commit.cherryFrom) {
            const QPointF s = point(*commit.cherryFrom);
            MermaidScene::Line line{{s, QPointF(s.x(), c.y()), c}};
            line.dashed = true;
            line.faint = true;
            line.arrowAtEnd = false;
            scene.lines.append(line);
        }
    }

    for (qsizetype i = 0; i < graph.commits.size(); ++i) {
        const Commit &commit = graph.commits[i];
        const QPointF c = point(i);
        const int lane = int(commit.lane);
        const qreal r = commit.kind == Kind::merge ? 8 : 7;
        const QRectF frame(c.x() - r, c.y() - r, 2 * r, 2 * r);
        // There is no default case: a new kind of commit needs its own mark here, or it would be
        // drawn without one.
        switch (commit.kind) {
        case Kind::normal:
        case Kind::reverse: {
            MermaidScene::Box dot{frame, MermaidScene::Shape::circle, QString()};
            dot.fillIndex = lane;
            scene.boxes.append(dot);
            if (commit.kind == Kind::reverse) {
                // Inset by 4 on each side, which leaves a circle 6 across inside the dot of 14.
                MermaidScene::Box inner{frame.adjusted(4, 4, -4, -4), MermaidScene::Shape::circle, QString()};
                inner.tint = lane;
                scene.boxes.append(inner);
            }
            break;
        }
        case Kind::highlight: {
            MermaidScene::Box square{frame, MermaidScene::Shape::rectangle, QString()};
            square.fillIndex = lane;
            scene.boxes.append(square);
            break;
        }
        case Kind::merge:
        case Kind::cherryPick: {
            MermaidScene::Box ring{frame, MermaidScene::Shape::circle, QString()};
            ring.tint = lane;
            ring.strong = true;
            scene.boxes.append(ring);
            break;
        }
        }
        if (commit.label && !commit.label->isEmpty()) {
            MermaidScene::Label label{*commit.label, QPointF(c.x(), c.y() + r + 4)};
            label.secondary = true;
            label.small = true;
            scene.labels.append(label);
        }
        if (commit.tag && !commit.tag->isEmpty()) {
            const QSizeF t = MermaidText::size(*commit.tag, regular);
            // The box ends 8 above the mark, where the stem begins. For a commit at y 52 with
            // radius 7 and text 16 high, the box reaches from 15 to 37 and the stem from 37 to 45.
            scene.boxes.append(MermaidScene::Box{
                QRectF(c.x() - t.width() / 2 - 8, c.y() - r - 14 - t.height(), t.width() + 16, t.height() + 6),
                MermaidScene::Shape::rounded, *commit.tag});
            MermaidScene::Line stem{{QPointF(c.x(), c.y() - r - 8), QPointF(c.x(), c.y() - r)}};
            stem.dashed = true;
            stem.faint = true;
            stem.arrowAtEnd = false;
            scene.lines.append(stem);
        }
    }
    return MermaidLayout::fitted(scene, regular);
}
