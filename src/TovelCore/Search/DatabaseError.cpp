/*
 * Compares only the low byte, so extended variants of SQLITE_ERROR count too.
 */
#include "TovelCore/Search/DatabaseError.h"

#include <sqlite3.h>

bool DatabaseError::isRejectedStatement() const noexcept
{
    return primaryResultCode() == SQLITE_ERROR;
}
