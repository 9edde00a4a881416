#include "TovelEditorKit/WritingTextProjection.h"

#include "TovelEditorKit/EditorAttributes.h"

#include <algorithm>

namespace {

const QStringList &editorOwnKeys()
{
    using namespace EditorAttribute;
    static const QStringList keys{tovelHiddenMarker, tovelFootnoteReferenceGlyph, tovelFootnoteLabel, tovelFootnoteNoteLabel,
                                  tovelCalloutGlyph, tovelListGlyph,           tovelQuoteBar,      tovelEmptyBlockAnchor,
                                  tovelSceneBreakGlyph, tovelCalloutKind,      tovelTaskChecked,   tovelDefinitionDescription,
                                  tovelFootnoteRule};
    return keys;
}

// Gathers the text, and when asked its attributes as runs of equal attributes.
class Builder {
public:
    explicit Builder(bool withAttributes) : m_withAttributes(withAttributes) {}
    bool withAttributes() const { return m_withAttributes; }
    qsizetype length() const { return m_text.size(); }
    void reserve(qsizetype size) { m_text.reserve(size); }
    void append(QStringView text, const TextAttributes &attributes)
    {
        if (text.isEmpty())
            return;
        startPiece(attributes);
        m_text += text;
    }
    // A drawn glyph and the space that follows it.
    void appendGlyph(const QString &glyph, const TextAttributes &attributes)
    {
        startPiece(attributes);
        m_text += glyph;
        m_text += u' ';
    }
    QString takeText() { return std::move(m_text); }
    QList<AttributedString::Run> takeRuns() { return std::move(m_pieces); }

private:
    void startPiece(const TextAttributes &attributes)
    {
        if (m_withAttributes && (m_pieces.isEmpty() || !(m_pieces.last().attributes == attributes)))
            m_pieces.append({m_text.size(), attributes});
    }

    bool m_withAttributes;
    QString m_text;
    QList<AttributedString::Run> m_pieces;
};

using Runs = QList<AttributedString::Run>;

// The value stored under `key`, read in place; null when absent.
const AttributeValue *stored(const TextAttributes &attributes, const QString &key)
{
    const auto it = attributes.constFind(key);
    return it != attributes.cend() ? &*it : nullptr;
}

// Absence reads as the invalid value, as the storage's own range queries treat it.
bool sameValue(const AttributeValue *a, const AttributeValue *b)
{
    if (a && b)
        return *a == *b;
    const AttributeValue *present = a ? a : b;
    return !present || !present->isValid();
}

const QString *storedString(const TextAttributes &attributes, const QString &key)
{
    const AttributeValue *value = stored(attributes, key);
    return value ? value->get<QString>() : nullptr;
}

// The editor's own keys all begin with "tovel" and a map keeps its keys in order, so one search
// tells whether a run may carry any of them; most runs of a note carry none.
bool mayCarryEditorKeys(const TextAttributes &attributes)
{
    static const QString prefix = QStringLiteral("tovel");
    const auto it = attributes.lowerBound(prefix);
    return it != attributes.cend() && it.key().startsWith(prefix);
}

} // namespace

TextAttributes WritingTextProjection::projectedAttributes(const TextAttributes &attributes)
{
    // Most runs carry none of the keys: they keep sharing the storage's dictionary, found by one
    // look at each of their few keys.
    if (!mayCarryEditorKeys(attributes))
        return attributes;
    const auto own = [](const QString &key) { return editorOwnKeys().contains(key); };
    if (std::none_of(attributes.keyBegin(), attributes.keyEnd(), own))
        return attributes;
    TextAttributes result = attributes;
    for (auto it = result.begin(); it != result.end();)
        it = own(it.key()) ? result.erase(it) : std::next(it);
    return result;
}

