/*
 * Carries chosen cards from a board to the pasteboard and back. Copying runs `make` and then
 * `write`, which puts the JSON fragment beside a plain-text digest; pasting runs `read` and then
 * `instantiated`, which gives the cards new ids and positions and rewires their edges to match.
 * Records stay raw JSON objects throughout, so fields this code doesn't know travel along
 * unchanged. Content from the pasteboard may lack fields or hold odd numbers, so geometry goes
 * through helpers that fall back or report that there is no usable value.
 */
#include "Shared/CanvasBoardKit/CanvasClipboard.h"

#include "TovelCore/Vault/CanvasDigest.h"
#include "TovelText/Pasteboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>
#include <set>
#include <tuple>

namespace {

// The size assumed for a record whose width or height is missing or not a number. It serves
// centring and the collision test only and is not written into the copy.
constexpr double defaultWidth = 200;
constexpr double defaultHeight = 120;
constexpr double pasteStep = 24;
// Limits the search for a free spot to 40 shifts, which is 960 units each way.
constexpr int pasteTries = 40;
// Doubles at or beyond 2^63 do not fit a 64-bit integer.
constexpr double integerLimit = 9223372036854775808.0;

// A value of another type counts as missing: the string "12" gives the fallback, not 12.
double number(const QJsonObject &raw, QLatin1StringView key, double fallback)
{
    const QJsonValue value = raw.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

QRectF rectOf(const QJsonObject &raw)
{
    return QRectF(number(raw, QLatin1StringView("x"), 0), number(raw, QLatin1StringView("y"), 0),
                  number(raw, QLatin1StringView("width"), defaultWidth),
                  number(raw, QLatin1StringView("height"), defaultHeight));
}

// A whole number stored as an integer, or nothing when it has none.
std::optional<qint64> whole(double value)
{
    // Rounding comes first so that the range test sees the value that will be cast; halves go away
    // from zero, 2.5 to 3 and -2.5 to -3. A cast outside the 64-bit range is undefined, hence the
    // test. It is lopsided because -2^63 fits and 2^63 does not.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded >= integerLimit || rounded < -integerLimit)
        return std::nullopt;
    return qint64(rounded);
}

QJsonArray array(const QList<QJsonObject> &objects)
{
    QJsonArray result;
    for (const QJsonObject &object : objects)
        result.append(object);
    return result;
}

// All or nothing: one entry that is not an object rejects the list. An empty array gives an empty
// list, which callers can tell from a value that is no array.
std::optional<QList<QJsonObject>> objects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> result;
    for (const QJsonValue &each : value.toArray()) {
        if (!each.isObject())
            return std::nullopt;
        result.append(each.toObject());
    }
    return result;
}

} // namespace

// In the order of `nodes`, so for a result of `instantiated` it holds one id per pasted card. Ids
// of edges are left out.
QList<QString> CanvasClipboard::Pasted::newIDs() const
{
    QList<QString> ids;
    for (const QJsonObject &node : nodes)
        if (const QJsonValue id = node.value(QLatin1StringView("id")); id.isString())
            ids.append(id.toString());
    return ids;
}

const QString &CanvasClipboard::pasteboardType()
{
    static const QString type = QStringLiteral("application/x-app.tovel.canvas-cards");
    return type;
}

std::optional<CanvasClipboard> CanvasClipboard::make(const CanvasDocument &document, const QSet<QString> &ids)
{
    CanvasClipboard clipboard;
    QSet<QString> taken;
    for (const CanvasDocument::Node &node : document.nodes())
        if (ids.contains(node.id())) {
            clipboard.nodes.append(node.raw());
            taken.insert(node.id());
        }
    if (clipboard.nodes.isEmpty())
        return std::nullopt;
    // Tested against the cards really found, not against `ids`, which may name cards the board
    // doesn't have. An edge with one end outside the copy is dropped, as its end would point at
    // nothing after a paste.
    for (const CanvasDocument::Edge &edge : document.edges())
        if (taken.contains(edge.fromNode()) && taken.contains(edge.toNode()))
            clipboard.edges.append(edge.raw());
    return clipboard;
}

