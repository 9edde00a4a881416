#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// Text already encoded as UTF-8, SQLite's own encoding: bound without a conversion.
struct DatabaseUtf8Text {
    QByteArray bytes;
};

// A value bound into a statement: NULL, an integer, a real, text, UTF-8 text or a blob.
using DatabaseValue = std::variant<std::monostate, qint64, double, QString, QByteArray, DatabaseUtf8Text>;

// One prepared statement. Values go in only as bound parameters; rows come out one at a time
// through step() and the column readers, or all at once through forEachRow().
class DatabaseStatement {
public:
    // Throws DatabaseError when SQLite cannot prepare `sql`.
    DatabaseStatement(sqlite3 *connection, const QString &sql);
    ~DatabaseStatement();
    DatabaseStatement(const DatabaseStatement &) = delete;
    DatabaseStatement &operator=(const DatabaseStatement &) = delete;

    const QString &sql() const { return m_sql; }

    // Resets the statement and binds `values` to its parameters 1, 2, ... in order.
    DatabaseStatement &bind(const QList<DatabaseValue> &values);
    // Advances to the next row: true on a row, false when done. Throws DatabaseError.
    bool step();
    // Runs to completion, discarding rows.
    void run();
    void reset();

    // The current row's columns.
    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;

    // Calls `visit(*this)` for each row until there are none.
    template <class Visit>
    void forEachRow(Visit &&visit)
    {
        while (step())
            visit(*this);
    }

    // The virtual-machine steps run since the counter was last reset; `resetCounter` zeroes it.
    int virtualMachineSteps(bool resetCounter);

private:
    [[noreturn]] void fail(int code) const;

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
};
