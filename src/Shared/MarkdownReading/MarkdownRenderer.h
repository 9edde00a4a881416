#pragma once

#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelCore/Query/NoteQuery.h"
#include "TovelText/AttributedString.h"
#include "TovelText/Color.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

// A note's Markdown read as a list of styled blocks: what reading mode, the hover preview and the
// PDF typesetter draw. Plain values only; nothing here refers to a view or to the store.
namespace MarkdownRenderer {

// The fifteen callout kinds, in the order menus list them.
class CalloutKind {
public:
    enum Value : quint8 {
        note, abstract, info, todo, tip, important, success, question, warning, caution, failure, danger, bug,
        example, quote,
    };

    constexpr CalloutKind(Value value = note) : m_value(value) {}

    // Exactly one of the fifteen lower-case words; nothing else.
    static std::optional<CalloutKind> fromRawValue(const QString &rawValue);
    // A word as a user may type it: any case, aliases included ("tldr" is abstract).
    static std::optional<CalloutKind> named(const QString &word);
    static const QList<CalloutKind> &allCases();

    Value value() const { return m_value; }
    QString rawValue() const;
    QString symbol() const;
    Color tint() const;
    // The callout's background wash.
    Color fill() const;
    QString hex() const;
    QString darkHex() const;

    friend bool operator==(CalloutKind, CalloutKind) = default;

private:
    Value m_value;
};

struct Callout {
    CalloutKind kind;
    QString title;
    AttributedString body;
    std::optional<bool> openByDefault;
    friend bool operator==(const Callout &, const Callout &) = default;
};

class Block;

struct Details {
    AttributedString summary;
    std::vector<Block> children;
    bool openByDefault = false;
    friend bool operator==(const Details &, const Details &);
};

struct EmbedSize {
    std::optional<qreal> width;
    std::optional<qreal> height;
    bool isEmpty() const { return !width && !height; }
    static EmbedSize none() { return {}; }
    friend bool operator==(const EmbedSize &, const EmbedSize &) = default;
};

struct QuoteRun {
    struct Header {
        CalloutKind kind;
        QString title;
        std::optional<bool> openByDefault;
        friend bool operator==(const Header &, const Header &) = default;
    };
    std::optional<Header> callout; // absent for a plain quote
    QStringList lines;
    friend bool operator==(const QuoteRun &, const QuoteRun &) = default;
};

// The payloads of the block kinds.
namespace Blocks {
struct Heading {
    int level = 1;
    AttributedString text;
    friend bool operator==(const Heading &, const Heading &) = default;
};
struct Paragraph {
    AttributedString text;
    friend bool operator==(const Paragraph &, const Paragraph &) = default;
};
struct ListItem {
    AttributedString text;
    int indent = 0;
    friend bool operator==(const ListItem &, const ListItem &) = default;
};
struct OrderedItem {
    AttributedString text;
    int number = 1;
    int indent = 0;
    friend bool operator==(const OrderedItem &, const OrderedItem &) = default;
};
struct Task {
    AttributedString text;
    bool done = false;
    int line = 0;
    int indent = 0;
    friend bool operator==(const Task &, const Task &) = default;
};
struct CodeBlock {
    QString code;
    QString language;
    friend bool operator==(const CodeBlock &, const CodeBlock &) = default;
};
struct Quote {
    std::vector<Block> blocks;
    friend bool operator==(const Quote &, const Quote &);
};
struct Table {
    MarkdownTable table;
    friend bool operator==(const Table &, const Table &) = default;
};
struct Query {
    NoteQuery query;
    friend bool operator==(const Query &, const Query &) = default;
};
struct Image {
    QString path;
    QString alt;
    std::optional<qreal> width;
    std::optional<qreal> height;
    friend bool operator==(const Image &, const Image &) = default;
};
struct Transclusion {
    QString target;
    QString anchor;
    friend bool operator==(const Transclusion &, const Transclusion &) = default;
};
struct Pdf {
    QString path;
    std::optional<int> page; // zero-based
    friend bool operator==(const Pdf &, const Pdf &) = default;
};
struct DefinitionTerm {
    AttributedString text;
    friend bool operator==(const DefinitionTerm &, const DefinitionTerm &) = default;
};
struct DefinitionDescription {
    AttributedString text;
    friend bool operator==(const DefinitionDescription &, const DefinitionDescription &) = default;
};
struct Indented {
    std::vector<Block> blocks;
    qreal points = 0;
    friend bool operator==(const Indented &, const Indented &);
};
struct Divider {
    friend bool operator==(const Divider &, const Divider &) = default;
};
} // namespace Blocks

// One rendered block; the alternatives keep the order of the block kinds.
class Block {
public:
    using Value = std::variant<Blocks::Heading, Blocks::Paragraph, Blocks::ListItem, Blocks::OrderedItem, Blocks::Task,
                               Blocks::CodeBlock, Callout, Blocks::Quote, Blocks::Table, Blocks::Query, Blocks::Image,
                               Blocks::Transclusion, Blocks::Pdf, Blocks::DefinitionTerm,
                               Blocks::DefinitionDescription, Details, Blocks::Indented, Blocks::Divider>;

    Block(Value value = Blocks::Divider{}) : value(std::move(value)) {}
    template<class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Block>>>
    Block(T payload) : value(std::move(payload)) {}

    template<class T>
    const T *as() const { return std::get_if<T>(&value); }

    Value value;

    friend bool operator==(const Block &, const Block &);
};

struct AnchorTarget {
    QString name;
    bool legacy = false; // given by a "name" attribute rather than "id"
    friend bool operator==(const AnchorTarget &, const AnchorTarget &) = default;
};

struct PlacedBlock {
    int id = 0; // position in the placed list, stable for an unchanged text
    Block block;
    QList<AnchorTarget> anchors;
    qsizetype location = 0; // UTF-16 offset of the node that produced the block
    friend bool operator==(const PlacedBlock &, const PlacedBlock &);
};

// "photo.png|640x480" to ("photo.png", 640 by 480); text without a valid size comes back whole.
std::pair<QString, EmbedSize> splitSize(const QString &text);
// The inside of an image embed to its path, alternative text and size.
std::tuple<QString, QString, EmbedSize> splitEmbed(const QString &text);
// The callout header, if any, of a quote's raw lines.
QuoteRun quoteRun(const QStringList &lines);

// The styled text of a snippet of Markdown (a table cell, a details summary).
AttributedString inlineText(const QString &markdown, bool allowsRelativeLinks = false);
// A table cell's Markdown, its escaped bars shown as bars.
AttributedString tableCell(const QString &cell, bool allowsRelativeLinks = false);
QString unescapingPipes(const QString &text);
bool containsLink(const AttributedString &text);
// The text of blocks, one piece per line, for the hover preview.
AttributedString summary(const std::vector<Block> &blocks);

// The note's blocks, numbered. Safe from any thread; the latest two placements are kept.
QList<PlacedBlock> placedBlocks(const QString &text, bool allowsRelativeLinks = false);
std::vector<Block> blocks(const QString &text, bool allowsRelativeLinks = false);
void emptyPlacedCache();
// How many times a text was actually parsed and placed (a cache miss) in this process.
quint64 placementCount();

} // namespace MarkdownRenderer
