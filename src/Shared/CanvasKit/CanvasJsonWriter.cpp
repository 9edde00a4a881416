/*
 * Turns a JSON tree into bytes by recursion: one function picks the form for each value, and the
 * array and object writers call back into it for their contents, one level deeper. All of them
 * append to a single buffer owned by the entry point, and the number spellings travel unchanged
 * down to the number writer. An exception from any level abandons the whole buffer, so a caller
 * never receives half a board.
 */
#include "Shared/CanvasKit/CanvasJsonWriter.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelCore/Support/JsonText.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QCborValue>
#include <QJsonArray>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

using Spellings = CanvasNumberText::Spellings;

// Declared ahead because arrays and objects write their contents through it while it calls them in
// turn.
void writeValue(QByteArray &out, const QJsonValue &value, int depth, const Spellings &spellings);

void newLine(QByteArray &out, int depth)
{
    out += '\n';
    out.append(QByteArray(depth * 2, ' '));
}

void writeNumber(QByteArray &out, const QJsonValue &value, const Spellings &spellings)
{
    // The integer/floating distinction lives in the CBOR form the JSON value wraps.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    // Integers must leave before the conversion to double, which would round large ones:
    // 9007199254740993 would come out as 9007199254740992. It also keeps them from picking up a
    // spelling stored for a double of equal value.
    if (cbor.isInteger()) {
        out += QByteArray::number(cbor.toInteger());
        return;
    }
    const double number = value.toDouble();
    // This lookup has to precede the finite check: a number too large for a double is held as an
    // infinity, and its stored spelling is the only way to write it.
    if (const auto spelled = CanvasNumberText::spelling(spellings, number)) {
        out += *spelled; // a number no double holds, as the file wrote it
        return;
    }
    // Reached by a NaN or an infinity only when no spelling is stored for it.
    if (!std::isfinite(number))
        throw CanvasDocument::JsonError(QStringLiteral("The board holds a number that JSON can't store."));
    out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

void writeArray(QByteArray &out, const QJsonArray &array, int depth, const Spellings &spellings)
{
    if (array.isEmpty()) {
        out += "[]";
        return;
    }
    out += '[';
    for (qsizetype i = 0; i < array.size(); ++i) {
        newLine(out, depth + 1);
        writeValue(out, array.at(i), depth + 1, spellings);
        if (i + 1 < array.size())
            out += ',';
    }
    newLine(out, depth);
    out += ']';
}

void writeObject(QByteArray &out, const QJsonObject &object, int depth, const Spellings &spellings)
{
    if (object.isEmpty()) {
        out += "{}";
        return;
    }
    QStringList keys = object.keys();
    // Plain QString comparison goes by UTF-16 units and would put U+1F600, stored as a surrogate
    // pair starting with D83D, before U+FF01; code-point order puts it after.
    std::sort(keys.begin(), keys.end(), FrontmatterCodec::codePointLess);
    out += '{';
    for (qsizetype i = 0; i < keys.size(); ++i) {
        newLine(out, depth + 1);
        JsonText::appendQuoted(out, keys.at(i));
        out += " : ";
        writeValue(out, object.value(keys.at(i)), depth + 1, spellings);
        if (i + 1 < keys.size())
            out += ',';
    }
    newLine(out, depth);
    out += '}';
}

void writeValue(QByteArray &out, const QJsonValue &value, int depth, const Spellings &spellings)
{
    switch (value.type()) {
    case QJsonValue::Null: out += "null"; return;
    case QJsonValue::Bool: out += value.toBool() ? "true" : "false"; return;
    case QJsonValue::Double: writeNumber(out, value, spellings); return;
    case QJsonValue::String: JsonText::appendQuoted(out, value.toString()); return;
    case QJsonValue::Array: writeArray(out, value.toArray(), depth, spellings); return;
    case QJsonValue::Object: writeObject(out, value.toObject(), depth, spellings); return;
    case QJsonValue::Undefined: break;
    }
    // Undefined ends up here; skipping it silently would leave a key with no value after it.
    throw CanvasDocument::JsonError(QStringLiteral("The board holds a value that JSON can't store."));
}

} // namespace

namespace CanvasJsonWriter {

QByteArray write(const QJsonObject &object, const Spellings &spellings)
{
    QByteArray out;
    writeObject(out, object, 0, spellings);
    return out;
}

} // namespace CanvasJsonWriter
