/*
 * Separates a "---" block at the head of a text from the body, folds it into a flat map of keys to
 * text, and writes a changed map back while leaving unchanged segments as written. split() reads
 * in one pass through ValueFolder. The editing functions start from the raw block instead:
 * innerLines() checks and removes the delimiters, segments() cuts the rest into keyed and keyless
 * runs, and combine() or placingSegment() joins them again. Both roads must cut and fold alike,
 * because combine() finds what changed by comparing its own folding with the map it is given.
 */
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/FrontmatterOutline.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>

namespace FrontmatterCodec {

namespace {

const QString delimiter = QStringLiteral("---");

bool isValidRaw(const QStringList &lines)
{
    // The size check keeps a single "---" line from counting as both the opening and the closing
    // delimiter.
    return lines.size() >= 2 && lines.first() == delimiter && lines.last() == delimiter;
}

// Flattened values of every keyed segment; a later segment with the same key wins.
QHash<QString, QString> flatten(const QList<FrontmatterSegment> &segments)
{
    QHash<QString, QString> values;
    for (const FrontmatterSegment &segment : segments) {
        if (segment.key)
            values.insert(*segment.key, foldedValue(segment));
    }
    return values;
}

QString nfc(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// `values` keyed by the canonical form of each key.
QHash<QString, QString> canonicalKeys(const QHash<QString, QString> &values)
{
    QHash<QString, QString> result;
    result.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        result.insert(nfc(it.key()), it.value());
    return result;
}

// Treats texts as equal when they differ only in Unicode composition, such as "é" as one code
// point or as "e" with a combining accent. The exact comparison comes first because it avoids
// normalizing anything in the usual case.
bool canonicallyEqualMaps(const QHash<QString, QString> &a, const QHash<QString, QString> &b)
{
    if (a == b)
        return true;
    if (a.size() != b.size())
        return false;
    const QHash<QString, QString> canonicalB = canonicalKeys(b);
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = canonicalB.constFind(nfc(it.key()));
        if (other == canonicalB.cend() || !canonicallyEqual(it.value(), *other))
            return false;
    }
    return true;
}

QStringList sortedByCodePoint(QStringList keys)
{
    std::sort(keys.begin(), keys.end(), codePointLess);
    return keys;
}

QString joinBlock(const QStringList &inner)
{
    QStringList lines;
    lines.reserve(inner.size() + 2);
    lines.append(delimiter);
    lines.append(inner);
    lines.append(delimiter);
    return lines.join(QLatin1Char('\n'));
}

QString buildFreshBlock(const QHash<QString, QString> &values, const QString &body)
{
    // No values means no block at all, not an empty pair of delimiters.
    if (values.isEmpty())
        return body;
    QStringList lines;
    for (const QString &key : sortedByCodePoint(values.keys()))
        lines.append(key + QStringLiteral(": ") + values.value(key));
    return joinBlock(lines) + QLatin1Char('\n') + body;
}

// Trims spaces, double quotes and apostrophes (not tabs) from both ends of a list item.
QString trimmedItem(QStringView item)
{
    const auto strip = [](QChar c) { return c == u' ' || c == u'"' || c == u'\''; };
    while (!item.isEmpty() && strip(item.front()))
        item = item.mid(1);
    while (!item.isEmpty() && strip(item.back()))
        item.chop(1);
    return item.toString();
}

bool isListItemLine(QStringView trimmedLine)
{
    // A bare "-" counts too, because trimming has already turned an empty item "- " into it.
    return trimmedLine == u"-" || trimmedLine.startsWith(u"- ");
}

std::optional<QString> topLevelKeyOf(QStringView line)
{
    const std::optional<QStringView> key = topLevelKeyIn(line);
    return key ? std::optional<QString>(key->toString()) : std::nullopt;
}

QString inlineValueOf(QStringView keyLine)
{
    const qsizetype colon = keyLine.indexOf(u':');
    return colon < 0 ? QString() : TextRules::trimmedHorizontally(keyLine.mid(colon + 1));
}

// The non-empty item of a "- item" line, trimmed; empty for any other line.
QStringView listItemOf(QStringView line)
{
    line = TextRules::trimmedWhere(line, TextRules::isHorizontalSpace);
    // The result is a view into `line`, so it must be used or copied while that line lives. A bare
    // "-" has no item and gives the empty view.
    if (!line.startsWith(u"- "))
        return {};
    return TextRules::trimmedWhere(line.mid(2), TextRules::isHorizontalSpace);
}

// Adds one item to a list value being written as "[a, b, c]"; the caller closes it with "]".
void appendListItem(QString &joined, QStringView item)
{
    joined += joined.isEmpty() ? QStringView(u"[") : QStringView(u", ");
    joined += item;
}

// Folds a block's inner lines into values as they are read, cutting segments as segments() does
// and folding each as foldedValue() does: a list of thousands of items is read once, while each
// line is at hand, instead of being gathered into lists of lines and of segments and read again.
class ValueFolder {
public:
    // A key line closes the segment before it and opens its own. An empty line is no continuation,
    // so it closes the segment as well: "tags:", "- a", "", "- b" folds to "[a]", and "- b"
    // belongs to no key.
    void add(QStringView line)
    {
        if (std::optional<QString> key = topLevelKeyOf(line)) {
            finish();
            m_key = std::move(key);
            QString value = inlineValueOf(line);
            m_listed = value.isEmpty();
            m_value = m_listed ? QString() : scalarValue(value);
        } else if (m_key && isContinuationLine(line)) {
            if (m_listed)
                addListItem(line);
        } else {
            finish();
        }
    }

