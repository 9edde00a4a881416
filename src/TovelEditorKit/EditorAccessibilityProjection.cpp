/*
 * Builds a spoken version of a text range by walking it in runs of hidden and visible text. A
 * visible run is copied with its attributes, after its list glyph if it has one. A hidden run is
 * replaced by the words its other attributes supply, or dropped when they supply none. The plain
 * string is taken from that same result, so both forms agree.
 */
#include "TovelEditorKit/EditorAccessibilityProjection.h"

#include "TovelEditorKit/EditorAttributes.h"

namespace EditorAccessibilityProjection {

namespace {

// What a hidden run stands for, run by run of its attributes.
QString spokenForHidden(const AttributedString &storage, TextRange hidden)
{
    QString spoken;
    // The tests form a chain, so a stretch with several of these attributes speaks only the first
    // match: footnote reference, callout, rule, then placeholder. Values that aren't strings fall
    // through to the next test.
    storage.enumerateAttributes(hidden, [&](const TextAttributes &attributes, TextRange, bool &) {
        const auto text = [&](const QString &key) { return attributes.value(key).string(); };
        if (const std::optional<QString> glyph = text(EditorAttribute::tovelFootnoteReferenceGlyph))
            spoken += *glyph;
        else if (const std::optional<QString> callout = text(EditorAttribute::tovelCalloutGlyph))
            spoken += *callout + QLatin1Char(' ');
        else if (attributes.contains(EditorAttribute::tovelThematicRule))
            spoken += QStringLiteral("Divider");
        else if (const std::optional<QString> placeholder = text(EditorAttribute::tovelEmptyBlockPlaceholder))
            spoken += *placeholder;
    });
    return spoken;
}

} // namespace

std::optional<AttributedString> attributedString(TextRange range, const AttributedString &storage)
{
    if (range.location < 0 || range.length < 0 || range.end() > storage.length())
        return std::nullopt;
    AttributedString result;
    qsizetype at = range.location;
    while (at < range.end()) {
        TextRange run;
        const AttributeValue hidden = storage.attribute(EditorAttribute::tovelHiddenMarker, at, &run, range);
        // The run is cut to begin at `at` and is at least one character long, so the loop moves
        // forward whatever range the lookup reports.
        run = TextRange::fromBounds(at, std::max(run.end(), at + 1));
        if (hidden.isValid()) {
            const QString spoken = spokenForHidden(storage, run);
            if (!spoken.isEmpty())
                result.append(AttributedString(spoken));
        } else {
            // The glyph is read at the run's first character only. With the glyph "•", the text
            // "Milk" is read as "• Milk".
            if (const std::optional<QString> glyph = storage.attribute(EditorAttribute::tovelListGlyph, run.location).string())
                result.append(AttributedString(*glyph + QLatin1Char(' ')));
            result.append(storage.attributedSubstring(run));
        }
        at = run.end();
    }
    return result;
}

std::optional<QString> string(TextRange range, const AttributedString &storage)
{
    const std::optional<AttributedString> projected = attributedString(range, storage);
    // A rejected range stays distinct from an accepted one whose text is all silent: the first
    // gives no value, the second an empty string.
    return projected ? std::optional<QString>(projected->string()) : std::nullopt;
}

} // namespace EditorAccessibilityProjection
