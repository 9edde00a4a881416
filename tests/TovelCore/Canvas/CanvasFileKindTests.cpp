/*
 * Checks how a path is sorted into a file kind and how that kind is then shown: its symbol and
 * label, the text on a board card and the shortened path. The tests share no state; three of them
 * walk a table of rows, so a new case is usually one more row. A failed expectation does not stop
 * the loop, and each row prints its path to tell which one failed.
 */
#include "TovelCore/Canvas/CanvasFileKind.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char *path;
    CanvasFileKind::Case kind;
    // Cannot be derived from the kind: /Users/name/Plan.md is markdown and still a file, because
    // it is absolute.
    bool isFile;
};

} // namespace

// The extension is what follows the last dot of the last path component, in either case. So
// backup.tar.gz is judged by gz, notes.md5 is not markdown, and the dot in v1.2/readme belongs to
// a folder and gives no extension.
TEST(CanvasFileKind, KindsComeFromTheLastExtensionOnlyAndEveryAbsoluteOrNonNotePathIsAFile)
{
    const PathCase cases[] = {
        {"Notes/Plan.md", CanvasFileKind::markdown, false},
        {"Notes/Plan.MD", CanvasFileKind::markdown, false},
        {"/Users/name/Plan.md", CanvasFileKind::markdown, true},
        {"Ideas/Plan", CanvasFileKind::other, true},
        {"Shots/Photo.JPG", CanvasFileKind::image, true},
        {"backup.tar.gz", CanvasFileKind::archive, true},
        {"notes.md5", CanvasFileKind::other, true},
        {"v1.2/readme", CanvasFileKind::other, true},
        {"Data/sheet.csv", CanvasFileKind::spreadsheet, true},
        {"a.pdf", CanvasFileKind::pdf, true},
        {"main.cpp", CanvasFileKind::code, true},
        {"server.log", CanvasFileKind::plain, true},
        {"deck.key", CanvasFileKind::presentation, true},
        {"song.flac", CanvasFileKind::audio, true},
        {"clip.webm", CanvasFileKind::video, true},
        {"letter.pages", CanvasFileKind::richText, true},
        {"", CanvasFileKind::other, true},
    };
    for (const PathCase &item : cases) {
        const QString path = QString::fromUtf8(item.path);
        EXPECT_EQ(CanvasFileKind::of(path), item.kind) << item.path;
        EXPECT_EQ(CanvasFileKind::isFilePath(path), item.isFile) << item.path;
    }
}

TEST(CanvasFileKind, EveryKindHasItsSymbolAndLabel)
{
    const CanvasFileKind other = CanvasFileKind::of(QStringLiteral("Ideas/Plan"));
    EXPECT_EQ(other.symbol(), QStringLiteral("doc"));
    EXPECT_EQ(other.label(), QStringLiteral("File"));
    // Two kinds may share a symbol, so a symbol cannot be mapped back to its kind.
    EXPECT_EQ(CanvasFileKind(CanvasFileKind::pdf).symbol(), CanvasFileKind(CanvasFileKind::richText).symbol());
    EXPECT_EQ(CanvasFileKind(CanvasFileKind::plain).symbol(), QStringLiteral("doc.text"));
    EXPECT_EQ(CanvasFileKind(CanvasFileKind::code).symbol(), QStringLiteral("chevron.left.forwardslash.chevron.right"));
    EXPECT_EQ(CanvasFileKind(CanvasFileKind::plain).label(), QStringLiteral("Plain text"));
    // A new kind changes this count and must go before other, which stays last.
    EXPECT_EQ(CanvasFileKind::allCases().size(), 12);
    EXPECT_EQ(CanvasFileKind::allCases().last(), CanvasFileKind::other);
}

// The second line names just the innermost folder: Work/2026/Q3/deck.pptx gives "in Q3". A missing
// file gets a notice instead of its folder, and compact shortens that notice or drops the hint to
// double-click.
TEST(CanvasFileKind, CardBodiesNameTheFolderOrSayTheFileIsMissing)
{
    struct Case {
        const char *path;
        bool found;
        bool compact;
        const char *body;
    } cases[] = {
        {"a.pdf", true, true, "PDF\nin the vault"},
        {"a.pdf", true, false, "PDF\nin the vault\n\nDouble-click to open"},
        {"Work/2026/Q3/deck.pptx", true, true, "Presentation\nin Q3"},
        {"/a.pdf", true, true, "PDF\nin /"},
        {"Data/sheet.csv", false, false, "Spreadsheet\n\nThis file is no longer where the board expects it."},
        {"Data/sheet.csv", false, true, "Spreadsheet\nNot where the board expects it"},
    };
    for (const Case &item : cases)
        EXPECT_EQ(CanvasFileKind::cardBody(QString::fromUtf8(item.path), item.found, item.compact), QString::fromUtf8(item.body))
            << item.path;
}

// The home folder must match whole components, so /home/ana does not shorten /home/anabel. With no
// home given, or with "/" as home, the first two components of /Users/name stand for it, while
// /Users alone stays as it is.
TEST(CanvasFileKind, DisplayPathsWriteTheHomeFolderAsTilde)
{
    struct Case {
        const char *path;
        std::optional<QString> home;
        const char *shown;
    } cases[] = {
        {"Docs/a.pdf", QStringLiteral("/home/ana"), "Docs/a.pdf"},
        {"Docs/a.pdf", std::nullopt, "Docs/a.pdf"},
        {"/home/ana", QStringLiteral("/home/ana"), "~"},
        {"/home/ana/Docs/a.pdf", QStringLiteral("/home/ana"), "~/Docs/a.pdf"},
        {"/home/anabel/a.pdf", QStringLiteral("/home/ana"), "/home/anabel/a.pdf"},
        {"/Users/x/y", std::nullopt, "~/y"},
        {"/Users/name", std::nullopt, "~"},
        {"/Users/name/Documents/a.pdf", QStringLiteral("/"), "~/Documents/a.pdf"},
        {"/Users", QString(), "/Users"},
        {"/srv/data/a.pdf", QStringLiteral("/home/ana"), "/srv/data/a.pdf"},
    };
    for (const Case &item : cases)
        EXPECT_EQ(CanvasFileKind::displayPath(QString::fromUtf8(item.path), item.home), QString::fromUtf8(item.shown))
            << item.path;
}
