#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

// The preferences file's text: a JSON object holding each value as {"type": ..., "value": ...},
// because JSON alone cannot tell the integer 5 from the double 5.0.
namespace PreferencesFileFormat {

QByteArray serialise(const QHash<QString, QVariant> &values);
// Values of a type the file does not know are left out; text that is no JSON object gives none.
QHash<QString, QVariant> parse(const QByteArray &text);

} // namespace PreferencesFileFormat
