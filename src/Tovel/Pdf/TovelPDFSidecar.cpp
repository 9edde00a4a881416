/*
 * Converts the marks of a PDF to and from the JSON text kept beside it. Loading runs from load()
 * to decode(), whose member helpers throw Undecodable at the first bad value, so one bad mark
 * rejects the whole sidecar instead of giving a partial list. Saving runs from encode() to an
 * atomic write. matches() compares a PDF's bytes with the stored length and digest; save() writes
 * those two fields as they stand, so the caller has to fill them in first.
 */
#include "Tovel/Pdf/TovelPDFSidecar.h"

#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace {

// Thrown inside decoding only; `decode` turns it into "no sidecar".
struct Undecodable {};

// A key that holds JSON null passes here and fails in the caller's type test, so null is treated
// like any other wrong type.
QJsonValue member(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw Undecodable{};
    return *it;
}

QString stringMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = member(object, key);
    if (!value.isString())
        throw Undecodable{};
    return value.toString();
}

double numberMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = member(object, key);
    if (!value.isDouble())
        throw Undecodable{};
    return value.toDouble();
}

// Takes whole numbers however they are written: 3 and 3.0 pass, 3.5 throws. The value goes through
// a double, so integers beyond 2^53 may be rounded: 9007199254740993 comes back as
// 9007199254740992.
qint64 integerMember(const QJsonObject &object, const QString &key)
{
    const double number = numberMember(object, key);
    // 2^63 itself is out of range: a double cannot hold INT64_MAX exactly.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        throw Undecodable{};
    // The range test has to come first, because casting a double that does not fit into qint64 is
    // undefined behaviour.
    return static_cast<qint64>(number);
}

QJsonObject objectOf(const QJsonValue &value)
{
    if (!value.isObject())
        throw Undecodable{};
    return value.toObject();
}

// QUuid::fromString() also takes text in braces and answers bad text with a null id instead of an
// error, so the exact form is checked beforehand.
QUuid uuidMember(const QJsonObject &object, const QString &key)
{
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString text = stringMember(object, key);
    if (!canonical.match(text).hasMatch())
        throw Undecodable{};
    return QUuid::fromString(text);
}

QDateTime dateMember(const QJsonObject &object, const QString &key)
{
    const std::optional<QDateTime> date = TovelPDFSidecar::parseDate(stringMember(object, key));
    if (!date)
        throw Undecodable{};
    return *date;
}

TovelPDFAnnotation decodeAnnotation(const QJsonObject &object)
{
    TovelPDFAnnotation mark;
    mark.id = uuidMember(object, QStringLiteral("id"));
    const std::optional<TovelPDFAnnotation::Kind> kind =
        TovelPDFAnnotation::kindFromRawValue(stringMember(object, QStringLiteral("kind")));
    // An unknown kind rejects the whole sidecar; the mark is not skipped.
    if (!kind)
        throw Undecodable{};
    mark.kind = *kind;
    mark.page = integerMember(object, QStringLiteral("page"));
    const QJsonValue quads = member(object, QStringLiteral("quads"));
    // An empty array passes, so a mark may come without quads.
    if (!quads.isArray())
        throw Undecodable{};
    for (const QJsonValue &value : quads.toArray()) {
        const QJsonObject quad = objectOf(value);
        mark.quads.append({numberMember(quad, QStringLiteral("x")), numberMember(quad, QStringLiteral("y")),
                           numberMember(quad, QStringLiteral("width")), numberMember(quad, QStringLiteral("height"))});
    }
    mark.text = stringMember(object, QStringLiteral("text"));
    mark.prefix = stringMember(object, QStringLiteral("prefix"));
    mark.suffix = stringMember(object, QStringLiteral("suffix"));
    mark.offset = integerMember(object, QStringLiteral("offset"));
    mark.colour = stringMember(object, QStringLiteral("colour"));
    mark.comment = stringMember(object, QStringLiteral("comment"));
    mark.created = dateMember(object, QStringLiteral("created"));
    mark.modified = dateMember(object, QStringLiteral("modified"));
    return mark;
}

