/*
 * Runs query texts against small in-memory notes and checks filtering, sorting, grouping and
 * summaries. Most tests go through run, which parses the text, evaluates it at a fixed moment in
 * UTC and reduces the result to note ids, so expectations are plain lists of paths in result
 * order. Values, groups and summaries are checked by calling the engine directly. Because the
 * clock and time zone are passed in, relative days such as today do not depend on the machine.
 */
#include "TovelCore/Query/NoteQueryEngine.h"
#include "TovelCore/Vault/TovelNote.h"

#include <gtest/gtest.h>

namespace {

// The path serves as both id and path, and the title is the file name up to its last dot:
// Projects/Plans/Road map.md becomes Road map. Leaving out modified gives a note without a date.
QueryNote note(const QString &path, QHash<QString, QString> properties = {}, QStringList tags = {},
               std::optional<QDateTime> modified = std::nullopt)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    return QueryNote(path, name.left(name.lastIndexOf(QLatin1Char('.'))), path, std::move(tags), std::move(properties),
                     std::move(modified));
}

QStringList ids(const QList<QueryNote> &notes)
{
    QStringList result;
    for (const QueryNote &n : notes)
        result.append(n.id);
    return result;
}

// The current moment for every query made through run: today is 2024-05-01, yesterday 2024-04-30
// and tomorrow 2024-05-02.
const QDateTime mayFirst(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());

QStringList run(const char *query, const QList<QueryNote> &notes)
{
    return ids(NoteQueryEngine::run(NoteQuery::parse(QString::fromUtf8(query)), notes, mayFirst, QTimeZone::utc()));
}

} // namespace

TEST(NoteQueryEngine, ValuesOfBuiltinFieldsAndProperties)
{
    const QueryNote n = note(QStringLiteral("Projects/Plans/Road map.md"),
                             {{"Status", "open"}, {"title", "hidden"}}, {"a", "b"},
                             QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()));
    // Field names ignore case, and a built-in field wins over a property of the same name, so the
    // property holding "hidden" is not seen.
    EXPECT_EQ(NoteQueryEngine::value(QStringLiteral("TITLE"), n), QStringLiteral("Road map"));
    EXPECT_EQ(NoteQueryEngine::value(QStringLiteral("folder"), n), QStringLiteral("Projects/Plans"));
    EXPECT_EQ(NoteQueryEngine::value(QStringLiteral("tag"), n), QStringLiteral("a, b"));
    EXPECT_EQ(NoteQueryEngine::value(QStringLiteral("modified"), n), QStringLiteral("2024-05-01"));
    EXPECT_EQ(NoteQueryEngine::value(QStringLiteral("status"), n), QStringLiteral("open"));
    // An unknown field or a missing date has no value at all, whereas a note at the top level does
    // have a folder value, which is empty. Conditions such as != depend on that difference.
    EXPECT_EQ(NoteQueryEngine::value(QStringLiteral("owner"), n), std::nullopt);
    EXPECT_EQ(NoteQueryEngine::value(QStringLiteral("modified"), note(QStringLiteral("a.md"))), std::nullopt);
    EXPECT_EQ(NoteQueryEngine::value(QStringLiteral("folder"), note(QStringLiteral("a.md"))), QString());
}

TEST(NoteQueryEngine, FolderAndTagScope)
{
    // The folder itself matches in either case, so projects/b.md is found, but the subfolder match
    // is case-sensitive and leaves out projects/Sub/d.md. ProjectsX shows that a shared beginning
    // is not enough; the name must end at a slash.
    const QList<QueryNote> notes = {note("Projects/a.md"), note("projects/b.md"), note("Projects/Sub/c.md"),
                                    note("projects/Sub/d.md"), note("ProjectsX/e.md")};
    EXPECT_EQ(run("from: Projects", notes), (QStringList{"Projects/a.md", "projects/b.md", "Projects/Sub/c.md"}));
    // A lone slash names the top and therefore does not restrict anything.
    EXPECT_EQ(run("from: /", notes).size(), notes.size());

    // A note needs all the listed tags, compared as whole words without regard to case. one.md
    // lacks urgent, and workshop does not count as work.
    const QList<QueryNote> tagged = {note("both.md", {}, {"work", "urgent", "home"}), note("one.md", {}, {"WORK"}),
                                     note("shop.md", {}, {"workshop", "urgent"})};
    EXPECT_EQ(run("tags: Work, #urgent", tagged), QStringList{"both.md"});
}

