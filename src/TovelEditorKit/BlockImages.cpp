#include "TovelEditorKit/BlockImages.h"

#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/ParagraphsNearPoint.h"
#include "TovelEditorKit/SourceScan.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <algorithm>

namespace BlockImages {

namespace {

bool fitsStorage(const TextStorage &storage, TextRange range)
{
    return range.location >= 0 && range.length > 0 && range.end() <= storage.length();
}

// Whether a source shares a character with the scope (absent: the whole text).
bool reaches(TextRange source, std::optional<TextRange> scope)
{
    return !scope || (source.location < scope->end() && scope->location < source.end());
}

bool onCodeBackground(const TextStorage &storage, qsizetype index)
{
    return storage.attribute(EditorAttribute::tovelBlockBackground, index).isValid();
}

// The marks of one pass, laid on in a single walk over the runs when the pass ends: marking
// thousands of sources one change at a time would split and copy the run list once per change.
// Each source hides its text, hangs the picture and its record on its last character, and raises
// the minimum line height of that character's paragraph to fit (never lowers it: a second picture
// in the paragraph starts from the style the first left).
class Marks {
public:
    explicit Marks(TextStorage &storage) : m_storage(storage) {}

    // Sources come in text order and never overlap.
    void add(TextRange range, const Picture &picture, BlockImageSource::Kind kind, qreal air, bool centred = false)
    {
        m_hidden.append({range, true});
        const TextRange anchor(range.end() - 1, 1);
        m_pictures.append({anchor, picture});
        m_sources.append({anchor, std::make_shared<const BlockImageSource>(std::move(kind), range)});
        const TextRange paragraph = TextLines::paragraphRange(m_storage.string(), anchor.location);
        const bool sameParagraph = !m_styles.isEmpty() && m_styles.constLast().range == paragraph;
        ParagraphStyle style = sameParagraph ? m_lastStyle
                                             : m_storage.attribute(TextAttribute::paragraphStyle, anchor.location)
                                                   .paragraphStyle()
                                                   .value_or(ParagraphStyle());
        style.minimumLineHeight = std::max(style.minimumLineHeight, picture->size().height() + air);
        if (centred)
            style.alignment = TextAlignment::center;
        if (sameParagraph)
            m_styles.last().value = style;
        else
            m_styles.append({paragraph, style});
        m_lastStyle = style;
    }
    // The code background goes from under a source drawn alone.
    void clearBackground(TextRange range) { m_backgrounds.append({range, AttributeValue()}); }

