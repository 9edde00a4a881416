/*
 * Draws an indented outline as a tree spreading left and right from a central root. The lines
 * become a flat node list with the root at position 0 and each parent before its children; the
 * per-node lists in the scene builder share those positions. Labels are wrapped and measured,
 * subtree heights summed from the leaves up, the root's children shared between two sides, and
 * boxes placed around the origin, in that order because each step reads earlier results.
 * Connectors and boxes are then moved to positive coordinates and handed to the shared margin
 * pass.
 */
#include "Shared/MermaidReading/MermaidMindmap.h"

#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidLayout.h"
#include "Shared/MermaidReading/MermaidText.h"
#include "TovelCore/Support/TextRules.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace {

using Shape = MermaidScene::Shape;
using TextRules::trimmedSpacesAndTabs;

constexpr qreal wrapWidth = 190;
constexpr qreal columnGap = 40;
constexpr qreal siblingGap = 10;
constexpr qreal margin = 16;

struct ShapeSyntax {
    const char16_t *opener;
    const char16_t *closer;
    Shape shape;
};

// Order matters, since the first match wins: the double brackets must come before the single ones,
// or ((a)) would match as rounded with (a) as its text.
constexpr ShapeSyntax shapes[] = {
    {u"((", u"))", Shape::circle}, {u"))", u"((", Shape::stadium}, {u"{{", u"}}", Shape::hexagon},
    {u"(", u")", Shape::rounded},  {u")", u"(", Shape::hexagon},   {u"[", u"]", Shape::rectangle},
};

QSizeF boxSize(Shape shape, QSizeF text)
{
    const qreal w = text.width(), h = text.height();
    switch (shape) {
    case Shape::stadium:
        // Adding the text height to the width leaves room for the ends, which take more space as
        // the label gets taller.
        return {w + h + 22, h + 16};
    case Shape::hexagon:
        return {w + h + 30, h + 16};
    case Shape::circle:
        return {std::max(w, h) + 28, std::max(w, h) + 28};
    default:
        return {std::max<qreal>(44, w + 24), std::max<qreal>(30, h + 14)};
    }
}

// The stacked height of subtrees with a gap between neighbours.
qreal stackHeight(const QList<qsizetype> &children, const QList<qreal> &subtree)
{
    qreal sum = 0;
    for (qsizetype child : children)
        sum += subtree[child];
    // Without this test an empty list would give a height of minus one gap.
    if (children.size() > 1)
        sum += siblingGap * qreal(children.size() - 1);
    return sum;
}

} // namespace

// Strips a class suffix and an icon, then looks for a bracket pair that closes the text. For
// root((Plan)) the opener is at 4, the inner text runs from 6 to 10, and the result is Plan as a
// circle; the id before the opener is dropped.
std::pair<QString, MermaidScene::Shape> MermaidMindmap::label(const QString &line)
{
    QString text = line;
    if (const qsizetype cut = text.indexOf(u":::"); cut >= 0)
        text = text.left(cut);
    text = trimmedSpacesAndTabs(text);
    if (const qsizetype cut = text.indexOf(u"::icon("); cut >= 0)
        text = text.left(cut);
    // Trimmed again because a space left before the icon would make the closer test below fail.
    text = trimmedSpacesAndTabs(text);

    QString inner = text;
    Shape shape = Shape::rounded;
    for (const ShapeSyntax &syntax : shapes) {
        const QStringView opener(syntax.opener), closer(syntax.closer);
        const qsizetype open = text.indexOf(opener);
        if (open < 0 || !text.endsWith(closer))
            continue;
        const qsizetype innerStart = open + opener.size();
        const qsizetype closeStart = text.size() - closer.size();
        // An id holds no space, so "call mum (late)" is kept whole as a plain rounded label
        // instead of being cut to "late".
        if (closeStart < innerStart || text.left(open).contains(u' '))
            continue;
        inner = text.mid(innerStart, closeStart - innerStart);
        shape = syntax.shape;
        break;
    }
    QString cleaned = MermaidFlowchart::clean(inner);
    // The length test keeps a lone backtick, which both starts and ends the text, from counting as
    // a pair.
    if (cleaned.size() > 1 && cleaned.startsWith(u'`') && cleaned.endsWith(u'`'))
        cleaned = cleaned.mid(1, cleaned.size() - 2);
    cleaned.remove(u'*');
    return {cleaned, shape};
}

