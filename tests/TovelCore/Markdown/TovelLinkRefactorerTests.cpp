/*
 * Checks renaming a note across the files that link to it: name validation, the rewrite of link
 * targets, and what is reported when a file can't be handled. The file tests write real notes into
 * a temporary directory, run rewriteLinks over an explicit list of paths, then compare the text on
 * disk with the returned Outcome. That outcome pairs the old text of rewritten files with a list
 * of unreachable ones. A failing writer ends the run with an exception that carries the same
 * record.
 */
#include "TovelCore/Markdown/TovelLinkRefactorer.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/TextFileEncoding.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace TovelLinkRefactorer;

namespace {

// GoogleTest builds a new fixture for each test, so each gets its own directory, which
// QTemporaryDir deletes with its contents when the fixture is destroyed. File names can therefore
// repeat between tests.
class TovelLinkRefactorerFiles : public ::testing::Test {
protected:
    QString write(const QString &name, const QString &text, TextFileEncoding encoding = TextFileEncoding::utf8)
    {
        const QString path = dir.filePath(name);
        encoding.write(text, path);
        return path;
    }
    // Returns the detected encoding along with the text, so a test can compare both at once.
    static DecodedText read(const QString &path) { return TextFileEncoding::read(path); }

    QTemporaryDir dir;
};

} // namespace

