#include "Shared/UIComponents/BundledFonts.h"

#include "TovelText/FontRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString bundleName = QStringLiteral("HalvoZanth_Tovel.bundle");

QString shippedFont()
{
    return QCoreApplication::applicationDirPath() + "/" + bundleName + "/Fonts/courier-prime-400-normal.ttf";
}

// Places a copy of a shipped font at `relative` inside the folder and returns its path.
QString placeFont(const QTemporaryDir &dir, const QString &relative)
{
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(QFile::copy(shippedFont(), path)) << relative.toStdString();
    return path;
}

// Whether the search registered the file: a file registered before refuses a second registration.
bool wasRegistered(const QString &path)
{
    return !FontRegistry::registerFile(path);
}

} // namespace

TEST(BundledFonts, TheFirstCandidateHoldingTrueTypeFilesEndsTheSearch)
{
    QTemporaryDir dir;
    const QString first = placeFont(dir, "one/" + bundleName + "/Fonts/first.ttf");
    const QString later = placeFont(dir, "two/" + bundleName + "/Fonts/later.ttf");
    const QStringList candidates{dir.filePath("missing/" + bundleName), dir.filePath("one/" + bundleName),
                                 dir.filePath("two/" + bundleName)};
    EXPECT_TRUE(BundledFonts::registerBundle(candidates));
    EXPECT_TRUE(BundledFonts::registerBundle(candidates)) << "a second call is still true";
    EXPECT_TRUE(wasRegistered(first));
    EXPECT_FALSE(wasRegistered(later));
}

TEST(BundledFonts, FoldersWithoutLowerCaseTtfFilesAreSkipped)
{
    QTemporaryDir dir;
    // "Fonts" holds only OpenType and capitalised files: "Contents/Resources/Fonts" is tried next.
    const QString otf = placeFont(dir, "a/Fonts/face.otf");
    const QString capitals = placeFont(dir, "a/Fonts/FACE.TTF");
    const QString nested = placeFont(dir, "a/Contents/Resources/Fonts/nested.ttf");
    EXPECT_TRUE(BundledFonts::registerBundle(QStringList{dir.filePath("a")}));
    EXPECT_TRUE(wasRegistered(nested));
    EXPECT_FALSE(wasRegistered(capitals));
    EXPECT_FALSE(wasRegistered(otf));

    // A candidate with neither folder usable gives way to the next one.
    placeFont(dir, "b/Fonts/only.otf");
    const QString next = placeFont(dir, "c/Fonts/next.ttf");
    EXPECT_TRUE(BundledFonts::registerBundle(QStringList{dir.filePath("b"), dir.filePath("c")}));
    EXPECT_TRUE(wasRegistered(next));

    placeFont(dir, "d/Fonts/ONLY.TTF");
    EXPECT_FALSE(BundledFonts::registerBundle(QStringList{dir.filePath("b"), dir.filePath("d"), dir.filePath("e")}));
    EXPECT_FALSE(BundledFonts::registerBundle(QStringList{}));
}

TEST(BundledFonts, TheApplicationFindsItsOwnBundle)
{
    const QStringList candidates = BundledFonts::candidateLocations(bundleName);
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_EQ(candidates.first(), ":/" + bundleName);
    EXPECT_EQ(candidates.last(), QCoreApplication::applicationDirPath() + "/" + bundleName);

    // Compiled in, and copied beside the test executable by the build.
    EXPECT_EQ(QDir(":/" + bundleName + "/Fonts").entryList({"*.ttf"}).size(), 12);
    EXPECT_TRUE(BundledFonts::registerBundle(QStringList{candidates.last()}));
    EXPECT_TRUE(BundledFonts::registerBundle(bundleName));
    EXPECT_TRUE(FontRegistry::fontNamed(QStringLiteral("iAWriterDuoS-Regular"), 15).has_value());
    EXPECT_TRUE(FontRegistry::fontNamed(QStringLiteral("CourierPrime-BoldItalic"), 15).has_value());
}
