/*
 * Checks that TovelTrace leaves the disk alone while its preference is missing or false, and
 * appends stamped lines once it is true. Both tests start from a deleted data folder, so the
 * existence of the folder itself shows whether anything was written.
 */
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The data folder of the test environment, emptied of any earlier trace.
struct TraceFolder {
    // Must stay declared before the folder, whose initialiser reads it.
    QString path = TovelTrace::filePath();
    QString folder = QFileInfo(path).absolutePath();
    TraceFolder()
    {
        QFile::remove(path);
        // Deletes the whole folder with everything in it, so the test environment has to point
        // XDG_DATA_HOME at a disposable directory.
        QDir(folder).removeRecursively();
    }
    // Puts the folder back for whatever runs next, since the test with tracing off leaves it
    // missing.
    ~TraceFolder() { QDir().mkpath(folder); }
    QStringList lines() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
};

} // namespace

TEST(TovelTrace, OffWritesNothingNotEvenTheFolder)
{
    TraceFolder trace;
    Preferences preferences{QString()};
    TovelTrace::line(QStringLiteral("missing"), preferences);
    preferences.setValue(QStringLiteral("TovelWindowTrace"), false);
    TovelTrace::line(QStringLiteral("false"), preferences);
    TovelTrace::open(QStringLiteral("false"), preferences);
    EXPECT_FALSE(QFileInfo::exists(trace.folder));
}

TEST(TovelTrace, EntriesGoDirectlyIntoTheDataFolderInOrder)
{
    TraceFolder trace;
    EXPECT_EQ(trace.folder, QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")));
    Preferences preferences{QString()};
    preferences.setValue(QStringLiteral("TovelWindowTrace"), true);
    TovelTrace::line(QStringLiteral("first"), preferences); // creates the missing folder and file
    TovelTrace::line(QStringLiteral("second"), preferences);
    // The "%1" must reach the file as written: the text is not used as a format.
    TovelTrace::open(QStringLiteral("opened %1"), preferences);
    const QStringList lines = trace.lines();
    // Three entries plus the empty piece that split() yields after the last line feed.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.last(), QString()); // every entry ends in a line feed
    static const QRegularExpression stamped(QStringLiteral("^\\d{10}\\.\\d+ (.*)$"));
    const QStringList texts{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("[Tovel open] opened %1")};
    for (int i = 0; i < 3; ++i) {
        const auto match = stamped.match(lines.at(i));
        ASSERT_TRUE(match.hasMatch()) << qPrintable(lines.at(i));
        EXPECT_EQ(match.captured(1), texts.at(i));
    }
}
