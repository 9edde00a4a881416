#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <optional>

// Numbers of a board file that a double cannot carry: an id written as a 30-digit integer, a
// coordinate with more digits than a double keeps, a number too large for a double. The JSON
// reader would turn them into the nearest double and the writer would write that back, changing
// the file. The board keeps each such number as a number (its nearest double, or an infinity) and
// remembers how the file spelled it, keyed by that double; the writer spells a double it finds
// there as the file did. A text is never taken for a number, whatever it holds.
namespace CanvasNumberText {

// How the file spelled the doubles that do not write back as the file had them, keyed by the
// double's bits.
struct Spellings {
    QHash<quint64, QByteArray> byBits;
    friend bool operator==(const Spellings &, const Spellings &) = default;
};

// Bytes the JSON reader takes, and what to mend in the tree it reads from them.
struct Prepared {
    QByteArray json;
    // Numbers the reader refuses (beyond a double's range) stand in the bytes as placeholders,
    // unique in the file: each placeholder's bits and the value it stands for.
    QHash<quint64, double> placeholders;
    Spellings spellings;
};

// Looks at every number token of `json` (texts are skipped): the spellings of those whose nearest
// double the writer would not write as the file does, and placeholders for those the reader
// refuses. A double spelled two ways in the file (or also spelled the writer's way) gets no
// spelling but the first one when it is an infinity: the writer then writes its own form.
Prepared prepare(const QByteArray &json);

// `object` with every placeholder number replaced by the value it stands for.
QJsonObject restore(const QJsonObject &object, const QHash<quint64, double> &placeholders);

// The file's spelling of `value`, when it had one.
std::optional<QByteArray> spelling(const Spellings &spellings, double value);

} // namespace CanvasNumberText
