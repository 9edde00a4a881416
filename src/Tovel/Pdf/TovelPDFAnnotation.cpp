/*
 * Converts mark kinds to their names and back, and rounds microsecond times to milliseconds.
 */
#include "Tovel/Pdf/TovelPDFAnnotation.h"


QString TovelPDFAnnotation::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::highlight:
        return QStringLiteral("highlight");
    case Kind::underline:
        return QStringLiteral("underline");
    case Kind::strikethrough:
        return QStringLiteral("strikethrough");
    case Kind::note:
        return QStringLiteral("note");
    }
    return {};
}

std::optional<TovelPDFAnnotation::Kind> TovelPDFAnnotation::kindFromRawValue(const QString &raw)
{
    // Searching through rawValue keeps both directions in step, but a new kind must also be added
    // to allKinds to be found. The match is exact, including case.
    for (Kind kind : allKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QDateTime TovelPDFAnnotation::roundedToMillisecond(qint64 microsecondsSinceEpoch)
{
    const qint64 magnitude = microsecondsSinceEpoch < 0 ? -microsecondsSinceEpoch : microsecondsSinceEpoch;
    // Division truncates toward zero, so rounding works on the magnitude: 1499 gives 1, 1500 gives
    // 2 and -1500 gives -2.
    const qint64 ms = (magnitude + 500) / 1000;
    return QDateTime::fromMSecsSinceEpoch(microsecondsSinceEpoch < 0 ? -ms : ms, Qt::UTC);
}
