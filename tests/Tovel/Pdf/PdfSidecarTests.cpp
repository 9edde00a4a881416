/*
 * Pins down the JSON sidecar kept beside a PDF: which texts decode, which are refused, and the
 * form in which one is written. The decoding tests start from the one valid text in sidecarText
 * and swap a single piece of it, so a case stands or falls by that piece. The save test decodes,
 * writes and loads again, and expects an equal value. The others check the file name, the length
 * and digest that tie a sidecar to its PDF, and the date format with its rounding.
 */
#include "Tovel/Pdf/TovelPDFSidecar.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One mark as a sidecar holds it, with a member to replace for each case.
QByteArray sidecarText(const QString &replace = QString(), const QString &with = QString())
{
    QString text = QStringLiteral(R"({
  "annotations": [{
    "colour": "FFD54A", "comment": "", "created": "2025-03-01T09:30:15.250Z",
    "id": "0f8fad5b-d9cb-469f-a165-70867728950e", "kind": "highlight",
    "modified": "2025-03-01T09:30:15.250Z", "offset": 4, "page": 0,
    "prefix": "one ", "quads": [{"height": 12, "width": 30, "x": 36, "y": 250.5}],
    "suffix": " three", "text": "two\/2"
  }],
  "documentBytes": 10, "documentHash": "abc", "version": 1
})");
    if (!replace.isEmpty()) {
        // A misspelt pattern would leave the valid text as it was, and an accepted case would pass
        // without testing anything.
        EXPECT_TRUE(text.contains(replace)) << replace.toStdString();
        // Every occurrence is replaced, so a case names the key along with the value: the same
        // date stands under both "created" and "modified".
        text.replace(replace, with);
    }
    return text.toUtf8();
}

TEST(PdfSidecar, DecodesTheStoredFormAndToleratesWhatReadersAccept)
{
    const std::optional<TovelPDFSidecar> sidecar = TovelPDFSidecar::decode(sidecarText());
    ASSERT_TRUE(sidecar);
    ASSERT_EQ(sidecar->annotations.size(), 1);
    const TovelPDFAnnotation &mark = sidecar->annotations[0];
    EXPECT_EQ(mark.text, QStringLiteral("two/2"));
    // Ids are compared by value, so the lower-case text equals this upper-case one.
    EXPECT_EQ(mark.id, QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_EQ(mark.created, QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15, 250), Qt::UTC));
    // A Quad is listed as x, y, width, height, unlike the alphabetical keys of the JSON.
    EXPECT_EQ(mark.quads, (QList<TovelPDFAnnotation::Quad>{{36, 250.5, 30, 12}}));

    // Another version number, unknown members at either level, a whole number written as 2.0 and a
    // date with its own zone are let through. 11:30:15.25+02:00 is the same instant as
    // 09:30:15.250Z.
    const struct {
        const char *replace;
        const char *with;
    } accepted[] = {
        {R"("version": 1)", R"("version": 7)"},
        {R"("version": 1)", R"("version": 1, "extra": [1, 2])"},
        {R"("kind": "highlight")", R"("kind": "note", "tint": "red")"},
        {R"("page": 0)", R"("page": 2.0)"},
        {R"("created": "2025-03-01T09:30:15.250Z")", R"("created": "2025-03-01T11:30:15.25+02:00")"},
    };
    for (const auto &c : accepted)
        EXPECT_TRUE(TovelPDFSidecar::decode(sidecarText(QString::fromUtf8(c.replace), QString::fromUtf8(c.with))))
            << c.with;
}

TEST(PdfSidecar, OneBadMemberMakesTheWholeSidecarAbsent)
{
    // Nothing is guessed or filled in. A date needs a fraction, a zone and a day that exists; a
    // number must be a JSON number, whole for a page and within range for a byte count; and an id
    // comes without braces, although QUuid itself would read them.
    const struct {
        const char *replace;
        const char *with;
    } rejected[] = {
        {R"("created": "2025-03-01T09:30:15.250Z")", R"("created": "2025-03-01T09:30:15Z")"},
        {R"("created": "2025-03-01T09:30:15.250Z")", R"("created": "2025-03-01T09:30:15.250")"},
        {R"("created": "2025-03-01T09:30:15.250Z")", R"("created": "2025-02-30T09:30:15.250Z")"},
        {R"("kind": "highlight")", R"("kind": "squiggly")"},
        {R"("page": 0)", R"("page": 1.5)"},
        {R"("offset": 4)", R"("offset": "4")"},
        {R"("documentBytes": 10)", R"("documentBytes": 1e300)"},
        {R"("id": "0f8fad5b-d9cb-469f-a165-70867728950e")", R"("id": "{0f8fad5b-d9cb-469f-a165-70867728950e}")"},
        {R"("comment": "", )", ""},
        {R"("x": 36)", R"("x": "36")"},
        {R"("version": 1)", R"("version": null)"},
    };
    for (const auto &c : rejected)
        EXPECT_FALSE(TovelPDFSidecar::decode(sidecarText(QString::fromUtf8(c.replace), QString::fromUtf8(c.with))))
            << c.with;
    // Valid JSON whose top level is not an object, then an object cut short.
    EXPECT_FALSE(TovelPDFSidecar::decode("[]"));
    EXPECT_FALSE(TovelPDFSidecar::decode("{\"annotations\": ["));
}

