#pragma once

#include "TovelCore/Support/TovelError.h"

// A failure reported by SQLite: its result code and its own message, with the statement that failed.
class DatabaseError : public TovelError {
public:
    DatabaseError(int resultCode, QString message, QString sql = {})
        : TovelError(std::move(message)), m_resultCode(resultCode), m_sql(std::move(sql)) {}

    // The extended result code (SQLITE_BUSY, SQLITE_CORRUPT, ...).
    int resultCode() const noexcept { return m_resultCode; }
    int primaryResultCode() const noexcept { return m_resultCode & 0xff; }
    const QString &sql() const noexcept { return m_sql; }
    // True for a plain SQL error, such as an FTS5 match expression the database cannot parse, as
    // opposed to a locked, busy, corrupt or unreadable database.
    bool isRejectedStatement() const noexcept;

private:
    int m_resultCode;
    QString m_sql;
};
