/*
 * Builds the styled text of a card from its Markdown source, trims long source to what a card of a
 * given size could show, and finds the link under a point. Parsing is left to CanvasCardMarkdown;
 * the code here turns its runs into fonts, colours and link attributes. The hit test lays the
 * styled string out again at the given width, so it finds the right glyph only if it gets the same
 * string and width as the drawn text.
 */
#include "Shared/CanvasBoardKit/CanvasCardText.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace CanvasCardText {

namespace {

// Code takes precedence over emphasis: a run that is both comes out monospaced and upright, one
// point smaller than its neighbours. A heading differs from body text in weight only, not in size.
Font runFont(const CanvasCardMarkdown::Run &run, bool heading, qreal size)
{
    const QFont::Weight weight =
        heading || (run.intents & CanvasCardMarkdown::stronglyEmphasized) ? QFont::DemiBold : QFont::Normal;
    if (run.intents & CanvasCardMarkdown::code)
        return Font::monospacedFont(size - 1, weight);
    const Font font = Font::systemFont(size, weight);
    return run.intents & CanvasCardMarkdown::emphasized ? font.withItalic(true) : font;
}

AttributedString body(const QString &text, qreal size, const Color &colour, const Color &linkColour)
{
    const TextAttributes base = {{TextAttribute::foregroundColor, colour}};
    const QList<CanvasCardMarkdown::Line> lines = CanvasCardMarkdown::lines(text);
    AttributedString result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        for (const CanvasCardMarkdown::Run &run : lines[i].runs) {
            TextAttributes attributes = base;
            attributes.insert(TextAttribute::font, runFont(run, lines[i].heading, size));
            if (run.intents & CanvasCardMarkdown::strikethrough)
                attributes.insert(TextAttribute::strikethroughStyle, UnderlineStyle::single);
            const QUrl url = run.link ? QUrl(*run.link) : QUrl();
            // A run without a link leaves an empty QUrl, which is not valid, so it and a malformed
            // address both stay plain text. For a real link the second foreground insert replaces
            // the base colour.
            if (url.isValid()) {
                attributes.insert(TextAttribute::link, url);
                attributes.insert(TextAttribute::foregroundColor, linkColour);
                attributes.insert(TextAttribute::underlineStyle, UnderlineStyle::single);
            }
            result.append(AttributedString(run.text, attributes));
        }
        // Breaks go between lines only, so the result gains no empty last line. They carry a
        // colour but no font, which is why the hit test sets a default one.
        if (i + 1 < lines.size())
            result.append(AttributedString(QStringLiteral("\n"), base));
    }
    return result;
}

// A copy whose every paragraph wraps by word, other settings kept.
AttributedString wrappingCopy(const AttributedString &string)
{
    // The walk reads the original while the changes go into the copy, so the ranges being
    // enumerated stay as they were.
    AttributedString copy = string;
    string.enumerateAttribute(TextAttribute::paragraphStyle, {0, string.length()},
                              [&](const AttributeValue &value, TextRange range, bool &) {
                                  std::optional<ParagraphStyle> style = value.paragraphStyle();
                                  if (!style)
                                      return;
                                  style->lineBreakMode = LineBreakMode::wordWrapping;
                                  copy.addAttribute(TextAttribute::paragraphStyle, *style, range);
                              });
    return copy;
}

// The smallest line height and glyph advance any card text is drawn with, with room to spare.
constexpr qreal smallestLineHeight = 10;
constexpr qreal narrowestAdvance = 2;

} // namespace

