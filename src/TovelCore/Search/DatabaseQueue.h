#pragma once

#include "TovelCore/Search/Database.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <type_traits>

// The one way to a database: a serial queue. Every read and every write runs on the caller's
// thread while holding the queue, inside its own transaction, so that accesses from several
// threads never interleave. Reads go through a read-only connection of their own, in a deferred
// transaction; writes through the other, in an immediate one that is committed when the work
// returns and rolled back when it throws. (A connection that has filled a full-text table reads
// it markedly slower afterwards, and a read-only switch on one connection would expire its
// prepared statements at every read; two connections avoid both.)
class DatabaseQueue {
public:
    // Opens or creates the database at `path`. Throws DatabaseError.
    explicit DatabaseQueue(const QString &path);

    const QString &path() const { return m_database->path(); }

    template <class Work>
    auto read(Work &&work) -> std::invoke_result_t<Work, Database &>
    {
        return inTransaction(Connection::reading, QStringLiteral("BEGIN DEFERRED TRANSACTION"), std::forward<Work>(work));
    }

    template <class Work>
    auto write(Work &&work) -> std::invoke_result_t<Work, Database &>
    {
        return inTransaction(Connection::writing, QStringLiteral("BEGIN IMMEDIATE TRANSACTION"), std::forward<Work>(work));
    }

private:
    enum class Connection { reading, writing };

    class Holder {
    public:
        explicit Holder(DatabaseQueue &queue);
        ~Holder();

    private:
        DatabaseQueue &m_queue;
    };

    // `begin` and the commit are single statements, prepared once and kept: every search goes
    // through here, and parsing them again each time was a good part of a short search's cost.
    template <class Work>
    auto inTransaction(Connection connection, const QString &begin, Work &&work) -> std::invoke_result_t<Work, Database &>
    {
        Holder hold(*this);
        Database &database = connection == Connection::reading ? reader() : *m_database;
        try {
            database.execute(begin, {});
            if constexpr (std::is_void_v<std::invoke_result_t<Work, Database &>>) {
                work(database);
                database.execute(QStringLiteral("COMMIT"), {});
            } else {
                auto result = work(database);
                database.execute(QStringLiteral("COMMIT"), {});
                return result;
            }
        } catch (...) {
            rollBack(database);
            throw;
        }
    }

    // The read-only connection, opened on the first read (the file exists by then: the writing
    // connection has created it). Called while holding the queue.
    Database &reader();
    static void rollBack(Database &database) noexcept;

    std::unique_ptr<Database> m_database;
    std::unique_ptr<Database> m_reader;
    QMutex m_mutex;
    std::atomic<void *> m_owner{nullptr};
};