    // Every value, a later segment of a key winning.
    QHash<QString, QString> take()
    {
        // The last segment has no following line to close it, so it is closed here.
        finish();
        return std::move(m_values);
    }

private:
    void addListItem(QStringView line)
    {
        if (const QStringView item = listItemOf(line); !item.isEmpty())
            appendListItem(m_value, item);
    }

    void finish()
    {
        if (!m_key)
            return;
        // The opening bracket comes with the first item, so a key without items keeps an empty
        // value instead of "[]".
        if (m_listed && !m_value.isEmpty()) {
            m_value += u']';
            // Grown by doubling while the items came: the value keeps only what it holds.
            m_value.squeeze();
        }
        m_values.insert(std::move(*m_key), std::move(m_value));
        m_key.reset();
        m_value = QString();
    }

    QHash<QString, QString> m_values;
    std::optional<QString> m_key; // the keyed segment being read, none while outside one
    QString m_value;
    bool m_listed = false; // folding the segment's list items: its key line has no value
};

// Keeps a block list a block list: with the lines "tags:", "  - a" and the value "[a, b]" the
// result is "tags:", "  - a", "  - b". Any other combination becomes a single "key: value" line.
// The segment must have a key.
QStringList rewrite(const FrontmatterSegment &segment, const QString &value)
{
    const QString &key = *segment.key;
    if (value.startsWith(u'[') && value.endsWith(u']') && !listItems(segment).isEmpty()) {
        QStringList items;
        const QString inner = value.mid(1, value.size() - 2);
        for (const QString &piece : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString item = trimmedItem(piece);
            if (!item.isEmpty())
                items.append(item);
        }
        // A value such as "[]" yields no items and falls through to the one-line form, "tags: []".
        if (!items.isEmpty()) {
            QString indent;
            for (qsizetype i = 1; i < segment.lines.size(); ++i) {
                const QString &line = segment.lines[i];
                if (trimmed(line).startsWith(u"- ")) {
                    // Every item takes the indentation of the segment's first item line, copied as
                    // written, tabs included.
                    indent = line.left(indentWidth(line));
                    break;
                }
            }
            QStringList lines{key + QLatin1Char(':')};
            for (const QString &item : std::as_const(items))
                lines.append(indent + QStringLiteral("- ") + item);
            return lines;
        }
    }
    return {key + QStringLiteral(": ") + value};
}

} // namespace

// List items may stand unindented under their key, so a leading "- " continues a segment just as
// indentation does. An empty line does not.
bool isContinuationLine(QStringView line)
{
    return (!line.isEmpty() && (line.front() == u' ' || line.front() == u'\t'))
        || isListItemLine(TextRules::trimmedWhere(line, TextRules::isHorizontalSpace));
}

std::optional<QStringView> topLevelKeyIn(QStringView line)
{
    if (line.isEmpty())
        return std::nullopt;
    const QChar first = line.front();
    if (first.isSpace() || first == u'#' || first == u'-')
        return std::nullopt;
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    if (colon != line.size() - 1 && line[colon + 1] != u' ' && line[colon + 1] != u'\t')
        return std::nullopt;
    const QStringView key = TextRules::trimmedWhere(line.left(colon), TextRules::isHorizontalSpace);
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

bool isBlank(QChar c)
{
    return TextRules::isHorizontalSpace(c);
}

QString trimmed(QStringView text)
{
    return TextRules::trimmedHorizontally(text);
}

bool isBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isBlank);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    return a == b || nfc(a) == nfc(b);
}