WritingTextProjection WritingTextProjection::of(const AttributedString &storage, TextRange range, Parts parts)
{
    WritingTextProjection projection;
    projection.origin = range.location;
    if (range.length <= 0 || range.location < 0 || range.end() > storage.length())
        return projection;
    const qsizetype l = range.location;
    const qsizetype end = range.end();
    const bool withPositions = parts & Part::positions;
    const bool withOffsets = parts & Part::offsets;
    if (withPositions)
        projection.positions.assign(size_t(range.length), -1);
    if (withOffsets)
        projection.offsets.assign(size_t(range.length) + 1, 0);
    const QString &source = storage.string();
    Builder out(parts & Part::attributes);
    out.reserve(range.length + range.length / 8);
    const auto record = [&](qsizetype storagePosition, qsizetype at) {
        if (withPositions)
            projection.positions[size_t(storagePosition - l)] = at;
    };
    // Every marked line carries a dictionary equal to the last one's: the answer for it is kept
    // rather than copied and trimmed again.
    std::optional<std::pair<TextAttributes, TextAttributes>> lastProjected;
    const auto projected = [&](const TextAttributes &attributes) {
        if (!out.withAttributes())
            return TextAttributes();
        if (!lastProjected || !(lastProjected->first == attributes))
            lastProjected = std::pair(attributes, projectedAttributes(attributes));
        return lastProjected->second;
    };

    // One walk over the storage's runs, read in place: asking the storage for each position's
    // attributes and the extent of its marker would copy dictionaries and search the runs again
    // for every piece of every line.
    const Runs &runs = storage.runs();
    const auto storageRunEnd = [&](qsizetype run) { return run + 1 < runs.size() ? runs[run + 1].start : storage.length(); };
    qsizetype run = qsizetype(std::upper_bound(runs.cbegin(), runs.cend(), l, [](qsizetype p, const AttributedString::Run &r) {
                                  return p < r.start;
                              }) - runs.cbegin()) - 1;
    qsizetype a = l;
    while (a < end) {
        const TextAttributes &attributes = runs[run].attributes;
        const bool editorKeys = mayCarryEditorKeys(attributes);
        const AttributeValue *hidden = editorKeys ? stored(attributes, EditorAttribute::tovelHiddenMarker) : nullptr;
        if (hidden && hidden->isValid()) {
            // The hidden stretch: the following runs with the same marker value.
            qsizetype last = run;
            while (last + 1 < runs.size() && runs[last + 1].start < end
                   && sameValue(stored(runs[last + 1].attributes, EditorAttribute::tovelHiddenMarker), hidden))
                ++last;
            const qsizetype stretchEnd = std::min(storageRunEnd(last), end);
            // A caret anywhere in the hidden run stands before what is spoken for it.
            if (withOffsets)
                std::fill(projection.offsets.begin() + (a - l), projection.offsets.begin() + (stretchEnd - l), out.length());
            // Each stretch of one footnote glyph speaks that glyph once.
            bool footnotes = false;
            for (qsizetype i = run; i <= last;) {
                const AttributeValue *glyph = stored(runs[i].attributes, EditorAttribute::tovelFootnoteReferenceGlyph);
                qsizetype next = i + 1;
                while (next <= last && sameValue(stored(runs[next].attributes, EditorAttribute::tovelFootnoteReferenceGlyph), glyph))
                    ++next;
                if (const QString *text = glyph ? glyph->get<QString>() : nullptr) {
                    footnotes = true;
                    const qsizetype at = std::max(runs[i].start, a);
                    record(at, out.length());
                    out.append(*text, projected(runs[i].attributes));
                }
                i = next;
            }
            if (!footnotes) {
                const AttributeValue *sceneBreak = stored(attributes, EditorAttribute::tovelSceneBreakGlyph);
                if (sceneBreak && sceneBreak->isValid()) {
                    out.append(WritingTextProjectionText::sceneBreak, {});
                } else {
                    // The first callout glyph of the stretch, else its first list glyph.
                    for (const QString *key : {&EditorAttribute::tovelCalloutGlyph, &EditorAttribute::tovelListGlyph}) {
                        qsizetype i = run;
                        while (i <= last && !storedString(runs[i].attributes, *key))
                            ++i;
                        if (i > last)
                            continue;
                        const qsizetype at = std::max(runs[i].start, a);
                        record(at, out.length());
                        out.appendGlyph(*storedString(runs[i].attributes, *key), projected(runs[i].attributes));
                        break;
                    }
                }
            }
            a = stretchEnd;
            run = last + 1;
            continue;
        }
        const qsizetype visibleEnd = std::min(storageRunEnd(run), end);
        const TextAttributes kept = editorKeys ? projected(attributes) : out.withAttributes() ? attributes : TextAttributes();
        const QString *callout = editorKeys ? storedString(attributes, EditorAttribute::tovelCalloutGlyph) : nullptr;
        const QString *list = editorKeys ? storedString(attributes, EditorAttribute::tovelListGlyph) : nullptr;
        if (!callout && !list) {
            const qsizetype at = out.length();
            for (qsizetype i = a; i < visibleEnd; ++i) {
                record(i, at + (i - a));
                if (withOffsets)
                    projection.offsets[size_t(i - l)] = at + (i - a);
            }
            out.append(QStringView(source).mid(a, visibleEnd - a), kept);
        } else {
            // Drawn before every character that carries it, as the layout draws it.
            const QString calloutText = callout ? *callout + u' ' : QString();
            const QString listText = list ? *list + u' ' : QString();
            for (qsizetype i = a; i < visibleEnd; ++i) {
                out.append(calloutText, kept);
                out.append(listText, kept);
                record(i, out.length());
                if (withOffsets)
                    projection.offsets[size_t(i - l)] = out.length();
                out.append(QStringView(source).mid(i, 1), kept);
            }
        }
        a = visibleEnd;
        ++run;
    }
    if (withOffsets)
        projection.offsets.back() = out.length();
    projection.string = out.takeText();
    projection.runs = out.takeRuns();
    return projection;
}

std::optional<qsizetype> WritingTextProjection::position(qsizetype storagePosition) const
{
    const qsizetype i = storagePosition - origin;
    if (i < 0 || i >= qsizetype(positions.size()) || positions[size_t(i)] < 0)
        return std::nullopt;
    return positions[size_t(i)];
}

QString WritingTextProjection::plainText(const QHash<qsizetype, QString> &labels) const
{
    QString plain = string;
    QList<std::pair<qsizetype, QString>> replacements;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        const std::optional<qsizetype> q = position(it.key());
        if (q && *q < plain.size() && plain.at(*q) == QChar(attachmentCharacter))
            replacements.append({*q, it.value()});
    }
    // From the back, so that the positions still to replace stay where they were.
    std::sort(replacements.begin(), replacements.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[q, label] : replacements)
        plain.replace(q, 1, label);
    return plain;
}

AttributedString WritingTextProjection::attributedText() const
{
    AttributedString result(string);
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const qsizetype stop = r + 1 < runs.size() ? runs[r + 1].start : string.size();
        result.setAttributes(runs[r].attributes, TextRange::fromBounds(runs[r].start, stop));
    }
    return result;
}
