/*
 * Exercises a SQLite full-text index over notes, kept in one file per vault inside a support
 * folder. Most tests point that folder at a temporary one, open an index, hand it the whole list
 * of notes through rebuild, and then query it or read the tables through a second connection. The
 * index has to be opened before rebuild or search has an effect. Further tests cover the tag and
 * path filter applied to results after a search, and the sweep that deletes old database files and
 * empty snapshot folders.
 */
#include "TovelCore/Search/DatabaseError.h"
#include "TovelCore/Search/DatabaseQueue.h"
#include "TovelCore/Search/PhraseHits.h"
#include "TovelCore/Search/SearchFilter.h"
#include "TovelCore/Search/SearchIndex.h"
#include "TovelCore/Search/SearchQueryParser.h"
#include "TovelCore/Search/SnippetMarkup.h"
#include "TovelCore/Search/SearchTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Reduces results to their ids in result order, so that a comparison checks ranking and membership
// together.
QStringList ids(const QList<SearchIndex::Result> &results)
{
    QStringList list;
    for (const auto &result : results)
        list.append(result.id);
    return list;
}

// Counts rows through a connection of its own, so it sees what was committed to the file and not
// what the index holds in memory. The table name is spliced into the SQL because SQLite cannot
// bind an identifier; pass literals.
int rowCount(const QString &path, const QString &table)
{
    DatabaseQueue queue(path);
    return queue.read([&](Database &db) {
        return db.fetchAll<int>(QStringLiteral("SELECT count(*) FROM ") + table, {},
                                [](const DatabaseStatement &row) { return int(row.int64(0)); })
            .value(0);
    });
}

// Member order matters: support sets the environment variable before index is constructed and
// opened, and being destroyed last, it outlives the open database in its folder. The three notes
// share words (beans, tomatoes, garden) so that ranking and exclusion have something to tell
// apart.
class SearchIndexTest : public ::testing::Test {
protected:
    SupportFolderScope support;
    SearchIndex index{QStringLiteral("Vault-abc")};
    QList<TovelNote> notes{
        makeNote(QStringLiteral("Gardening.md"), QStringLiteral("Tomatoes and beans grow in summer.")),
        makeNote(QStringLiteral("Journal/Monday.md"), QStringLiteral("Worked in the garden; planted tomatoes.")),
        makeNote(QStringLiteral("Recipes.md"), QStringLiteral("Soup with beans.\n\nGardening tips elsewhere.")),
    };
    void SetUp() override { index.open(); }
};

} // namespace

TEST(SearchIndex, KeysAndHashes)
{
    EXPECT_EQ(SearchIndex::key(QStringLiteral("/")), QStringLiteral("_-af63a24c860189fe"));
    EXPECT_EQ(SearchIndex::key(QStringLiteral("/a")), QStringLiteral("a-7d66707b49cd92d")); // no leading zero
    // The path is cleaned before hashing: the parent step and the trailing slash vanish, leaving
    // "/a" and therefore the same key as above.
    EXPECT_EQ(SearchIndex::key(QStringLiteral("/b/../a/")), QStringLiteral("a-7d66707b49cd92d"));
    // Both folders are called Notes, so the readable part of the key is equal and the hash of the
    // full path has to keep the two vaults apart.
    const QString a = SearchIndex::key(QStringLiteral("/home/u/Notes"));
    const QString b = SearchIndex::key(QStringLiteral("/home/u/Work/Notes"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("Notes-")) && b.startsWith(QStringLiteral("Notes-")));
    EXPECT_NE(a, b);
    // Exact values are pinned because the hashes are stored in note_hash and compared after a
    // reopen. A different result for the same text would make unchanged notes look changed and
    // have them rewritten.
    EXPECT_EQ(SearchIndex::contentHash(QStringLiteral("Plan"), QStringLiteral("Hello")), Q_INT64_C(-2401311227674667674));
    EXPECT_EQ(SearchIndex::contentHash(QString(), QString()), Q_INT64_C(-5808590958014384161));
}

