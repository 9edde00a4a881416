#include "TovelCore/Search/DatabaseQueue.h"

#include "TovelCore/Search/DatabaseError.h"

#include <QThread>

#include <sqlite3.h>

DatabaseQueue::DatabaseQueue(const QString &path) : m_database(std::make_unique<Database>(path))
{
}

DatabaseQueue::Holder::Holder(DatabaseQueue &queue) : m_queue(queue)
{
    // A read or write started from inside another on the same thread would wait for itself.
    if (m_queue.m_owner.load() == QThread::currentThreadId())
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("The database queue was entered again from inside itself."));
    m_queue.m_mutex.lock();
    m_queue.m_owner.store(QThread::currentThreadId());
}

DatabaseQueue::Holder::~Holder()
{
    m_queue.m_owner.store(nullptr);
    m_queue.m_mutex.unlock();
}

Database &DatabaseQueue::reader()
{
    if (!m_reader)
        m_reader = std::make_unique<Database>(m_database->path(), Database::Access::readOnly);
    return *m_reader;
}

void DatabaseQueue::rollBack(Database &database) noexcept
{
    try {
        database.execute(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &) {
        // SQLite may already have rolled back on its own (after an I/O or full-disk error).
    }
}
