#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// One mark a user made on a PDF. The PDF itself is never written: marks live in the sidecar file
// beside it (TovelPDFSidecar.h).
struct TovelPDFAnnotation {
    enum class Kind { highlight, underline, strikethrough, note };

    // One text line of the mark in page space: PDF points, origin at the page's lower-left corner.
    struct Quad {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        friend bool operator==(const Quad &, const Quad &) = default;
    };

    QUuid id;
    Kind kind = Kind::highlight;
    qint64 page = 0;
    QList<Quad> quads;
    // The quote as the PDF library gave the selected text.
    QString text;
    // Context and position, counted in user-perceived characters of the page text.
    QString prefix;
    QString suffix;
    qint64 offset = 0;
    // Six hexadecimal digits, maybe after a number sign.
    QString colour;
    QString comment;
    QDateTime created;
    QDateTime modified;

    friend bool operator==(const TovelPDFAnnotation &, const TovelPDFAnnotation &) = default;

    static QList<Kind> allKinds() { return {Kind::highlight, Kind::underline, Kind::strikethrough, Kind::note}; }
    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &raw);

    // The colour new marks get.
    static QString defaultColour() { return QStringLiteral("FFD54A"); }
    // A time given in microseconds brought to the nearest whole millisecond, halves away from
    // zero, in UTC: what new marks store, so that their dates survive the sidecar unchanged.
    static QDateTime roundedToMillisecond(qint64 microsecondsSinceEpoch);
};
