#include "Shared/CanvasKit/CanvasNumberText.h"

#include <QLocale>
#include <QString>

namespace {

// Chosen so that no board a person or another program wrote holds it at the start of a text;
// the second form is how it is written inside the JSON bytes.
const QString marker = QStringLiteral(u"\u0000\uE000tovel-number:");
constexpr QByteArrayView markerInJson = "\\u0000\\ue000tovel-number:";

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

} // namespace

namespace CanvasNumberText {

QByteArray protectInexactNumbers(const QByteArray &json)
{
    QByteArray out;
    qsizetype copied = 0;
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
        const QByteArrayView token = QByteArrayView(json).sliced(i, end - i);
        if (isJsonNumber(token) && !readerKeeps(token)) {
            out += QByteArrayView(json).sliced(copied, i - copied);
            out += '"';
            out += markerInJson;
            out += token;
            out += '"';
            copied = end;
        }
        i = end - 1;
    }
    if (copied == 0)
        return json;
    out += QByteArrayView(json).sliced(copied);
    return out;
}

std::optional<QByteArray> sourceText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (!text.startsWith(marker))
        return std::nullopt;
    QByteArray number = QStringView(text).sliced(marker.size()).toUtf8();
    // Only what the reader swapped in goes out unquoted: anything else would break the file.
    if (!isJsonNumber(number))
        return std::nullopt;
    return number;
}

} // namespace CanvasNumberText