TEST_F(SearchIndexTest, RebuildWritesOnlyWhatChanged)
{
    ASSERT_TRUE(index.isOpen());
    EXPECT_EQ(*index.databasePath(), support.path() + QStringLiteral("/Vault-abc.sqlite"));
    index.rebuild(notes);
    // The stats read as rows written, then rows removed.
    EXPECT_EQ(index.lastRebuildStats(), (SearchIndex::RebuildStats{3, 0}));
    EXPECT_GT(index.lastRebuildSQLiteSteps(), 0);

    // Nothing changed, so the second rebuild must not run a single SQLite step; comparing hashes
    // has to be enough to find that out.
    index.rebuild(notes);
    EXPECT_EQ(index.lastRebuildStats(), (SearchIndex::RebuildStats{0, 0}));
    EXPECT_EQ(index.lastRebuildSQLiteSteps(), 0);

    notes[0].body += QStringLiteral(" Also peppers.");
    index.rebuild(notes);
    EXPECT_EQ(index.lastRebuildStats(), (SearchIndex::RebuildStats{1, 0}));
    EXPECT_EQ(ids(index.search(QStringLiteral("peppers"))), QStringList{QStringLiteral("Gardening.md")});

    // Notes are identified by their id, so moving one to another folder counts as one row written
    // under the new id and one removed under the old, although the body is the same.
    notes[2] = makeNote(QStringLiteral("Kitchen/Recipes.md"), notes[2].body);
    index.rebuild(notes);
    EXPECT_EQ(index.lastRebuildStats(), (SearchIndex::RebuildStats{1, 1}));
    EXPECT_EQ(ids(index.search(QStringLiteral("soup"))), QStringList{QStringLiteral("Kitchen/Recipes.md")});
    // Three rows in both tables show that the old id left the text table and the hash table
    // together.
    EXPECT_EQ(rowCount(*index.databasePath(), QStringLiteral("fts_content")), 3);
    EXPECT_EQ(rowCount(*index.databasePath(), QStringLiteral("note_hash")), 3);
}

TEST_F(SearchIndexTest, CanvasesAreIndexedOnlyWithADigest)
{
    // makeNote moves the text of a canvas into its digest and leaves the digest unset when the
    // text is empty. Of the five notes, Empty.canvas is therefore skipped and four rows are
    // written.
    notes.append(makeNote(QStringLiteral("Board.canvas"), QStringLiteral("Seed catalogue")));
    notes.append(makeNote(QStringLiteral("Empty.canvas"), QString()));
    index.rebuild(notes);
    EXPECT_EQ(index.lastRebuildStats(), (SearchIndex::RebuildStats{4, 0}));
    EXPECT_EQ(ids(index.search(QStringLiteral("catalogue"))), QStringList{QStringLiteral("Board.canvas")});

    // A canvas that loses its digest is treated like a deleted note: its row goes, although the
    // note is still in the list.
    notes[3].canvasDigest.reset();
    index.rebuild(notes);
    EXPECT_EQ(index.lastRebuildStats(), (SearchIndex::RebuildStats{0, 1}));
    EXPECT_TRUE(index.search(QStringLiteral("catalogue")).isEmpty());
}

TEST_F(SearchIndexTest, ReopenRemovesRowsOfVanishedNotes)
{
    index.rebuild(notes);
    const QString path = *index.databasePath();
    // Rows whose hash went missing: a crash between the two tables, or an older database.
    DatabaseQueue(path).write([](Database &db) { db.execute(QStringLiteral("DELETE FROM note_hash WHERE note_id = 'Recipes.md'")); });
    // Recipes.md now has a text row but no hash row, and is missing from the notes as well. A
    // cleanup that looked for vanished notes in note_hash alone would leave its text searchable.
    notes.removeLast();

    // The same name leads to the same file, so this index starts from the stored rows and not from
    // the memory of the first one.
    SearchIndex reopened(QStringLiteral("Vault-abc"));
    reopened.open();
    reopened.rebuild(notes);
    // No writes, because the two remaining notes still match their stored hashes; the one removal
    // is the row without a hash.
    EXPECT_EQ(reopened.lastRebuildStats(), (SearchIndex::RebuildStats{0, 1}));
    EXPECT_EQ(rowCount(path, QStringLiteral("fts_content")), 2);
    EXPECT_TRUE(reopened.search(QStringLiteral("soup")).isEmpty());
}

