#pragma once

#include <QString>

// A pair of marks written around a run of text: "**" around bold, "<u>" and "</u>" around
// underlined text, and so on.
struct InlineMark {
    QString opening;
    QString closing;

    InlineMark(QString opening, QString closing) : opening(std::move(opening)), closing(std::move(closing)) {}
    // One text as both opening and closing.
    explicit InlineMark(const QString &marker) : opening(marker), closing(marker) {}

    static const InlineMark bold;
    static const InlineMark italic;
    static const InlineMark underline;
    static const InlineMark strikethrough;
    static const InlineMark highlight;
    static const InlineMark code;

    friend bool operator==(const InlineMark &, const InlineMark &) = default;
};
