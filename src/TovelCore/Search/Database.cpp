/*
 * Opens one SQLite connection and runs SQL on it, either directly or through prepared statements
 * cached by their text. A statement is prepared on first use and cleared before each reuse. SQLite
 * failures leave here as DatabaseError.
 */
#include "TovelCore/Search/Database.h"

#include "TovelCore/Search/DatabaseError.h"
#include "TovelCore/Search/PhraseHits.h"

#include <sqlite3.h>

namespace {
// Another process (a second instance on the same vault) may hold the write lock for a moment.
constexpr int busyTimeoutMs = 5000;
}

Database::Database(const QString &path, Access access) : m_path(path)
{
    const int mode = access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // SQLite's own connection mutex is switched off, so two threads must not use the connection at
    // once.
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &m_connection, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still yields a handle. Its message and code have to be read before
        // it is closed, and it is closed here because the destructor does not run when a
        // constructor throws.
        const QString message = m_connection ? QString::fromUtf8(sqlite3_errmsg(m_connection))
                                             : QString::fromUtf8(sqlite3_errstr(code));
        const int extended = m_connection ? sqlite3_extended_errcode(m_connection) : code;
        sqlite3_close_v2(m_connection);
        m_connection = nullptr;
        throw DatabaseError(extended, message);
    }
    sqlite3_extended_result_codes(m_connection, 1);
    sqlite3_busy_timeout(m_connection, busyTimeoutMs);
    PhraseHits::registerWith(m_connection);
}

Database::~Database()
{
    // Members are destroyed only after this body, so without this line the statements would
    // outlive the close call.
    m_statements.clear();
    sqlite3_close_v2(m_connection);
}

void Database::execute(const QString &sql)
{
    char *error = nullptr;
    const int code = sqlite3_exec(m_connection, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_free(error);
        throw DatabaseError(sqlite3_extended_errcode(m_connection), message, sql);
    }
}

void Database::execute(const QString &sql, const QList<DatabaseValue> &values)
{
    DatabaseStatement &statement = cachedStatement(sql);
    statement.bind(values).run();
    statement.reset();
}

DatabaseStatement &Database::cachedStatement(const QString &sql)
{
    auto found = m_statements.constFind(sql);
    if (found == m_statements.constEnd())
        found = m_statements.insert(sql, std::make_shared<DatabaseStatement>(m_connection, sql));
    // The hash holds pointers, so this reference stays valid when later insertions move the
    // entries. Asking again for the same text returns the same object and resets any iteration
    // over it.
    DatabaseStatement &statement = **found;
    statement.bind({});
    return statement;
}

qint64 Database::lastInsertedRowId() const
{
    return sqlite3_last_insert_rowid(m_connection);
}
