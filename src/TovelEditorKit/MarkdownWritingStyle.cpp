/*
 * Holds the settings of a writing page and derives the base paragraph style from them. The
 * constructor takes all but justification and hyphenation, which start at their defaults and count
 * only if set before the paragraph style is asked for.
 */
#include "TovelEditorKit/MarkdownWritingStyle.h"

// Neighbouring parameters share types (six colours, five lengths, runs of switches), so two
// swapped arguments still compile. Initialisers follow the order in which the members are
// declared, which is why foldsNotes is set before wikiLinkMarks although it is passed last.
MarkdownWritingStyle::MarkdownWritingStyle(Color pageColor, Color textColor, Color secondaryColor, Color tertiaryColor,
                                           Color quaternaryColor, Color accentColor, Font bodyFont, qreal lineSpacing, qreal measure,
                                           qreal horizontalMargin, qreal topInset, qreal bottomInset, bool rendersMarkdown,
                                           bool followsBodyFamily, bool bookParagraphs, bool indentsFirstParagraph, bool typesetsBlocks,
                                           bool wikiLinkMarks, bool solidLinkMarks,
                                           std::function<std::optional<MarkdownHighlighter::NamedHighlightLook>(const QString &)> namedHighlight,
                                           std::function<std::optional<MarkdownHighlighter::NamedTextStyleLook>(const QString &)> namedTextStyle,
                                           bool foldsNotes)
    : pageColor(std::move(pageColor)), textColor(std::move(textColor)), secondaryColor(std::move(secondaryColor)),
      tertiaryColor(std::move(tertiaryColor)), quaternaryColor(std::move(quaternaryColor)), accentColor(std::move(accentColor)),
      bodyFont(std::move(bodyFont)), lineSpacing(lineSpacing), measure(measure), horizontalMargin(horizontalMargin),
      topInset(topInset), bottomInset(bottomInset), rendersMarkdown(rendersMarkdown), followsBodyFamily(followsBodyFamily),
      bookParagraphs(bookParagraphs), indentsFirstParagraph(indentsFirstParagraph), typesetsBlocks(typesetsBlocks),
      foldsNotes(foldsNotes), wikiLinkMarks(wikiLinkMarks), solidLinkMarks(solidLinkMarks), namedHighlight(std::move(namedHighlight)),
      namedTextStyle(std::move(namedTextStyle))
{
}

// Built afresh on each call, so a later change to the fields shows up in the next style returned.
ParagraphStyle MarkdownWritingStyle::bodyParagraphStyle() const
{
    ParagraphStyle style;
    style.lineSpacing = lineSpacing;
    // Alignment and hyphenation are written only when asked for; otherwise ParagraphStyle's own
    // defaults stand.
    if (justifiesText)
        style.alignment = TextAlignment::justified;
    if (hyphenationFactor > 0)
        style.hyphenationFactor = hyphenationFactor;
    return style;
}
