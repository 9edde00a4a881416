#include "Shared/CanvasKit/CanvasDocument.h"

#include "Shared/CanvasKit/CanvasRects.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

const QString idKey = QStringLiteral("id");
const QString typeKey = QStringLiteral("type");
const QString xKey = QStringLiteral("x");
const QString yKey = QStringLiteral("y");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");
const QString textKey = QStringLiteral("text");
const QString colorKey = QStringLiteral("color");
const QString captionKey = QStringLiteral("caption");
const QString labelKey = QStringLiteral("label");
const QString styleAttributesKey = QStringLiteral("styleAttributes");
const QString shapeKey = QStringLiteral("shape");
const QString fromNodeKey = QStringLiteral("fromNode");
const QString toNodeKey = QStringLiteral("toNode");
const QString fromSideKey = QStringLiteral("fromSide");
const QString toSideKey = QStringLiteral("toSide");
const QString fromEndKey = QStringLiteral("fromEnd");
const QString toEndKey = QStringLiteral("toEnd");

// A frame as the file stores it.
struct WholeFrame {
    qint64 x = 0;
    qint64 y = 0;
    qint64 width = 1;
    qint64 height = 1;
};

// Rounded half away from zero. A value that is not finite, or lies outside the 64-bit integers
// once rounded, has no whole number: converting it would be undefined.
std::optional<qint64> wholeNumber(double value)
{
    const double rounded = std::round(value);
    // -2^63 and 2^63 are exact doubles; every double in [-2^63, 2^63) converts. NaN fails both.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        return std::nullopt;
    return qint64(rounded);
}

std::optional<WholeFrame> normalised(const QRectF &frame)
{
    const auto x = wholeNumber(frame.x());
    const auto y = wholeNumber(frame.y());
    const auto width = wholeNumber(frame.width());
    const auto height = wholeNumber(frame.height());
    if (!x || !y || !width || !height)
        return std::nullopt;
    return WholeFrame{*x, *y, std::max<qint64>(*width, 1), std::max<qint64>(*height, 1)};
}

void writeFrame(QJsonObject &raw, const WholeFrame &frame)
{
    raw.insert(xKey, frame.x);
    raw.insert(yKey, frame.y);
    raw.insert(widthKey, frame.width);
    raw.insert(heightKey, frame.height);
}

// True when the stored value is a number (true and false count as 1 and 0, as the readers take
// them) whose whole part is `value`. The fraction is dropped as a double, so that any stored
// number compares without a conversion to an integer type.
bool storedWholeEquals(const QJsonObject &raw, const QString &key, qint64 value)
{
    const QJsonValue stored = raw.value(key);
    double number = 0;
    if (stored.isDouble())
        number = stored.toDouble();
    else if (stored.isBool())
        number = stored.toBool() ? 1 : 0;
    else
        return false;
    return std::trunc(number) == double(value);
}

// Sets or clears an optional text key by the rules every such key follows: present texts are
// never empty by the key's own test, and a value that is not a text is left alone by a clear.
bool setOptionalText(QJsonObject &raw, const QString &key, const QString &value, bool empty)
{
    const QJsonValue stored = raw.value(key);
    if (stored.isString()) {
        if (empty) {
            raw.remove(key);
            return true;
        }
        if (stored.toString() == value)
            return false;
        raw.insert(key, value);
        return true;
    }
    if (empty)
        return false;
    raw.insert(key, value);
    return true;
}

bool isEmptyColor(const std::optional<QString> &color) { return !color || color->isEmpty(); }

// An id an inserted object carries: a non-empty text.
std::optional<QString> insertableId(const QJsonObject &raw)
{
    const QJsonValue id = raw.value(idKey);
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    return id.toString();
}

// The lists are walked from the start for every edit: the hashes kept beside the ids are compared
// first, so that only a likely match is followed into memory and compared in full.
template <typename Item>
std::optional<qsizetype> indexOfId(const QList<Item> &items, const QString &id)
{
    const size_t hash = qHash(id);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        if (item.idHash() == hash && item.id() == id)
            return i;
    }
    return std::nullopt;
}

// Applies `change` to the raw object of the first item with `id` and stores the result when
// `change` reports a change. False for an id that names nothing.
template <typename Item, typename Change>
bool editItem(QList<Item> &items, const QString &id, Change &&change)
{
    const std::optional<qsizetype> index = indexOfId(items, id);
    if (!index)
        return false;
    QJsonObject raw = items.at(*index).raw();
    if (!change(raw))
        return false;
    items[*index] = Item(std::move(raw));
    return true;
}