TEST(NoteQueryEngine, Conditions)
{
    // The values are chosen to mix kinds within one field: priority holds numbers and a word,
    // status holds single values and bracketed lists, and due holds plain days and a day with a
    // time.
    const QList<QueryNote> notes = {
        note("n1.md", {{"priority", "10"}, {"status", "Done"}, {"due", "2024-04-30"}}, {"work", "home"}),
        note("n2.md", {{"priority", "high"}, {"status", "[open, done]"}, {"due", "2024-05-01"}}),
        note("n3.md", {{"priority", "1.5"}, {"status", "[ done ]"}, {"due", "2024-05-02T08:00"}}, {"projects"}),
        note("n4.md", {{"status", "open"}}),
        note("n5.md", {{"status", "[open]"}, {"Priority", "2"}}),
        note("Projects/n6.md", {{"status", "[]"}}),
    };
    // Numbers compare as numbers, so 10 is above 2, but "high" is compared as text and also lands
    // above 2. A time of day is ignored: n3, due at 08:00 on 2 May, is not later than tomorrow.
    // For a bracketed list, = asks whether one element matches. A missing property fails even !=,
    // so owner != x finds nothing, while tags always have a value: tags = work compares the joined
    // "work, home" and fails, and contains looks at parts of tags.
    const std::pair<const char *, QStringList> cases[] = {
        {"where: priority > 2", {"n1.md", "n2.md"}},
        {"where: priority >= 2", {"n1.md", "n2.md", "n5.md"}},
        {"where: due < today", {"n1.md"}},
        {"where: due <= TODAY", {"n1.md", "n2.md"}},
        {"where: due > tomorrow", {}},
        {"where: due = yesterday", {"n1.md"}},
        {"where: due >= tomorrow", {"n3.md"}},
        {"where: status = done", {"n1.md", "n2.md", "n3.md"}},
        {"where: status != done", {"n4.md", "n5.md", "Projects/n6.md"}},
        {"where: owner != x", {}},
        {"where: tags = work", {}},
        {"where: tags contains WORK", {"n1.md"}},
        {"where: tags contains proj", {"n3.md"}},
        {"where: tags empty", {"n2.md", "n4.md", "n5.md", "Projects/n6.md"}},
        {"where: tags not empty", {"n1.md", "n3.md"}},
        {"where: tags != work and due empty", {"n4.md", "n5.md", "Projects/n6.md"}},
        {"where: folder empty", {"n1.md", "n2.md", "n3.md", "n4.md", "n5.md"}},
        {"where: folder = projects", {"Projects/n6.md"}},
        {"where: status contains \"\"", {}},
        {"where: priority < 2 or status = open", {"n2.md", "n3.md", "n4.md", "n5.md"}},
    };
    for (const auto &[query, expected] : cases)
        EXPECT_EQ(run(query, notes), expected) << query;

    // Both notes were changed at noon, before the fixed moment; the one from 30 April falls on
    // yesterday and is included by >=.
    const QList<QueryNote> dated = {note("old.md", {}, {}, QDateTime(QDate(2024, 4, 29), QTime(12, 0), QTimeZone::utc())),
                                    note("new.md", {}, {}, QDateTime(QDate(2024, 4, 30), QTime(12, 0), QTimeZone::utc()))};
    EXPECT_EQ(run("where: modified >= yesterday", dated), QStringList{"new.md"});
}