// Writes the same members that decodeAnnotation() demands, so the two must change together.
// Demanding a new member there would make sidecars already on disk undecodable.
QJsonObject encodeAnnotation(const TovelPDFAnnotation &mark)
{
    QJsonArray quads;
    for (const TovelPDFAnnotation::Quad &quad : mark.quads) {
        quads.append(QJsonObject{{QStringLiteral("x"), quad.x},
                                 {QStringLiteral("y"), quad.y},
                                 {QStringLiteral("width"), quad.width},
                                 {QStringLiteral("height"), quad.height}});
    }
    // QJsonObject sorts its keys, so the order here does not shape the file. The id is put in
    // capitals because QUuid prints lowercase; uuidMember() reads both.
    return QJsonObject{
        {QStringLiteral("colour"), mark.colour},
        {QStringLiteral("comment"), mark.comment},
        {QStringLiteral("created"), TovelPDFSidecar::formatDate(mark.created)},
        {QStringLiteral("id"), mark.id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("kind"), TovelPDFAnnotation::rawValue(mark.kind)},
        {QStringLiteral("modified"), TovelPDFSidecar::formatDate(mark.modified)},
        {QStringLiteral("offset"), mark.offset},
        {QStringLiteral("page"), mark.page},
        {QStringLiteral("prefix"), mark.prefix},
        {QStringLiteral("quads"), quads},
        {QStringLiteral("suffix"), mark.suffix},
        {QStringLiteral("text"), mark.text},
    };
}

} // namespace

QString TovelPDFSidecar::sidecarUrl(const QString &pdfUrl)
{
    const QFileInfo info(pdfUrl);
    // The extension stays in the name: "a.pdf" gives "a.pdf.annotations.json", so files that
    // differ only in their extension do not share a sidecar.
    return info.dir().filePath(info.fileName() + QStringLiteral(".annotations.json"));
}

std::optional<TovelPDFSidecar> TovelPDFSidecar::load(const QString &pdfUrl)
{
    QFile file(sidecarUrl(pdfUrl));
    // The isFile() test rules out a folder of that name. A missing sidecar and a damaged one give
    // the caller the same answer.
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

std::optional<TovelPDFSidecar> TovelPDFSidecar::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        const QJsonObject root = document.object();
        TovelPDFSidecar sidecar;
        const QJsonValue marks = member(root, QStringLiteral("annotations"));
        if (!marks.isArray())
            return std::nullopt;
        for (const QJsonValue &value : marks.toArray())
            sidecar.annotations.append(decodeAnnotation(objectOf(value)));
        sidecar.documentBytes = integerMember(root, QStringLiteral("documentBytes"));
        sidecar.documentHash = stringMember(root, QStringLiteral("documentHash"));
        // Any integer passes, and encode() writes the same one back.
        sidecar.version = integerMember(root, QStringLiteral("version"));
        return sidecar;
    } catch (const Undecodable &) {
        return std::nullopt;
    }
}

// Escaping "/" does not change the values, since JSON readers take "\/" for "/".
QByteArray TovelPDFSidecar::encode() const
{
    QJsonArray marks;
    for (const TovelPDFAnnotation &mark : annotations)
        marks.append(encodeAnnotation(mark));
    const QJsonObject root{{QStringLiteral("annotations"), marks},
                           {QStringLiteral("documentBytes"), documentBytes},
                           {QStringLiteral("documentHash"), documentHash},
                           {QStringLiteral("version"), version}};
    QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // JSON syntax has no "/" outside strings, so every one of them lies inside a string.
    text.replace('/', "\\/");
    return text;
}

void TovelPDFSidecar::save(const QString &pdfUrl) const
{
    const QString path = sidecarUrl(pdfUrl);
    FileAccess::writeAtomically(path, encode());
}

QString TovelPDFSidecar::hash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool TovelPDFSidecar::matches(const QByteArray &bytes) const
{
    if (bytes.size() != documentBytes)
        return false;
    return hash(bytes) == documentHash;
}

// Converts to UTC before adding the "Z": 10:30:15.250 at +01:00 becomes "09:30:15.250Z". The date
// must be valid; an invalid one leaves just "Z", which parseDate() refuses, and with it the whole
// sidecar.
QString TovelPDFSidecar::formatDate(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

std::optional<QDateTime> TovelPDFSidecar::parseDate(const QString &text)
{
    // Groups 1 to 6 are the date and time, 7 the fraction, 8 a "Z", and 9 to 11 the sign, hours
    // and minutes of an offset.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d+)(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // Milliseconds from the first three digits of the fraction; further digits are finer than a
    // stored date can be.
    const QString fraction = (match.captured(7) + QStringLiteral("00")).left(3);
    // Padding before the cut gives short fractions their right size: "5" becomes 500 and "25"
    // becomes 250, while "123456" becomes 123.
    const QTime time(number(4), number(5), number(6), fraction.toInt());
    // The pattern only counts digits, so month 13 or hour 24 is caught here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (match.captured(8).isEmpty()) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "+01:30" gives 5400 and "-01:30" gives -5400.
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(9) == u'-' ? -1 : 1);
    }
    // The time is read as local to its offset and then moved to UTC, so 10:30 at +01:00 becomes
    // 09:30.
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}