    void apply()
    {
        if (m_hidden.isEmpty())
            return;
        QList<AttributedString::KeySpans> keys{
            {EditorAttribute::tovelHiddenMarker, m_hidden},
            {EditorAttribute::tovelBlockImage, m_pictures},
            {EditorAttribute::tovelBlockImageSource, m_sources},
            {TextAttribute::paragraphStyle, m_styles},
        };
        if (!m_backgrounds.isEmpty())
            keys.append({EditorAttribute::tovelBlockBackground, m_backgrounds});
        m_storage.addAttributeSpans(keys);
    }

private:
    TextStorage &m_storage;
    QList<AttributedString::Span> m_hidden;
    QList<AttributedString::Span> m_pictures;
    QList<AttributedString::Span> m_sources;
    QList<AttributedString::Span> m_styles;
    QList<AttributedString::Span> m_backgrounds;
    ParagraphStyle m_lastStyle;
};

// The diagram fences of a text. The editor hands the fences it found to the passes that draw
// them (see `known` below); a memo of the last text asked kept the editor's text shared, so that
// the next key copied the whole note.
QList<Regex::Match> diagramMatches(const QString &source)
{
    QList<Regex::Match> matches;
    SourceScan::diagrams().forEachMatch(source, [&](const Regex::Match &match) {
        matches.append(match);
        return true;
    });
    return matches;
}

// A formula starts with its delimiter; a diagram fence with blanks or its backticks.
bool isMathSource(const QString &source, TextRange range)
{
    const QChar first = source.at(range.location);
    return first == u'$' || first == u'\\';
}

// The sources of `known` that reach the scope, each from its own range. A known range is one
// pairedSources() gave, so it is exactly one formula or one fence; anything that reads otherwise
// (a list that does not belong to the text) answers nothing, and the caller searches the text.
std::optional<QList<MarkdownMathSyntax::Span>> knownMath(const QString &source, const QList<TextRange> &known, std::optional<TextRange> scope)
{
    QList<MarkdownMathSyntax::Span> spans;
    for (const TextRange &range : known) {
        if (range.location < 0 || range.end() > source.size() || range.length < 2)
            return std::nullopt;
        if (!reaches(range, scope) || !isMathSource(source, range))
            continue;
        const std::optional<MarkdownMathSyntax::Span> span = MarkdownMathSyntax::spanAt(source, range);
        if (!span)
            return std::nullopt;
        spans.append(*span);
    }
    return spans;
}

std::optional<QList<Regex::Match>> knownDiagrams(const QString &source, const QList<TextRange> &known, std::optional<TextRange> scope)
{
    const Regex::MatchingOptions at = Regex::Anchored | Regex::WithTransparentBounds | Regex::WithoutAnchoringBounds;
    QList<Regex::Match> matches;
    for (const TextRange &range : known) {
        if (range.location < 0 || range.end() > source.size() || range.length < 2)
            return std::nullopt;
        if (!reaches(range, scope) || isMathSource(source, range))
            continue;
        const std::optional<Regex::Match> match =
            SourceScan::diagrams().regex.firstMatch(source, TextRange::fromBounds(range.location, source.size()), at);
        if (!match || match->range() != range)
            return std::nullopt;
        matches.append(*match);
    }
    return matches;
}

} // namespace

void markMath(TextStorage &storage, const QString &source, const MathRender &render, std::optional<TextRange> scope,
              const QList<TextRange> *known)
{
    if (!render)
        return;
    std::optional<QList<MarkdownMathSyntax::Span>> spans = known ? knownMath(source, *known, scope) : std::nullopt;
    if (!spans)
        spans = MarkdownMathSyntax::spans(source);
    Marks marks(storage);
    for (const MarkdownMathSyntax::Span &span : std::as_const(*spans)) {
        if (span.range.length < 2 || !fitsStorage(storage, span.range) || !reaches(span.range, scope))
            continue;
        if (onCodeBackground(storage, span.range.location))
            continue;
        const Picture picture = render(span.latex, span.isDisplay);
        if (!picture)
            continue;
        const qsizetype inside = QStringView(source).mid(span.range.location, span.range.length).indexOf(span.latex);
        const TextRange latex = inside < 0 ? span.range : TextRange(span.range.location + inside, span.latex.size());
        marks.add(span.range, picture, BlockImageSource::Math{latex, span.isDisplay},
                  span.isDisplay ? blockAir : inlineMathAir, span.isDisplay);
    }
    marks.apply();
}

void markDiagrams(TextStorage &storage, const QString &source, const TextRender &render, std::optional<TextRange> scope,
                  const QList<TextRange> *known)
{
    if (!render || !SourceScan::diagrams().regex.isValid())
        return;
    std::optional<QList<Regex::Match>> matches = known ? knownDiagrams(source, *known, scope) : std::nullopt;
    if (!matches)
        matches = diagramMatches(source);
    Marks marks(storage);
    for (const Regex::Match &match : std::as_const(*matches)) {
        const TextRange range = match.range();
        if (!fitsStorage(storage, range) || !reaches(range, scope))
            continue;
        const TextRange body = match.range(1).value_or(TextRange(range.location, 0));
        const Picture picture = render(body.of(source));
        if (!picture)
            continue;
        marks.clearBackground(range);
        marks.add(range, picture, BlockImageSource::Diagram{body}, blockAir);
    }
    marks.apply();
}

void markEmbeds(TextStorage &storage, const QString &source, const TextRender &render, std::optional<TextRange> scope)
{
    if (!render || !SourceScan::embeds().regex.isValid())
        return;
    Marks marks(storage);
    SourceScan::embeds().forEachMatch(source, scope.value_or(TextRange{0, source.size()}), [&](const Regex::Match &match) {
        const TextRange range = match.range();
        if (!fitsStorage(storage, range) || onCodeBackground(storage, range.location))
            return true;
        const QString target = match.captured(source, 1);
        const Picture picture = render(target);
        if (!picture)
            return true;
        marks.add(range, picture, BlockImageSource::Embed{target}, blockAir);
        return true;
    });
    marks.apply();
}

QList<TextRange> pairedSources(const QString &source)
{
    QList<TextRange> ranges;
    for (const MarkdownMathSyntax::Span &span : MarkdownMathSyntax::spans(source))
        ranges.append(span.range);
    for (const Regex::Match &match : diagramMatches(source))
        ranges.append(match.range());
    std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    return ranges;
}

std::optional<QList<TextRange>> pairedSourcesAcross(const QList<TextRange> &before, const QString &now, TextRange changed,
                                                    qsizetype delta, QStringView removed)
{
    // Formulas and fences pair by these and by line feeds alone; any other line separator is
    // treated as a delimiter, since the scans do not all end a line there.
    const auto holdsDelimiter = [](QStringView text) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'$' || u == u'\\' || u == u'`' || u == u'~' || (u != u'\n' && TextLines::isLineSeparator(c)))
                return true;
        }
        return false;
    };
    if (holdsDelimiter(removed) || holdsDelimiter(QStringView(now).mid(changed.location, changed.length)))
        return std::nullopt;
    // The lines the edit touched, as they are and as they were: without a delimiter in them, no
    // split or joined line can pair one differently.
    const qsizetype linesStart = changed.location == 0 ? 0 : now.lastIndexOf(u'\n', changed.location - 1) + 1;
    const qsizetype feedAfter = now.indexOf(u'\n', changed.end());
    const qsizetype linesEnd = feedAfter < 0 ? now.size() : feedAfter;
    const QStringView after = QStringView(now).mid(linesStart, linesEnd - linesStart);
    if (holdsDelimiter(after))
        return std::nullopt;
    QString was = after.left(changed.location - linesStart).toString();
    was += removed;
    was += after.mid(changed.end() - linesStart);
    if (holdsDelimiter(was))
        return std::nullopt;
    const qsizetype oldEnd = changed.end() - delta;
    QList<TextRange> sources;
    sources.reserve(before.size());
    for (const TextRange &source : before) {
        if (source.end() <= changed.location)
            sources.append(source);
        else if (source.location >= oldEnd)
            sources.append(source.shifted(delta));
        else
            sources.append({source.location, source.length + delta}); // a display formula or diagram across the line
    }
    return sources;
}