// Reads from the second line on and finds parents with a stack of open ancestors, whose
// indentations strictly increase. With indentations 2, 4, 6, 4 the last line pops the 6 and the 4,
// leaving the root as its parent. Absent when no line yields a node.
std::optional<QList<MermaidMindmap::Node>> MermaidMindmap::parse(const QStringList &lines)
{
    QList<Node> nodes;
    QList<int> depths;
    // (indentation, node position)
    QList<std::pair<qsizetype, qsizetype>> stack;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString trimmed = trimmedSpacesAndTabs(lines[i]);
        if (trimmed.isEmpty() || trimmed.startsWith(u"%%") || trimmed.startsWith(u"::icon") || trimmed.startsWith(u":::")
            || nodes.size() >= maximumNodes)
            continue;
        qsizetype indentation = 0;
        while (indentation < lines[i].size() && lines[i][indentation] == u' ')
            ++indentation;
        const auto [text, shape] = label(trimmed);
        while (!stack.isEmpty() && stack.last().first >= indentation)
            stack.removeLast();
        if (nodes.isEmpty()) {
            nodes.append({text, shape, {}, std::nullopt});
            depths.append(0);
            stack = {{indentation, 0}};
            continue;
        }
        // The stack is empty when a line is indented no further than the root; it still becomes
        // the root's child, so there is just one tree.
        const qsizetype parent = stack.isEmpty() ? 0 : stack.last().second;
        // A line that is too deep is not pushed, so lines nested under it find this same parent
        // and are dropped as well.
        if (depths[parent] >= maximumDepth)
            continue;
        nodes.append({text, shape, {}, parent});
        depths.append(depths[parent] + 1);
        nodes[parent].children.append(nodes.size() - 1);
        stack.append({indentation, nodes.size() - 1});
    }
    if (nodes.isEmpty())
        return std::nullopt;
    return nodes;
}