// Both limits err on the high side, so more text is kept than fits. At 100 by 45, lines is 5 + 2 =
// 7 and perLine is 50 + 1 = 51; a body paragraph of 120 characters then takes (120 + 50) / 51 = 3
// lines. The clamp turns negative sizes into 0 and keeps the conversion to an integer in range.
QString visiblePart(const QString &text, QSizeF size)
{
    const qsizetype lines = qsizetype(std::ceil(std::clamp(size.height(), 0.0, 1e6) / smallestLineHeight)) + 2;
    const qsizetype perLine = qsizetype(std::ceil(std::clamp(size.width(), 0.0, 1e6) / narrowestAdvance)) + 1;
    const QStringView whole(text);
    // The title keeps to one line.
    qsizetype end = text.indexOf(u'\n');
    if (end < 0)
        return whole.left(perLine).toString();
    QString part = whole.left(std::min(end, perLine)).toString() + u'\n';
    qsizetype position = end + 1;
    // Blank space ahead of the body, line breaks included, is dropped and uses none of the line
    // budget.
    while (position < text.size() && text[position].isSpace())
        ++position;
    for (qsizetype linesLeft = lines; linesLeft > 0 && position < text.size();) {
        end = text.indexOf(u'\n', position);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - position;
        // Rounds up; an empty paragraph still costs one line.
        const qsizetype takes = std::max<qsizetype>(1, (length + perLine - 1) / perLine);
        // The paragraph outruns the budget: keep only the characters the remaining lines could
        // hold, and stop.
        if (takes > linesLeft) {
            part += whole.mid(position, linesLeft * perLine);
            break;
        }
        part += whole.mid(position, end - position + (end < text.size() ? 1 : 0));
        linesLeft -= takes;
        position = end + 1;
    }
    return part;
}

AttributedString card(const QString &text, const Color &linkColour, const ParagraphStyle &titleStyle,
                      const ParagraphStyle &bodyStyle)
{
    const auto [title, rest] = CanvasCardMarkdown::split(text);
    const Color label = SystemColors::label();
    AttributedString result;
    if (!title.isEmpty()) {
        // The title's line break is added even when no body follows.
        result.append(AttributedString(title + u'\n', {
                                                          {TextAttribute::font, Font::systemFont(titleFontSize, QFont::DemiBold)},
                                                          {TextAttribute::foregroundColor, label},
                                                          {TextAttribute::paragraphStyle, titleStyle},
                                                      }));
    }
    if (rest.isEmpty())
        return result;
    AttributedString styledBody = body(rest, bodyFontSize, label, linkColour);
    // Set over the whole body at once, so the line breaks get the paragraph style too.
    styledBody.addAttribute(TextAttribute::paragraphStyle, bodyStyle, {0, styledBody.length()});
    result.append(styledBody);
    return result;
}

std::optional<CanvasCardMarkdown::Link> link(QPointF at, const AttributedString &in, qreal width)
{
    // Written as a negation so that a NaN width is turned away as well.
    if (in.length() == 0 || !(width > 0) || at.x() < 0 || at.y() < 0)
        return std::nullopt;

    TextStorage storage;
    LayoutManager manager;
    TextContainer container(QSizeF(width, TextContainer::unboundedHeight));
    container.setLineFragmentPadding(0);
    manager.addTextContainer(&container);
    // Characters without a font (the line breaks between body lines) measure as body text.
    manager.setDefaultFont(Font::systemFont(bodyFontSize));
    storage.addLayoutManager(&manager);
    storage.setAttributedString(wrappingCopy(in));
    if (manager.numberOfGlyphs() == 0)
        return std::nullopt;

    const qsizetype glyph = manager.glyphIndexForPoint(at, &container);
    const QRectF box = manager.boundingRectForGlyphRange({glyph, 1}, &container)
                           .adjusted(-hitSlack, -hitSlack, hitSlack, hitSlack);
    // The glyph found counts only if its box, widened by the slack, holds the point; a click well
    // past the end of a line therefore opens nothing.
    if (!box.contains(at))
        return std::nullopt;
    const std::optional<QUrl> url = storage.attribute(TextAttribute::link, manager.characterIndexForGlyph(glyph)).url();
    if (!url)
        return std::nullopt;
    return CanvasCardMarkdown::link(*url);
}

QString preview(const QString &title, const QString &body, int maxLines)
{
    return CanvasCardMarkdown::preview(title, body, maxLines);
}

} // namespace CanvasCardText
