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
        if (m_withAttributes) {
            if (m_pieces.isEmpty() || !(m_pieces.last().attributes == attributes))
                m_pieces.append({m_text.size(), attributes});
        }
        m_text += text;
    }
    QString takeText() { return std::move(m_text); }
    QList<AttributedString::Run> takeRuns() { return std::move(m_pieces); }

private:
    bool m_withAttributes;
    QString m_text;
    QList<AttributedString::Run> m_pieces;
};

// The first run of `key` within `range` whose value is a string: that string and the run's start.
std::optional<std::pair<QString, qsizetype>> firstStringAttribute(const QString &key, TextRange range, const AttributedString &storage)
{
    std::optional<std::pair<QString, qsizetype>> found;
    storage.enumerateAttribute(key, range, [&](const AttributeValue &value, TextRange run, bool &stop) {
        if (std::optional<QString> text = value.string()) {
            found = {*text, run.location};
            stop = true;
        }
    });
    return found;
}

} // namespace

TextAttributes WritingTextProjection::projectedAttributes(const TextAttributes &attributes)
{
    // Most runs carry none of the keys: they keep sharing the storage's dictionary.
    TextAttributes result = attributes;
    for (const QString &key : editorOwnKeys()) {
        if (result.contains(key))
            result.remove(key);
    }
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
    const auto projected = [&](qsizetype at) { return out.withAttributes() ? projectedAttributes(storage.attributes(at)) : TextAttributes(); };

    qsizetype a = l;
    while (a < end) {
        TextRange markerRun;
        const AttributeValue hidden = storage.attribute(EditorAttribute::tovelHiddenMarker, a, &markerRun, range);
        const qsizetype runEnd = std::clamp(markerRun.end(), a + 1, end);
        if (hidden.isValid()) {
            const TextRange run = TextRange::fromBounds(a, runEnd);
            // A caret anywhere in the hidden run stands before what is spoken for it.
            if (withOffsets)
                std::fill(projection.offsets.begin() + (a - l), projection.offsets.begin() + (runEnd - l), out.length());
            bool footnotes = false;
            storage.enumerateAttribute(EditorAttribute::tovelFootnoteReferenceGlyph, run,
                                       [&](const AttributeValue &value, TextRange glyphRun, bool &) {
                                           const std::optional<QString> glyph = value.string();
                                           if (!glyph)
                                               return;
                                           footnotes = true;
                                           record(glyphRun.location, out.length());
                                           out.append(*glyph, projected(glyphRun.location));
                                       });
            if (!footnotes) {
                if (storage.attribute(EditorAttribute::tovelSceneBreakGlyph, a).isValid()) {
                    out.append(WritingTextProjectionText::sceneBreak, {});
                } else if (auto glyph = firstStringAttribute(EditorAttribute::tovelCalloutGlyph, run, storage)) {
                    record(glyph->second, out.length());
                    out.append(glyph->first + u' ', projected(glyph->second));
                } else if (auto list = firstStringAttribute(EditorAttribute::tovelListGlyph, run, storage)) {
                    record(list->second, out.length());
                    out.append(list->first + u' ', projected(list->second));
                }
            }
            a = runEnd;
            continue;
        }
        TextRange attributeRun;
        const TextAttributes attributes = storage.attributes(a, &attributeRun);
        const qsizetype visibleEnd = std::clamp(attributeRun.end(), a + 1, runEnd);
        const TextAttributes kept = out.withAttributes() ? projectedAttributes(attributes) : TextAttributes();
        const std::optional<QString> callout = attributes.value(EditorAttribute::tovelCalloutGlyph).string();
        const std::optional<QString> list = attributes.value(EditorAttribute::tovelListGlyph).string();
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
            for (qsizetype i = a; i < visibleEnd; ++i) {
                if (callout)
                    out.append(*callout + u' ', kept);
                if (list)
                    out.append(*list + u' ', kept);
                record(i, out.length());
                if (withOffsets)
                    projection.offsets[size_t(i - l)] = out.length();
                out.append(QStringView(source).mid(i, 1), kept);
            }
        }
        a = visibleEnd;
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
