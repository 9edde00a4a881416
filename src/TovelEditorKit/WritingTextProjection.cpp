#include "TovelEditorKit/WritingTextProjection.h"

#include "TovelEditorKit/EditorAttributes.h"

#include <algorithm>
#include <array>

namespace {

// The editor's own keys, which copied and spoken text leave out.
bool isEditorOwnKey(const QString &key)
{
    using namespace EditorAttribute;
    static const std::array<const QString *, 13> keys{
        &tovelHiddenMarker,  &tovelFootnoteReferenceGlyph, &tovelFootnoteLabel, &tovelFootnoteNoteLabel, &tovelCalloutGlyph,
        &tovelListGlyph,     &tovelQuoteBar,               &tovelEmptyBlockAnchor, &tovelSceneBreakGlyph, &tovelCalloutKind,
        &tovelTaskChecked,   &tovelDefinitionDescription,  &tovelFootnoteRule};
    // All of them begin with "tovel"; most keys of a run are told apart by their first letter.
    if (key.size() < 6 || key.front() != u't')
        return false;
    return std::any_of(keys.cbegin(), keys.cend(), [&key](const QString *own) { return key == *own; });
}

// Gathers the text, and when asked its attributes as runs of equal attributes. The text is written
// through a pointer into a string grown ahead: a megabyte of pieces would otherwise go through the
// library once per piece.
class Builder {
public:
    Builder(bool withAttributes, const WritingTextProjection::RunVisitor &visitRun)
        : m_withAttributes(withAttributes || visitRun), m_visitRun(visitRun)
    {
    }
    bool withAttributes() const { return m_withAttributes; }
    qsizetype length() const { return m_length; }
    void reserve(qsizetype size, qsizetype pieces)
    {
        m_text.resize(size);
        if (m_withAttributes)
            m_pieces.reserve(pieces);
    }
    void append(QStringView text, const TextAttributes &attributes)
    {
        if (text.isEmpty())
            return;
        startPiece(attributes);
        put(text);
    }
    // A drawn glyph and the space that follows it.
    void appendGlyph(const QString &glyph, const TextAttributes &attributes)
    {
        startPiece(attributes);
        put(glyph);
        put(u" ");
    }
    QString takeText()
    {
        m_text.truncate(m_length);
        return std::move(m_text);
    }
    QList<AttributedString::Run> takeRuns() { return std::move(m_pieces); }

private:
    void startPiece(const TextAttributes &attributes)
    {
        if (!m_withAttributes)
            return;
        if (!m_visitRun) {
            if (m_pieces.isEmpty() || !(m_pieces.last().attributes == attributes))
                m_pieces.append({m_length, attributes});
            return;
        }
        // The visitor reads the attributes while they are at hand; the runs keep their starts.
        if (m_pieces.isEmpty() || !(m_lastAttributes == attributes)) {
            m_pieces.append({m_length, TextAttributes()});
            m_lastAttributes = attributes;
            m_visitRun(attributes);
        }
    }
    void put(QStringView text)
    {
        if (m_length + text.size() > m_text.size())
            m_text.resize(std::max(2 * m_text.size(), m_length + text.size()));
        std::copy_n(text.data(), text.size(), m_text.data() + m_length);
        m_length += text.size();
    }

    bool m_withAttributes;
    const WritingTextProjection::RunVisitor &m_visitRun;
    TextAttributes m_lastAttributes;
    QString m_text;
    qsizetype m_length = 0;
    QList<AttributedString::Run> m_pieces;
};

using Runs = QList<AttributedString::Run>;

// Absence reads as the invalid value, as the storage's own range queries treat it.
bool sameValue(const AttributeValue *a, const AttributeValue *b)
{
    if (a && b)
        return *a == *b;
    const AttributeValue *present = a ? a : b;
    return !present || !present->isValid();
}

const QString *stringOf(const AttributeValue *value)
{
    return value ? value->get<QString>() : nullptr;
}

// The editor's marks on one storage run, read in one walk over its few keys: searching the
// dictionary for each mark orders whole strings at every step, several times per run of a
// megabyte of text.
struct RunMarks {
    const AttributeValue *hidden = nullptr;
    const AttributeValue *footnoteGlyph = nullptr;
    const AttributeValue *sceneBreak = nullptr;
    const AttributeValue *calloutGlyph = nullptr;
    const AttributeValue *listGlyph = nullptr;
    // Whether any of the editor's own keys is present, so that the attributes need trimming.
    bool editorKeys = false;

    explicit RunMarks(const TextAttributes &attributes)
    {
        using namespace EditorAttribute;
        for (auto it = attributes.cbegin(), end = attributes.cend(); it != end; ++it) {
            const QString &key = it.key();
            if (!isEditorOwnKey(key))
                continue;
            editorKeys = true;
            const AttributeValue *value = &it.value();
            if (key == tovelHiddenMarker)
                hidden = value;
            else if (key == tovelFootnoteReferenceGlyph)
                footnoteGlyph = value;
            else if (key == tovelSceneBreakGlyph)
                sceneBreak = value;
            else if (key == tovelCalloutGlyph)
                calloutGlyph = value;
            else if (key == tovelListGlyph)
                listGlyph = value;
        }
    }
};

} // namespace

