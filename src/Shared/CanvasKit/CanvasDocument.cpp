/*
 * Reads a JSON Canvas board into lists of nodes and edges and writes it back together with members
 * it doesn't interpret. Bytes go through an encoding check, number preparation and JSON parsing;
 * then the nodes and edges are split from the root, whose other members are kept aside for
 * serialised() to reunite. A node or edge wraps its raw JSON object: the accessors read from that
 * object on each call and supply defaults without changing it. Retargeting therefore builds a new
 * node from an altered copy of the object.
 */
#include "Shared/CanvasKit/CanvasDocument.h"

#include "Shared/CanvasKit/CanvasJsonWriter.h"
#include "Shared/CanvasKit/CanvasNumberText.h"
#include "Shared/CanvasKit/CanvasRects.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/ImageFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QStringConverter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString nodesKey = QStringLiteral("nodes");
const QString edgesKey = QStringLiteral("edges");

// A missing member and one that isn't a string both give no value, while an empty string is kept
// as a value. Callers can thus tell an empty label from none.
std::optional<QString> textMember(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Any JSON number, read as floating point; true and false count as 1 and 0, as numbers read from
// the file always have. A number written as text is not a number.
double numberMember(const QJsonObject &object, QLatin1StringView key, double fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isDouble()) {
        // A number beyond a double's range is held as an infinity: no place to draw a card.
        const double number = value.toDouble();
        return std::isfinite(number) ? number : fallback;
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return fallback;
}

// The members of `key` as objects. A missing member is an empty list; a member that is anything
// but an array of objects is refused, because the document can only hold objects and would write
// an empty list over whatever else was there.
template <typename Item>
QList<Item> itemsOf(const QJsonObject &root, const QString &key)
{
    // Looked up with find so that a missing member can be told from one that is null: the first is
    // an empty list, the second is refused.
    const auto found = root.constFind(key);
    if (found == root.constEnd())
        return {};
    if (!found->isArray())
        throw CanvasDocument::CanvasError(CanvasDocument::CanvasError::Code::notAnObject);
    const QJsonArray array = found->toArray();
    QList<Item> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw CanvasDocument::CanvasError(CanvasDocument::CanvasError::Code::notAnObject);
        items.append(Item(element.toObject()));
    }
    return items;
}

// The bytes as UTF-8. A file with a UTF-16 or UTF-32 byte-order mark is converted; other bytes
// that are not UTF-8 are refused rather than read as something else, so that a save never writes
// a different text over them.
QByteArray utf8Bytes(const QByteArray &data)
{
    // Detects only a byte-order mark. Without one the bytes must prove to be UTF-8.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(data);
    const QStringConverter::Encoding encoding = marked.value_or(QStringConverter::Utf8);
    // Stateless makes a character cut off at the end of the data an error; otherwise the decoder
    // would hold it back and wait for more input.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        throw CanvasDocument::JsonError(QStringLiteral("The board isn't UTF-8 text."));
    // Unmarked UTF-8 is passed on byte for byte; the decoding above served only as the check.
    if (encoding == QStringConverter::Utf8 && !marked)
        return data;
    // Drops the mark if decoding left it in the text, so that the JSON starts with its first real
    // character.
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text.toUtf8();
}

} // namespace

// MARK: - Raw values

QString CanvasDocument::rawValue(NodeType type)
{
    switch (type) {
    case NodeType::text: return QStringLiteral("text");
    case NodeType::file: return QStringLiteral("file");
    case NodeType::link: return QStringLiteral("link");
    case NodeType::group: return QStringLiteral("group");
    }
    // Reached only by a value outside the enumeration, which gives an empty string.
    return {};
}

QString CanvasDocument::rawValue(Side side)
{
    switch (side) {
    case Side::top: return QStringLiteral("top");
    case Side::right: return QStringLiteral("right");
    case Side::bottom: return QStringLiteral("bottom");
    case Side::left: return QStringLiteral("left");
    }
    return {};
}

QString CanvasDocument::rawValue(EndShape shape)
{
    return shape == EndShape::arrow ? QStringLiteral("arrow") : QStringLiteral("none");
}