TEST(NoteQueryEngine, SortingAndLimit)
{
    // Titles compare without case and with digit runs read as numbers, so note 2 comes before Note
    // 10, which plain text order would reverse.
    EXPECT_EQ(run("", {note("Note 10.md"), note("note 2.md"), note("Alpha.md")}),
              (QStringList{"Alpha.md", "note 2.md", "Note 10.md"}));

    // b.md has no due date and stays last in both directions. a.md and d.md fall on the same day,
    // since the time is ignored, and the tie is settled by ascending title even when the sort is
    // descending.
    const QList<QueryNote> notes = {note("a.md", {{"due", "2024-05-01"}, {"rank", "10"}, {"name", "item 10"}}),
                                    note("b.md", {{"rank", "2"}, {"name", "item 9"}}),
                                    note("c.md", {{"due", "2024-06-01"}, {"rank", "2"}}),
                                    note("d.md", {{"due", "2024-05-01T09:00"}, {"rank", ""}})};
    EXPECT_EQ(run("sort: due desc", notes), (QStringList{"c.md", "a.md", "d.md", "b.md"}));
    EXPECT_EQ(run("sort: due", notes), (QStringList{"a.md", "d.md", "c.md", "b.md"}));
    EXPECT_EQ(run("sort: rank", notes), (QStringList{"b.md", "c.md", "a.md", "d.md"}));
    // The second sort field reorders the two notes of rank 2, putting c.md ahead of b.md; the note
    // without a usable rank still comes last.
    EXPECT_EQ(run("sort: rank desc, title desc", notes), (QStringList{"a.md", "c.md", "b.md", "d.md"}));
    EXPECT_EQ(run("sort: name", notes), (QStringList{"b.md", "a.md", "c.md", "d.md"}));
    // The limit applies after sorting. Zero is a real limit and returns nothing, while a negative
    // one returns all four notes.
    EXPECT_EQ(run("sort: rank\nlimit: 2", notes), (QStringList{"b.md", "c.md"}));
    EXPECT_TRUE(run("limit: 0", notes).isEmpty());
    EXPECT_EQ(run("limit: -1", notes).size(), 4);
}

TEST(NoteQueryEngine, SortStaysAPermutationForInconsistentOrders)
{
    // Numbers, days and texts mixed: the pairwise tiers do not form a consistent order.
    const char *values[] = {"10", "9", "2024-01-01", "1e3", "nan", "abc", "2023-12-31x", "-inf", "0x10", "Z",
                            "2", "2024-01-01", "10.0", "", "inf", "b", "NaN", "1", "a1", "2024-13-01"};
    // Twenty values in five rounds give 100 notes with distinct ids such as n0-3.md, so a lost or
    // doubled note shows in the id list.
    QList<QueryNote> notes;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < int(std::size(values)); ++i)
            notes.append(note(QStringLiteral("n%1-%2.md").arg(round).arg(i), {{"v", QString::fromUtf8(values[i])}}));
    }
    for (const char *query : {"sort: v", "sort: v desc"}) {
        QStringList sorted = run(query, notes);
        QStringList expected = ids(notes);
        // No particular order can be expected here, so both lists are sorted by id and only their
        // contents are compared. A comparison that contradicts itself breaks the precondition of
        // std::sort, where notes could otherwise be dropped or repeated.
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << query;
    }
}

// Groups appear in the order in which their value is first met, and notes keep their order inside
// a group. Keys are case-sensitive, unlike conditions, so done and Done are separate. A note
// without the field goes into a group whose key is nullopt.
TEST(NoteQueryEngine, GroupsInFirstAppearanceOrder)
{
    const QList<QueryNote> notes = {note("1.md", {{"status", "open"}}), note("2.md"), note("3.md", {{"status", "done"}}),
                                    note("4.md", {{"status", "open"}}), note("5.md", {{"status", ""}}),
                                    note("6.md", {{"status", "Done"}})};
    const QList<NoteQueryEngine::Group> groups = NoteQueryEngine::grouped(notes, QStringLiteral("status"));
    // Stops the test here if the count is off, since the lines below index into the list.
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].first, QStringLiteral("open"));
    EXPECT_EQ(ids(groups[0].second), (QStringList{"1.md", "4.md"}));
    EXPECT_EQ(groups[1].first, std::nullopt);
    EXPECT_EQ(ids(groups[1].second), (QStringList{"2.md", "5.md"}));
    EXPECT_EQ(groups[2].first, QStringLiteral("done"));
    EXPECT_EQ(groups[3].first, QStringLiteral("Done"));

    // Tags group by their joined text, so "a, b" and "b, a" are two different groups.
    const auto byTags = NoteQueryEngine::grouped({note("x.md", {}, {"a", "b"}), note("y.md", {}, {"b", "a"})},
                                                 QStringLiteral("tags"));
    EXPECT_EQ(byTags.size(), 2);
    EXPECT_TRUE(NoteQueryEngine::grouped({}, QStringLiteral("status")).isEmpty());
}