QByteArray CanvasClipboard::json() const
{
    // QJsonObject keeps its keys sorted, so the compact form is the sorted form.
    QJsonObject root;
    root.insert(QStringLiteral("nodes"), array(nodes));
    root.insert(QStringLiteral("edges"), array(edges));
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void CanvasClipboard::write(Pasteboard &pasteboard) const
{
    QList<Pasteboard::Item> items{{pasteboardType(), json()}};
    QJsonObject cardsOnly;
    cardsOnly.insert(QStringLiteral("nodes"), array(nodes));
    // The digest is made from the cards alone, without the edges. When it is missing or empty the
    // fragment is still written, just without plain text beside it.
    const std::optional<CanvasDigest> digest = CanvasDigest::make(QJsonDocument(cardsOnly).toJson(QJsonDocument::Compact));
    if (digest && !digest->text.isEmpty())
        items.append({Pasteboard::plainText, digest->text.toUtf8()});
    pasteboard.write(items);
}

std::optional<CanvasClipboard> CanvasClipboard::read(const Pasteboard &pasteboard)
{
    if (!pasteboard.hasType(pasteboardType()))
        return std::nullopt;
    // Bytes that don't parse give a null document, which fails the object test below just as a
    // top-level array does.
    const QJsonDocument document = QJsonDocument::fromJson(pasteboard.data(pasteboardType()));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const std::optional<QList<QJsonObject>> nodes = objects(root.value(QLatin1StringView("nodes")));
    if (!nodes || nodes->isEmpty())
        return std::nullopt;
    CanvasClipboard clipboard;
    clipboard.nodes = *nodes;
    // Edges are optional: a missing or malformed list pastes the cards without connections rather
    // than refusing the fragment.
    clipboard.edges = objects(root.value(QLatin1StringView("edges"))).value_or(QList<QJsonObject>());
    return clipboard;
}

// Works in three passes: one offset is found for the whole group, so the cards keep their
// arrangement; the cards are copied while `idMap` fills; then the edges are rewritten through the
// finished map. `rects` runs parallel to `nodes` and must stay so, since the copying loop pairs
// them by index.
CanvasClipboard::Pasted CanvasClipboard::instantiated(QPointF centre, const QList<QRectF> &avoiding) const
{
    Pasted pasted;
    if (nodes.isEmpty())
        return pasted;
    QList<QRectF> rects;
    std::optional<QRectF> bounds;
    for (const QJsonObject &node : nodes) {
        const QRectF rect = rectOf(node);
        rects.append(rect);
        // A card without a whole position takes no part in centring the others.
        if (whole(rect.x()) && whole(rect.y()) && std::isfinite(rect.width()) && std::isfinite(rect.height()))
            bounds = bounds ? bounds->united(rect) : rect;
    }
    // For example, 200 by 120 cards at (0, 0) and (300, 0) have bounds centred on (250, 60).
    // Pasted at (1000, 500) the offset is (750, 440), so they land at (750, 440) and (1050, 440).
    // An offset that isn't finite falls back to zero, which leaves the cards at their stored
    // positions.
    QPointF offset(0, 0);
    if (bounds)
        offset = QPointF(std::round(centre.x() - bounds->center().x()), std::round(centre.y() - bounds->center().y()));
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        offset = QPointF(0, 0);
    using Key = std::tuple<double, double, double, double>;
    // Only an exact match of position and size counts as taken; cards that merely overlap do not
    // cause a shift.
    std::set<Key> taken;
    for (const QRectF &rect : avoiding)
        taken.insert({rect.x(), rect.y(), rect.width(), rect.height()});
    // Captures `offset` by reference, so each call tests the place reached by the latest shift.
    // One colliding card moves the whole group.
    const auto collides = [&] {
        for (const QRectF &rect : rects)
            if (taken.count({rect.x() + offset.x(), rect.y() + offset.y(), rect.width(), rect.height()}))
                return true;
        return false;
    };
    for (int attempt = 0; attempt < pasteTries && collides(); ++attempt)
        offset += QPointF(pasteStep, pasteStep);

    for (qsizetype i = 0; i < nodes.size(); ++i) {
        QJsonObject node = nodes.at(i);
        const QString fresh = CanvasDocument::newID();
        // Only a string id can be mapped, so a card without one is still pasted, but no edge can
        // follow it. If two cards share an id the later one takes the entry, and edges go to its
        // copy.
        if (const QJsonValue old = node.value(QLatin1StringView("id")); old.isString())
            pasted.idMap.insert(old.toString(), fresh);
        node.insert(QStringLiteral("id"), fresh);
        const std::optional<qint64> x = whole(rects.at(i).x() + offset.x());
        const std::optional<qint64> y = whole(rects.at(i).y() + offset.y());
        if (x && y) {
            node.insert(QStringLiteral("x"), *x);
            node.insert(QStringLiteral("y"), *y);
        } else {
            // No whole position to shift to: the card keeps to the paste's centre.
            const QSizeF size = rects.at(i).size();
            // Half the width is taken off to centre the card: centre 500 and width 200 give x 400.
            // A centre that has no whole number either ends at 0.
            node.insert(QStringLiteral("x"), whole(centre.x() - (std::isfinite(size.width()) ? size.width() / 2 : 0)).value_or(0));
            node.insert(QStringLiteral("y"), whole(centre.y() - (std::isfinite(size.height()) ? size.height() / 2 : 0)).value_or(0));
        }
        pasted.nodes.append(node);
    }
    // Each edge is taken by value, so the clipboard's own records stay as they are and can be
    // pasted again.
    for (QJsonObject edge : edges) {
        const QJsonValue from = edge.value(QLatin1StringView("fromNode"));
        const QJsonValue to = edge.value(QLatin1StringView("toNode"));
        // Edges read from a pasteboard were not necessarily filtered by `make`, so ends that name
        // no pasted card are dropped here.
        if (!from.isString() || !to.isString() || !pasted.idMap.contains(from.toString())
            || !pasted.idMap.contains(to.toString()))
            continue;
        edge.insert(QStringLiteral("id"), CanvasDocument::newID());
        edge.insert(QStringLiteral("fromNode"), pasted.idMap.value(from.toString()));
        edge.insert(QStringLiteral("toNode"), pasted.idMap.value(to.toString()));
        pasted.edges.append(edge);
    }
    return pasted;
}