bool restyleKeepsPictures(const QList<TextRange> &before, const QList<TextRange> &after, TextRange changed, qsizetype delta,
                          const QList<TextRange> &restyled)
{
    const auto inside = [&restyled](TextRange source) {
        return std::any_of(restyled.cbegin(), restyled.cend(), [source](TextRange range) {
            return range.location <= source.location && source.end() <= range.end();
        });
    };
    // A source shares a character with the edit, or holds an insertion strictly inside it.
    const auto touches = [](TextRange source, qsizetype start, qsizetype end) { return source.location < end && start < source.end(); };
    const qsizetype oldEnd = changed.end() - delta;
    QList<TextRange> kept;
    for (const TextRange &source : before) {
        if (touches(source, changed.location, oldEnd)) {
            // What is left of it, with whatever took the place of its edited part.
            if (!inside(TextRange::fromBounds(std::min(source.location, changed.location), std::max(source.end() + delta, changed.end()))))
                return false;
        } else {
            kept.append(source.location >= oldEnd ? source.shifted(delta) : source);
        }
    }
    qsizetype next = 0;
    for (const TextRange &source : after) {
        if (touches(source, changed.location, changed.end())) {
            if (!inside(source))
                return false;
        } else if (next >= kept.size() || kept.at(next++) != source) {
            return false;
        }
    }
    return next == kept.size();
}

QList<TextRange> sourcesCutBy(const QList<TextRange> &sources, const QList<TextRange> &restyled)
{
    QList<TextRange> cut;
    for (const TextRange &source : sources) {
        bool shares = false;
        bool inside = false;
        for (const TextRange &range : restyled) {
            if (source.location < range.end() && range.location < source.end()) {
                shares = true;
                inside = inside || (range.location <= source.location && source.end() <= range.end());
            }
        }
        if (shares && !inside)
            cut.append(source);
    }
    return cut;
}

std::shared_ptr<const BlockImageSource> hit(QPointF point, const TextView &view)
{
    TextStorage *storage = view.textStorage();
    LayoutManager *layout = view.layoutManager();
    if (!storage || !layout || !view.textContainer() || storage->length() == 0)
        return nullptr;
    const QPointF inContainer = point - view.textContainerOrigin();
    std::shared_ptr<const BlockImageSource> found;
    storage->enumerateAttribute(EditorAttribute::tovelBlockImage, paragraphsNearPoint(view, point),
                                [&](const AttributeValue &value, TextRange run, bool &stop) {
        const auto picture = value.object<BlockPicture>();
        if (!picture)
            return;
        const qsizetype glyph = layout->glyphIndexForCharacter(run.location);
        const QRectF fragment = layout->lineFragmentRectForGlyph(glyph);
        const QRectF box(fragment.left() + layout->locationForGlyph(glyph).x(), fragment.top(), picture->size().width(),
                         fragment.height());
        if (box.contains(inContainer)) {
            if (const auto source = storage->attribute(EditorAttribute::tovelBlockImageSource, run.location).object<BlockImageSource>())
                found = std::make_shared<const BlockImageSource>(source->anchoredAt(run.location));
            stop = true;
        }
    });
    return found;
}

} // namespace BlockImages