TEST(NoteQueryEngine, Summaries)
{
    using S = NoteQuery::Summary;
    // A null pointer makes a note without the field, as opposed to one whose value is blank.
    const auto over = [](std::initializer_list<const char *> values) {
        QList<QueryNote> notes;
        for (const char *v : values)
            notes.append(v ? note("n.md", {{"f", QString::fromUtf8(v)}}) : note("n.md"));
        return notes;
    };
    // Asks for F while the notes store f, so each check also relies on the lookup ignoring case.
    const auto summary = [](S kind, const QList<QueryNote> &notes) {
        return NoteQueryEngine::summary(kind, QStringLiteral("F"), notes);
    };
    // count takes every note, with or without the field; filled leaves out missing and
    // whitespace-only values.
    EXPECT_EQ(summary(S::count, over({"a", nullptr, "b"})), QStringLiteral("3"));
    EXPECT_EQ(summary(S::filled, over({"a", nullptr, "b", "  "})), QStringLiteral("2"));
    EXPECT_EQ(summary(S::count, {}), QStringLiteral("0"));
    // Text that is not a number is skipped, also in the divisor: (2 + 3.5) / 2 gives 2.75. Whole
    // results print without decimals and others with two, as 4 / 3 gives 1.33.
    EXPECT_EQ(summary(S::sum, over({"2", "3.5", "n/a"})), QStringLiteral("5.50"));
    EXPECT_EQ(summary(S::average, over({"2", "3.5", "n/a"})), QStringLiteral("2.75"));
    // Compared as numbers; as text, 9 would be the larger.
    EXPECT_EQ(summary(S::max, over({"10", "9"})), QStringLiteral("10"));
    EXPECT_EQ(summary(S::min, over({"10", "9", "-3"})), QStringLiteral("-3"));
    // Surrounding spaces and double quotes are removed before the value is read as a number.
    EXPECT_EQ(summary(S::sum, over({"1", " \"2\" "})), QStringLiteral("3"));
    EXPECT_EQ(summary(S::average, over({"1", "2"})), QStringLiteral("1.50"));
    EXPECT_EQ(summary(S::average, over({"2", "4"})), QStringLiteral("3"));
    EXPECT_EQ(summary(S::average, over({"1", "1", "2"})), QStringLiteral("1.33"));
    // A negative zero must not print its sign.
    EXPECT_EQ(summary(S::sum, over({"-0"})), QStringLiteral("0"));
    // At this size even a whole number is printed with two decimals.
    EXPECT_EQ(summary(S::sum, over({"1000000000000000"})), QStringLiteral("1000000000000000.00"));
    // Without a single number there is no result, rather than zero.
    for (S kind : {S::sum, S::average, S::min, S::max})
        EXPECT_EQ(summary(kind, over({"x", nullptr})), std::nullopt);
}

TEST(NoteQueryEngine, QueryNotesFromLoadedNotes)
{
    // Only the last extension is removed, giving the title Plan.v2, and the tags come from the
    // separate map keyed by the note's path. The canvas file produces no query note, although its
    // extension is in capitals.
    const QDateTime modified(QDate(2024, 1, 2), QTime(3, 4), QTimeZone::utc());
    const QList<TovelNote> loaded = {
        TovelNote(QStringLiteral("Projects/Plan.v2.md"), QStringLiteral("/v/Projects/Plan.v2.md"), {{"status", "open"}},
                  QStringLiteral("body"), modified),
        TovelNote(QStringLiteral("Board.CANVAS"), QStringLiteral("/v/Board.CANVAS"), {}, {})};
    const QList<QueryNote> notes =
        QueryNote::fromNotes(loaded, {{QStringLiteral("Projects/Plan.v2.md"), {QStringLiteral("work")}}});
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0], QueryNote(QStringLiteral("Projects/Plan.v2.md"), QStringLiteral("Plan.v2"),
                                  QStringLiteral("Projects/Plan.v2.md"), {QStringLiteral("work")},
                                  {{QStringLiteral("status"), QStringLiteral("open")}}, modified));
}