bool codePointLess(const QString &a, const QString &b)
{
    // UTF-16 units sort like code points once surrogates are moved above U+E000..U+FFFF.
    const auto fixup = [](char16_t unit) -> quint32 {
        // For example U+1F600 starts with the unit D83D, which maps to F83D, while U+FF5E maps to
        // F75E; so U+FF5E sorts first, as its code point demands, although its plain unit is the
        // larger one.
        if (unit >= 0xD800 && unit < 0xE000)
            return quint32(unit) + 0x2000;
        if (unit >= 0xE000)
            return quint32(unit) - 0x800;
        return unit;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return fixup(x) < fixup(y);
    }
    return a.size() < b.size();
}

// "---\na: 1\n---\nBody" gives the raw block "---\na: 1\n---", the value "1" for "a", and the body
// "Body". The closing line must also be exactly "---". Without one the whole text is body, and
// whatever was folded on the way is dropped.
Split split(const QString &text)
{
    if (!text.startsWith(delimiter))
        return {TovelFrontmatter::empty(), text};
    // The first line must be exactly the delimiter.
    if (text.size() == delimiter.size() || text[delimiter.size()] != u'\n')
        return {TovelFrontmatter::empty(), text};

    ValueFolder values;
    qsizetype lineStart = delimiter.size() + 1;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        const bool last = lineEnd < 0;
        if (last)
            lineEnd = text.size();
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        if (line == delimiter) {
            TovelFrontmatter frontmatter;
            // The raw block ends before the newline after its closing delimiter; combine() puts
            // that newline back.
            frontmatter.raw = text.left(lineEnd);
            frontmatter.values = values.take();
            return {frontmatter, last ? QString() : text.mid(lineEnd + 1)};
        }
        if (last)
            break;
        values.add(line);
        lineStart = lineEnd + 1;
    }
    return {TovelFrontmatter::empty(), text};
}

// An empty list means a valid block with nothing inside, while an absent result means there is no
// valid block.
std::optional<QStringList> innerLines(const std::optional<QString> &raw)
{
    if (!raw || !raw->startsWith(delimiter))
        return std::nullopt;
    QStringList lines = TextLines::split(*raw);
    if (!isValidRaw(lines))
        return std::nullopt;
    lines.removeFirst();
    lines.removeLast();
    return lines;
}

std::optional<QString> topLevelKey(const QString &line)
{
    return topLevelKeyOf(line);
}

// Every segment has at least one line, and a keyless one has exactly one, since only keyed
// segments take continuation lines. Joining all the lines in order gives the input again, which
// lets combine() and placingSegment() keep what they don't change.
QList<FrontmatterSegment> segments(const QStringList &innerLines)
{
    QList<FrontmatterSegment> result;
    for (const QString &line : innerLines) {
        if (auto key = topLevelKey(line)) {
            result.append(FrontmatterSegment{std::move(key), {line}});
            continue;
        }
        if (isContinuationLine(line) && !result.isEmpty() && result.last().key)
            result.last().lines.append(line);
        else
            result.append(FrontmatterSegment{std::nullopt, {line}});
    }
    return result;
}

