/*
 * Carries one SQLite statement from preparation through binding, stepping and column reads to
 * finalisation. bind() resets before it binds, so one object can be run many times with different
 * values. The column readers describe a row only while the last step() returned true. Failures in
 * preparing, binding and stepping go through fail(), which throws a DatabaseError with the SQL
 * text.
 */
#include "TovelCore/Search/DatabaseStatement.h"

#include "TovelCore/Search/DatabaseError.h"

#include <sqlite3.h>

DatabaseStatement::DatabaseStatement(sqlite3 *connection, const QString &sql) : m_connection(connection), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    // The persistent flag tells SQLite that the statement will be kept for long and reused.
    const int code = sqlite3_prepare_v3(connection, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                        &m_statement, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail(code);
    }
}

DatabaseStatement::~DatabaseStatement()
{
    sqlite3_finalize(m_statement);
}

void DatabaseStatement::fail(int code) const
{
    const int extended = m_connection ? sqlite3_extended_errcode(m_connection) : code;
    const char *message = m_connection ? sqlite3_errmsg(m_connection) : sqlite3_errstr(code);
    // The connection's extended code is used only when it belongs to the same failure. With code 5
    // and extended code 261, 261 & 0xff is 5, so the more precise 261 is reported; otherwise
    // `code` stands.
    throw DatabaseError((extended & 0xff) == (code & 0xff) ? extended : code, QString::fromUtf8(message), m_sql);
}

DatabaseStatement &DatabaseStatement::bind(const QList<DatabaseValue> &values)
{
    // SQLite refuses to bind to a statement that is in the middle of a run. A reset alone keeps
    // the old values, so they are cleared as well, and parameters beyond the end of `values` are
    // NULL.
    reset();
    sqlite3_clear_bindings(m_statement);
    for (int i = 0; i < values.size(); ++i) {
        const int index = i + 1;
        int code = SQLITE_OK;
        const DatabaseValue &value = values[i];
        if (std::holds_alternative<std::monostate>(value)) {
            code = sqlite3_bind_null(m_statement, index);
        } else if (const auto *integer = std::get_if<qint64>(&value)) {
            code = sqlite3_bind_int64(m_statement, index, *integer);
        } else if (const auto *number = std::get_if<double>(&value)) {
            code = sqlite3_bind_double(m_statement, index, *number);
        } else if (const auto *string = std::get_if<QString>(&value)) {
            // The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy
            // the text, so the caller's value need not outlive this call.
            code = sqlite3_bind_text16(m_statement, index, string->utf16(), int(string->size() * 2), SQLITE_TRANSIENT);
        } else if (const auto *blob = std::get_if<QByteArray>(&value)) {
            code = sqlite3_bind_blob64(m_statement, index, blob->constData(), sqlite3_uint64(blob->size()),
                                       SQLITE_TRANSIENT);
        } else if (const auto *utf8 = std::get_if<DatabaseUtf8Text>(&value)) {
            code = sqlite3_bind_text64(m_statement, index, utf8->bytes.constData(), sqlite3_uint64(utf8->bytes.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (code != SQLITE_OK)
            fail(code);
    }
    return *this;
}

bool DatabaseStatement::step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Ends the failed run, so that it holds no locks; the error stays readable on the connection
    // for fail().
    sqlite3_reset(m_statement);
    fail(code);
}

void DatabaseStatement::run()
{
    while (step()) {
    }
}

void DatabaseStatement::reset()
{
    sqlite3_reset(m_statement);
}

int DatabaseStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool DatabaseStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 DatabaseStatement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double DatabaseStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString DatabaseStatement::text(int column) const
{
    // The text is fetched before its length, because this call may convert it to UTF-16 and the
    // byte count must be that of the converted text. A NULL column gives a null string.
    const auto *data = static_cast<const char16_t *>(sqlite3_column_text16(m_statement, column));
    if (!data)
        return QString();
    return QString::fromUtf16(data, sqlite3_column_bytes16(m_statement, column) / 2);
}

int DatabaseStatement::virtualMachineSteps(bool resetCounter)
{
    return sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_VM_STEP, resetCounter ? 1 : 0);
}
