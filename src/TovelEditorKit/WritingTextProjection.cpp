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

// Gathers the text as runs of equal attributes, so that a large range becomes an attributed
// string in one pass instead of one edit per character.
class Builder {
public:
    qsizetype length() const { return m_length; }
    void append(const QString &text, const TextAttributes &attributes)
    {
        if (text.isEmpty())
            return;
        if (m_pieces.isEmpty() || !(m_pieces.last().attributes == attributes))
            m_pieces.append({QString(), attributes});
        m_pieces.last().text += text;
        m_length += text.size();
    }
    AttributedString finish()
    {
        AttributedString result;
        for (const Piece &piece : std::as_const(m_pieces))
            result.append(AttributedString(piece.text, piece.attributes));
        return result;
    }

private:
    struct Piece {
        QString text;
        TextAttributes attributes;
    };
    QList<Piece> m_pieces;
    qsizetype m_length = 0;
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
    TextAttributes result = attributes;
    for (const QString &key : editorOwnKeys())
        result.remove(key);
    return result;
}

WritingTextProjection WritingTextProjection::of(const AttributedString &storage, TextRange range)
{
    WritingTextProjection projection;
    projection.origin = range.location;
    if (range.length <= 0 || range.location < 0 || range.end() > storage.length())
        return projection;
    const qsizetype l = range.location;
    const qsizetype end = range.end();
    projection.positions.assign(size_t(range.length), -1);
    projection.offsets.assign(size_t(range.length) + 1, 0);
    std::vector<qsizetype> &positions = projection.positions;
    const QString &source = storage.string();
    Builder out;
    // Where each hidden run's spoken text begins: the caret offset of its characters.
    std::vector<qsizetype> runStart(size_t(range.length) + 1, -1);

    qsizetype a = l;
    while (a < end) {
        TextRange markerRun;
        const AttributeValue hidden = storage.attribute(EditorAttribute::tovelHiddenMarker, a, &markerRun, range);
        const qsizetype runEnd = std::clamp(markerRun.end(), a + 1, end);
        if (hidden.isValid()) {
            const TextRange run = TextRange::fromBounds(a, runEnd);
            for (qsizetype i = a; i < runEnd; ++i)
                runStart[size_t(i - l)] = out.length();
            bool footnotes = false;
            storage.enumerateAttribute(EditorAttribute::tovelFootnoteReferenceGlyph, run,
                                       [&](const AttributeValue &value, TextRange glyphRun, bool &) {
                                           const std::optional<QString> glyph = value.string();
                                           if (!glyph)
                                               return;
                                           footnotes = true;
                                           positions[size_t(glyphRun.location - l)] = out.length();
                                           out.append(*glyph, projectedAttributes(storage.attributes(glyphRun.location)));
                                       });
            if (!footnotes) {
                if (storage.attribute(EditorAttribute::tovelSceneBreakGlyph, a).isValid()) {
                    out.append(WritingTextProjectionText::sceneBreak, {});
                } else if (auto glyph = firstStringAttribute(EditorAttribute::tovelCalloutGlyph, run, storage)) {
                    positions[size_t(glyph->second - l)] = out.length();
                    out.append(glyph->first + u' ', projectedAttributes(storage.attributes(glyph->second)));
                } else if (auto list = firstStringAttribute(EditorAttribute::tovelListGlyph, run, storage)) {
                    positions[size_t(list->second - l)] = out.length();
                    out.append(list->first + u' ', projectedAttributes(storage.attributes(list->second)));
                }
            }
            a = runEnd;
            continue;
        }
        TextRange attributeRun;
        const TextAttributes attributes = storage.attributes(a, &attributeRun);
        const qsizetype visibleEnd = std::clamp(attributeRun.end(), a + 1, runEnd);
        const TextAttributes projected = projectedAttributes(attributes);
        const std::optional<QString> callout = attributes.value(EditorAttribute::tovelCalloutGlyph).string();
        const std::optional<QString> list = attributes.value(EditorAttribute::tovelListGlyph).string();
        if (!callout && !list) {
            for (qsizetype i = a; i < visibleEnd; ++i)
                positions[size_t(i - l)] = out.length() + (i - a);
            out.append(source.mid(a, visibleEnd - a), projected);
        } else {
            // Drawn before every character that carries it, as the layout draws it.
            for (qsizetype i = a; i < visibleEnd; ++i) {
                if (callout)
                    out.append(*callout + u' ', projected);
                if (list)
                    out.append(*list + u' ', projected);
                positions[size_t(i - l)] = out.length();
                out.append(QString(source.at(i)), projected);
            }
        }
        a = visibleEnd;
    }

    qsizetype last = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const qsizetype here = positions[i] >= 0 ? positions[i] : runStart[i] >= 0 ? runStart[i] : last;
        last = std::max(last, here);
        projection.offsets[i] = last;
    }
    projection.offsets.back() = out.length();
    projection.text = out.finish();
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
    QString plain = text.string();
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