namespace {

// Calls `take` with every non-empty "- item" of the segment's lines after its key line, trimmed.
template <typename Take> void forEachListItem(const FrontmatterSegment &segment, Take take)
{
    for (qsizetype i = 1; i < segment.lines.size(); ++i) {
        if (const QStringView item = listItemOf(segment.lines[i]); !item.isEmpty())
            take(item);
    }
}

} // namespace

QStringList listItems(const FrontmatterSegment &segment)
{
    QStringList items;
    items.reserve(segment.lines.size() - 1);
    forEachListItem(segment, [&](QStringView item) { items.append(item.toString()); });
    return items;
}

QString inlineValue(const QString &keyLine)
{
    return inlineValueOf(keyLine);
}

QString scalarValue(const QString &written)
{
    // An empty quoted string is YAML's way of writing an empty value on purpose; its quotes are
    // not part of the value. Every other value keeps its quotes, as the flat map always has.
    if (written == u"''" || written == u"\"\"")
        return QString();
    return written;
}

QString foldedValue(const FrontmatterSegment &segment)
{
    QString value = inlineValue(segment.lines.first());
    if (!value.isEmpty())
        return scalarValue(value);
    // "[a, b, c]", written straight from the lines: a list of thousands of items makes no string
    // per item on the way.
    qsizetype room = 2;
    // Each line's own "- " pays for the ", " between items, and the 2 for the brackets: "- a" and
    // "- b" give 2 + 3 + 3 = 8, enough for the 6 of "[a, b]".
    for (qsizetype i = 1; i < segment.lines.size(); ++i)
        room += segment.lines[i].size();
    QString joined;
    forEachListItem(segment, [&](QStringView item) {
        if (joined.isEmpty())
            joined.reserve(room);
        appendListItem(joined, item);
    });
    if (!joined.isEmpty())
        joined += u']';
    return joined;
}

// Counts characters, not columns: a tab is 1, so the result can be used to cut the indentation off
// the line.
int indentWidth(const QString &line)
{
    int width = 0;
    while (width < line.size() && (line[width] == u' ' || line[width] == u'\t'))
        ++width;
    return width;
}

bool isBlockScalarHeader(const QString &value)
{
    static const Regex blockScalarHeader(QStringLiteral("^[|>][-+]?[0-9]*$"));
    return blockScalarHeader.matchesIn(value);
}

// True for a value the flat map can't carry: a block scalar header such as "|" or ">-", or an
// empty value followed by anything other than list items, such as "a:" with "  b: 1" below it.
bool isUnrepresentable(const FrontmatterSegment &segment)
{
    const QString value = inlineValue(segment.lines.first());
    if (isBlockScalarHeader(value))
        return true;
    if (!value.isEmpty())
        return false;
    for (qsizetype i = 1; i < segment.lines.size(); ++i) {
        const QStringView line = TextRules::trimmedWhere(segment.lines[i], TextRules::isHorizontalSpace);
        if (!line.isEmpty() && !isListItemLine(line))
            return true;
    }
    return false;
}

QSet<QString> unrepresentableKeys(const std::optional<QString> &raw)
{
    QSet<QString> keys;
    const auto inner = innerLines(raw);
    if (!inner)
        return keys;
    for (const FrontmatterSegment &segment : segments(*inner)) {
        if (segment.key && isUnrepresentable(segment))
            keys.insert(*segment.key);
    }
    return keys;
}

QStringList orderedKeys(const std::optional<QString> &raw)
{
    QStringList keys;
    const auto inner = innerLines(raw);
    if (!inner)
        return keys;
    QSet<QString> seen;
    for (const FrontmatterSegment &segment : segments(*inner)) {
        if (segment.key && !seen.contains(*segment.key)) {
            seen.insert(*segment.key);
            keys.append(*segment.key);
        }
    }
    return keys;
}