// Compares against rawValue(), so each spelling is written down in one place for both directions.
// The match is exact and case-sensitive; an unknown spelling gives no value. A new type has to be
// added to this list as well as to the switch.
std::optional<CanvasDocument::NodeType> CanvasDocument::nodeTypeFromRawValue(const QString &raw)
{
    for (NodeType type : {NodeType::text, NodeType::file, NodeType::link, NodeType::group}) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

std::optional<CanvasDocument::Side> CanvasDocument::sideFromRawValue(const QString &raw)
{
    for (Side side : allSides()) {
        if (rawValue(side) == raw)
            return side;
    }
    return std::nullopt;
}

std::optional<CanvasDocument::EndShape> CanvasDocument::endShapeFromRawValue(const QString &raw)
{
    for (EndShape shape : {EndShape::none, EndShape::arrow}) {
        if (rawValue(shape) == raw)
            return shape;
    }
    return std::nullopt;
}

const QList<CanvasDocument::Side> &CanvasDocument::allSides()
{
    static const QList<Side> sides{Side::top, Side::right, Side::bottom, Side::left};
    return sides;
}

CanvasDocument::Side CanvasDocument::opposite(Side side)
{
    switch (side) {
    case Side::top: return Side::bottom;
    case Side::right: return Side::left;
    case Side::bottom: return Side::top;
    case Side::left: return Side::right;
    }
    return side;
}

// MARK: - Node

CanvasDocument::NodeType CanvasDocument::Node::type() const
{
    // A missing or unknown type is treated as text, but the raw object keeps its own spelling, so
    // saving doesn't turn the node into a text card.
    const std::optional<QString> raw = textMember(m_raw, QLatin1StringView("type"));
    return raw ? nodeTypeFromRawValue(*raw).value_or(NodeType::text) : NodeType::text;
}

double CanvasDocument::Node::x() const { return numberMember(m_raw, QLatin1StringView("x"), 0); }
double CanvasDocument::Node::y() const { return numberMember(m_raw, QLatin1StringView("y"), 0); }
double CanvasDocument::Node::width() const { return numberMember(m_raw, QLatin1StringView("width"), 200); }
double CanvasDocument::Node::height() const { return numberMember(m_raw, QLatin1StringView("height"), 120); }
// Built from the raw members on each call. Negative or zero sizes pass through as they are, so
// callers that need a real area must check for it, as contentBounds() does.
QRectF CanvasDocument::Node::frame() const { return QRectF(x(), y(), width(), height()); }
std::optional<QString> CanvasDocument::Node::text() const { return textMember(m_raw, QLatin1StringView("text")); }
std::optional<QString> CanvasDocument::Node::file() const { return textMember(m_raw, QLatin1StringView("file")); }
std::optional<QString> CanvasDocument::Node::subpath() const { return textMember(m_raw, QLatin1StringView("subpath")); }
std::optional<QString> CanvasDocument::Node::url() const { return textMember(m_raw, QLatin1StringView("url")); }
std::optional<QString> CanvasDocument::Node::label() const { return textMember(m_raw, QLatin1StringView("label")); }
std::optional<QString> CanvasDocument::Node::color() const { return textMember(m_raw, QLatin1StringView("color")); }
std::optional<QString> CanvasDocument::Node::caption() const { return textMember(m_raw, QLatin1StringView("caption")); }

bool CanvasDocument::Node::isImage() const
{
    return type() == NodeType::file && ImageFiles::isImage(file().value_or(QString()));
}

// MARK: - Edge

QString CanvasDocument::Edge::fromNode() const { return textMember(m_raw, QLatin1StringView("fromNode")).value_or(QString()); }
// An edge without this member gives an empty string, as fromNode() does, and not an error.
QString CanvasDocument::Edge::toNode() const { return textMember(m_raw, QLatin1StringView("toNode")).value_or(QString()); }

// No value means that the side is not stored, or is stored under an unknown name; both cases look
// the same to the caller.
std::optional<CanvasDocument::Side> CanvasDocument::Edge::fromSide() const
{
    const std::optional<QString> raw = textMember(m_raw, QLatin1StringView("fromSide"));
    return raw ? sideFromRawValue(*raw) : std::nullopt;
}

std::optional<CanvasDocument::Side> CanvasDocument::Edge::toSide() const
{
    const std::optional<QString> raw = textMember(m_raw, QLatin1StringView("toSide"));
    return raw ? sideFromRawValue(*raw) : std::nullopt;
}

CanvasDocument::EndShape CanvasDocument::Edge::fromEnd() const
{
    // The two ends have opposite defaults: this one has an arrow only when the file says so, while
    // toEnd() has one unless the file says none. An edge that names neither end thus points from
    // its fromNode to its toNode.
    return textMember(m_raw, QLatin1StringView("fromEnd")) == QStringLiteral("arrow") ? EndShape::arrow
                                                                                     : EndShape::none;
}

CanvasDocument::EndShape CanvasDocument::Edge::toEnd() const
{
    return textMember(m_raw, QLatin1StringView("toEnd")) == QStringLiteral("none") ? EndShape::none
                                                                                  : EndShape::arrow;
}

std::optional<QString> CanvasDocument::Edge::color() const { return textMember(m_raw, QLatin1StringView("color")); }
std::optional<QString> CanvasDocument::Edge::label() const { return textMember(m_raw, QLatin1StringView("label")); }

// MARK: - Errors

CanvasDocument::CanvasError::CanvasError(Code code)
    : TovelError(QStringLiteral("This file isn't a JSON Canvas document.")), m_code(code)
{
}

// MARK: - Reading and writing

CanvasDocument::CanvasDocument(const QByteArray &data)
{
    const QByteArray utf8 = utf8Bytes(data);
    // An empty or blank file is a valid empty board. The check comes after decoding, so bytes that
    // aren't text are refused before this point.
    if (QString::fromUtf8(utf8).trimmed().isEmpty())
        return;
    // The JSON is parsed from a prepared copy. The placeholders are put back just below, and the
    // spellings are kept for writing.
    const CanvasNumberText::Prepared prepared = CanvasNumberText::prepare(utf8);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(prepared.json, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonError(QStringLiteral("The board isn't valid JSON: %1 (at byte %2).")
                            .arg(error.errorString())
                            .arg(error.offset));
    if (!json.isObject())
        throw CanvasError(CanvasError::Code::notAnObject);
    // Must happen before the lists are built, because each node and edge takes its own copy of its
    // JSON object and would otherwise keep the placeholders.
    QJsonObject root = CanvasNumberText::restore(json.object(), prepared.placeholders);
    // Built aside and assigned last, so that a refusal leaves nothing half read.
    QList<Node> nodes = itemsOf<Node>(root, nodesKey);
    QList<Edge> edges = itemsOf<Edge>(root, edgesKey);
    // What stays in the root is the extra top-level content. The two lists are taken out so that
    // they exist only as m_nodes and m_edges.
    root.remove(nodesKey);
    root.remove(edgesKey);
    m_nodes = std::move(nodes);
    m_edges = std::move(edges);
    m_extraTopLevel = std::move(root);
    m_numberSpellings = prepared.spellings;
}

CanvasDocument CanvasDocument::contentsOf(const QString &path)
{
    return CanvasDocument(FileAccess::readAll(path));
}

QByteArray CanvasDocument::serialised() const
{
    // Starts from the extra members and adds both lists, even when they are empty, so a blank
    // board is written with empty nodes and edges arrays.
    QJsonObject root = m_extraTopLevel;
    QJsonArray nodes;
    for (const Node &node : m_nodes)
        nodes.append(node.raw());
    QJsonArray edges;
    for (const Edge &edge : m_edges)
        edges.append(edge.raw());
    root.insert(nodesKey, nodes);
    root.insert(edgesKey, edges);
    // Passes on the number spellings recorded when the board was read.
    return CanvasJsonWriter::write(root, m_numberSpellings);
}

// MARK: - Lookup and summaries

std::optional<CanvasDocument::Node> CanvasDocument::node(const QString &id) const
{
    // A linear search in file order: with duplicate ids the first node wins. The caller gets a
    // copy, so changing it doesn't change the document.
    for (const Node &node : m_nodes) {
        if (node.id() == id)
            return node;
    }
    return std::nullopt;
}

QRectF CanvasDocument::contentBounds() const
{
    if (m_nodes.isEmpty())
        return QRectF(0, 0, 800, 600);
    QList<QRectF> frames;
    frames.reserve(m_nodes.size());
    // Frames that can't be drawn are left out so that they don't distort the bounds. If none
    // remain, the board gets the same default area as an empty one.
    for (const Node &node : m_nodes)
        if (const QRectF frame = node.frame(); CanvasRects::drawable(frame))
            frames.append(frame);
    if (frames.isEmpty())
        return QRectF(0, 0, 800, 600);
    constexpr double margin = 120;
    // The margin goes on all four sides: a union from (0, 0) to (200, 120) becomes (-120, -120) to
    // (320, 240).
    return CanvasRects::unionOf(frames).adjusted(-margin, -margin, margin, margin);
}

QString CanvasDocument::summary() const
{
    // Everything that isn't a group counts as a card, unknown types included: five nodes with two
    // groups and four edges read as 3 cards, 4 edges, 2 groups.
    const auto groups = std::count_if(m_nodes.cbegin(), m_nodes.cend(), [](const Node &node) {
        return textMember(node.raw(), QLatin1StringView("type")) == QStringLiteral("group");
    });
    return QStringLiteral("%1 cards \u00B7 %2 edges \u00B7 %3 groups")
        .arg(m_nodes.size() - groups)
        .arg(m_edges.size())
        .arg(groups);
}

QString CanvasDocument::newID()
{
    static const char digits[] = "0123456789abcdef";
    // The string starts uninitialised and the loop fills all 16 places with random hexadecimal
    // digits. The result isn't compared with ids already on the board.
    QString id(16, Qt::Uninitialized);
    for (QChar &c : id)
        c = QLatin1Char(digits[QRandomGenerator::system()->bounded(16)]);
    return id;
}

// MARK: - Editing

bool CanvasDocument::retargetFileNodes(const QString &from, const QString &to)
{
    // Equal paths leave nothing to do, and returning false tells the caller that the board is
    // unchanged.
    if (from == to)
        return false;
    bool changed = false;
    const QString fileKey = QStringLiteral("file");
    for (Node &node : m_nodes) {
        const std::optional<QString> file = node.file();
        // Paths compare as text up to canonical equivalence: a board written where names are
        // decomposed still points at the same note.
        if (!file || *file == to || !FrontmatterCodec::canonicallyEqual(*file, from))
            continue;
        // Only the file member of the copy is replaced, so position, size, colour and unknown
        // members carry over to the new node.
        QJsonObject raw = node.raw();
        raw.insert(fileKey, to);
        node = Node(std::move(raw));
        changed = true;
    }
    return changed;
}