TEST_F(SearchIndexTest, SearchRanksTitlesAndMarksSnippets)
{
    index.rebuild(notes);
    const auto results = index.search(QStringLiteral("gardening"));
    // The stem "garden" matches the Monday entry too; the title hit ranks first.
    ASSERT_EQ(ids(results), (QStringList{QStringLiteral("Gardening.md"), QStringLiteral("Journal/Monday.md"),
                                         QStringLiteral("Recipes.md")}));
    // A higher score is better here, the reverse of the bm25 function in SQLite, where the better
    // match has the smaller number.
    EXPECT_GT(results[0].score, results[1].score);
    EXPECT_EQ(results[0].title, QStringLiteral("Gardening"));
    // The snippet keeps the blank line of the body, and the markers enclose the whole word as
    // written, not just the stem that matched.
    EXPECT_EQ(results[2].snippet, QStringLiteral("Soup with beans.\n\n") + SnippetMarkup::open + QStringLiteral("Gardening") +
                                      SnippetMarkup::close + QStringLiteral(" tips elsewhere."));
    // Two notes contain the word, so a single result shows that the limit is applied.
    EXPECT_EQ(index.search(QStringLiteral("tomatoes"), 1).size(), 1);

    // None of these holds a word to look for: they are blank, or made up of an exclusion, a filter
    // or an operator. The search must answer with an empty list and not with every note.
    for (const char *query : {"", "   ", "-tomatoes", "tag:x", "OR"})
        EXPECT_TRUE(index.search(QString::fromUtf8(query)).isEmpty()) << query;
    // Gardening.md and Recipes.md both mention beans; the exclusion takes out the second, which
    // also has soup.
    EXPECT_EQ(ids(index.search(QStringLiteral("beans -soup"))), QStringList{QStringLiteral("Gardening.md")});
    // FTS5 rejects "a OR OR b"; the fallback searches both words.
    EXPECT_EQ(ids(index.search(QStringLiteral("soup OR OR beans"))), QStringList{QStringLiteral("Recipes.md")});
    // A quote inside a phrase breaks the expression; the fallback drops the inner quote.
    EXPECT_EQ(ids(index.search(QStringLiteral("\"so\"up\""))), QStringList{QStringLiteral("Recipes.md")});
    // SQL in the query is only ever match text.
    EXPECT_TRUE(index.search(QStringLiteral("x'); DROP TABLE note_hash; --")).isEmpty());
    EXPECT_EQ(rowCount(*index.databasePath(), QStringLiteral("note_hash")), 3);
}

TEST_F(SearchIndexTest, EqualRanksComeBackByNoteId)
{
    // Equal text gives equal ranks, and the notes are handed over as b, c, a. Insertion order
    // would show up as that sequence, so the sorted answer proves that the id breaks the tie.
    index.rebuild({makeNote(QStringLiteral("b.md"), QStringLiteral("same words here")),
                   makeNote(QStringLiteral("c.md"), QStringLiteral("same words here")),
                   makeNote(QStringLiteral("a.md"), QStringLiteral("same words here"))});
    EXPECT_EQ(ids(index.search(QStringLiteral("words"))),
              (QStringList{QStringLiteral("a.md"), QStringLiteral("b.md"), QStringLiteral("c.md")}));
}

