/*
 * Checks the rows offered while a wikilink is typed: the matching titles, then a row for creating
 * a note when no shown title equals the trimmed partial, ignoring case. Rows are built from a
 * ready list of titles or from a NoteIndex, and WikilinkRowCache must give the same rows as a
 * direct call. The helpers build the indexes, numbered titles and expected rows.
 */
#include "TovelCore/Editing/WikilinkRow.h"

#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Vault/TovelNote.h"

#include <gtest/gtest.h>

namespace {

NoteIndex indexOf(const QStringList &titles)
{
    QList<TovelNote> notes;
    for (const QString &title : titles)
        notes.append(TovelNote(title + QStringLiteral(".md"), QStringLiteral("/v/") + title + QStringLiteral(".md"), {}, QString()));
    return NoteIndex(notes);
}

QStringList numbered(const QString &stem, int count)
{
    QStringList titles;
    // Numbers are padded to two digits, so "Plan" and 20 give "Plan 01" to "Plan 20", and none of
    // them equals the bare stem.
    for (int i = 1; i <= count; ++i)
        titles.append(stem + QStringLiteral(" %1").arg(i, 2, 10, QLatin1Char('0')));
    return titles;
}

QList<WikilinkRow> titleRows(const QStringList &titles)
{
    QList<WikilinkRow> rows;
    for (const QString &title : titles)
        rows.append({title, false});
    return rows;
}

} // namespace

TEST(WikilinkRow, ACreateRowFollowsUnlessThePartialIsEmptyOrAShownTitle)
{
    const QStringList ranked = {QStringLiteral("Meeting Notes"), QStringLiteral("Meetings")};
    struct Case {
        const char *partial;
        QStringList ranked;
        std::optional<QString> created;
    };
    // Blanks around the partial are dropped both for the comparison and in the created title: "
    // Plan  " beside "Planet" yields a create row "Plan".
    const QList<Case> cases = {
        {"", ranked, std::nullopt},
        {" \t", ranked, std::nullopt},
        {"meeting notes", ranked, std::nullopt},
        {"  MEETINGS ", ranked, std::nullopt},
        {"meet", ranked, QStringLiteral("meet")},
        {"  Plan  ", {QStringLiteral("Planet")}, QStringLiteral("Plan")},
        {"zzz", {}, QStringLiteral("zzz")},
        // The exact title beyond what the index returned does not count.
        {"Plan", numbered(QStringLiteral("Plan"), 20), QStringLiteral("Plan")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.partial);
        QList<WikilinkRow> expected = titleRows(c.ranked);
        if (c.created)
            expected.append({*c.created, true});
        EXPECT_EQ(WikilinkRow::rows(QString::fromUtf8(c.partial), c.ranked), expected);
    }
    EXPECT_EQ(WikilinkRow::rows(QStringLiteral("Plan"), numbered(QStringLiteral("Plan"), 20)).size(), 21);
}

TEST(WikilinkRow, IdsKeepACreateRowApartFromTheTitleOfTheSameName)
{
    const WikilinkRow title{QStringLiteral("Plan"), false};
    const WikilinkRow create{QStringLiteral("Plan"), true};
    EXPECT_EQ(title.id(), "Plan");
    EXPECT_EQ(create.id(), "new:Plan");
    EXPECT_NE(title, create);
}

TEST(WikilinkRow, TheIndexGivesAtMostTwentyTitlesAndNoCreateRowForAnEmptyPartial)
{
    // 25 notes exceed the limit of 20, so the size check below shows that the list is cut.
    const NoteIndex index = indexOf(numbered(QStringLiteral("Note"), 25));
    const QList<WikilinkRow> rows = WikilinkRow::rows(QString(), index);
    EXPECT_EQ(rows, titleRows(index.fuzzyMatch(QString(), 20)));
    EXPECT_EQ(rows.size(), 20);

    const QList<WikilinkRow> none = WikilinkRow::rows(QStringLiteral("qqq"), index);
    EXPECT_EQ(none, (QList<WikilinkRow>{{QStringLiteral("qqq"), true}}));
}

TEST(WikilinkRowCache, AnswersForTheCurrentPartialAndIndex)
{
    const NoteIndex first = indexOf({QStringLiteral("Plan"), QStringLiteral("Planet")});
    // Without the title "Plan", this index makes the same partial end in a create row, so rows
    // kept from the first index would show up as a mismatch.
    const NoteIndex second = indexOf({QStringLiteral("Planet")});
    WikilinkRowCache cache;
    const QList<WikilinkRow> expected = WikilinkRow::rows(QStringLiteral("Plan"), first);
    EXPECT_EQ(cache.rows(QStringLiteral("Plan"), first, 1), expected);
    // Repeats the same partial, index and number, so that an answer given from the cache is
    // compared as well.
    EXPECT_EQ(cache.rows(QStringLiteral("Plan"), first, 1), expected);

    EXPECT_EQ(cache.rows(QStringLiteral("Plan"), second, 2), WikilinkRow::rows(QStringLiteral("Plan"), second));
    EXPECT_EQ(cache.rows(QStringLiteral("Planet"), second, 2), WikilinkRow::rows(QStringLiteral("Planet"), second));
    cache.clear();
    EXPECT_EQ(cache.rows(QStringLiteral("Plan"), first, 1), expected);
}