// Where an object put back goes: its index, or the end when the index is absent, past the end or
// negative.
qsizetype clampedIndex(std::optional<qsizetype> index, qsizetype size)
{
    return index && *index >= 0 ? std::min(*index, size) : size;
}

template <typename Item>
std::optional<QString> insertItem(QList<Item> &items, const QJsonObject &raw, std::optional<qsizetype> index)
{
    const std::optional<QString> id = insertableId(raw);
    if (!id || (index && *index < 0) || indexOfId(items, *id))
        return std::nullopt;
    items.insert(clampedIndex(index, items.size()), Item(raw));
    return id;
}

} // namespace

// MARK: - Lookup

std::optional<qsizetype> CanvasDocument::nodeIndex(const QString &id) const { return indexOfId(m_nodes, id); }

std::optional<qsizetype> CanvasDocument::edgeIndex(const QString &id) const { return indexOfId(m_edges, id); }

// MARK: - Node fields

bool CanvasDocument::updateNodeFrame(const QString &id, const QRectF &frame)
{
    const std::optional<WholeFrame> whole = normalised(frame);
    if (!whole)
        return false;
    return editItem(m_nodes, id, [&](QJsonObject &raw) {
        // A stored 10.7 shown as 10 is not rewritten by a frame that rounds to 10: a move that
        // comes back to where it started leaves the file as it was.
        if (storedWholeEquals(raw, xKey, whole->x) && storedWholeEquals(raw, yKey, whole->y)
            && storedWholeEquals(raw, widthKey, whole->width) && storedWholeEquals(raw, heightKey, whole->height))
            return false;
        writeFrame(raw, *whole);
        return true;
    });
}

bool CanvasDocument::updateNodeShape(const QString &id, const std::optional<QString> &shape)
{
    const bool none = !shape || shape->isEmpty() || *shape == QStringLiteral("rectangle");
    return editItem(m_nodes, id, [&](QJsonObject &raw) {
        const QJsonValue attributesValue = raw.value(styleAttributesKey);
        QJsonObject attributes = attributesValue.isObject() ? attributesValue.toObject() : QJsonObject();
        const QJsonValue stored = attributes.value(shapeKey);
        if (stored.isString()) {
            if (none) {
                attributes.remove(shapeKey);
                if (attributes.isEmpty())
                    raw.remove(styleAttributesKey);
                else
                    raw.insert(styleAttributesKey, attributes);
                return true;
            }
            if (stored.toString() == *shape)
                return false;
        } else if (none) {
            return false;
        }
        attributes.insert(shapeKey, *shape);
        raw.insert(styleAttributesKey, attributes);
        return true;
    });
}

bool CanvasDocument::updateNodeColor(const QString &id, const std::optional<QString> &color)
{
    return editItem(m_nodes, id, [&](QJsonObject &raw) {
        return setOptionalText(raw, colorKey, color.value_or(QString()), isEmptyColor(color));
    });
}

bool CanvasDocument::updateNodeCaption(const QString &id, const QString &caption)
{
    return editItem(m_nodes, id, [&](QJsonObject &raw) {
        return setOptionalText(raw, captionKey, caption, caption.trimmed().isEmpty());
    });
}

bool CanvasDocument::updateNodeLabel(const QString &id, const QString &label)
{
    return editItem(m_nodes, id, [&](QJsonObject &raw) { return setOptionalText(raw, labelKey, label, label.isEmpty()); });
}

bool CanvasDocument::updateNodeText(const QString &id, const QString &text)
{
    return editItem(m_nodes, id, [&](QJsonObject &raw) {
        const QJsonValue stored = raw.value(textKey);
        if (stored.isString() && stored.toString() == text)
            return false;
        raw.insert(textKey, text);
        return true;
    });
}

// MARK: - Adding and removing nodes

std::optional<QString> CanvasDocument::insertNode(const QJsonObject &raw, std::optional<qsizetype> index)
{
    return insertItem(m_nodes, raw, index);
}

namespace {

// The object of a new node with its own keys added; nothing for a frame the file can't hold.
std::optional<QJsonObject> newNodeObject(CanvasDocument::NodeType type, const QRectF &frame, const QJsonObject &keys)
{
    const std::optional<WholeFrame> whole = normalised(frame);
    if (!whole)
        return std::nullopt;
    QJsonObject raw = keys;
    raw.insert(idKey, CanvasDocument::newID());
    raw.insert(typeKey, CanvasDocument::rawValue(type));
    writeFrame(raw, *whole);
    return raw;
}

// Puts a new card on top of the others.
std::optional<QString> appendNode(QList<CanvasDocument::Node> &nodes, std::optional<QJsonObject> raw)
{
    if (!raw)
        return std::nullopt;
    nodes.append(CanvasDocument::Node(std::move(*raw)));
    return nodes.constLast().id();
}

} // namespace

