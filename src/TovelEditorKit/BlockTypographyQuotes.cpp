#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/BlockTypographyPass.h"
#include "TovelEditorKit/BookParagraphs.h"
#include "TovelEditorKit/EditorAttributes.h"

#include "TovelCore/Support/Regex.h"
#include "TovelText/TextStorage.h"

namespace BlockTypography {

using namespace detail;

namespace {

// Every level of nesting gets the same indent and one bar.
qreal quoteIndent(qreal size) { return rounded(1.5 * size) + 16; }

bool onlySpacesAndTabs(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// Ends a quote rather than continuing it lazily.
bool opensOwnBlock(const QString &trimmed)
{
    return Recognisers::listMarker().firstMatch(trimmed) || trimmed.startsWith(u'#') || trimmed.startsWith(QStringLiteral("```"))
        || BookParagraphs::isSceneBreak(trimmed);
}

// The quote marks of a quote line or a callout's body line, hidden; empty when only spaces follow.
void hideQuoteMarks(const Pass &pass, const Paragraph &paragraph, qsizetype length)
{
    hideMarker(pass, {paragraph.trimmedStart, length}, onlySpacesAndTabs(QStringView(paragraph.trimmed).mid(length)));
}

void setBlock(const Pass &pass, const Paragraph &paragraph, qreal textIndent, const Color &barColor, qreal barIndent)
{
    ParagraphStyle style = styled(pass, paragraph);
    style.firstLineHeadIndent = textIndent;
    style.headIndent = textIndent;
    style.tailIndent = 0;
    setStyle(pass, paragraph, style);
    pass.storage.addAttribute(EditorAttribute::tovelQuoteBar, barColor, paragraph.range);
    pass.storage.addAttribute(EditorAttribute::tovelQuoteBarIndent, barIndent, paragraph.range);
    if (pass.ink)
        pass.storage.addAttribute(TextAttribute::foregroundColor, *pass.ink, paragraph.range);
}

void setQuote(const Pass &pass, const Paragraph &paragraph)
{
    const qreal indent = quoteIndent(pass.size);
    setBlock(pass, paragraph, indent, pass.bar, indent);
    raiseReferences(pass, paragraph);
}

} // namespace

QString calloutTitle(const QString &kind)
{
    QString title = kind;
    title.replace(u'-', u' ');
    bool wordStart = true;
    for (QChar &c : title) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return title;
}

CalloutIndents calloutIndents(qreal titleWidth, qreal bodySize)
{
    const qreal bar = quoteIndent(bodySize);
    return {bar, std::max(bar, bar + titleWidth + 0.55 * bodySize)};
}

CalloutIndents calloutIndents(const QString &kind, const Font &body)
{
    const qreal size = body.pointSize();
    const Font titleFont = Font::systemFont(rounded(0.78 * size), QFont::DemiBold);
    return calloutIndents(titleFont.width(calloutTitle(kind)), size);
}

bool quoteContinues(qsizetype position, const QString &source)
{
    qsizetype p = std::min<qsizetype>(position, source.size());
    for (int looked = 0; p >= 1 && looked < 60; ++looked) {
        const Paragraph paragraph = paragraphAt(source, p - 1);
        if (BookParagraphs::isBlank(paragraph.trimmed))
            return false;
        if (markerLength(Recognisers::quoteMarker(), paragraph))
            return true;
        if (opensOwnBlock(paragraph.trimmed))
            return false;
        p = paragraph.start();
    }
    return false;
}

namespace detail {

bool styleCallout(const Pass &pass, const Paragraph &paragraph)
{
    const std::optional<QString> kind = pass.storage.attribute(EditorAttribute::tovelCalloutKind, paragraph.start()).string();
    if (!kind)
        return false;
    const std::optional<qsizetype> header = markerLength(Recognisers::calloutMarker(), paragraph);
    if (header) {
        hideMarker(pass, {paragraph.trimmedStart, *header}, paragraph.trimmedLength() == *header);
    } else if (const std::optional<qsizetype> quote = markerLength(Recognisers::quoteMarker(), paragraph)) {
        hideQuoteMarks(pass, paragraph, *quote);
    } else {
        return false;
    }
    const CalloutIndents indents = calloutIndents(*kind, pass.body);
    setBlock(pass, paragraph, indents.text, pass.accent, indents.bar);
    if (header) {
        const TextRange marker{paragraph.trimmedStart, *header};
        const qsizetype at = glyphCharacter(marker, paragraph.trimmedLength() == *header);
        pass.storage.addAttribute(EditorAttribute::tovelCalloutGlyph, calloutTitle(*kind), {at, 1});
    }
    raiseReferences(pass, paragraph);
    return true;
}

bool styleQuote(const Pass &pass, const Paragraph &paragraph)
{
    const std::optional<qsizetype> marker = markerLength(Recognisers::quoteMarker(), paragraph);
    if (!marker || (pass.isEditor() && !pass.has(EditorAttribute::tovelQuoteBlock, paragraph.start())))
        return false;
    hideQuoteMarks(pass, paragraph, *marker);
    setQuote(pass, paragraph);
    return true;
}

bool styleLazyContinuation(const Pass &pass, const Paragraph &paragraph, bool quoteOpen)
{
    if (!quoteOpen || opensOwnBlock(paragraph.trimmed))
        return false;
    if (pass.isEditor() && !pass.has(EditorAttribute::tovelQuoteBlock, paragraph.start()))
        return false;
    setQuote(pass, paragraph);
    return true;
}

} // namespace detail

} // namespace BlockTypography
