#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Text rules shared by the query language and the query engine.
namespace QueryText {

// Trimmed of blanks; when then at least two characters long and wrapped in double quotes, without
// them. Nothing is unescaped, and single quotes are not quote marks.
QString unquote(const QString &text);

// The whole text read as a floating-point number the way the C library reads it in the C locale
// (sign, fraction, exponent, hexadecimal, "inf", "nan"); nothing for any other text, including
// text with white space around it.
std::optional<double> number(QStringView text);

} // namespace QueryText
