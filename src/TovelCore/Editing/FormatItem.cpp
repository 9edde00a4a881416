/*
 * Maps the formatting bar's items to their stored names and back, and supplies the full list and
 * the default bar. All conversions go through one name table indexed by the enum's numeric value,
 * and both lists are built once on first use.
 */
#include "TovelCore/Editing/FormatItem.h"

#include <array>

namespace FormatItems {

namespace {
// The order must be that of the enum: heading1 is 0 and clearFormatting is 19. A swapped pair
// would change what stored names mean.
constexpr std::array<const char16_t *, 20> names{
    u"heading1", u"heading2", u"heading3", u"bulletList", u"numberedList", u"task", u"quote",
    u"codeBlock", u"table", u"divider", u"bold", u"italic", u"underline", u"strikethrough",
    u"highlight", u"inlineCode", u"link", u"wikilink", u"image", u"clearFormatting",
};
}

const QList<FormatItem> &allCases()
{
    static const QList<FormatItem> cases = [] {
        QList<FormatItem> list;
        for (int i = 0; i < int(names.size()); ++i)
            list.append(FormatItem(i));
        return list;
    }();
    return cases;
}

QString rawValue(FormatItem item)
{
    return QString::fromUtf16(names.at(size_t(item)));
}

// The comparison is exact, including case.
std::optional<FormatItem> fromRawValue(const QString &raw)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (raw == QStringView(names[i]))
            return FormatItem(i);
    }
    return std::nullopt;
}

const QList<FormatItem> &defaultBar()
{
    static const QList<FormatItem> bar{FormatItem::heading2, FormatItem::bulletList, FormatItem::numberedList,
                                       FormatItem::task,     FormatItem::quote,      FormatItem::codeBlock,
                                       FormatItem::table,    FormatItem::wikilink,   FormatItem::image};
    return bar;
}

} // namespace FormatItems
