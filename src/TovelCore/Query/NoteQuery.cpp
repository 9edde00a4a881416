/*
 * Turns the text of a query block into a NoteQuery and maps the enums to and from their written
 * forms. parse() takes one `key: value` line at a time, picks a branch by the lower-cased key and
 * hands list, filter, sort, summary and limit values to the helpers above it. The helpers report
 * no errors: a piece they cannot read is left out of the result. A later line for the same setting
 * replaces what an earlier one set, so settings do not add up across lines.
 */
#include "TovelCore/Query/NoteQuery.h"

#include "TovelCore/Query/QueryText.h"
#include "TovelCore/Support/TextRules.h"

using TextRules::trimmedHorizontally;

namespace {

// Finds a case by comparing `raw` with what rawValue() writes for it, so reading and writing share
// one set of spellings. A case missing from the array cannot be read back. The match is
// case-sensitive, which is why parse() lower-cases a view name first.
template<typename Enum, size_t N>
std::optional<Enum> fromRaw(const QString &raw, const Enum (&cases)[N])
{
    for (const Enum c : cases) {
        if (NoteQuery::rawValue(c) == raw)
            return c;
    }
    return std::nullopt;
}

constexpr NoteQuery::View allViews[] = {NoteQuery::View::table, NoteQuery::View::list, NoteQuery::View::board,
                                        NoteQuery::View::calendar};
constexpr NoteQuery::Comparison allComparisons[] = {
    NoteQuery::Comparison::equals,  NoteQuery::Comparison::notEquals, NoteQuery::Comparison::greater,
    NoteQuery::Comparison::less,    NoteQuery::Comparison::atLeast,   NoteQuery::Comparison::atMost,
    NoteQuery::Comparison::contains, NoteQuery::Comparison::empty,    NoteQuery::Comparison::notEmpty};
// Serves both as the lookup table of summaryFromRawValue() and as the content and order of
// allSummaries, so a new summary has to be added here as well as in rawValue().
constexpr NoteQuery::Summary summaryCases[] = {NoteQuery::Summary::count, NoteQuery::Summary::filled,
                                               NoteQuery::Summary::sum,   NoteQuery::Summary::average,
                                               NoteQuery::Summary::min,   NoteQuery::Summary::max};

// Words between U+0020 spaces; runs of spaces give no empty words (tabs are not separators).
QStringList words(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Comma-separated items, trimmed, empty ones dropped. No quoting: a comma always separates.
QStringList splitList(const QString &text)
{
    QStringList items;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString item = trimmedHorizontally(piece);
        // SkipEmptyParts drops only pieces of no length; a piece of blanks becomes empty after
        // trimming and is dropped here. "a, ,b" gives "a" and "b".
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

// Pieces of `text` between the separator word; a separator with nothing before it in the current
// piece stays part of the text.
QStringList split(const QString &text, QLatin1String separator)
{
    QStringList pieces;
    QStringList run;
    for (const QString &word : words(text)) {
        // Only a whole word separates, in any letter case, so the "or" inside "order" is left
        // alone. For "or x or y" the first "or" meets an empty run and stays text, giving "or x"
        // and "y".
        if (!run.isEmpty() && word.toLower() == separator) {
            pieces.append(run.join(QLatin1Char(' ')));
            run.clear();
        } else {
            run.append(word);
        }
    }
    // A separator at the very end has already emptied the run, so "a = 1 or" gives the single
    // piece "a = 1".
    if (!run.isEmpty())
        pieces.append(run.join(QLatin1Char(' ')));
    return pieces;
}

// Tries the forms in a fixed order and returns the first that fits: a trailing "not empty", a
// trailing "empty", " contains ", then the operators. A form with no field name in front of it is
// passed over, and nothing is returned when none fits.
std::optional<NoteQuery::Condition> parseCondition(const QString &part)
{
    using C = NoteQuery::Comparison;
    const QString text = trimmedHorizontally(part);
    if (text.isEmpty())
        return std::nullopt;
    const QString lowered = text.toLower();
    // Has to come before the "empty" test, which also matches this ending and would read the field
    // "status not" out of "status not empty". A bare "not empty" has no field here and falls
    // through to become the field "not" tested for being empty.
    if (lowered.endsWith(QLatin1String("not empty"))) {
        const QString field = trimmedHorizontally(text.chopped(9));
        if (!field.isEmpty())
            return NoteQuery::Condition{field, C::notEmpty, {}};
    }
    if (lowered.endsWith(QLatin1String("empty"))) {
        const QString field = trimmedHorizontally(text.chopped(5));
        if (!field.isEmpty())
            return NoteQuery::Condition{field, C::empty, {}};
    }
    static const QString containsWord = QStringLiteral(" contains ");
    // The text is trimmed, so a match cannot start at its first character and the field is not
    // empty. "tags contains" with nothing after it lacks the closing space and does not match.
    const qsizetype at = text.indexOf(containsWord, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        return NoteQuery::Condition{trimmedHorizontally(text.left(at)), C::contains,
                                    QueryText::unquote(text.mid(at + containsWord.size()))};
    }
    // Two-character operators first, so that ">=" is never read as ">".
    static const std::pair<QLatin1String, C> operators[] = {
        {QLatin1String(">="), C::atLeast}, {QLatin1String("<="), C::atMost}, {QLatin1String("!="), C::notEquals},
        {QLatin1String("="), C::equals},   {QLatin1String(">"), C::greater}, {QLatin1String("<"), C::less},
    };
    // The order of the table decides, not the position in the text. If "=" were tried before "!=",
    // then "done != yes" would give the field "done !".
    for (const auto &[op, comparison] : operators) {
        const qsizetype index = text.indexOf(op);
        if (index < 0)
            continue;
        const QString field = trimmedHorizontally(text.left(index));
        if (!field.isEmpty())
            return NoteQuery::Condition{field, comparison, QueryText::unquote(text.mid(index + op.size()))};
    }
    return std::nullopt;
}

// Splits at "or" first and at "and" within each alternative, so "and" binds tighter: "a = 1 or b =
// 2 and c = 3" gives the groups [a = 1] and [b = 2, c = 3]. An unreadable condition drops out
// while the rest of its group still counts.
NoteQuery::Filter parseFilter(const QString &value)
{
    NoteQuery::Filter filter;
    for (const QString &alternative : split(value, QLatin1String("or"))) {
        QList<NoteQuery::Condition> group;
        for (const QString &part : split(alternative, QLatin1String("and"))) {
            if (auto condition = parseCondition(part))
                group.append(*condition);
        }
        // An empty group would let every note through, because run() asks whether all conditions
        // of a group hold.
        if (!group.isEmpty())
            filter.groups.append(group);
    }
    return filter;
}

// An item is a field name and an optional summary word: "price sum, status" maps price to sum and
// status to count. An unknown summary word leaves the item out instead of falling back to count,
// and a repeated field keeps its last readable summary.
QHash<QString, NoteQuery::Summary> parseSummaries(const QString &value)
{
    QHash<QString, NoteQuery::Summary> summaries;
    for (const QString &item : splitList(value)) {
        const QStringList parts = words(item);
        if (parts.isEmpty())
            continue;
        const QString key = parts[0].toLower();
        if (parts.size() == 1) {
            summaries.insert(key, NoteQuery::Summary::count);
        } else if (auto summary = NoteQuery::summaryFromRawValue(parts[1].toLower())) {
            summaries.insert(key, *summary);
        }
    }
    return summaries;
}

QList<NoteQuery::Sort> parseSorts(const QString &value)
{
    QList<NoteQuery::Sort> sorts;
    for (const QString &item : splitList(value)) {
        const QStringList parts = words(item);
        if (parts.isEmpty())
            continue;
        // Ascending unless the second word is one of the three below; an unknown word changes
        // nothing. Entries keep their written order, which sorted() uses as their priority.
        bool ascending = true;
        if (parts.size() >= 2) {
            const QString direction = parts[1].toLower();
            ascending = direction != QLatin1String("desc") && direction != QLatin1String("descending") &&
                        direction != QLatin1String("down");
        }
        sorts.append({parts[0], ascending});
    }
    return sorts;
}

// A decimal integer with an optional sign and nothing else, within the 64-bit range.
std::optional<qint64> parseLimit(const QString &value)
{
    const qsizetype start = value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Covers both an empty value and a lone sign.
    if (start == value.size())
        return std::nullopt;
    for (qsizetype i = start; i < value.size(); ++i) {
        if (value[i] < QLatin1Char('0') || value[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // The loop has left only digits after the sign, so this can fail only on overflow:
    // 9223372036854775808, one past the largest value, gives no limit.
    const qint64 number = value.toLongLong(&ok, 10);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

const QList<NoteQuery::Summary> NoteQuery::allSummaries(std::begin(summaryCases), std::end(summaryCases));

NoteQuery NoteQuery::parse(const QString &text)
{
    NoteQuery query;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = trimmedHorizontally(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the first colon, so the value may hold more of them: "where: time = 10:30"
        // keeps "time = 10:30" whole.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = trimmedHorizontally(line.left(colon)).toLower();
        const QString value = trimmedHorizontally(line.mid(colon + 1));
        // A key without a value leaves any earlier setting in place.
        if (value.isEmpty())
            continue;

        if (key == u"from" || key == u"folder") {
            query.folder = TextRules::trimmedOf(value, u'/');
        } else if (key == u"tag" || key == u"tags") {
            // The other branches replace by assignment; this one appends, so it clears first.
            query.tags.clear();
            for (const QString &item : splitList(value))
                query.tags.append(item.startsWith(QLatin1Char('#')) ? item.mid(1) : item);
        } else if (key == u"where") {
            query.filter = parseFilter(value);
        } else if (key == u"sort") {
            query.sorts = parseSorts(value);
        } else if (key == u"limit") {
            query.limit = parseLimit(value);
        } else if (key == u"as" || key == u"view") {
            // An unknown view name selects the list, even when an earlier line had chosen another
            // view.
            query.view = viewFromRawValue(value.toLower()).value_or(View::list);
        } else if (key == u"columns") {
            query.columns = splitList(value);
        } else if (key == u"group" || key == u"group by") {
            // Taken whole as one field name, so it may contain spaces and commas.
            query.group = value;
        } else if (key == u"summary" || key == u"summarise" || key == u"summarize") {
            query.summaries = parseSummaries(value);
        } else if (key == u"date") {
            query.dateField = value;
        }
    }
    return query;
}

QString NoteQuery::rawValue(View view)
{
    // There is no default label, so a compiler with switch warnings on can report a view added
    // without a spelling.
    switch (view) {
    case View::table: return QStringLiteral("table");
    case View::list: return QStringLiteral("list");
    case View::board: return QStringLiteral("board");
    case View::calendar: return QStringLiteral("calendar");
    }
    return {};
}

// parseCondition() holds its own copies of these spellings, so a change here needs the same change
// there.
QString NoteQuery::rawValue(Comparison comparison)
{
    switch (comparison) {
    case Comparison::equals: return QStringLiteral("=");
    case Comparison::notEquals: return QStringLiteral("!=");
    case Comparison::greater: return QStringLiteral(">");
    case Comparison::less: return QStringLiteral("<");
    case Comparison::atLeast: return QStringLiteral(">=");
    case Comparison::atMost: return QStringLiteral("<=");
    case Comparison::contains: return QStringLiteral("contains");
    case Comparison::empty: return QStringLiteral("empty");
    case Comparison::notEmpty: return QStringLiteral("not empty");
    }
    return {};
}

QString NoteQuery::rawValue(Summary summary)
{
    switch (summary) {
    case Summary::count: return QStringLiteral("count");
    case Summary::filled: return QStringLiteral("filled");
    case Summary::sum: return QStringLiteral("sum");
    case Summary::average: return QStringLiteral("average");
    case Summary::min: return QStringLiteral("min");
    case Summary::max: return QStringLiteral("max");
    }
    return {};
}

std::optional<NoteQuery::View> NoteQuery::viewFromRawValue(const QString &raw)
{
    return fromRaw(raw, allViews);
}

std::optional<NoteQuery::Comparison> NoteQuery::comparisonFromRawValue(const QString &raw)
{
    return fromRaw(raw, allComparisons);
}

std::optional<NoteQuery::Summary> NoteQuery::summaryFromRawValue(const QString &raw)
{
    return fromRaw(raw, summaryCases);
}
