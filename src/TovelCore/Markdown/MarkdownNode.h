#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

// One node of a parsed Markdown text: the tree that the editor styling, the reading view, the
// exporters, the outline and the editing commands all walk.
//
// A tree is a plain value: a node owns its children (implicitly shared, so copies are cheap and
// independent), and nothing in it refers back to the parsed text. Every range is a UTF-16 range
// into that text, markup included.
class MarkdownNode {
public:
    enum class TableAlignment : quint8 { none, left, center, right };

    // Every kind of node. The first thirteen carry a payload (the structs below).
    enum class Type : quint8 {
        list, taskItem, codeBlock, heading, link, image, table, tableRow, wikilink, tag, callout, query, unknown,
        document, blockQuote, item, htmlBlock, customBlock, paragraph, thematicBreak, footnoteDefinition, text,
        softBreak, lineBreak, code, htmlInline, customInline, emphasis, strong, strikethrough, footnoteReference,
        tableCell, highlight, definitionList, definitionTerm, definitionDescription,
    };

    struct List {
        bool ordered = false;
        int start = 0;
        bool tight = false;
        friend bool operator==(const List &, const List &) = default;
    };
    struct TaskItem {
        bool checked = false;
        friend bool operator==(const TaskItem &, const TaskItem &) = default;
    };
    struct CodeBlock {
        QString info;
        friend bool operator==(const CodeBlock &, const CodeBlock &) = default;
    };
    struct Heading {
        int level = 1;
        friend bool operator==(const Heading &, const Heading &) = default;
    };
    struct Link {
        QString url;
        QString title;
        friend bool operator==(const Link &, const Link &) = default;
    };
    struct Image {
        QString url;
        QString title;
        friend bool operator==(const Image &, const Image &) = default;
    };
    struct Table {
        int columns = 0;
        QList<TableAlignment> alignments;
        friend bool operator==(const Table &, const Table &) = default;
    };
    struct TableRow {
        bool isHeader = false;
        friend bool operator==(const TableRow &, const TableRow &) = default;
    };
    struct Wikilink {
        QString target;
        QString display;
        QString heading;
        bool isEmbed = false;
        friend bool operator==(const Wikilink &, const Wikilink &) = default;
    };
    struct Tag {
        QString name; // without the "#"
        friend bool operator==(const Tag &, const Tag &) = default;
    };
    struct Callout {
        QString kind;  // lower-cased name
        QString title;
        std::optional<bool> folded; // true for "+", false for "-", absent without a mark
        friend bool operator==(const Callout &, const Callout &) = default;
    };
    struct Query {
        QString source;
        friend bool operator==(const Query &, const Query &) = default;
    };
    struct Unknown {
        QString typeName; // the parser's name for the node type
        friend bool operator==(const Unknown &, const Unknown &) = default;
    };

    // A node's kind: its type and, for the types that have one, its payload.
    class Kind {
    public:
        // A kind of the given type; a payload type gets its default payload.
        Kind(Type type = Type::document);
        Kind(List payload) : m_type(Type::list), m_payload(Apart<List>(std::move(payload))) {}
        Kind(TaskItem payload) : m_type(Type::taskItem), m_payload(payload) {}
        Kind(CodeBlock payload) : m_type(Type::codeBlock), m_payload(Apart<CodeBlock>(std::move(payload))) {}
        Kind(Heading payload) : m_type(Type::heading), m_payload(payload) {}
        Kind(Link payload) : m_type(Type::link), m_payload(Apart<Link>(std::move(payload))) {}
        Kind(Image payload) : m_type(Type::image), m_payload(Apart<Image>(std::move(payload))) {}
        Kind(Table payload) : m_type(Type::table), m_payload(Apart<Table>(std::move(payload))) {}
        Kind(TableRow payload) : m_type(Type::tableRow), m_payload(payload) {}
        Kind(Wikilink payload) : m_type(Type::wikilink), m_payload(Apart<Wikilink>(std::move(payload))) {}
        Kind(Tag payload) : m_type(Type::tag), m_payload(Apart<Tag>(std::move(payload))) {}
        Kind(Callout payload) : m_type(Type::callout), m_payload(Apart<Callout>(std::move(payload))) {}
        Kind(Query payload) : m_type(Type::query), m_payload(Apart<Query>(std::move(payload))) {}
        Kind(Unknown payload) : m_type(Type::unknown), m_payload(Apart<Unknown>(std::move(payload))) {}