TEST(TovelLinkRefactorer, ValidatesNames)
{
    const QString forbidden = QStringLiteral("Note names can't contain / \\ : # | [ or ].");
    struct Case {
        const char *name;
        std::optional<QString> expected;
    };
    // Blanks around the name, a no-break space included, are dropped before the checks: " .hidden"
    // is refused for its dot, and a tab with a no-break space counts as no name at all.
    const Case cases[] = {
        {"   ", QStringLiteral("A note needs a name.")},
        {"\t\u00A0", QStringLiteral("A note needs a name.")},
        {"a/b", forbidden},
        {" x#1 ", forbidden},
        {"a\\b", forbidden},
        {"a:b", forbidden},
        {"[x]", forbidden},
        {"a|b", forbidden},
        {"Plan 2", std::nullopt},
        {"Cost $5", std::nullopt},
        {"v1.2", std::nullopt},
        {" .hidden", QStringLiteral("Note names can't begin with a dot.")},
        {"..", QStringLiteral("Note names can't begin with a dot.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(validationError(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST_F(TovelLinkRefactorerFiles, RewritesEveryLinkFormAndNothingElse)
{
    // The old name holds parentheses and a plus, and the new one "$5", so the test fails if either
    // is read as pattern or replacement syntax. Matching ignores case and blanks around the name.
    // Links in frontmatter and code are rewritten too, while a folder path, a longer name, an
    // unclosed link or a line break inside the brackets leaves the text alone.
    const QString before = QStringLiteral(
        "---\nrelated: \"[[Plan (a+b)]]\"\n---\n"
        "[[Plan (a+b)]] [[ plan (A+B) ]] [[plan (a+b)|x]] [[Plan (a+b)#Goals]] [[Plan (a+b)#^cost]] ![[Plan (a+b)]]\n"
        "`[[Plan (a+b)]]` [[Plan (aab)]] [[Plan (a+b) 2]] [[Folder/Plan (a+b)]] [[Plan (a+b)\n"
        "[[\nPlan (a+b)]] [[Plan (a+b)\n]] [[\tPlan (a+b)\u00a0]]\n");
    const QString after = QStringLiteral(
        "---\nrelated: \"[[Cost $5]]\"\n---\n"
        "[[Cost $5]] [[Cost $5]] [[Cost $5|x]] [[Cost $5#Goals]] [[Cost $5#^cost]] ![[Cost $5]]\n"
        "`[[Cost $5]]` [[Plan (aab)]] [[Plan (a+b) 2]] [[Folder/Plan (a+b)]] [[Plan (a+b)\n"
        "[[\nPlan (a+b)]] [[Plan (a+b)\n]] [[Cost $5]]\n");
    const QString linking = write("a.md", before);
    const QString untouched = write("b.md", "[[Plan (aab)]] only");
    const Outcome outcome = rewriteLinks("Plan (a+b)", "Cost $5", {linking, untouched});
    EXPECT_EQ(read(linking).text, after);
    // A file without a matching link gets no entry, so the untouched note must be absent here.
    EXPECT_EQ(outcome.previousContents, (QHash<QString, QString>{{linking, before}}));
    EXPECT_TRUE(outcome.unreachable.isEmpty());
    EXPECT_EQ(rewriteLinks("Old", "New", {}), Outcome{});
}

TEST_F(TovelLinkRefactorerFiles, EachFileKeepsItsEncoding)
{
    for (TextFileEncoding encoding : TextFileEncoding::allCases()) {
        // Each pass overwrites the same file. The accented letters in both the text and the new
        // name take different bytes in different encodings, so a rewrite in the wrong one shows
        // up.
        const QString path = write("n.md", "é [[Old]]", encoding);
        rewriteLinks("old", "Nëw", {path});
        EXPECT_EQ(read(path), (DecodedText{"é [[Nëw]]", encoding})) << encoding.rawValue().toStdString();
    }
}

TEST_F(TovelLinkRefactorerFiles, UnreachableFilesAreListedAndTheRestCarryOn)
{
    const QString missing = dir.filePath("missing.md");
    const QString binary = dir.filePath("binary.md");
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 can't continue one, so these bytes don't
    // decode as UTF-8.
    FileAccess::writeAtomically(binary, QByteArray("\xC3\x28 [[Old]]"));
    const QString cloudy = write("cloudy.md", "[[Old]]");
    const QString local = write("local.md", "[[Old]]");
    QStringList downloads;
    // The first callback reports a download status, or nullopt for a file without one; the second
    // records requests to fetch a file. The cloudy note is readable on disk here, so it is the
    // status alone that keeps it from being rewritten.
    const CloudFiles cloud{[&](const QString &url) {
                               return url == cloudy ? std::optional<QString>("notDownloaded") : std::nullopt;
                           },
                           [&](const QString &url) { downloads.append(url); }};

    const Outcome outcome = rewriteLinks("Old", "New", {missing, cloudy, binary, local}, writeKeepingEncoding, cloud);
    // Unreachable files are listed in the order they were passed in.
    EXPECT_EQ(outcome.unreachable, (QStringList{missing, cloudy, binary}));
    EXPECT_EQ(outcome.previousContents.keys(), QStringList{local});
    EXPECT_EQ(downloads, QStringList{cloudy});
    EXPECT_EQ(read(cloudy).text, "[[Old]]");
    EXPECT_EQ(read(local).text, "[[New]]");

    EXPECT_EQ(evictedNotes({local, cloudy}, cloud), QStringList{cloudy});
    EXPECT_FALSE(allArrived({local, cloudy}, cloud));
    // An empty list has nothing left to wait for, so it counts as arrived.
    EXPECT_TRUE(allArrived({}, cloud));
    EXPECT_TRUE(allArrived({cloudy}));
}

TEST_F(TovelLinkRefactorerFiles, AWriterFailureStillReportsWhatWasWritten)
{
    const QString first = write("1.md", "[[Old]] one");
    const QString second = write("2.md", "[[Old]] two");
    const QString third = write("3.md", "[[Old]] three");
    // Throws before writing anything for the second file, so that file must keep its old text.
    const auto failOnSecond = [&](const QString &text, const QString &url) {
        if (url == second)
            throw FileError("No space left on device", url);
        writeKeepingEncoding(text, url);
    };
    try {
        rewriteLinks("Old", "New", {first, second, third}, failOnSecond);
        // Reached if rewriteLinks returns normally, which would otherwise let the test pass
        // without checking the error.
        FAIL() << "expected the writer's error";
    } catch (const LinkRewriteError &error) {
        EXPECT_EQ(error.message(), "No space left on device");
        EXPECT_EQ(error.fileUrl, second);
        // The record stops at the first file: the second was never written and the third never
        // tried.
        EXPECT_EQ(error.written.previousContents, (QHash<QString, QString>{{first, "[[Old]] one"}}));
    }
    EXPECT_EQ(read(first).text, "[[New]] one");
    EXPECT_EQ(read(second).text, "[[Old]] two");
    EXPECT_EQ(read(third).text, "[[Old]] three");
}
