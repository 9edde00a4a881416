/*
 * Builds the highlighter's options from the host's fields and runs one restyle over a storage. The
 * options are built anew in each restyle, so a changed field takes effect with the next one. The
 * attribute reset has to come first, since it would wipe whatever the highlighter and block
 * typography add after it.
 */
#include "TestHighlightHost.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextStorage.h"

MarkdownHighlighter::Options TestHighlightHost::options() const
{
    using namespace MarkdownHighlighter;
    Options options;
    options.renderMarkdown = livePreview;
    options.linkAttributesAreSafe = true;
    options.accent = SystemColors::controlAccent();
    options.linkInk = SystemColors::link();
    options.tiers = Tiers::system();
    const HeadingStyle standard = HeadingStyle::standard();
    // Heading sizes follow the body font, while the three spacings come from the standard style.
    options.heading = HeadingStyle::proportional(bodyFont.pointSize(), standard.spacingBefore, standard.lineSpacing, standard.spacingAfter);
    options.bodyFont = bodyFont;
    options.link = [](const QString &destination) -> std::optional<QUrl> {
        const QUrl url(destination);
        return url.isValid() && !destination.isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
    };
    options.caret = caret;
    // Calling an empty std::function throws, hence the check.
    if (adjust)
        adjust(options);
    return options;
}

void TestHighlightHost::restyle(TextStorage &storage, std::optional<TextRange> scope) const
{
    const QString &text = storage.string();
    const TextRange range = scope ? TextLines::paragraphRange(text, *scope) : TextRange{0, text.size()};
    storage.beginEditing();
    ParagraphStyle density;
    density.lineSpacing = densityLineSpacing;
    storage.setAttributes({{TextAttribute::font, bodyFont},
                           {TextAttribute::foregroundColor, SystemColors::label()},
                           {TextAttribute::paragraphStyle, density}},
                          range);
    // A scoped parse sees only the cut-out text and counts from 0. Shifting restores note
    // positions: in a scope starting at 120, a node at 3 moves to 123.
    const MarkdownNode tree = scope ? TovelMarkdown::parse(text.mid(range.location, range.length)).shifted(range.location)
                                    : TovelMarkdown::parse(text);
    MarkdownHighlighter::apply(tree, storage, text, options());
    if (livePreview && blockTypography)
        BlockTypography::apply(storage, text, range, bodyFont, SystemColors::tertiaryLabel(), SystemColors::controlAccent(),
                               SystemColors::secondaryLabel(), SystemColors::label(), foldsNotes, profile);
    storage.endEditing();
}
