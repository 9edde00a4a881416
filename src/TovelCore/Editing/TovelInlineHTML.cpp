#include "TovelCore/Editing/TovelInlineHTML.h"

namespace TovelInlineHTML {

std::optional<bool> underlineTag(const QString &html)
{
    const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = html.size();
    while (start < end && isSpace(html.at(start)))
        ++start;
    while (end > start && isSpace(html.at(end - 1)))
        --end;
    const QString tag = html.mid(start, end - start).toLower();
    if (tag == u"<u>")
        return true;
    if (tag == u"</u>")
        return false;
    return std::nullopt;
}

} // namespace TovelInlineHTML
