#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(FileAccessMove, NeverReplacesWhatIsThere)
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("Plan.md"));
    const QString other = dir.filePath(QStringLiteral("Other.md"));
    write(plan, "plan");
    write(other, "other");

    EXPECT_FALSE(FileAccess::moveWithoutReplacing(plan, other));
    EXPECT_EQ(FileAccess::readAll(plan), QByteArray("plan"));
    EXPECT_EQ(FileAccess::readAll(other), QByteArray("other"));

    // A folder in the way counts as taken too.
    QDir(dir.path()).mkdir(QStringLiteral("Folder"));
    EXPECT_FALSE(FileAccess::moveWithoutReplacing(plan, dir.filePath(QStringLiteral("Folder"))));

    EXPECT_TRUE(FileAccess::moveWithoutReplacing(plan, dir.filePath(QStringLiteral("Road map.md"))));
    EXPECT_FALSE(QFile::exists(plan));
    EXPECT_EQ(FileAccess::readAll(dir.filePath(QStringLiteral("Road map.md"))), QByteArray("plan"));
}

TEST(FileAccessMove, CaseOnlyRenameKeepsADifferentFileOfThatSpelling)
{
    QTemporaryDir dir;
    const QString upper = dir.filePath(QStringLiteral("Plan.md"));
    const QString lower = dir.filePath(QStringLiteral("plan.md"));
    write(upper, "upper");
    // Free on a case-sensitive volume: a plain rename.
    EXPECT_TRUE(FileAccess::moveWithoutReplacing(upper, lower));
    EXPECT_EQ(FileAccess::readAll(lower), QByteArray("upper"));

    // Both spellings are separate files: the other one is never replaced.
    write(upper, "second");
    EXPECT_FALSE(FileAccess::moveWithoutReplacing(upper, lower));
    EXPECT_EQ(FileAccess::readAll(lower), QByteArray("upper"));
    EXPECT_EQ(FileAccess::readAll(upper), QByteArray("second"));
}

TEST(FileAccessMove, SameFileUnderTwoNamesStaysPut)
{
    // Two hard links of one file look like a case-insensitive volume's two spellings: the move
    // steps aside, finds the new name taken, and puts the file back.
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.md"));
    const QString b = dir.filePath(QStringLiteral("b.md"));
    write(a, "same");
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    EXPECT_FALSE(FileAccess::moveWithoutReplacing(a, b));
    EXPECT_EQ(FileAccess::readAll(a), QByteArray("same"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(FileAccessMove, MissingSourceThrows)
{
    QTemporaryDir dir;
    EXPECT_THROW(FileAccess::moveWithoutReplacing(dir.filePath(QStringLiteral("gone.md")), dir.filePath(QStringLiteral("x.md"))),
                 FileError);
}

namespace {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(FileAccessWrite, ReplacesTheFileKeepingItsPermissionsAndItsLink)
{
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("Note.md"));
    write(note, "old");
    QFile::setPermissions(note, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    FileAccess::writeAtomically(note, "new text");
    EXPECT_EQ(FileAccess::readAll(note), "new text");
    EXPECT_EQ(modeOf(note), mode_t(0640));

    // Readable by its owner alone when asked, whatever it was.
    const QString index = dir.filePath(QStringLiteral("index.json"));
    FileAccess::writeAtomically(index, "{}", true);
    EXPECT_EQ(modeOf(index), mode_t(0600));

    // A link stays a link; the file it leads to takes the bytes.
    const QString link = dir.filePath(QStringLiteral("Link.md"));
    ASSERT_TRUE(QFile::link(note, link));
    FileAccess::writeAtomically(link, "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(FileAccess::readAll(note), "through the link");
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("Link.md"), QStringLiteral("Note.md"), QStringLiteral("index.json")}));
}

// A full disk: every write is checked, so the old file stays whole and the system's reason is
// raised; nothing is left behind. Needs a small file system of its own (tmpfs, so the right to mount).
TEST(FileAccessWrite, AFullDiskLeavesTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    const QByteArray where = QFile::encodeName(dir.path());
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
    const auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
    const QString note = dir.filePath(QStringLiteral("Note.md"));
    write(note, "old text that must survive");
    {
        const int fd = ::open(QFile::encodeName(dir.filePath(QStringLiteral(".filler"))).constData(), O_WRONLY | O_CREAT, 0600);
        const QByteArray block(4096, 'f');
        for (qsizetype piece = block.size(); piece > 0; piece /= 2) {
            while (::write(fd, block.constData(), size_t(piece)) == piece) {
            }
        }
        ::close(fd);
    }
    // Small and large writes alike: a buffered write once failed only at its final flush.
    for (const qsizetype size : {qsizetype(10), qsizetype(9712), qsizetype(100000)}) {
        SCOPED_TRACE(size);
        try {
            FileAccess::writeAtomically(note, QByteArray(size, 'n'));
            ADD_FAILURE() << "the write reported success";
        } catch (const FileError &error) {
            EXPECT_EQ(error.errorNumber(), ENOSPC);
            EXPECT_EQ(error.message(), QStringLiteral("No space left on device"));
        }
        EXPECT_EQ(FileAccess::readAll(note), "old text that must survive");
        EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral(".filler"), QStringLiteral("Note.md")}));
    }
}

