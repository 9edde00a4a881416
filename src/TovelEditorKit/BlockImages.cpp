#include "TovelEditorKit/BlockImages.h"

#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/SourceScan.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

namespace BlockImages {

namespace {

bool fitsStorage(const TextStorage &storage, TextRange range)
{
    return range.location >= 0 && range.length > 0 && range.end() <= storage.length();
}

bool onCodeBackground(const TextStorage &storage, qsizetype index)
{
    return storage.attribute(EditorAttribute::tovelBlockBackground, index).isValid();
}

// Hides the source, hangs the picture and its record on the last character, and raises the
// minimum line height of that character's paragraph to fit (never lowers it: a second picture in
// the paragraph starts from the style the first left).
void mark(TextStorage &storage, TextRange range, const Picture &picture, BlockImageSource::Kind kind, qreal air,
          bool centred = false)
{
    storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, range);
    const qsizetype anchor = range.end() - 1;
    // One change for both: every change copies the attributes of the runs it touches.
    storage.addAttributes({{EditorAttribute::tovelBlockImage, picture},
                           {EditorAttribute::tovelBlockImageSource, std::make_shared<const BlockImageSource>(std::move(kind), range)}},
                          {anchor, 1});
    const TextRange paragraph = TextLines::paragraphRange(storage.string(), anchor);
    ParagraphStyle style = storage.attribute(TextAttribute::paragraphStyle, anchor).paragraphStyle().value_or(ParagraphStyle());
    style.minimumLineHeight = std::max(style.minimumLineHeight, picture->size().height() + air);
    if (centred)
        style.alignment = TextAlignment::center;
    storage.addAttribute(TextAttribute::paragraphStyle, style, paragraph);
}

} // namespace

void markMath(TextStorage &storage, const QString &source, const MathRender &render)
{
    if (!render)
        return;
    for (const MarkdownMathSyntax::Span &span : MarkdownMathSyntax::spans(source)) {
        if (span.range.length < 2 || !fitsStorage(storage, span.range))
            continue;
        if (onCodeBackground(storage, span.range.location))
            continue;
        const Picture picture = render(span.latex, span.isDisplay);
        if (!picture)
            continue;
        const qsizetype inside = span.range.of(source).indexOf(span.latex);
        const TextRange latex = inside < 0 ? span.range : TextRange(span.range.location + inside, span.latex.size());
        mark(storage, span.range, picture, BlockImageSource::Math{latex, span.isDisplay},
             span.isDisplay ? blockAir : inlineMathAir, span.isDisplay);
    }
}

void markDiagrams(TextStorage &storage, const QString &source, const TextRender &render)
{
    if (!render || !SourceScan::diagrams().regex.isValid())
        return;
    SourceScan::diagrams().forEachMatch(source, [&](const Regex::Match &match) {
        const TextRange range = match.range();
        if (!fitsStorage(storage, range))
            return true;
        const TextRange body = match.range(1).value_or(TextRange(range.location, 0));
        const Picture picture = render(body.of(source));
        if (!picture)
            return true;
        // The picture stands alone: no code background shows around it.
        storage.removeAttribute(EditorAttribute::tovelBlockBackground, range);
        mark(storage, range, picture, BlockImageSource::Diagram{body}, blockAir);
        return true;
    });
}

void markEmbeds(TextStorage &storage, const QString &source, const TextRender &render)
{
    if (!render || !SourceScan::embeds().regex.isValid())
        return;
    SourceScan::embeds().forEachMatch(source, [&](const Regex::Match &match) {
        const TextRange range = match.range();
        if (!fitsStorage(storage, range) || onCodeBackground(storage, range.location))
            return true;
        const QString target = match.captured(source, 1);
        const Picture picture = render(target);
        if (!picture)
            return true;
        mark(storage, range, picture, BlockImageSource::Embed{target}, blockAir);
        return true;
    });
}

std::shared_ptr<const BlockImageSource> hit(QPointF point, const TextView &view)
{
    TextStorage *storage = view.textStorage();
    LayoutManager *layout = view.layoutManager();
    if (!storage || !layout || !view.textContainer() || storage->length() == 0)
        return nullptr;
    const QPointF inContainer = point - view.textContainerOrigin();
    std::shared_ptr<const BlockImageSource> found;
    storage->enumerateAttribute(EditorAttribute::tovelBlockImage, {0, storage->length()},
                                [&](const AttributeValue &value, TextRange run, bool &stop) {
        const auto picture = value.object<BlockPicture>();
        if (!picture)
            return;
        const qsizetype glyph = layout->glyphIndexForCharacter(run.location);
        const QRectF fragment = layout->lineFragmentRectForGlyph(glyph);
        const QRectF box(fragment.left() + layout->locationForGlyph(glyph).x(), fragment.top(), picture->size().width(),
                         fragment.height());
        if (box.contains(inContainer)) {
            found = storage->attribute(EditorAttribute::tovelBlockImageSource, run.location).object<BlockImageSource>();
            stop = true;
        }
    });
    return found;
}

} // namespace BlockImages
