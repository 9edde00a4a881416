#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The frontmatter of a note as the codec reads it: the block exactly as written and the
// top-level values flattened to one line of text each.
struct TovelFrontmatter {
    // From the opening "---" line to the closing one, joined with line feeds, without a line feed
    // after the closing line; absent when the note has no block.
    std::optional<QString> raw;
    QHash<QString, QString> values;

    static const TovelFrontmatter &empty();
    // The keys whose values the property editor must leave alone.
    QSet<QString> unrepresentableKeys() const;

    friend bool operator==(const TovelFrontmatter &, const TovelFrontmatter &) = default;
};

// A top-level key line with its continuation lines, or one line that belongs to no key.
struct FrontmatterSegment {
    std::optional<QString> key;
    QStringList lines; // never empty

    friend bool operator==(const FrontmatterSegment &, const FrontmatterSegment &) = default;
};

// A line-based reader and writer of the frontmatter block. It keeps the raw text of the block, so
// that writing a note back reproduces every line nobody changed: comments, spacing, quotes, key
// order and YAML it doesn't understand travel through untouched. Pure functions; nothing throws.
//
// Lines are split at line feeds only; "blank" characters are the tab and the Unicode space
// separators; keys and values compare by canonical equivalence.
namespace FrontmatterCodec {

struct Split {
    TovelFrontmatter frontmatter;
    QString body;
    friend bool operator==(const Split &, const Split &) = default;
};

// Cuts a note's text into its frontmatter block and body. A text without a valid, closed block
// (one opening with a line that is exactly "---") is all body.
Split split(const QString &text);

QSet<QString> unrepresentableKeys(const std::optional<QString> &raw);
// The top-level keys in order of first appearance, each once.
QStringList orderedKeys(const std::optional<QString> &raw);
// The keys in the block's order first, then the others ascending by code point; each once.
QStringList displayOrder(const QStringList &keys, const std::optional<QString> &raw);
// The lines of the first segment with exactly this key.
std::optional<QStringList> segmentLines(const QString &key, const std::optional<QString> &raw);

// The whole text of a note from its values, raw block and body: the block comes back byte for
// byte when the values match it, otherwise only the lines of changed, removed and new keys are
// rewritten; without a block a fresh one is made with the keys sorted; without a block and
// without values the text is the body alone.
QString combine(const QHash<QString, QString> &values, const std::optional<QString> &raw, const QString &body);

// A raw block (no body) with `lines` in place of the first segment of `key` (later segments of
// that key are dropped), or appended when the block has no such key.
QString placingSegment(const QStringList &lines, const QString &key, const std::optional<QString> &raw);

// Below the top level, without a YAML library.

// One entry under an unrepresentable key, for a read-only view.
struct Child {
    QString key;   // empty for a list item, a plain line or a line of a block scalar
    QString value; // the nested value, or the whole line for entries without a key
    bool hasDeeperContent = false;
    QStringList details; // the deeper lines, common indentation removed
    friend bool operator==(const Child &, const Child &) = default;
};

// How many keys deep (the top-level key counting as one) a nested map is read into leaves. A key
// at this depth that holds more becomes one read-only leaf of its lines' text, so that a block
// nested thousands of levels deep is read in one pass rather than once per level.
constexpr int nestingDepthLimit = 32;

// A leaf of a nested map with its key path ("author.name").
struct NestedLeaf {
    QStringList path;
    QString value;
    bool isEditable = false;
    // The leaf stands for deeper levels than `nestingDepthLimit` reads.
    bool isCutAtDepthLimit = false;
    QString dottedKey() const { return path.join(QLatin1Char('.')); }
    friend bool operator==(const NestedLeaf &, const NestedLeaf &) = default;
};

QList<Child> children(const QString &key, const std::optional<QString> &raw);
// `children` of every unrepresentable key, read in one pass over the block.
QHash<QString, QList<Child>> childrenByKey(const std::optional<QString> &raw);
// The leaves of the nested map under a top-level key, depth first; empty when it holds no map.
QList<NestedLeaf> nestedLeaves(const QString &key, const std::optional<QString> &raw);
// `nestedLeaves` of every top-level key that holds a nested map, read in one pass over the block.
QHash<QString, QList<NestedLeaf>> nestedLeavesByKey(const std::optional<QString> &raw);
// The raw block with the leaf at `path` set to `value` (only that line rewritten); absent when
// the path is too short, not found or not editable, or the value holds a line break.
std::optional<QString> settingNestedValue(const QString &value, const QStringList &path, const std::optional<QString> &raw);
// The raw block without the leaf at `path` and its deeper lines; absent when there is no such leaf.
std::optional<QString> removingNested(const QStringList &path, const std::optional<QString> &raw);
// The first ":" that ends the line or is followed by a space or a tab.
std::optional<qsizetype> nestedKeyColon(const QString &line);
// True when `text` holds a line break of any kind (LF, CR, VT, FF, NEL, U+2028, U+2029).
bool containsLineBreak(const QString &text);

// The building blocks the property editors share.

// The lines strictly between the delimiters of a valid raw block.
std::optional<QStringList> innerLines(const std::optional<QString> &raw);
QList<FrontmatterSegment> segments(const QStringList &innerLines);
// The key of a top-level key line ("key: value" or "key:"), trimmed, quotes kept.
std::optional<QString> topLevelKey(const QString &line);
// The "- item" lines under a keyed segment's key line.
QStringList listItems(const FrontmatterSegment &segment);
// The segment's value flattened to one line: the text after the colon, else "[a, b]" of its
// list items, else empty.
QString foldedValue(const FrontmatterSegment &segment);
// The text after the first ":" of a key line, trimmed.
QString inlineValue(const QString &keyLine);
// A value written after a key's colon as the flat map holds it: an empty quoted string ('' or "")
// is the empty text, anything else stays as written.
QString scalarValue(const QString &written);
// "|", ">", with an optional chomping sign and indentation digits.
bool isBlockScalarHeader(const QString &value);
// Leading spaces and tabs, each counting 1.
int indentWidth(const QString &line);

bool isBlank(QChar c);
// `text` without blank characters at either end (line breaks stay).
QString trimmed(QStringView text);
bool isBlankLine(QStringView line);
// Equality of user text up to canonical equivalence.
bool canonicallyEqual(const QString &a, const QString &b);
// Ascending Unicode code-point order (UTF-16 order differs for characters above the surrogates).
bool codePointLess(const QString &a, const QString &b);

} // namespace FrontmatterCodec
