#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/BlockTypographyPass.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/ParagraphsNearPoint.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

namespace BlockTypography {

using namespace detail;

namespace {

const QString uncheckedBox = QStringLiteral("\u2610");
const QString checkedBox = QStringLiteral("\u2611");

// Leading white space in columns (a tab counts 4), two columns a level.
int nestingLevel(QStringView leading)
{
    int columns = 0;
    for (QChar c : leading)
        columns += c == u'\t' ? 4 : 1;
    return columns / 2;
}

qreal itemIndent(qreal size, int level) { return rounded(2.2 * size) + level * rounded(1.4 * size); }

QString glyphFor(const QString &marker, int level)
{
    if (marker == u"-" || marker == u"*" || marker == u"+")
        return level % 2 == 1 ? QStringLiteral("\u25E6") : QStringLiteral("\u2022");
    return marker; // ordered items show their number as written
}

// The hanging indent of an item, its marker hidden and `glyph` drawn in its place.
void styleItem(const Pass &pass, const Paragraph &paragraph, const Regex::Match &match, const QString &glyph)
{
    const int level = nestingLevel(QStringView(paragraph.trimmed).mid(match.range(1)->location, match.range(1)->length));
    ParagraphStyle style = styled(pass, paragraph);
    style.firstLineHeadIndent = style.headIndent = itemIndent(pass.size, level);
    setStyle(pass, paragraph, style);
    const TextRange marker{paragraph.trimmedStart, match.range().length};
    const bool empty = paragraph.trimmedLength() == match.range().length;
    hideMarker(pass, marker, empty);
    pass.storage.addAttribute(EditorAttribute::tovelListGlyph, glyph, {glyphCharacter(marker, empty), 1});
    raiseReferences(pass, paragraph);
}

std::optional<Regex::Match> matchAtStart(const Regex &regex, const QString &text)
{
    std::optional<Regex::Match> match = regex.firstMatch(text);
    if (match && match->range().location != 0)
        return std::nullopt;
    return match;
}

} // namespace

namespace detail {

bool styleTask(const Pass &pass, const Paragraph &paragraph)
{
    const std::optional<Regex::Match> match = matchAtStart(Recognisers::taskMarker(), paragraph.trimmed);
    if (!match)
        return false;
    // A nested item's node starts at its marker, after the indent that belongs to its parent.
    AttributeValue checked = pass.storage.attribute(EditorAttribute::tovelTaskChecked, paragraph.start());
    if (!checked.isValid())
        checked = pass.storage.attribute(EditorAttribute::tovelTaskChecked, paragraph.trimmedStart + match->range(1)->length);
    if (!checked.isValid())
        return false;
    // The highlighter's value decides, not the character between the brackets.
    styleItem(pass, paragraph, *match, checked.boolean().value_or(false) ? checkedBox : uncheckedBox);
    return true;
}

bool styleList(const Pass &pass, const Paragraph &paragraph)
{
    const std::optional<Regex::Match> match = matchAtStart(Recognisers::listMarker(), paragraph.trimmed);
    if (!match)
        return false;
    if (pass.isEditor() && !pass.has(EditorAttribute::tovelListItem, paragraph.trimmedStart + match->range(1)->length)
        && !pass.has(EditorAttribute::tovelListItem, paragraph.start()))
        return false;
    styleItem(pass, paragraph, *match, glyphFor(match->captured(paragraph.trimmed, 2), nestingLevel(match->captured(paragraph.trimmed, 1))));
    return true;
}

bool styleDefinitionDescription(const Pass &pass, const Paragraph &paragraph)
{
    if (!pass.has(EditorAttribute::tovelDefinitionDescription, paragraph.start()))
        return false;
    const std::optional<qsizetype> length = markerLength(Recognisers::definitionDescriptionMarker(), paragraph);
    if (!length)
        return false;
    ParagraphStyle style = styled(pass, paragraph);
    style.firstLineHeadIndent = style.headIndent = rounded(1.8 * pass.size);
    setStyle(pass, paragraph, style);
    hideMarker(pass, {paragraph.trimmedStart, *length}, paragraph.trimmedLength() == *length);
    raiseReferences(pass, paragraph);
    return true;
}

} // namespace detail

std::optional<qsizetype> taskCheckboxLocation(TextView &view, QPointF viewPoint)
{
    LayoutManager *manager = view.layoutManager();
    TextStorage *storage = view.textStorage();
    if (!manager || !view.textContainer() || !storage || storage->length() == 0)
        return std::nullopt;
    const QPointF point = viewPoint - view.textContainerOrigin();
    std::optional<qsizetype> hit;
    storage->enumerateAttribute(EditorAttribute::tovelListGlyph, paragraphsNearPoint(view, viewPoint), [&](const AttributeValue &value, TextRange run, bool &stop) {
        const std::optional<QString> box = value.string();
        if (!box || (*box != uncheckedBox && *box != checkedBox) || !storage->attribute(EditorAttribute::tovelTaskChecked, run.location).isValid())
            return;
        const qsizetype glyph = manager->glyphIndexForCharacter(run.location);
        const QRectF fragment = manager->lineFragmentRectForGlyph(glyph);
        const QPointF location = manager->locationForGlyph(glyph);
        const Font font = storage->attribute(TextAttribute::font, run.location).font().value_or(Font::systemFont(Font::systemFontSize()));
        const QSizeF size(font.width(*box), font.defaultLineHeight());
        const qreal head = storage->attribute(TextAttribute::paragraphStyle, run.location).paragraphStyle().value_or(ParagraphStyle()).firstLineHeadIndent;
        const QRectF drawn(fragment.left() + head - 0.5 * font.pointSize() - size.width(), fragment.top() + location.y() - font.ascender(),
                           size.width(), size.height());
        if (drawn.adjusted(-4, -4, 4, 4).contains(point)) {
            hit = run.location;
            stop = true;
        }
    });
    return hit;
}

bool toggleTask(qsizetype index, TextView &view)
{
    const QString text = view.string();
    if (text.isEmpty())
        return false;
    const TextRange line = TextLines::lineRange(text, std::clamp<qsizetype>(index, 0, text.size() - 1));
    const std::optional<Regex::Match> match = matchAtStart(Recognisers::taskMarker(), text.mid(line.location, line.length));
    if (!match)
        return false;
    const qsizetype at = line.location + match->range(2)->location;
    const QString replacement = text.at(at) == u' ' ? QStringLiteral("x") : QStringLiteral(" ");
    if (!view.shouldChangeTextInRange({at, 1}, replacement))
        return false;
    view.replaceCharacters({at, 1}, replacement);
    view.didChangeText();
    return true;
}

} // namespace BlockTypography
