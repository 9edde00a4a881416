/*
 * Parses query texts and compares the resulting fields with hand-built expectations. The text is a
 * set of lines with a key, a colon and a value; keys ignore case, and lines that cannot be used
 * fall back to defaults instead of raising an error. Much of what is pinned here is how odd input
 * is read, so a change in the order in which the parser looks for operators will show up in these
 * tables.
 */
#include "TovelCore/Query/NoteQuery.h"

#include <gtest/gtest.h>

using C = NoteQuery::Comparison;
using Condition = NoteQuery::Condition;

namespace {

// The outer list holds alternatives joined by or; each inner list holds conditions that must all
// be met.
NoteQuery::Filter where(QList<QList<Condition>> groups)
{
    return NoteQuery::Filter{std::move(groups)};
}

NoteQuery parse(const char *text)
{
    return NoteQuery::parse(QString::fromUtf8(text));
}

} // namespace

TEST(NoteQuery, DefaultsForEmptyBlankAndCommentText)
{
    // A line without a colon, a key without a value and a line starting with # all leave the query
    // unchanged.
    for (const char *text : {"", "\n  \n\t\n", "# a comment: with colon\n#where: x = 1", "sort modified", "group:"})
        EXPECT_EQ(parse(text), NoteQuery()) << text;
    EXPECT_FALSE(NoteQuery().hasConditions());
    EXPECT_EQ(NoteQuery().view, NoteQuery::View::list);
}

TEST(NoteQuery, FilterGrammarIncludingItsPrecedenceQuirks)
{
    // The text is split at or, then at and, before operators are read. So "rock and roll" loses
    // roll, which has no operator of its own, and a second or stays in the field name. A trailing
    // empty is recognised ahead of =, turning "status = empty" into a test of the field "status
    // =". Likewise contains and >= win over an earlier =. Runs of spaces collapse and double
    // quotes are removed, but single quotes stay. A later where line replaces an earlier one
    // unless it has no value.
    const std::pair<const char *, NoteQuery::Filter> cases[] = {
        {"WHERE : status = done", where({{{"status", C::equals, "done"}}})},
        {"where: status = done or priority > 2 and owner contains Ann",
         where({{{"status", C::equals, "done"}}, {{"priority", C::greater, "2"}, {"owner", C::contains, "Ann"}}})},
        {"where: title contains rock and roll", where({{{"title", C::contains, "rock"}}})},
        {"where: title = \"a  b\"", where({{{"title", C::equals, "a b"}}})},
        {"where: or x = 1", where({{{"or x", C::equals, "1"}}})},
        {"where: x = 1 or or y = 2", where({{{"x", C::equals, "1"}}, {{"or y", C::equals, "2"}}})},
        {"where: tags not empty", where({{{"tags", C::notEmpty, ""}}})},
        {"where: not empty", where({{{"not", C::empty, ""}}})},
        {"where: status = empty", where({{{"status =", C::empty, ""}}})},
        {"where: =3", where({})},
        {"where: a=b>=c", where({{{"a=b", C::atLeast, "c"}}})},
        {"where: title = a contains b", where({{{"title = a", C::contains, "b"}}})},
        {"where: time = 10:30", where({{{"time", C::equals, "10:30"}}})},
        {"where: due <= today and n != 'x'", where({{{"due", C::atMost, "today"}, {"n", C::notEquals, "'x'"}}})},
        {"where: title CONTAINS \"\"", where({{{"title", C::contains, ""}}})},
        {"where: Due Date < 2024-01-01", where({{{"Due Date", C::less, "2024-01-01"}}})},
        {"where: x = 1\nwhere: y = 2", where({{{"y", C::equals, "2"}}})},
        {"where: x = 1\nwhere:", where({{{"x", C::equals, "1"}}})},
    };
    for (const auto &[text, expected] : cases) {
        const NoteQuery query = parse(text);
        EXPECT_EQ(query.filter, expected) << text;
        EXPECT_EQ(query.hasConditions(), !expected.groups.isEmpty()) << text;
    }
}

TEST(NoteQuery, ScopeSortLimitViewAndPresentation)
{
    // Blank entries are dropped and one leading # is removed, so ##a keeps its second. Slashes at
    // both ends of the folder are trimmed.
    NoteQuery q = parse("Tags: #Project, , work, ##a\nfrom: /Projects/Active/");
    EXPECT_EQ(q.tags, (QStringList{"Project", "work", "#a"}));
    EXPECT_EQ(q.folder, QStringLiteral("Projects/Active"));
    EXPECT_EQ(parse("folder: /").folder, QString());

    // The second word sets the direction, ascending if absent, and further words are ignored. The
    // flag is true for ascending.
    q = parse("sort: modified DESC, title,  rank   down extra , due up");
    EXPECT_EQ(q.sorts, (QList<NoteQuery::Sort>{{"modified", false}, {"title", true}, {"rank", false}, {"due", true}}));

    // The last limit line counts even when it is unreadable: ten clears the earlier 10. A number
    // too large for qint64 gives no limit, while negative values are kept as written.
    const std::pair<const char *, std::optional<qint64>> limits[] = {
        {"limit: 10", 10}, {"limit: 10\nlimit: ten", std::nullopt}, {"limit: -3", -3}, {"limit: 0", 0},
        {"limit: +7", 7},  {"limit: 1 0", std::nullopt},          {"limit: 99999999999999999999", std::nullopt},
    };
    for (const auto &[text, expected] : limits)
        EXPECT_EQ(parse(text).limit, expected) << text;

    EXPECT_EQ(parse("view: Board").view, NoteQuery::View::board);
    // An unknown view resets to list instead of keeping the calendar from the line before.
    EXPECT_EQ(parse("as: calendar\nas: grid").view, NoteQuery::View::list);

    // Columns keep their case, but summary fields are lowercased, so the later price max replaces
    // Price sum. A field without a kind counts, and an unknown kind such as median is dropped.
    q = parse("columns: Title, due , Status\ngroup by: Status\ndate: Due\nsummary: Price sum, status, words median, price max");
    EXPECT_EQ(q.columns, (QStringList{"Title", "due", "Status"}));
    EXPECT_EQ(q.group, QStringLiteral("Status"));
    EXPECT_EQ(q.dateField, QStringLiteral("Due"));
    EXPECT_EQ(q.summaries, (QHash<QString, NoteQuery::Summary>{{"price", NoteQuery::Summary::max},
                                                                {"status", NoteQuery::Summary::count}}));
    // Both spellings of the key set the same map, and the second line replaces it as a whole.
    EXPECT_EQ(parse("summarise: a sum\nsummarize: b average").summaries,
              (QHash<QString, NoteQuery::Summary>{{"b", NoteQuery::Summary::average}}));
}

TEST(NoteQuery, RawValues)
{
    for (const NoteQuery::Summary s : NoteQuery::allSummaries)
        EXPECT_EQ(NoteQuery::summaryFromRawValue(NoteQuery::rawValue(s)), s);
    EXPECT_EQ(NoteQuery::comparisonFromRawValue(QStringLiteral("not empty")), C::notEmpty);
    // Raw values are matched exactly, although a view line accepts Board with a capital.
    EXPECT_EQ(NoteQuery::viewFromRawValue(QStringLiteral("Table")), std::nullopt);
    EXPECT_EQ(NoteQuery::allSummaries.size(), 6);
}
