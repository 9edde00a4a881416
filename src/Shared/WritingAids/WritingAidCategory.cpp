/*
 * Holds each category's stored name, title, drawing style and default switch in one constant
 * table, which the single lookups read by index and fromRawValue() and allCases() walk in order.
 * The link between the two length categories and the list of offered switches are written out
 * apart from the table. A new category therefore needs a row, and an entry in settings() if it is
 * to have a switch.
 */
#include "Shared/WritingAids/WritingAidCategory.h"

namespace WritingAidCategories {

namespace {

struct Row {
    WritingAidCategory category;
    const char16_t *raw;
    const char16_t *title;
    Style style;
    bool onByDefault;
};

using enum WritingAidCategory;

// Rows must stand in the order of the enumerators, because row() uses the enumerator's value as
// the index; a row out of place would give categories each other's names and styles. Both length
// categories share a title, so a title does not identify a category, while the raw names are all
// different.
constexpr Row rows[] = {
    {filler, u"filler", u"Fillers", Style::strikethrough, true},
    {hedge, u"hedge", u"Hedges", Style::strikethrough, false},
    {redundancy, u"redundancy", u"Redundancies", Style::strikethrough, true},
    {cliche, u"cliche", u"Clichés", Style::underline, true},
    {complexWord, u"complexWord", u"Complex Words", Style::underline, true},
    {passive, u"passive", u"Possible Passive", Style::underline, false},
    {adverb, u"adverb", u"Adverbs", Style::underline, false},
    {repeatedWord, u"repeatedWord", u"Repeated Words", Style::underline, false},
    {longSentence, u"longSentence", u"Long Sentences", Style::tint, true},
    {veryLongSentence, u"veryLongSentence", u"Long Sentences", Style::tint, true},
    {custom, u"custom", u"Custom Patterns", Style::underline, true},
};

const Row &row(WritingAidCategory category)
{
    // There is no bounds check: the category must be one of the enumerators, so a number from
    // elsewhere has to be checked before it is cast.
    return rows[int(category)];
}

} // namespace

QString rawValue(WritingAidCategory category)
{
    return QString::fromUtf16(row(category).raw);
}

std::optional<WritingAidCategory> fromRawValue(const QString &raw)
{
    for (const Row &candidate : rows) {
        // The match is exact and case-sensitive: "complexword" finds nothing.
        if (raw == QStringView(candidate.raw))
            return candidate.category;
    }
    return std::nullopt;
}

QString title(WritingAidCategory category)
{
    return QString::fromUtf16(row(category).title);
}

Style style(WritingAidCategory category)
{
    return row(category).style;
}

bool isOnByDefault(WritingAidCategory category)
{
    return row(category).onByDefault;
}

bool isSentenceLevel(WritingAidCategory category)
{
    return category == longSentence || category == veryLongSentence;
}

WritingAidCategory setting(WritingAidCategory category)
{
    return category == veryLongSentence ? longSentence : category;
}

const QList<WritingAidCategory> &allCases()
{
    static const QList<WritingAidCategory> cases = [] {
        QList<WritingAidCategory> list;
        for (const Row &candidate : rows)
            list.append(candidate.category);
        return list;
    }();
    return cases;
}

const QList<WritingAidCategory> &settings()
{
    // This order differs from the table's, with long sentences before passive. veryLongSentence is
    // left out because setting() maps it to longSentence, and custom is not in the list either.
    static const QList<WritingAidCategory> offered = {filler, hedge, redundancy, cliche, complexWord,
                                                      longSentence, passive, adverb, repeatedWord};
    return offered;
}

} // namespace WritingAidCategories
