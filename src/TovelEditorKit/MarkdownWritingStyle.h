#pragma once

#include "TovelEditorKit/MarkdownHighlighter.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"
#include "TovelText/ParagraphStyle.h"

#include <functional>
#include <optional>

// How the rich-projection writing view's page looks and which Markdown styling passes run over
// its text. A plain value: the view keeps one copy and restyles fully whenever it is replaced.
struct MarkdownWritingStyle {
    Color pageColor;
    Color textColor;
    Color secondaryColor;
    Color tertiaryColor;
    Color quaternaryColor;
    Color accentColor;
    Font bodyFont;
    qreal lineSpacing = 0;
    qreal measure = 0;          // greatest width of the text column
    qreal horizontalMargin = 0; // least space beside the column
    qreal topInset = 0;
    qreal bottomInset = 0;
    bool rendersMarkdown = false;
    bool followsBodyFamily = false;
    bool bookParagraphs = false;
    bool indentsFirstParagraph = false;
    bool typesetsBlocks = false;
    bool foldsNotes = false;
    bool wikiLinkMarks = false;
    bool solidLinkMarks = false;
    std::function<std::optional<MarkdownHighlighter::NamedHighlightLook>(const QString &name)> namedHighlight;
    std::function<std::optional<MarkdownHighlighter::NamedTextStyleLook>(const QString &name)> namedTextStyle;
    bool justifiesText = false;
    // 0 or less leaves the default. Carried only: this text system does not hyphenate.
    float hyphenationFactor = 0;

    // `foldsNotes` comes last; justification and hyphenation are set afterwards.
    MarkdownWritingStyle(Color pageColor, Color textColor, Color secondaryColor, Color tertiaryColor, Color quaternaryColor,
                         Color accentColor, Font bodyFont, qreal lineSpacing, qreal measure, qreal horizontalMargin, qreal topInset,
                         qreal bottomInset, bool rendersMarkdown, bool followsBodyFamily, bool bookParagraphs,
                         bool indentsFirstParagraph, bool typesetsBlocks, bool wikiLinkMarks, bool solidLinkMarks,
                         std::function<std::optional<MarkdownHighlighter::NamedHighlightLook>(const QString &)> namedHighlight,
                         std::function<std::optional<MarkdownHighlighter::NamedTextStyleLook>(const QString &)> namedTextStyle, bool foldsNotes);

    // The paragraph style of body text and of the paragraphs holding rich objects.
    ParagraphStyle bodyParagraphStyle() const;
};