std::optional<QString> CanvasDocument::addTextNode(const QString &text, const QRectF &frame,
                                                   const std::optional<QString> &color)
{
    QJsonObject keys{{textKey, text}};
    if (!isEmptyColor(color))
        keys.insert(colorKey, *color);
    return appendNode(m_nodes, newNodeObject(NodeType::text, frame, keys));
}

std::optional<QString> CanvasDocument::addFileNode(const QString &file, const QRectF &frame)
{
    return appendNode(m_nodes, newNodeObject(NodeType::file, frame, {{QStringLiteral("file"), file}}));
}

std::optional<QString> CanvasDocument::addLinkNode(const QString &url, const QRectF &frame)
{
    return appendNode(m_nodes, newNodeObject(NodeType::link, frame, {{QStringLiteral("url"), url}}));
}

std::optional<QString> CanvasDocument::addGroup(const std::optional<QString> &label, const QList<QRectF> &around,
                                                double padding)
{
    if (around.isEmpty())
        return std::nullopt;
    const QRectF bounds = CanvasRects::unionOf(around).adjusted(-padding, -padding, padding, padding);
    QJsonObject keys;
    if (label && !label->isEmpty())
        keys.insert(labelKey, *label);
    std::optional<QJsonObject> raw = newNodeObject(NodeType::group, bounds, keys);
    if (!raw)
        return std::nullopt;
    m_nodes.prepend(Node(std::move(*raw)));
    return m_nodes.constFirst().id();
}

std::optional<CanvasDocument::RemovedNode> CanvasDocument::removeNode(const QString &id)
{
    const std::optional<qsizetype> index = nodeIndex(id);
    if (!index)
        return std::nullopt;
    RemovedNode removed;
    removed.raw = m_nodes.at(*index).raw();
    removed.index = *index;
    for (qsizetype i = 0; i < m_edges.size(); ++i) {
        const Edge &edge = m_edges.at(i);
        if (edge.fromNode() == id || edge.toNode() == id)
            removed.edges.append({edge.raw(), i});
    }
    // One pass keeps the other edges in order; removing one by one would shift the list each time.
    if (!removed.edges.isEmpty()) {
        QList<Edge> kept;
        kept.reserve(m_edges.size() - removed.edges.size());
        qsizetype next = 0;
        for (qsizetype i = 0; i < m_edges.size(); ++i) {
            if (next < removed.edges.size() && removed.edges.at(next).second == i)
                ++next;
            else
                kept.append(m_edges.at(i));
        }
        m_edges = std::move(kept);
    }
    m_nodes.removeAt(*index);
    return removed;
}

void CanvasDocument::restore(const RemovedNode &removed)
{
    m_nodes.insert(clampedIndex(removed.index, m_nodes.size()), Node(removed.raw));
    for (const auto &[raw, index] : removed.edges)
        m_edges.insert(clampedIndex(index, m_edges.size()), Edge(raw));
}

// MARK: - Edges

std::optional<QString> CanvasDocument::addEdge(const QString &from, const QString &to, std::optional<Side> fromSide,
                                               std::optional<Side> toSide)
{
    if (from == to || !nodeIndex(from) || !nodeIndex(to))
        return std::nullopt;
    QJsonObject raw{{idKey, newID()}, {fromNodeKey, from}, {toNodeKey, to}};
    if (fromSide)
        raw.insert(fromSideKey, rawValue(*fromSide));
    if (toSide)
        raw.insert(toSideKey, rawValue(*toSide));
    m_edges.append(Edge(std::move(raw)));
    return m_edges.constLast().id();
}

