/*
 * Turns an errno value into a FileError carrying strerror's text.
 */
#include "TovelCore/Support/TovelError.h"

#include <cstring>

FileError FileError::fromErrno(const QString &path, int errorNumber)
{
    return FileError(QString::fromLocal8Bit(std::strerror(errorNumber)), path, errorNumber);
}
