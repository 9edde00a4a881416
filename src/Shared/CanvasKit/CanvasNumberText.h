#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <optional>

// Numbers of a board file that a double cannot carry: an id written as a 30-digit integer, a
// coordinate with more digits than a double keeps. The JSON reader would turn them into the
// nearest double and the writer would write that back, changing the file. Before parsing, each
// such number is swapped for a text value holding its source text behind a marker; the writer
// puts the source text back as it was, and the typed readers read it as the nearest double.
namespace CanvasNumberText {

// `json` with every number token whose value the nearest double does not write back swapped
// for a marked text value; the bytes unchanged (shared) when there is none.
QByteArray protectInexactNumbers(const QByteArray &json);

// The source text of a number kept by protectInexactNumbers(); none for any other value.
std::optional<QByteArray> sourceText(const QJsonValue &value);

} // namespace CanvasNumberText
