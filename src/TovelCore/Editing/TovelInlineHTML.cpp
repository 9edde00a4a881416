/*
 * Compares the trimmed, lowercased text as a whole, so a tag with attributes or with text beside
 * it gives nothing.
 */
#include "TovelCore/Editing/TovelInlineHTML.h"

#include "TovelCore/Support/TextRules.h"

namespace TovelInlineHTML {

std::optional<bool> underlineTag(const QString &html)
{
    const QString tag = TextRules::trimmedHorizontally(html).toLower();
    if (tag == u"<u>")
        return true;
    if (tag == u"</u>")
        return false;
    return std::nullopt;
}

} // namespace TovelInlineHTML