// A replacement that must find the file it expects: another program's file found in its place
// stays there whole and nothing of the write is left; the file expected is replaced as by the
// plain write (its permissions kept, a link followed), and the new file's stamp is answered. A
// file that went meanwhile is not written anew, whatever was expected: the write fails.
TEST(FileAccessWrite, AReplacementLeavesAnUnexpectedFileInPlace)
{
    struct Case {
        const char *name;
        // What the writer expects, taken from the file as it first is; then what another program
        // does before the replacement.
        std::function<FileAccess::ExpectedOnDisk(const QString &note)> expect;
        std::function<void(const QString &note)> meanwhile;
        QByteArray left; // the file's bytes afterwards; none: no file, the write failed with ENOENT
    };
    const auto byBytes = [](const QString &note) {
        return FileAccess::ExpectedOnDisk{FileAccess::contentHash(FileAccess::readAll(note)), std::nullopt};
    };
    const auto byStamp = [](const QString &note) { return FileAccess::ExpectedOnDisk{std::nullopt, FileAccess::stampOf(note)}; };
    const auto nothingExpected = [](const QString &) { return FileAccess::ExpectedOnDisk{}; };
    const auto nothing = [](const QString &) {};
    const auto removed = [](const QString &note) { QFile::remove(note); };
    const auto renamedAway = [](const QString &note) { QFile::rename(note, note + QStringLiteral(".moved")); };
    const auto renamedOver = [](const QString &note) { FileAccess::writeAtomically(note, "theirs"); };
    const auto rewrittenInPlace = [](const QString &note) { write(note, "old, and theirs"); };
    const Case cases[] = {
        {"the bytes expected", byBytes, nothing, "new text"},
        {"the file expected", byStamp, nothing, "new text"},
        {"nothing expected", nothingExpected, renamedOver, "new text"},
        {"the same bytes renamed over it", byBytes, [](const QString &note) { FileAccess::writeAtomically(note, "old"); }, "new text"},
        {"another file renamed over it", byBytes, renamedOver, "theirs"},
        {"another file renamed over the file expected", byStamp, renamedOver, "theirs"},
        {"rewritten in place", byBytes, rewrittenInPlace, "old, and theirs"},
        {"the file expected rewritten in place", byStamp, rewrittenInPlace, "old, and theirs"},
        {"deleted", byBytes, removed, {}},
        {"the file expected deleted", byStamp, removed, {}},
        {"deleted, nothing expected", nothingExpected, removed, {}},
        {"renamed away", byBytes, renamedAway, {}},
    };
    // 0: the file system swaps two names in one step; else the error one that can't answers.
    for (const int swapRefusal : {0, EINVAL, ENOSYS, EOPNOTSUPP})
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", swap refused with " + std::to_string(swapRefusal));
        std::optional<FileAccess::NameSwapRefusal> refusal;
        if (swapRefusal)
            refusal.emplace(swapRefusal);
        QTemporaryDir dir;
        const QString note = dir.filePath(QStringLiteral("Note.md"));
        write(note, "old");
        QFile::setPermissions(note, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        const QString link = dir.filePath(QStringLiteral("Link.md"));
        ASSERT_TRUE(QFile::link(note, link));
        const FileAccess::ExpectedOnDisk expected = c.expect(note);
        c.meanwhile(note);

        // Through the link while it leads to the file.
        const QString path = QFile::exists(note) ? link : note;
        if (c.left.isNull()) {
            try {
                FileAccess::replaceIfUnchanged(path, "new text", expected);
                ADD_FAILURE() << "the write reported success";
            } catch (const FileError &error) {
                EXPECT_EQ(error.errorNumber(), ENOENT);
            }
            EXPECT_FALSE(FileAccess::exists(note));
            EXPECT_EQ(entries(dir.path()).filter(QStringLiteral(".tovel-")), QStringList());
            continue;
        }
        const std::optional<FileAccess::FileStamp> written = FileAccess::replaceIfUnchanged(path, "new text", expected);
        EXPECT_EQ(FileAccess::readAll(note), c.left);
        EXPECT_EQ(written.has_value(), c.left == "new text");
        EXPECT_EQ(modeOf(note), mode_t(0640));
        if (written) {
            EXPECT_EQ(written, FileAccess::stampOf(note));
            EXPECT_EQ(written->modified(), FileAccess::modificationDate(note));
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("Link.md"), QStringLiteral("Note.md")}));
    }
}