bool CanvasDocument::updateEdge(const QString &id, Endpoint moving, const QString &to, std::optional<Side> side)
{
    const std::optional<qsizetype> index = edgeIndex(id);
    if (!index || !nodeIndex(to))
        return false;
    const Edge &edge = m_edges.at(*index);
    const QString &otherEnd = moving == Endpoint::from ? edge.toNode() : edge.fromNode();
    if (otherEnd == to)
        return false;
    const QString &nodeKey = moving == Endpoint::from ? fromNodeKey : toNodeKey;
    const QString &sideKey = moving == Endpoint::from ? fromSideKey : toSideKey;
    return editItem(m_edges, id, [&](QJsonObject &raw) {
        const QJsonValue storedNode = raw.value(nodeKey);
        const QJsonValue storedSide = raw.value(sideKey);
        if (storedNode.isString() && storedNode.toString() == to) {
            if (!side) {
                if (!storedSide.isString())
                    return false;
                raw.remove(sideKey);
                return true;
            }
            if (storedSide.isString() && storedSide.toString() == rawValue(*side))
                return false;
            raw.insert(sideKey, rawValue(*side));
            return true;
        }
        raw.insert(nodeKey, to);
        if (side)
            raw.insert(sideKey, rawValue(*side));
        else
            raw.remove(sideKey);
        return true;
    });
}

bool CanvasDocument::updateEdgeLabel(const QString &id, const QString &label)
{
    return editItem(m_edges, id, [&](QJsonObject &raw) { return setOptionalText(raw, labelKey, label, label.isEmpty()); });
}

bool CanvasDocument::updateEdgeColor(const QString &id, const std::optional<QString> &color)
{
    return editItem(m_edges, id, [&](QJsonObject &raw) {
        return setOptionalText(raw, colorKey, color.value_or(QString()), isEmptyColor(color));
    });
}

bool CanvasDocument::updateEdgeEnds(const QString &id, EndShape fromEnd, EndShape toEnd)
{
    return editItem(m_edges, id, [&](QJsonObject &raw) {
        const Edge edge(raw);
        if (edge.fromEnd() == fromEnd && edge.toEnd() == toEnd)
            return false;
        // The defaults, no start mark and an arrow at the end, are stored by absence.
        if (fromEnd == EndShape::arrow)
            raw.insert(fromEndKey, rawValue(EndShape::arrow));
        else
            raw.remove(fromEndKey);
        if (toEnd == EndShape::none)
            raw.insert(toEndKey, rawValue(EndShape::none));
        else
            raw.remove(toEndKey);
        return true;
    });
}

std::optional<QPair<QJsonObject, qsizetype>> CanvasDocument::takeEdge(const QString &id)
{
    const std::optional<qsizetype> index = edgeIndex(id);
    if (!index)
        return std::nullopt;
    QPair<QJsonObject, qsizetype> taken{m_edges.at(*index).raw(), *index};
    m_edges.removeAt(*index);
    return taken;
}

std::optional<QString> CanvasDocument::insertEdge(const QJsonObject &raw, std::optional<qsizetype> index)
{
    return insertItem(m_edges, raw, index);
}

bool CanvasDocument::removeEdge(const QString &id) { return takeEdge(id).has_value(); }

// MARK: - Drawing order

bool CanvasDocument::moveNodes(const QSet<QString> &ids, bool toFront)
{
    QList<Node> chosen;
    QList<Node> rest;
    rest.reserve(m_nodes.size());
    for (const Node &node : std::as_const(m_nodes))
        (ids.contains(node.id()) ? chosen : rest).append(node);
    if (chosen.isEmpty())
        return false;
    QList<Node> reordered = toFront ? rest + chosen : chosen + rest;
    // Only the ids are compared: two nodes sharing an id and trading places change nothing seen.
    const bool same = std::equal(reordered.cbegin(), reordered.cend(), m_nodes.cbegin(), m_nodes.cend(),
                                 [](const Node &a, const Node &b) { return a.id() == b.id(); });
    if (same)
        return false;
    m_nodes = std::move(reordered);
    return true;
}

bool CanvasDocument::reorderNodes(const QList<QString> &ids)
{
    // A list naming an id twice could take one node twice in place of another, which the next
    // save would drop from the board; it is refused.
    const QSet<QString> named(ids.cbegin(), ids.cend());
    if (named.size() != ids.size())
        return false;
    QHash<QString, qsizetype> byId;
    byId.reserve(m_nodes.size());
    for (qsizetype i = 0; i < m_nodes.size(); ++i)
        byId.insert(m_nodes.at(i).id(), i); // the later of two nodes sharing an id wins
    QList<Node> reordered;
    reordered.reserve(m_nodes.size());
    for (const QString &id : ids) {
        const auto found = byId.constFind(id);
        if (found != byId.constEnd())
            reordered.append(m_nodes.at(*found));
    }
    if (reordered.size() != m_nodes.size())
        return false;
    m_nodes = std::move(reordered);
    return true;
}
