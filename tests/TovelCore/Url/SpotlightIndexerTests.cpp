/*
 * Checks how a note becomes a search entry, and how a list of notes becomes the index file on
 * disk. The first two tests call the conversions directly and touch no file. The third drives
 * FileSpotlightIndexer through an executor that holds its jobs until told to run them, so the test
 * decides when and in which order the writes happen, and then reads the outcome back with
 * readItems.
 */
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Url/SpotlightIndexer.h"
#include "TovelCore/Url/TovelURL.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TovelNote note(const QString &id, const QString &body, QHash<QString, QString> frontmatter = {})
{
    return TovelNote(id, QStringLiteral("/v/") + id, std::move(frontmatter), body);
}

// Runs background jobs in the reverse order of their submission, as a busy pool may.
class ReversingExecutor final : public Executor {
public:
    // Prepending is what reverses the order: jobs submitted as 1, 2 are stored and run as 2, 1.
    void runInBackground(std::function<void()> work) override { jobs.prepend(std::move(work)); }
    void runOnMain(QObject *, std::function<void()> work) override { work(); }
    void runAll()
    {
        // The list is emptied before the first job runs, so a job that submits another doesn't
        // change the list being walked; the new one waits for the next runAll.
        for (auto &job : std::exchange(jobs, {}))
            job();
    }
    QList<std::function<void()>> jobs;
};

} // namespace

TEST(SpotlightIndexer, EntryOfANote)
{
    const QString accented = QStringLiteral("e\u0301");
    const QString emoji = QStringLiteral("\U0001F600");
    // The limit counts characters as a reader sees them: 1 accented letter + 1 emoji + 298 x =
    // 300, so "tail" is cut. In UTF-16 units the same text is 2 + 2 + 298 = 302, and a cut at 300
    // units would lose two x.
    const QString body = accented + emoji + QString(298, QLatin1Char('x')) + QStringLiteral("tail");
    const SpotlightIndexer::Entry entry =
        SpotlightIndexer::entry(note(QStringLiteral("Projects/My Plan.v2.md"), body,
                                     {{QStringLiteral("tags"), QStringLiteral("[work, ideas]")}}));
    EXPECT_EQ(entry.id, QStringLiteral("Projects/My Plan.v2.md"));
    EXPECT_EQ(entry.title, QStringLiteral("My Plan.v2"));
    EXPECT_EQ(entry.description, accented + emoji + QString(298, QLatin1Char('x')));
    EXPECT_EQ(entry.keywords, (QStringList{QStringLiteral("work"), QStringLiteral("ideas")}));
    EXPECT_EQ(entry.fileUrl, QStringLiteral("/v/Projects/My Plan.v2.md"));
    EXPECT_EQ(entry.identifier(), QStringLiteral("tovel://noteid/Projects%2FMy%20Plan%2Ev2%2Emd"));
    EXPECT_EQ(TovelURL::fromString(entry.identifier()), TovelURL::noteID(entry.id));

    EXPECT_EQ(SpotlightIndexer::entry(note(QStringLiteral("a.md"), QStringLiteral("short"))).description, QStringLiteral("short"));
    // The key is matched by exact case: "Tags" gives no keywords.
    EXPECT_TRUE(SpotlightIndexer::entry(note(QStringLiteral("a.md"), {}, {{QStringLiteral("Tags"), QStringLiteral("x")}})).keywords.isEmpty());
}

TEST(SpotlightIndexer, KeywordsOfATagsValue)
{
    // An empty piece is dropped, as in "a,,b", but one holding a blank is kept as an empty string,
    // as in "a, ,b".
    const std::pair<const char *, QStringList> cases[] = {
        {"[a, b ,\tc]", {"a", "b", "c"}},
        {"solo", {"solo"}},
        {"a, b,", {"a", "b"}},
        {"a,,b", {"a", "b"}},
        {"a, ,b", {"a", "", "b"}},
        {"[ ]", {}},
        {"", {}},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(SpotlightIndexer::keywords(QString::fromUtf8(value)), expected) << value;
}

TEST(SpotlightIndexer, FileIndexReplacesItemsPrivatelyAndKeepsTheLastCall)
{
    QTemporaryDir dir;
    // The index folder doesn't exist yet; the indexer has to create it.
    const QString path = dir.filePath(QStringLiteral("index/SearchItems.json"));
    ReversingExecutor executor;
    FileSpotlightIndexer indexer(path, executor);

    indexer.index({note(QStringLiteral("Old.md"), QStringLiteral("old"))}, QStringLiteral("First"));
    // Submitted second but run first, so the job for "First" runs last. The file must still hold
    // these notes: the latest call counts, not the latest job.
    indexer.index({note(QStringLiteral("A.md"), QStringLiteral("alpha"), {{QStringLiteral("tags"), QStringLiteral("t")}}),
                   note(QStringLiteral("B.md"), QStringLiteral("beta"))},
                  QStringLiteral("Second"));
    EXPECT_FALSE(QFileInfo::exists(path)); // nothing happens on the caller's thread
    executor.runAll();

    const QList<SpotlightIndexer::Item> items = FileSpotlightIndexer::readItems(path);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].identifier, QStringLiteral("tovel://noteid/A%2Emd"));
    EXPECT_EQ(items[0].domainIdentifier, SpotlightIndexer::domainIdentifier);
    EXPECT_EQ(items[0].title, QStringLiteral("A"));
    EXPECT_EQ(items[0].displayName, QStringLiteral("A"));
    EXPECT_EQ(items[0].contentDescription, QStringLiteral("alpha"));
    EXPECT_EQ(items[0].keywords, QStringList{QStringLiteral("t")});
    EXPECT_EQ(items[0].contentUrl, QStringLiteral("/v/A.md"));
    EXPECT_EQ(items[0].containerDisplayName, QStringLiteral("Second"));
    // A note without a tags key has no keyword list at all, which is distinct from an empty one.
    EXPECT_EQ(items[1].keywords, std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Indexing no notes still writes a file, with no items in it; clear is what removes the file.
    indexer.index(QList<TovelNote>{}, QStringLiteral("Empty"));
    executor.runAll();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(FileSpotlightIndexer::readItems(path).isEmpty());

    indexer.clear();
    executor.runAll();
    EXPECT_FALSE(QFileInfo::exists(path));
}