TextAttributes WritingTextProjection::projectedAttributes(const TextAttributes &attributes)
{
    // Most runs carry none of the keys: they keep sharing the storage's dictionary.
    if (!RunMarks(attributes).editorKeys)
        return attributes;
    TextAttributes result = attributes;
    for (auto it = result.begin(); it != result.end();)
        it = isEditorOwnKey(it.key()) ? result.erase(it) : std::next(it);
    return result;
}

WritingTextProjection WritingTextProjection::of(const AttributedString &storage, TextRange range, Parts parts)
{
    return of(storage, range, parts, {});
}

WritingTextProjection WritingTextProjection::of(const AttributedString &storage, TextRange range, Parts parts,
                                                const RunVisitor &visitRun)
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
    // One walk over the storage's runs, read in place: asking the storage for each position's
    // attributes and the extent of its marker would copy dictionaries and search the runs again
    // for every piece of every line.
    const qsizetype runCount = storage.runCount();
    const auto storageRunEnd = [&](qsizetype run) { return storage.runEnd(run); };
    const auto runAt = [&](qsizetype position) { return storage.runAt(position); };
    qsizetype run = runAt(l);

    Builder out(parts & Part::attributes, visitRun);
    // Each storage run gives at most a glyph piece and a text piece.
    out.reserve(range.length + range.length / 8, 2 * (runAt(end - 1) - run + 1));
    const auto record = [&](qsizetype storagePosition, qsizetype at) {
        if (withPositions)
            projection.positions[size_t(storagePosition - l)] = at;
    };
    // Every marked line carries a dictionary equal to the last one's: the answer for it is kept
    // rather than copied and trimmed again.
    static const TextAttributes none;
    std::optional<std::pair<TextAttributes, TextAttributes>> lastProjected;
    const auto projected = [&](const TextAttributes &attributes) -> const TextAttributes & {
        if (!out.withAttributes())
            return none;
        if (!lastProjected || !(lastProjected->first == attributes))
            lastProjected = std::pair(attributes, projectedAttributes(attributes));
        return lastProjected->second;
    };

    // The marks of the runs of one hidden stretch, and of the run read past its end.
    std::vector<RunMarks> stretch;
    std::optional<RunMarks> readAhead;
    qsizetype a = l;
    while (a < end) {
        const TextAttributes &attributes = storage.runAttributes(run);
        const RunMarks marks = readAhead ? *readAhead : RunMarks(attributes);
        readAhead.reset();
        if (marks.hidden && marks.hidden->isValid()) {
            // The hidden stretch: the following runs with the same marker value.
            stretch.assign(1, marks);
            qsizetype last = run;
            while (last + 1 < runCount && storage.runStart(last + 1) < end) {
                RunMarks next(storage.runAttributes(last + 1));
                if (!sameValue(next.hidden, marks.hidden)) {
                    readAhead = next;
                    break;
                }
                stretch.push_back(next);
                ++last;
            }
            const auto marksOf = [&](qsizetype i) -> const RunMarks & { return stretch[size_t(i - run)]; };
            const qsizetype stretchEnd = std::min(storageRunEnd(last), end);
            // A caret anywhere in the hidden run stands before what is spoken for it.
            if (withOffsets)
                std::fill(projection.offsets.begin() + (a - l), projection.offsets.begin() + (stretchEnd - l), out.length());
            // Each stretch of one footnote glyph speaks that glyph once.
            bool footnotes = false;
            for (qsizetype i = run; i <= last;) {
                const AttributeValue *glyph = marksOf(i).footnoteGlyph;
                qsizetype next = i + 1;
                while (next <= last && sameValue(marksOf(next).footnoteGlyph, glyph))
                    ++next;
                if (const QString *text = stringOf(glyph)) {
                    footnotes = true;
                    const qsizetype at = std::max(storage.runStart(i), a);
                    record(at, out.length());
                    out.append(*text, projected(storage.runAttributes(i)));
                }
                i = next;
            }
            if (!footnotes) {
                if (marks.sceneBreak && marks.sceneBreak->isValid()) {
                    out.append(WritingTextProjectionText::sceneBreak, {});
                } else {
                    // The first callout glyph of the stretch, else its first list glyph.
                    for (const auto glyphOf : {&RunMarks::calloutGlyph, &RunMarks::listGlyph}) {
                        qsizetype i = run;
                        while (i <= last && !stringOf(marksOf(i).*glyphOf))
                            ++i;
                        if (i > last)
                            continue;
                        const qsizetype at = std::max(storage.runStart(i), a);
                        record(at, out.length());
                        out.appendGlyph(*stringOf(marksOf(i).*glyphOf), projected(storage.runAttributes(i)));
                        break;
                    }
                }
            }
            a = stretchEnd;
            run = last + 1;
            continue;
        }
        const qsizetype visibleEnd = std::min(storageRunEnd(run), end);
        const TextAttributes &kept = marks.editorKeys ? projected(attributes) : out.withAttributes() ? attributes : none;
        const QString *callout = stringOf(marks.calloutGlyph);
        const QString *list = stringOf(marks.listGlyph);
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
