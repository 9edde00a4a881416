#pragma once

#include <QString>
#include <ostream>

// Readable gtest failure output for Qt strings (lists of them print element by element).
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