TEST(PdfSidecar, WritesSortedKeysEscapedSlashesAndUpperCaseIdsThatReadBack)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("Notes.final.pdf"));
    TovelPDFSidecar sidecar = *TovelPDFSidecar::decode(sidecarText(QStringLiteral(R"("version": 1)"),
                                                                   QStringLiteral(R"("version": 7, "extra": 1)")));
    // Set by hand so that the closing comparison holds against a file written as version 1,
    // whatever number decoding kept.
    sidecar.version = 1;
    sidecar.save(pdf);

    QFile file(folder.filePath(QStringLiteral("Notes.final.pdf.annotations.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral(R"("two\/2")")));
    EXPECT_FALSE(text.contains(QStringLiteral("two/2")));
    EXPECT_FALSE(text.contains(QStringLiteral("extra")));
    EXPECT_TRUE(text.contains(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"2025-03-01T09:30:15.250Z\"")));
    EXPECT_TRUE(text.contains(u'\n'));
    // Looks for the first place of each key with its quotes included, so that "x" or "text" cannot
    // match inside a longer word.
    const auto before = [&text](const char *a, const char *b) {
        return text.indexOf(QString::fromUtf8(a)) < text.indexOf(QString::fromUtf8(b));
    };
    EXPECT_TRUE(before("\"annotations\"", "\"documentBytes\"") && before("\"documentBytes\"", "\"documentHash\"")
                && before("\"documentHash\"", "\"version\""));
    EXPECT_TRUE(before("\"colour\"", "\"comment\"") && before("\"comment\"", "\"created\"") && before("\"id\"", "\"kind\"")
                && before("\"offset\"", "\"page\"") && before("\"prefix\"", "\"quads\"") && before("\"suffix\"", "\"text\""));
    EXPECT_TRUE(before("\"height\"", "\"width\"") && before("\"width\"", "\"x\"") && before("\"x\"", "\"y\""));

    const std::optional<TovelPDFSidecar> loaded = TovelPDFSidecar::load(pdf);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, sidecar);
}

TEST(PdfSidecar, NamesTheSidecarAfterTheWholeFileName)
{
    // The suffix is added to the full name instead of replacing .pdf, so a.pdf and a.PDF in one
    // folder keep separate sidecars.
    EXPECT_EQ(TovelPDFSidecar::sidecarUrl(QStringLiteral("/v/Notes.final.pdf")), QStringLiteral("/v/Notes.final.pdf.annotations.json"));
    EXPECT_EQ(TovelPDFSidecar::sidecarUrl(QStringLiteral("/v/a/scan.PDF")), QStringLiteral("/v/a/scan.PDF.annotations.json"));
}

TEST(PdfSidecar, TellsAChangedPdfByLengthAndDigest)
{
    const QByteArray pdf = "%PDF-1.4 one";
    TovelPDFSidecar sidecar;
    sidecar.documentBytes = pdf.size();
    sidecar.documentHash = TovelPDFSidecar::hash(pdf);
    EXPECT_EQ(sidecar.documentHash, QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(sidecar.matches(QByteArray(pdf)));
    // Both texts are 12 bytes long, so only the digest tells them apart; the added space in the
    // next check changes the length as well.
    EXPECT_FALSE(sidecar.matches("%PDF-1.4 two"));
    EXPECT_FALSE(sidecar.matches(pdf + ' '));

    TovelPDFSidecar empty;
    empty.documentBytes = 0;
    empty.documentHash = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A null byte array is a document of zero bytes and can match like any other.
    EXPECT_TRUE(empty.matches(QByteArray()));
}

TEST(PdfSidecar, DatesKeepTheirMillisecondsAndRoundHalvesAwayFromZero)
{
    const QDateTime date(QDate(2025, 3, 1), QTime(9, 30, 15, 250), Qt::UTC);
    EXPECT_EQ(TovelPDFSidecar::formatDate(date), QStringLiteral("2025-03-01T09:30:15.250Z"));
    EXPECT_EQ(TovelPDFSidecar::parseDate(QStringLiteral("2025-03-01T09:30:15.250Z")), date);
    // 10:30 at one hour ahead of UTC is 09:30 UTC, so the result is the same instant and not just
    // the same digits.
    EXPECT_EQ(TovelPDFSidecar::parseDate(QStringLiteral("2025-03-01T10:30:15.250+01:00")), date);
    // The date and time must be joined by T and a zone offset needs its colon; a near miss gives
    // no date.
    EXPECT_FALSE(TovelPDFSidecar::parseDate(QStringLiteral("2025-03-01 09:30:15.250Z")));
    EXPECT_FALSE(TovelPDFSidecar::parseDate(QStringLiteral("2025-03-01T09:30:15.250+0100")));

    // The argument is in microseconds: 1000500 is 1000.5 ms and gives 1001, while 1000499 gives
    // 1000. Rounding halves upward would turn -1000500 into -1000, so the negative case fixes the
    // direction.
    EXPECT_EQ(TovelPDFAnnotation::roundedToMillisecond(1000500).toMSecsSinceEpoch(), 1001);
    EXPECT_EQ(TovelPDFAnnotation::roundedToMillisecond(1000499).toMSecsSinceEpoch(), 1000);
    EXPECT_EQ(TovelPDFAnnotation::roundedToMillisecond(-1000500).toMSecsSinceEpoch(), -1001);
}

} // namespace
