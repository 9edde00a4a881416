#pragma once

#include <QByteArray>
#include <QString>

namespace JsonText {

// Appends `text` as a JSON string the way the files we share with other programs spell it:
// quotes, backslashes, "/" and control characters escaped, a surrogate without its partner as
// its "\u" escape (UTF-8 can't carry it), everything else as raw UTF-8.
void appendQuoted(QByteArray &out, const QString &text);

inline QByteArray quoted(const QString &text)
{
    QByteArray out;
    appendQuoted(out, text);
    return out;
}

} // namespace JsonText