std::optional<MermaidScene> MermaidMindmap::scene(const QStringList &lines, const MermaidStyle &style)
{
    const std::optional<QList<Node>> parsed = parse(lines);
    if (!parsed)
        return std::nullopt;
    const QList<Node> &nodes = *parsed;
    const qsizetype count = nodes.size();
    const Font regular = MermaidText::systemFont(style.fontSize);
    const Font rootFont = MermaidText::systemFont(style.fontSize, true);

    QList<QString> texts(count);
    QList<QSizeF> sizes(count);
    for (qsizetype i = 0; i < count; ++i) {
        // The root is drawn bold, so it has to be measured with the bold font to fit its box.
        const Font &font = i == 0 ? rootFont : regular;
        texts[i] = MermaidText::wrap(nodes[i].text, font, wrapWidth);
        sizes[i] = boxSize(nodes[i].shape, MermaidText::size(texts[i], font));
    }
    QList<qreal> subtree(count);
    // Going backwards works because children come after their parent in the list. Two leaves 30
    // high give their parent at least 30 + 10 + 30 = 70.
    for (qsizetype i = count - 1; i >= 0; --i)
        subtree[i] = nodes[i].children.isEmpty() ? sizes[i].height()
                                                  : std::max(sizes[i].height(), stackHeight(nodes[i].children, subtree));

    // Sides: +1 right, -1 left; the first child and ties go right.
    QList<int> side(count, 1), branch(count, 0), depth(count, 0);
    QList<qsizetype> right, left;
    qreal rightTotal = 0, leftTotal = 0;
    for (qsizetype child : nodes[0].children) {
        // Subtrees of 70, 30, 30 and 30 go right, left, left, right: after three, both totals are
        // 80 and the tie goes right.
        if (leftTotal >= rightTotal) {
            right.append(child);
            rightTotal += subtree[child] + siblingGap;
        } else {
            left.append(child);
            leftTotal += subtree[child] + siblingGap;
        }
    }
    // Column widths per (side, depth).
    QHash<std::pair<int, int>, qreal> columns;
    for (qsizetype b = 0; b < nodes[0].children.size(); ++b) {
        const qsizetype child = nodes[0].children[b];
        const int childSide = right.contains(child) ? 1 : -1;
        QList<qsizetype> queue{child};
        depth[child] = 1;
        // Walks the branch level by level; indexing, unlike iterators, stays valid while the queue
        // grows.
        for (qsizetype head = 0; head < queue.size(); ++head) {
            const qsizetype n = queue[head];
            side[n] = childSide;
            branch[n] = int(b);
            qreal &width = columns[{childSide, depth[n]}];
            width = std::max(width, sizes[n].width());
            for (qsizetype grandchild : nodes[n].children) {
                depth[grandchild] = depth[n] + 1;
                queue.append(grandchild);
            }
        }
    }

    QList<QRectF> frames(count);
    frames[0] = QRectF(-sizes[0].width() / 2, -sizes[0].height() / 2, sizes[0].width(), sizes[0].height());
    // Recursion depth is bounded by the parser's level limit.
    std::function<void(qsizetype, qreal)> place = [&](qsizetype node, qreal top) {
        // Distance from the origin to the inner edge of the node's column. With a root 100 wide
        // and a first column 80 wide, depth 1 starts at 90 and depth 2 at 210. Column widths must
        // be final before the first placement.
        qreal g = sizes[0].width() / 2 + columnGap;
        for (int d = 1; d < depth[node]; ++d)
            g += columns.value({side[node], d}) + columnGap;
        const QSizeF size = sizes[node];
        const qreal x = side[node] > 0 ? g : -g - size.width();
        frames[node] = QRectF(x, top + (subtree[node] - size.height()) / 2, size.width(), size.height());
        // Centres the children when their own box is the taller: a box 60 high with a stack of 30
        // starts them 15 lower.
        qreal y = top + (subtree[node] - stackHeight(nodes[node].children, subtree)) / 2;
        for (qsizetype child : nodes[node].children) {
            place(child, y);
            y += subtree[child] + siblingGap;
        }
    };
    for (const QList<qsizetype> *children : {&right, &left}) {
        qreal top = -stackHeight(*children, subtree) / 2;
        for (qsizetype child : *children) {
            place(child, top);
            top += subtree[child] + siblingGap;
        }
    }

    MermaidScene scene;
    for (qsizetype i = 1; i < count; ++i) {
        const QRectF &parent = frames[*nodes[i].parent];
        const QRectF &child = frames[i];
        // The child's side decides, not the parent's, because the root counts as right yet also
        // has children on the left.
        const QPointF from(side[i] > 0 ? parent.right() : parent.left(), parent.center().y());
        const QPointF to(side[i] > 0 ? child.left() : child.right(), child.center().y());
        QList<QPointF> points{from, to};
        if (std::abs(from.y() - to.y()) >= 1) {
            const qreal middle = (from.x() + to.x()) / 2;
            points = {from, QPointF(middle, from.y()), QPointF(middle, to.y()), to};
        }
        MermaidScene::Line line{points};
        line.arrowAtEnd = false;
        line.colourIndex = branch[i];
        scene.lines.append(line);
    }
    for (qsizetype i = 0; i < count; ++i) {
        MermaidScene::Box box{frames[i], nodes[i].shape, texts[i]};
        if (i == 0)
            box.labelBold = true;
        else
            box.tint = branch[i];
        scene.boxes.append(box);
    }

    qreal minX = frames[0].left(), minY = frames[0].top();
    for (const QRectF &frame : frames) {
        minX = std::min(minX, frame.left());
        minY = std::min(minY, frame.top());
    }
    // The root was centred on the origin, so the left and upper boxes have negative coordinates; a
    // leftmost edge at -250 gives a shift of 266.
    const QPointF shift(margin - minX, margin - minY);
    for (MermaidScene::Box &box : scene.boxes)
        box.frame.translate(shift);
    for (MermaidScene::Line &line : scene.lines)
        for (QPointF &point : line.points)
            point += shift;
    return MermaidLayout::fitted(scene, regular);
}
