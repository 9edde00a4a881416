#include "Shared/CanvasKit/CanvasNumberText.h"

#include <QJsonArray>
#include <QLocale>
#include <QSet>
#include <QString>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The JSON grammar of a number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(QByteArrayView text)
{
    qsizetype i = 0;
    const auto digitsFrom = [&](qsizetype from) {
        qsizetype j = from;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            ++j;
        return j;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (const qsizetype end = digitsFrom(i); end > i)
        i = end;
    else
        return false;
    if (i < text.size() && text[i] == '.') {
        const qsizetype end = digitsFrom(i + 1);
        if (end == i + 1)
            return false;
        i = end;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const qsizetype end = digitsFrom(i);
        if (end == i)
            return false;
        i = end;
    }
    return i == text.size();
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// A decimal number reduced to its sign, its significant digits (no leading or trailing zero)
// and the power of ten of its last digit; zero has no digits. None when the text is no number.
struct Decimal {
    bool negative = false;
    QByteArray digits;
    qint64 exponent = 0;
    friend bool operator==(const Decimal &, const Decimal &) = default;
};

std::optional<Decimal> decimal(QByteArrayView text)
{
    Decimal result;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        result.negative = text[i++] == '-';
    QByteArray digits;
    qint64 pointShift = 0;
    bool seenPoint = false;
    bool any = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
            if (seenPoint)
                --pointShift;
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    qint64 exponent = 0;
    if (i < text.size()) {
        bool ok = false;
        exponent = text.sliced(i + 1).toByteArray().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == '0')
        ++first;
    qsizetype last = digits.size();
    qint64 trailing = 0;
    while (last > first && digits[last - 1] == '0') {
        --last;
        ++trailing;
    }
    result.digits = digits.mid(first, last - first);
    if (result.digits.isEmpty())
        return Decimal{}; // zero, whatever its sign
    result.exponent = exponent + pointShift + trailing;
    return result;
}

// Whether the reader keeps the token's value: an integer within 64 bits is read exactly; any
// other number is kept when its nearest double, written as the board writer writes it, has it.
bool readerKeeps(QByteArrayView token)
{
    bool ok = false;
    if (!token.contains('.') && !token.contains('e') && !token.contains('E')) {
        token.toByteArray().toLongLong(&ok);
        if (ok)
            return true;
    }
    const double value = token.toByteArray().toDouble(&ok);
    if (!ok)
        return false;
    const auto written = decimal(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
    return written && written == decimal(token);
}

// The number a token reads as the reader takes it, and whether the reader takes it at all: an
// integer within 64 bits exactly, anything else as a double; a double out of range is refused.
struct Reading {
    double value = 0;
    bool integer = false;
    bool accepted = false;
};

Reading readingOf(QByteArrayView token)
{
    bool ok = false;
    if (!token.contains('.') && !token.contains('e') && !token.contains('E')) {
        const qint64 whole = token.toByteArray().toLongLong(&ok);
        if (ok)
            return {double(whole), true, true};
    }
    Reading reading;
    reading.value = token.toByteArray().toDouble(&ok);
    reading.accepted = ok;
    if (!ok) {
        // Beyond the range of a double: the infinity of its sign, or a zero when it is too small.
        const auto parts = decimal(token);
        const bool negative = token.startsWith('-');
        const bool tooLarge = parts && !parts->digits.isEmpty() && parts->exponent + parts->digits.size() > 0;
        reading.value = tooLarge ? (negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity())
                                 : (negative ? -0.0 : 0.0);
    }
    return reading;
}

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Calls `each` with the start and end of every number token outside the texts of `json`.
template <typename Each>
void forEachNumber(const QByteArray &json, Each each)
{
    bool inText = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
            continue;
        }
        if (c == '"') {
            inText = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        qsizetype end = i + 1;
        while (end < json.size() && isNumberChar(json[end]))
            ++end;
        each(i, end);
        i = end - 1;
    }
}

QJsonValue restored(const QJsonValue &value, const QHash<quint64, double> &placeholders)
{
    if (value.isDouble()) {
        const auto found = placeholders.constFind(bitsOf(value.toDouble()));
        return found == placeholders.constEnd() ? value : QJsonValue(*found);
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = restored(array.at(i), placeholders);
        return array;
    }
    if (value.isObject())
        return CanvasNumberText::restore(value.toObject(), placeholders);
    return value;
}

} // namespace

namespace CanvasNumberText {

Prepared prepare(const QByteArray &json)
{
    struct Seen {
        QByteArray spelling; // the first spelling the writer would not give
        bool ambiguous = false;
    };
    QHash<quint64, Seen> seen;
    QSet<quint64> written;   // doubles some token spells the writer's way
    QSet<quint64> allValues; // every double a token reads as, for choosing placeholders
    QList<std::pair<qsizetype, qsizetype>> refused;
    QList<double> refusedValues;
    forEachNumber(json, [&](qsizetype start, qsizetype end) {
        const QByteArrayView token = QByteArrayView(json).sliced(start, end - start);
        if (!isJsonNumber(token))
            return; // the reader reports it
        const Reading reading = readingOf(token);
        const quint64 bits = bitsOf(reading.value);
        allValues.insert(bits);
        if (!reading.accepted) {
            refused.append({start, end});
            refusedValues.append(reading.value);
        }
        if (reading.integer)
            return; // held as an integer, which the writer writes exactly
        if (readerKeeps(token)) {
            written.insert(bits);
            return;
        }
        auto found = seen.find(bits);
        if (found == seen.end())
            seen.insert(bits, {token.toByteArray(), false});
        else if (found->spelling != token)
            found->ambiguous = true;
    });

    Prepared prepared;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        double value = 0;
        std::memcpy(&value, &it.key(), sizeof value);
        // Every spelling of an infinity reads as the same infinity: the first one stands for all.
        if (std::isinf(value) || (!it->ambiguous && !written.contains(it.key())))
            prepared.spellings.byBits.insert(it.key(), it->spelling);
    }
    if (refused.isEmpty()) {
        prepared.json = json;
        return prepared;
    }
    // Placeholders: large doubles no token of the file reads as, each written in a form that
    // reads back exactly.
    double candidate = 1.2345678901234567e300;
    qsizetype copied = 0;
    for (qsizetype k = 0; k < refused.size(); ++k) {
        while (allValues.contains(bitsOf(candidate)) || prepared.placeholders.contains(bitsOf(candidate)))
            candidate = std::nextafter(candidate, 0.0);
        prepared.placeholders.insert(bitsOf(candidate), refusedValues.at(k));
        prepared.json += QByteArrayView(json).sliced(copied, refused.at(k).first - copied);
        prepared.json += QByteArray::number(candidate, 'g', QLocale::FloatingPointShortest);
        copied = refused.at(k).second;
        candidate = std::nextafter(candidate, 0.0);
    }
    prepared.json += QByteArrayView(json).sliced(copied);
    return prepared;
}

QJsonObject restore(const QJsonObject &object, const QHash<quint64, double> &placeholders)
{
    if (placeholders.isEmpty())
        return object;
    QJsonObject result = object;
    for (auto it = result.begin(); it != result.end(); ++it)
        it.value() = restored(it.value(), placeholders);
    return result;
}

std::optional<QByteArray> spelling(const Spellings &spellings, double value)
{
    const auto found = spellings.byBits.constFind(bitsOf(value));
    if (found == spellings.byBits.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace CanvasNumberText