// The ranked search reads only the rows that can make the cut; ordering every hit by rank and
// note id must give the same rows in the same order, ties at the cut included.
TEST_F(SearchIndexTest, TopHitsAgreeWithOrderingEveryHit)
{
    // The ids below use (i * 17) % 40. As 17 and 40 share no factor, the forty numbers are
    // distinct but scattered: 0, 17, 34, 11 and so on. Insertion order thus differs from id order.
    QList<TovelNote> many;
    for (int i = 0; i < 40; ++i) {
        // Groups of equal text (so equal ranks), ids out of order, and some notes with the word
        // in the title too.
        const QString id = QStringLiteral("n%1.md").arg((i * 17) % 40, 2, 10, QLatin1Char('0'));
        // i % 4 makes four groups of ten equal bodies with zero to three stones. Thirty notes
        // contain "stone", and the ten without it are what "river -stone" finds.
        QString body = QStringLiteral("river ") + QStringLiteral("stone ").repeated(i % 4) + QStringLiteral("end");
        // Every ninth note (0, 9, 18, 27, 36) is named after the river, so title hits with their
        // higher weight mix with body hits.
        many.append(makeNote(i % 9 == 0 ? QStringLiteral("river %1.md").arg(i) : id, body));
    }
    many.append(makeNote(QStringLiteral("other.md"), QStringLiteral("nothing here")));
    index.rebuild(many);
    // The reference query sorts every match before cutting. Its weights must agree with those of
    // the index: nothing for the first column, and ten times as much for the second as for the
    // third.
    const QString plain = QStringLiteral(
        "SELECT note_id FROM fts_content WHERE fts_content MATCH ? "
        "ORDER BY bm25(fts_content, 0.0, 10.0, 1.0), note_id LIMIT ?");
    DatabaseQueue queue(*index.databasePath());
    for (const QString &query : {QStringLiteral("river"), QStringLiteral("stone"), QStringLiteral("river -stone"),
                                 QStringLiteral("nothing"), QStringLiteral("absent")}) {
        // SQLite takes -1 as no limit. The small limits cut inside groups of equal rank, 10 and 30
        // are the exact hit counts of two of the queries, and 41 and 100 reach or pass the number
        // of notes.
        for (int limit : {-1, 0, 1, 3, 4, 10, 30, 41, 100}) {
            // Both sides start from the same parsed expression, so a difference can only come from
            // ranking or cutting.
            const QString match = SearchQueryParser::parse(query).ftsQuery;
            const QStringList expected = queue.read([&](Database &db) {
                return QStringList(db.fetchAll<QString>(plain, {match, qint64(limit)},
                                                        [](const DatabaseStatement &row) { return row.text(0); }));
            });
            EXPECT_EQ(ids(index.search(query, limit)), expected) << qPrintable(query) << " limit " << limit;
        }
    }
}

TEST_F(SearchIndexTest, PhraseLookupIgnoresQuotes)
{
    index.rebuild(notes);
    // Outer spaces and the stray quote are dropped, leaving the phrase "planted tomatoes", whose
    // words must stand side by side. Gardening.md has tomatoes too but does not match.
    EXPECT_EQ(index.noteIds(QStringLiteral(" planted \"tomatoes ")), QStringList{QStringLiteral("Journal/Monday.md")});
    EXPECT_EQ(index.noteIds(QStringLiteral("beans grow")), QStringList{QStringLiteral("Gardening.md")});
    // The return value is optional. An empty list means the lookup ran and found nothing; no
    // value, as below, means there was nothing to look up or no open database.
    EXPECT_EQ(index.noteIds(QStringLiteral("nothing like this")), QStringList{});
    EXPECT_FALSE(index.noteIds(QStringLiteral("  ")));
    EXPECT_FALSE(SearchIndex(QStringLiteral("closed")).noteIds(QStringLiteral("beans")));
    // Unlike noteIds, search does not report a closed index; the caller gets an empty list.
    EXPECT_TRUE(SearchIndex(QStringLiteral("closed")).search(QStringLiteral("beans")).isEmpty());
}

TEST(SearchIndexClosed, RebuildBeforeOpenDoesNothing)
{
    SupportFolderScope support;
    SearchIndex index(QStringLiteral("never-opened"));
    // Rebuild does not open the database on its own. The empty folder checked below shows that no
    // file is created either.
    index.rebuild({makeNote(QStringLiteral("a.md"), QStringLiteral("text"))});
    EXPECT_EQ(index.lastRebuildStats(), (SearchIndex::RebuildStats{0, 0}));
    EXPECT_TRUE(QDir(support.path()).entryList(QDir::Files).isEmpty());
}