QStringList displayOrder(const QStringList &keys, const std::optional<QString> &raw)
{
    QSet<QString> remaining(keys.cbegin(), keys.cend());
    QStringList result;
    for (const QString &key : orderedKeys(raw)) {
        // Removing the key as it is placed leaves only keys the block doesn't have, which follow
        // sorted. Keys c, a, z with a block ordered z, a come out as z, a, c.
        if (remaining.remove(key))
            result.append(key);
    }
    result.append(sortedByCodePoint(QStringList(remaining.cbegin(), remaining.cend())));
    return result;
}

std::optional<QStringList> segmentLines(const QString &key, const std::optional<QString> &raw)
{
    const auto inner = innerLines(raw);
    if (!inner)
        return std::nullopt;
    for (const FrontmatterSegment &segment : segments(*inner)) {
        // The first segment with the key is returned, and the key must match exactly, without
        // normalization.
        if (segment.key && *segment.key == key)
            return segment.lines;
    }
    return std::nullopt;
}

// Edits segment by segment: a block with "a: 1" and "b: 2" and the values b = 3, c = 4 becomes "b:
// 3" and "c: 4". Missing keys are removed, the rest keep their places, and new ones go to the end
// in sorted order. When the values match the block as a whole, the raw text is reused untouched.
QString combine(const QHash<QString, QString> &values, const std::optional<QString> &raw, const QString &body)
{
    const auto inner = innerLines(raw);
    if (!inner)
        return buildFreshBlock(values, body);
    const QList<FrontmatterSegment> parts = segments(*inner);
    if (canonicallyEqualMaps(flatten(parts), values))
        return *raw + QLatin1Char('\n') + body;

    const QHash<QString, QString> wanted = canonicalKeys(values);
    QStringList output;
    QSet<QString> seen;
    bool keptKey = false;
    bool keptContent = false;
    for (const FrontmatterSegment &segment : parts) {
        if (!segment.key) {
            output.append(segment.lines);
            // Comments and other keyless text keep the block alive even when no key is left; blank
            // lines alone do not.
            if (!isBlankLine(segment.lines.first()))
                keptContent = true;
            continue;
        }
        const QString canonicalKey = nfc(*segment.key);
        seen.insert(canonicalKey);
        const auto value = wanted.constFind(canonicalKey);
        if (value == wanted.cend())
            continue; // removed: the key line goes with all its continuation lines
        // Comparing folded values keeps the written form of an unchanged segment. A nested mapping
        // folds to an empty value, so its lines survive as long as the map still holds an empty
        // value for that key.
        if (canonicallyEqual(foldedValue(segment), *value))
            output.append(segment.lines);
        else
            output.append(rewrite(segment, *value));
        keptKey = true;
    }

    QStringList added;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!seen.contains(nfc(it.key())))
            added.append(it.key());
    }
    for (const QString &key : sortedByCodePoint(added))
        output.append(key + QStringLiteral(": ") + values.value(key));

    if (added.isEmpty() && !keptKey && !keptContent)
        return body;
    return joinBlock(output) + QLatin1Char('\n') + body;
}

// Puts `lines` in as given where the first segment of `key` stood, drops further segments of that
// key, and appends them at the end when there was none. The result is the block alone, without a
// newline after it or a body.
QString placingSegment(const QStringList &lines, const QString &key, const std::optional<QString> &raw)
{
    const auto inner = innerLines(raw);
    if (!inner)
        return joinBlock(lines);
    QStringList output;
    bool placed = false;
    for (const FrontmatterSegment &segment : segments(*inner)) {
        if (segment.key && *segment.key == key) {
            if (!placed)
                output.append(lines);
            placed = true;
            continue;
        }
        output.append(segment.lines);
    }
    if (!placed)
        output.append(lines);
    return joinBlock(output);
}

} // namespace FrontmatterCodec

// One shared default value, made on first use; the reference can be kept between calls.
const TovelFrontmatter &TovelFrontmatter::empty()
{
    static const TovelFrontmatter value;
    return value;
}

QSet<QString> TovelFrontmatter::unrepresentableKeys() const
{
    return FrontmatterCodec::unrepresentableKeys(raw);
}
