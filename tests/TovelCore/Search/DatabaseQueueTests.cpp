/*
 * Exercises a queue that runs callbacks against a SQLite file, as either reads or writes. Each
 * test starts from a new file with one empty table; it changes rows through write, checks them
 * through a separate read, and expects failures as exceptions. After most failures the queue is
 * used again, because an error that left a transaction or the read-only state behind would spoil
 * the next call.
 */
#include "TovelCore/Search/DatabaseError.h"
#include "TovelCore/Search/DatabaseQueue.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <functional>
#include <stdexcept>

namespace {

// The directory is declared before the queue because the queue's path comes from it. Members are
// destroyed in reverse, so the queue goes away before the directory and its file are removed.
class DatabaseQueueTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DatabaseQueue queue{dir.filePath(QStringLiteral("test.sqlite"))};

    // Opens a read of its own, so it must be called outside any queue callback; the reentry test
    // uses it inside one on purpose.
    QStringList names()
    {
        return queue.read([](Database &db) {
            return QStringList(db.fetchAll<QString>(QStringLiteral("SELECT name FROM t ORDER BY name"), {},
                                                    [](const DatabaseStatement &row) { return row.text(0); }));
        });
    }
    void SetUp() override
    {
        queue.write([](Database &db) { db.execute(QStringLiteral("CREATE TABLE t (name TEXT, n INTEGER)")); });
    }
};

} // namespace

TEST_F(DatabaseQueueTest, WritesCommitOrRollBackWhole)
{
    // Values are bound to the placeholders rather than pasted into the SQL, so quotes and
    // non-ASCII letters come back unchanged.
    queue.write([](Database &db) {
        db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {QStringLiteral("it's \"quoted\" ü"), qint64(1)});
        EXPECT_EQ(db.lastInsertedRowId(), 1);
    });
    // The insert has already succeeded when the callback throws. The exception must reach the
    // caller with its own type, and the row must be gone afterwards.
    EXPECT_THROW(queue.write([](Database &db) {
        db.execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {QStringLiteral("lost"), qint64(2)});
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(names(), QStringList{QStringLiteral("it's \"quoted\" ü")});
    // Reads are read-only, and the queue is usable again after a failed read.
    EXPECT_THROW(queue.read([](Database &db) { db.execute(QStringLiteral("DELETE FROM t")); }), DatabaseError);
    EXPECT_EQ(names().size(), 1);
    queue.write([](Database &db) { db.execute(QStringLiteral("DELETE FROM t")); });
    EXPECT_TRUE(names().isEmpty());
}

// Every way of writing fails inside a read, including a statement prepared earlier by a write, and
// leaves the queue writable afterwards.
TEST_F(DatabaseQueueTest, ReadsRefuseEveryKindOfWrite)
{
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?)");
    // Runs the same SQL text as the first refused write below, so that a statement already
    // prepared for writing is tried inside a read.
    queue.write([&](Database &db) { db.execute(insert, {QStringLiteral("kept"), qint64(1)}); });
    // The second entry begins with a harmless SELECT, so looking at the first statement alone
    // would miss the UPDATE.
    const std::function<void(Database &)> writes[] = {
        [&](Database &db) { db.execute(insert, {QStringLiteral("cached"), qint64(2)}); },
        [](Database &db) { db.execute(QStringLiteral("SELECT 1; UPDATE t SET n = 3")); },
        [](Database &db) { db.execute(QStringLiteral("CREATE TABLE u (x)")); },
        [](Database &db) { db.cachedStatement(QStringLiteral("DELETE FROM t")).run(); },
    };
    for (const auto &write : writes) {
        try {
            queue.read(write);
            ADD_FAILURE() << "a write ran inside a read";
        } catch (const DatabaseError &error) {
            // The primary code shows that SQLite refused the write as read-only, and that the
            // callback did not fail for some other reason.
            EXPECT_EQ(error.primaryResultCode(), SQLITE_READONLY) << error.what();
        }
    }
    EXPECT_EQ(names(), QStringList{QStringLiteral("kept")});
    queue.write([&](Database &db) { db.execute(insert, {QStringLiteral("later"), qint64(4)}); });
    EXPECT_EQ(names().size(), 2);
}

TEST_F(DatabaseQueueTest, ReentryFailsInsteadOfHanging)
{
    // The inner read starts while the outer one still occupies the queue; waiting for its turn
    // would never end, so it has to throw.
    EXPECT_THROW(queue.read([this](Database &) { names(); }), DatabaseError);
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(DatabaseQueueTest, ErrorsTellRejectedStatementsFromBrokenDatabases)
{
    try {
        // Preparing the statement is enough to raise the error; it is never run.
        queue.read([](Database &db) { db.cachedStatement(QStringLiteral("SELECT x FROM nowhere")); });
        FAIL();
    } catch (const DatabaseError &error) {
        EXPECT_TRUE(error.isRejectedStatement());
        EXPECT_TRUE(error.message().contains(QStringLiteral("no such table"))) << error.what();
    }
    const QString broken = dir.filePath(QStringLiteral("broken.sqlite"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file filled with the letter x has no valid SQLite header, so the fault lies in the
    // database and not in the statement.
    file.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes to disk before the queue opens the file.
    file.close();
    try {
        DatabaseQueue(broken).read([](Database &db) { db.execute(QStringLiteral("SELECT * FROM sqlite_master")); });
        FAIL();
    } catch (const DatabaseError &error) {
        EXPECT_FALSE(error.isRejectedStatement());
    }
}
