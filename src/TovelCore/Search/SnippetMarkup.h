#pragma once

#include <QList>
#include <QString>

// The markers that bracket the matched words of a full-text snippet, and the snippet as styled text.
namespace SnippetMarkup {

inline const QString open = QString(QChar(0x0001));
inline const QString close = QString(QChar(0x0002));

// A piece of styled snippet text: plain, or strongly emphasised (shown bold).
struct Run {
    QString text;
    bool strong = false;
    bool operator==(const Run &) const = default;
};

// Every run of white space (line breaks included) becomes one space; white space at the ends goes.
QString flatten(const QString &snippet);

// The flattened snippet with the markers removed and the text between them strong. A missing
// close marker makes the rest strong. The runs carry no size: `baseSize` is the caller's business.
QList<Run> attributed(const QString &snippet, double baseSize = 11);

} // namespace SnippetMarkup
