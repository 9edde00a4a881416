/*
 * Chooses between two widgets for a piece of prose and fills in the reader's font and line
 * spacing. The choice is made on the restyled text, and both branches apply italics and
 * strikethrough in the form their widget takes. context.defaults is dereferenced at once and must
 * be set.
 */
#include "Tovel/Reading/ReadingProse.h"

#include "Shared/MarkdownReading/MarkdownLinkText.h"
#include "Shared/MathReading/MarkdownMath.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Reading/ReadingContext.h"
#include "Tovel/Reading/ReadingRichText.h"
#include "Tovel/Reading/ReadingTypography.h"
#include "Tovel/Theme/TovelThemeManager.h"

#include <QLabel>

QWidget *readingProse(const AttributedString &text, const Color &color, const Color &nsColor, bool italic,
                      bool strikethrough, const ReadingContext &context)
{
    const Font reading = ReadingTypography::readingFont(*context.defaults);
    const qreal lineSpacing = ReadingTypography::readingLineSpacing(*context.defaults);
    AttributedString styled = ReadingTypography::restyled(text, reading);
    if (ReadingTypography::needsLinkTextView(styled)) {
        if (strikethrough) {
            // The link view gets no strikethrough setting of its own here, so the line goes into
            // the text as attributes over its full length. This has to come before the text is
            // copied into the fields.
            const TextRange all{0, styled.length()};
            styled.addAttribute(TextAttribute::strikethroughStyle, UnderlineStyle::single, all);
            styled.addAttribute(TextAttribute::strikethroughColor, TovelThemeManager::secondaryNSColor(), all);
        }
        const qreal size = reading.pointSize();
        const QColor mathColor = nsColor.resolved();
        // Captures size and colour by value, so it can still be called after this function has
        // returned.
        auto math = [size, mathColor](const AttributedString &s) { return MarkdownMath::substituting(s, size, mathColor); };
        ReadingTextView::Fields fields;
        fields.text = styled;
        fields.font = italic ? reading.withItalic(true) : reading;
        fields.lineSpacing = lineSpacing;
        fields.textColor = nsColor;
        fields.math = MarkdownLinkText::Math{math};
        fields.onOpen = context.open;
        fields.linkColor = TovelThemeManager::linkNSColor();
        return new ReadingTextView(fields);
    }
    ReadingRichText::Style style;
    style.font = italic ? reading.withItalic(true) : reading;
    style.color = color.resolved();
    style.lineSpacing = lineSpacing;
    // One value in the style strikes every run, so the text itself needs no attributes here.
    if (strikethrough)
        style.strikethrough = ZanthTheme::textSecondary().resolved();
    auto *label = new ReadingRichLabel;
    label->setObjectName(QStringLiteral("ReadingPlainText"));
    // Must precede show(), which hands over the markup: the label decides at that moment whether
    // to set its text or hold it back.
    label->setHoldsText(context.holdText);
    ReadingRichText::show(label, styled, style, true);
    return label;
}

// Gives both colours because the text alone decides which widget draws it.
QWidget *plainProse(const AttributedString &text, const ReadingContext &context)
{
    return readingProse(text, ZanthTheme::textPrimary(), SystemColors::label(), false, false, context);
}
