#pragma once

#include "TovelCore/Search/DatabaseStatement.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

// One SQLite connection with its cache of prepared statements. Not thread-safe by itself: reach
// it through a DatabaseQueue, which serialises every access.
class Database {
public:
    enum class Access { readWrite, readOnly };

    // Opens or creates the database file; a read-only connection opens an existing file and
    // refuses every change. Throws DatabaseError.
    explicit Database(const QString &path, Access access = Access::readWrite);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }

    // Runs one or more statements without parameters (schema, pragmas, transaction control).
    void execute(const QString &sql);
    // Runs one statement with bound values, discarding its rows.
    void execute(const QString &sql, const QList<DatabaseValue> &values);
    // The statement for `sql`, prepared on first use and then reused; reset, with no bindings.
    DatabaseStatement &cachedStatement(const QString &sql);

    // Every row of `sql` with `values` bound, each turned into a T by `row`.
    template <class T, class Row>
    QList<T> fetchAll(const QString &sql, const QList<DatabaseValue> &values, Row &&row)
    {
        DatabaseStatement &statement = cachedStatement(sql);
        statement.bind(values);
        QList<T> result;
        statement.forEachRow([&](const DatabaseStatement &s) { result.append(row(s)); });
        statement.reset();
        return result;
    }

    qint64 lastInsertedRowId() const;

private:
    QString m_path;
    struct sqlite3 *m_connection = nullptr;
    QHash<QString, std::shared_ptr<DatabaseStatement>> m_statements;
};