TEST(SearchIndexCorrupt, UnreadableDatabaseFailsToOpenAndSearchesNothing)
{
    SupportFolderScope support;
    QFile file(support.path() + QStringLiteral("/Broken.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    // Closing writes the buffered bytes to disk, so the index finds a file that lacks the SQLite
    // header. The name matches the key "Broken" used next.
    file.close();
    SearchIndex index(QStringLiteral("Broken"));
    // A failed open must leave the index closed, so that later searches take the same quiet path
    // as on one that was never opened.
    EXPECT_THROW(index.open(), DatabaseError);
    EXPECT_FALSE(index.isOpen());
    EXPECT_TRUE(index.search(QStringLiteral("x")).isEmpty());
}

TEST(SearchFilter, AppliesTagAndPathFilters)
{
    const auto parsed = [](const char *query) { return SearchQueryParser::parse(QString::fromUtf8(query)); };
    const QStringList none;
    struct Case {
        const char *query;
        const char *id;
        QStringList tags;
        bool passes;
    };
    // A tag filter ignores case and accepts the tag itself or tags nested below it: project takes
    // project/alpha but not projects or alpha/project. A path filter is a substring test on the
    // id, again ignoring case, so daily also finds dailynotes. Where several filters are given,
    // each one has to hold.
    const Case cases[] = {
        {"tag:project", "a.md", {QStringLiteral("Project")}, true},
        {"tag:project", "a.md", {QStringLiteral("project/alpha")}, true},
        {"tag:project", "a.md", {QStringLiteral("projects")}, false},
        {"tag:project", "a.md", {QStringLiteral("alpha/project")}, false},
        {"tag:project", "a.md", none, false},
        {"tag:a tag:b", "a.md", {QStringLiteral("a")}, false},
        {"tag:a tag:b", "a.md", {QStringLiteral("b"), QStringLiteral("A")}, true},
        {"tag:a path:x", "a.md", {QStringLiteral("a")}, false},
        {"path:daily", "Daily/2024-05-01.md", none, true},
        {"path:daily", "Archive/dailynotes.md", none, true},
        {"path:daily", "Journal/2024.md", none, false},
        {"-old", "Journal/2024.md", none, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SearchFilter::passes(QString::fromUtf8(c.id), c.tags, parsed(c.query)), c.passes) << c.query << " " << c.id;

    // Tag and path filters run on rows already fetched and may drop many of them, so a query with
    // one asks for 2000 rows instead of 120. A plain exclusion is part of the SQL match and needs
    // no extra rows.
    EXPECT_EQ(SearchFilter::fetchLimit(parsed("x -old"), 120), 120);
    EXPECT_EQ(SearchFilter::fetchLimit(parsed("x path:a"), 120), 2000);
    const QList<SearchIndex::Result> results{{QStringLiteral("a.md"), QStringLiteral("a"), {}, 2},
                                             {QStringLiteral("b.md"), QStringLiteral("b"), {}, 1}};
    // The excluded word "a" is the title of the first result, yet both stay: exclusions are left
    // to the full-text query and not repeated here.
    EXPECT_EQ(SearchFilter::apply(results, parsed("x -a"), {}), results);
    // The map has no entry for a.md, which then counts as a note without tags and is dropped.
    EXPECT_EQ(SearchFilter::apply(results, parsed("tag:t"), {{QStringLiteral("b.md"), {QStringLiteral("T")}}}),
              QList<SearchIndex::Result>{results[1]});
    EXPECT_EQ(SearchFilter::links({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("[[A]]\n[[B]]"));
    EXPECT_EQ(SearchFilter::links({}), QString());
}

namespace {

// Creates a file with a chosen age, making its parent folders first. It returns void because the
// ASSERT macros of GoogleTest need that; a failed one leaves this helper but not the calling test.
void touch(const QString &path, const QDateTime &modified, const QByteArray &bytes = "db")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Flush before setting the time: bytes still buffered would be written on close and move the
    // modification time back to the present.
    file.flush();
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

TEST(SearchIndexSweep, RemovesOldDatabasesOnly)
{
    QTemporaryDir support;
    const QString root = support.path();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString kept = root + QStringLiteral("/Kept-1.sqlite");
    // A year old, yet it must survive, since its path is passed to the sweep as the database in
    // use.
    touch(kept, now.addDays(-365));
    // 31 and 29 days lie on either side of the age limit, so Old-2 goes and Recent-3 stays.
    touch(root + QStringLiteral("/Old-2.sqlite"), now.addDays(-31));
    touch(root + QStringLiteral("/Recent-3.sqlite"), now.addDays(-29));
    // The suffix is compared with case, so this file and the journal below stay in spite of their
    // age.
    touch(root + QStringLiteral("/Old-4.SQLITE"), now.addDays(-90));
    touch(root + QStringLiteral("/Old-2.sqlite-journal"), now.addDays(-90));
    touch(root + QStringLiteral("/notes.txt"), now.addDays(-90));
    QDir().mkpath(root + QStringLiteral("/Folder.sqlite")); // not a file: never removed
    // The target is 90 days old, so it is being a link and not its age that keeps this entry.
    QFile::link(root + QStringLiteral("/notes.txt"), root + QStringLiteral("/Link.sqlite"));
    // A snapshot folder stays if it holds anything: a file some levels down for Busy, a hidden
    // file for Hidden. Gone is empty and is removed.
    touch(root + QStringLiteral("/snapshots/Busy/n.md/1.md"), now);
    touch(root + QStringLiteral("/snapshots/Hidden/.marker"), now);
    QDir().mkpath(root + QStringLiteral("/snapshots/Gone"));

    SearchIndex::removeAbandonedDatabases(kept, now);
    // Hidden and system entries are listed too, so that nothing left behind can escape the
    // comparison.
    const QStringList left = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("Folder.sqlite"), QStringLiteral("Kept-1.sqlite"), QStringLiteral("Link.sqlite"),
                                 QStringLiteral("Old-2.sqlite-journal"), QStringLiteral("Old-4.SQLITE"),
                                 QStringLiteral("Recent-3.sqlite"), QStringLiteral("notes.txt"), QStringLiteral("snapshots")}));
    EXPECT_EQ(QDir(root + QStringLiteral("/snapshots")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("Busy"), QStringLiteral("Hidden")}));
}

TEST(SearchIndexSweep, KeepsTheNewestSixty)
{
    for (bool keptIsOldest : {false, true}) {
        QTemporaryDir support;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QString oldest;
        for (int i = 0; i < 61; ++i) {
            const QString path = support.path() + QStringLiteral("/v%1.sqlite").arg(i);
            // Files are one hour apart, at most 61 hours old, so the age limit plays no part and
            // only the count can remove one. The last path made is the oldest.
            touch(path, now.addSecs(-3600 * (i + 1)));
            oldest = path;
        }
        // The file in use takes one of the sixty places when it is among the newest, so v60 goes
        // and 60 remain. When v60 itself is in use it is spared although it is past the count, and
        // all 61 remain.
        const QString kept = keptIsOldest ? oldest : support.path() + QStringLiteral("/v0.sqlite");
        SearchIndex::removeAbandonedDatabases(kept, now);
        EXPECT_EQ(QFile::exists(oldest), keptIsOldest);
        EXPECT_EQ(QDir(support.path()).entryList(QDir::Files).size(), keptIsOldest ? 61 : 60);
    }
}

// An excerpt costs SQLite time in the square of the word's occurrences in the note: a note that
// repeats the word past the bound is listed without one (in a moment, not in minutes), the others
// keep theirs.
TEST_F(SearchIndexTest, ANoteRepeatingTheWordPastTheBoundIsListedWithoutAnExcerpt)
{
    QString repeated;
    // The comparison is "up to and including", which gives snippetBound + 1 occurrences, the first
    // number past the bound.
    for (int i = 0; i <= PhraseHits::snippetBound; ++i)
        repeated += QStringLiteral("A line linking [[Tomatoes]].\n");
    notes.append(makeNote(QStringLiteral("Repeated.md"), repeated));
    index.rebuild(notes);
    const auto results = index.search(QStringLiteral("tomatoes"));
    ASSERT_EQ(results.size(), 3);
    for (const auto &result : results) {
        if (result.id == QStringLiteral("Repeated.md"))
            EXPECT_TRUE(result.snippet.isEmpty());
        else
            EXPECT_TRUE(result.snippet.contains(SnippetMarkup::open)) << qPrintable(result.id);
    }
}
