/*
 * Turns stored preferences into the reading page's fonts, line spacing and block gaps, and puts
 * fonts and colours on its text. Headings take their size from editorSize() and their face from
 * pageFace(), while body text starts from readingFont(), which restyled() varies run by run. The
 * functions share no state: each works from its arguments, and the text functions return a new
 * string.
 */
#include "Tovel/Reading/ReadingTypography.h"

#include "Shared/MarkdownReading/ReadingAttribute.h"
#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"
#include "Shared/Themes/SystemColors.h"
#include "Tovel/Editor/TovelSpacing.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Html/CodeHighlighter.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/MarkdownHighlighter.h"
#include "TovelText/SystemFonts.h"

#include <cmath>

namespace ReadingTypography {

Font readingFont(const Preferences &defaults)
{
    const EditorTypeface typeface = TovelEditorFont::readingTypeface(defaults);
    const qreal size = TovelEditorFont::storedSize(defaults);
    if (typeface.isCustom())
        return typeface.font(size);
    return TovelEditorFont::resolve(typeface.face(), size, defaults);
}

qreal readingLineSpacing(const Preferences &defaults)
{
    switch (TovelSpacing::density(defaults)) {
    case TovelSpacing::Density::compact:
        return 3;
    case TovelSpacing::Density::comfortable:
        // Rounds to 7, against 5 for normal and 3 for compact.
        return std::round(7.25);
    case TovelSpacing::Density::normal:
        break;
    }
    return 5;
}

PageFace pageFace(const Preferences &defaults)
{
    // The reader's own face counts only if it is a known value, and then carries no custom family.
    // Otherwise the editor's face applies, "sans" when none is stored, together with the stored
    // custom family.
    const std::optional<QString> reader = defaults.stringValue(EditorFace::readerKey);
    if (reader && EditorFace::fromRawValue(*reader))
        return {*reader, std::nullopt};
    return {defaults.stringValue(EditorFace::editorKey).value_or(QStringLiteral("sans")),
            CustomFontPreference::stored(defaults.stringValue(CustomFontPreference::familyKey))};
}

qreal editorSize(const Preferences &defaults)
{
    return defaults.doubleValue(TovelEditorFont::sizeKey).value_or(TovelEditorFont::defaultSize);
}

AttributedString restyled(const AttributedString &text, const Font &readingFont)
{
    AttributedString out = text;
    // Code is set two points smaller, in whole points: 17 gives 15, and 15.5 gives 13.5, rounded
    // to 14.
    const Font code = SystemFonts::font(std::round(readingFont.pointSize() - 2), QFont::Normal, FontDesign::monospaced);
    const Font bold = readingFont.withWeight(QFont::Bold);
    // Walks the runs of the untouched input, since changing attributes in the copy may shift its
    // run boundaries.
    for (qsizetype index = 0; index < text.runCount(); ++index) {
        const AttributedString::Run run{text.runStart(index), text.runAttributes(index)};
        const TextRange range = TextRange::fromBounds(run.start, text.runEnd(index));
        // The intent is a set of bits: 1 italic, 2 bold, 4 code. 3 gives bold italic, while code
        // wins over the rest, so 5 is plain monospaced. A run without the attribute counts as 0.
        const int intent = int(run.attributes.value(ReadingAttribute::inlineIntent).number().value_or(0));
        if (intent & 4)
            out.addAttribute(TextAttribute::font, code, range);
        else if (intent & 2)
            out.addAttribute(TextAttribute::font, (intent & 1) ? bold.withItalic(true) : bold, range);
        else if (intent & 1)
            out.addAttribute(TextAttribute::font, readingFont.withItalic(true), range);
        else
            out.removeAttribute(TextAttribute::font, range);
    }
    return out;
}

bool needsLinkTextView(const AttributedString &restyled)
{
    return MarkdownRenderer::containsLink(restyled) || !MarkdownMathSyntax::spans(restyled.string()).isEmpty();
}

Font headingFont(int level, const Preferences &defaults)
{
    const qreal size = MarkdownHighlighter::HeadingStyle::scaledSize(level, editorSize(defaults));
    const PageFace chosen = pageFace(defaults);
    const EditorTypeface typeface(EditorFace::stored(chosen.face), chosen.family);
    // A typeface may have no heading font to offer; the system font in semi-bold then stands in at
    // the same size.
    if (const std::optional<Font> font = typeface.headingFont(size))
        return *font;
    return Font::systemFont(size, QFont::DemiBold);
}

AttributedString highlighted(const QString &code, const QString &language)
{
    AttributedString out(code);
    const CodeHighlighter::Language *lang = CodeHighlighter::language(language);
    // An unknown language is no error: the code comes back uncoloured.
    if (!lang)
        return out;
    for (const CodeHighlighter::TokenRange &token : CodeHighlighter::tokens(code, *lang)) {
        // A token reaching outside the code is skipped whole, not cut: in 10 characters, one at 8
        // with length 3 would end at 11.
        if (token.range.location < 0 || token.range.location + token.range.length > code.size())
            continue;
        Color color;
        switch (token.token) {
        case CodeHighlighter::Token::comment:
            color = SystemColors::secondaryLabel();
            break;
        case CodeHighlighter::Token::string:
            color = SystemColors::systemGreen();
            break;
        case CodeHighlighter::Token::number:
            color = SystemColors::systemOrange();
            break;
        case CodeHighlighter::Token::keyword:
            color = SystemColors::systemPurple();
            break;
        case CodeHighlighter::Token::type:
            color = SystemColors::systemTeal();
            break;
        }
        out.addAttribute(TextAttribute::foregroundColor, color, token.range);
    }
    return out;
}

qreal bottomGap(const MarkdownRenderer::Block &block)
{
    // Indexed by the position of the block's type in the Value variant, so the entries must keep
    // the order of its alternatives: the first type gets 12, the second 17. The assertion catches
    // a missing or extra entry, but not two that are swapped.
    static constexpr qreal gaps[] = {12, 17, 6, 6, 3, 17, 17, 17, 20, 20, 17, 14, 16, 3, 6, 17, 0, 14};
    static_assert(std::size(gaps) == std::variant_size_v<MarkdownRenderer::Block::Value>);
    return gaps[block.value.index()];
}

} // namespace ReadingTypography
