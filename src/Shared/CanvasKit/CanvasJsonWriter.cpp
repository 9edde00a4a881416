#include "Shared/CanvasKit/CanvasJsonWriter.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QCborValue>
#include <QJsonArray>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

void writeValue(QByteArray &out, const QJsonValue &value, int depth);

void newLine(QByteArray &out, int depth)
{
    out += '\n';
    out.append(QByteArray(depth * 2, ' '));
}

void writeHex(QByteArray &out, char16_t unit)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(unit >> shift) & 0xF];
}

void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    qsizetype plainStart = 0;
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            out += QStringView(text).mid(plainStart, end - plainStart).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        const char *escape = nullptr;
        switch (unit) {
        case u'"': escape = "\\\""; break;
        case u'\\': escape = "\\\\"; break;
        case u'/': escape = "\\/"; break;
        case u'\b': escape = "\\b"; break;
        case u'\f': escape = "\\f"; break;
        case u'\n': escape = "\\n"; break;
        case u'\r': escape = "\\r"; break;
        case u'\t': escape = "\\t"; break;
        default: break;
        }
        const bool pairedSurrogate =
            (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ||
            (QChar::isLowSurrogate(unit) && i > 0 && text.at(i - 1).isHighSurrogate());
        const bool loneSurrogate = QChar::isSurrogate(unit) && !pairedSurrogate;
        if (!escape && unit >= 0x20 && !loneSurrogate)
            continue;
        flushPlain(i);
        plainStart = i + 1;
        if (escape)
            out += escape;
        else
            writeHex(out, unit);
    }
    flushPlain(text.size());
    out += '"';
}

void writeNumber(QByteArray &out, const QJsonValue &value)
{
    // The integer/floating distinction lives in the CBOR form the JSON value wraps.
    const QCborValue cbor = QCborValue::fromJsonValue(value);
    if (cbor.isInteger()) {
        out += QByteArray::number(cbor.toInteger());
        return;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number))
        throw CanvasDocument::JsonError(QStringLiteral("The board holds a number that JSON can't store."));
    out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}

void writeArray(QByteArray &out, const QJsonArray &array, int depth)
{
    if (array.isEmpty()) {
        out += "[]";
        return;
    }
    out += '[';
    for (qsizetype i = 0; i < array.size(); ++i) {
        newLine(out, depth + 1);
        writeValue(out, array.at(i), depth + 1);
        if (i + 1 < array.size())
            out += ',';
    }
    newLine(out, depth);
    out += ']';
}

void writeObject(QByteArray &out, const QJsonObject &object, int depth)
{
    if (object.isEmpty()) {
        out += "{}";
        return;
    }
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end(), FrontmatterCodec::codePointLess);
    out += '{';
    for (qsizetype i = 0; i < keys.size(); ++i) {
        newLine(out, depth + 1);
        writeString(out, keys.at(i));
        out += " : ";
        writeValue(out, object.value(keys.at(i)), depth + 1);
        if (i + 1 < keys.size())
            out += ',';
    }
    newLine(out, depth);
    out += '}';
}

void writeValue(QByteArray &out, const QJsonValue &value, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null: out += "null"; return;
    case QJsonValue::Bool: out += value.toBool() ? "true" : "false"; return;
    case QJsonValue::Double: writeNumber(out, value); return;
    case QJsonValue::String: writeString(out, value.toString()); return;
    case QJsonValue::Array: writeArray(out, value.toArray(), depth); return;
    case QJsonValue::Object: writeObject(out, value.toObject(), depth); return;
    case QJsonValue::Undefined: break;
    }
    throw CanvasDocument::JsonError(QStringLiteral("The board holds a value that JSON can't store."));
}

} // namespace

namespace CanvasJsonWriter {

QByteArray write(const QJsonObject &object)
{
    QByteArray out;
    writeObject(out, object, 0);
    return out;
}

} // namespace CanvasJsonWriter