        Type type() const { return m_type; }
        bool is(Type type) const { return m_type == type; }

        // The payload when the kind is of that payload's type, else null:
        //     if (const auto *heading = node.kind.as<MarkdownNode::Heading>()) ... heading->level
        template<class Payload>
        const Payload *as() const
        {
            if constexpr (keptInline<Payload>) {
                return std::get_if<Payload>(&m_payload);
            } else {
                const auto *apart = std::get_if<Apart<Payload>>(&m_payload);
                return apart ? &apart->value() : nullptr;
            }
        }
        // A payload shared with copies of this kind is copied first, so that they keep theirs.
        template<class Payload>
        Payload *as()
        {
            if constexpr (keptInline<Payload>) {
                return std::get_if<Payload>(&m_payload);
            } else {
                auto *apart = std::get_if<Apart<Payload>>(&m_payload);
                return apart ? &apart->value() : nullptr;
            }
        }

        friend bool operator==(const Kind &, const Kind &) = default;

    private:
        // Payloads of a few bytes sit in the node; larger ones are kept apart and shared between
        // copies until one of them is changed. Most nodes (text, paragraphs, emphasis) have no
        // payload, and every node is walked many times, so a small node matters more than the
        // allocation a link or a tag makes.
        template<class Payload>
        static constexpr bool keptInline = std::is_same_v<Payload, TaskItem> || std::is_same_v<Payload, Heading>
            || std::is_same_v<Payload, TableRow>;

        template<class Payload>
        class Apart {
        public:
            explicit Apart(Payload payload) : d(new Box(std::move(payload))) {}
            const Payload &value() const { return d->payload; }
            Payload &value() { return d->payload; }
            friend bool operator==(const Apart &a, const Apart &b) { return a.d == b.d || a.value() == b.value(); }

        private:
            struct Box : QSharedData {
                explicit Box(Payload payload) : payload(std::move(payload)) {}
                Payload payload;
            };
            QSharedDataPointer<Box> d;
        };

        Type m_type;
        std::variant<std::monostate, TaskItem, Heading, TableRow, Apart<List>, Apart<CodeBlock>, Apart<Link>,
                     Apart<Image>, Apart<Table>, Apart<Wikilink>, Apart<Tag>, Apart<Callout>, Apart<Query>,
                     Apart<Unknown>>
            m_payload;
    };

    Kind kind;
    QString literal;    // the node's own text for the kinds that have one, else empty
    TextRange range;    // the node's source in the parsed text, markup included
    QList<MarkdownNode> children;

    MarkdownNode() = default;
    MarkdownNode(Kind kind, QString literal, TextRange range, QList<MarkdownNode> children = {})
        : kind(std::move(kind)), literal(std::move(literal)), range(range), children(std::move(children))
    {
    }

    Type type() const { return kind.type(); }
    bool is(Type type) const { return kind.is(type); }

    // From the first child's start to the last child's end; absent without children or when the
    // last child ends before the first starts.
    std::optional<TextRange> innerRange() const;

    // Calls `visit` with this node, then with every descendant: depth first, parents before
    // children, in document order.
    void forEachNode(const std::function<void(const MarkdownNode &)> &visit) const;
    // Every node of the tree in forEachNode() order, this node first.
    QList<MarkdownNode> flattened() const;
    // A copy with this node's and every descendant's location moved by `offset`.
    MarkdownNode shifted(qsizetype offset) const;
    // The node's text without markup: tags as "#name", wikilinks as their display text, breaks
    // as spaces, containers as their children's text.
    QString plainText() const;

    // Kinds, literals, ranges and children (element by element) all equal.
    friend bool operator==(const MarkdownNode &a, const MarkdownNode &b) { return a.equals(b); }
    friend bool operator!=(const MarkdownNode &a, const MarkdownNode &b) { return !a.equals(b); }

private:
    bool equals(const MarkdownNode &other) const;
};

// The name of a node type as written in code ("taskItem"), for diagnostics and test output.
QString markdownTypeName(MarkdownNode::Type type);

void PrintTo(const MarkdownNode &node, std::ostream *os);
// An indented outline of the tree, one node per line, for diagnostics.
QString debugDescription(const MarkdownNode &node);
