#pragma once

#include "TovelCore/Search/Database.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <type_traits>

// The one way to a database: a serial queue. Every read and every write runs on the caller's
// thread while holding the queue, inside its own transaction, so that accesses from several
// threads never interleave. A read runs in a deferred, read-only transaction; a write in an
// immediate one that is committed when the work returns and rolled back when it throws.
class DatabaseQueue {
public:
    // Opens or creates the database at `path`. Throws DatabaseError.
    explicit DatabaseQueue(const QString &path);

    const QString &path() const { return m_database->path(); }

    template <class Work>
    auto read(Work &&work) -> std::invoke_result_t<Work, Database &>
    {
        return inTransaction({QStringLiteral("PRAGMA query_only = 1"), QStringLiteral("BEGIN DEFERRED TRANSACTION")},
                             {QStringLiteral("COMMIT"), QStringLiteral("PRAGMA query_only = 0")},
                             QStringLiteral("ROLLBACK; PRAGMA query_only = 0"), std::forward<Work>(work));
    }

    template <class Work>
    auto write(Work &&work) -> std::invoke_result_t<Work, Database &>
    {
        return inTransaction({QStringLiteral("BEGIN IMMEDIATE TRANSACTION")}, {QStringLiteral("COMMIT")},
                             QStringLiteral("ROLLBACK"), std::forward<Work>(work));
    }

private:
    class Holder {
    public:
        explicit Holder(DatabaseQueue &queue);
        ~Holder();

    private:
        DatabaseQueue &m_queue;
    };

    // `begin` and `commit` are single statements, prepared once and kept: every search goes
    // through here, and parsing them again each time was a good part of a short search's cost.
    template <class Work>
    auto inTransaction(std::initializer_list<QString> begin, std::initializer_list<QString> commit,
                       const QString &rollback, Work &&work) -> std::invoke_result_t<Work, Database &>
    {
        Holder hold(*this);
        const auto run = [this](std::initializer_list<QString> statements) {
            for (const QString &statement : statements)
                m_database->execute(statement, {});
        };
        try {
            run(begin);
            if constexpr (std::is_void_v<std::invoke_result_t<Work, Database &>>) {
                work(*m_database);
                run(commit);
            } else {
                auto result = work(*m_database);
                run(commit);
                return result;
            }
        } catch (...) {
            rollBack(rollback);
            throw;
        }
    }

    void rollBack(const QString &rollback) noexcept;

    std::unique_ptr<Database> m_database;
    QMutex m_mutex;
    std::atomic<void *> m_owner{nullptr};
};
