#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Preferences, TypesSurviveARoundTripThroughTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nested/prefs.json"));
    {
        Preferences prefs(path);
        prefs.setValue(QStringLiteral("Int"), 5);
        prefs.setValue(QStringLiteral("Text"), QStringLiteral("5"));
        prefs.setValue(QStringLiteral("Double"), 5.0);
        prefs.setValue(QStringLiteral("Big"), qint64(9007199254740993));
        prefs.setValue(QStringLiteral("Flag"), true);
        prefs.setValue(QStringLiteral("List"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        prefs.setValue(QStringLiteral("Map"), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}});
        prefs.setValue(QStringLiteral("Data"), QVariantList{QByteArray("\x00\xff", 2), QByteArray("b")});
        prefs.setValue(QStringLiteral("Mixed"), QVariantList{QByteArray("a"), QStringLiteral("b")});
        prefs.setValue(QStringLiteral("Blob"), QByteArray("[\x01]", 3));
    }
    Preferences prefs(path);
    EXPECT_EQ(prefs.integerValue(QStringLiteral("Int")), 5);
    EXPECT_FALSE(prefs.stringValue(QStringLiteral("Int")));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("Text")), QStringLiteral("5"));
    EXPECT_FALSE(prefs.integerValue(QStringLiteral("Text")));
    EXPECT_FALSE(prefs.integerValue(QStringLiteral("Double")));
    EXPECT_EQ(prefs.doubleValue(QStringLiteral("Double")), 5.0);
    EXPECT_EQ(prefs.integerValue(QStringLiteral("Big")), qint64(9007199254740993));
    EXPECT_EQ(prefs.boolValue(QStringLiteral("Flag")), true);
    EXPECT_EQ(prefs.stringListValue(QStringLiteral("List")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(prefs.mapValue(QStringLiteral("Map"))->value(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(prefs.dataListValue(QStringLiteral("Data")), (QList<QByteArray>{QByteArray("\x00\xff", 2), QByteArray("b")}));
    EXPECT_FALSE(prefs.dataListValue(QStringLiteral("Mixed")));
    EXPECT_FALSE(prefs.dataListValue(QStringLiteral("List")));
    EXPECT_EQ(prefs.dataValue(QStringLiteral("Blob")), QByteArray("[\x01]", 3));
    for (const char *notData : {"Text", "Data", "Int", "Missing"})
        EXPECT_FALSE(prefs.dataValue(QString::fromLatin1(notData))) << notData;
}

TEST(Preferences, LenientReadsConvertAndFallBackToDefaults)
{
    Preferences prefs{QString()};
    prefs.registerDefaults({{QStringLiteral("Delay"), 0.5}, {QStringLiteral("On"), true}});
    EXPECT_EQ(prefs.doubleNumber(QStringLiteral("Delay")), 0.5);
    EXPECT_FALSE(prefs.contains(QStringLiteral("Delay")));
    EXPECT_TRUE(prefs.boolean(QStringLiteral("On")));
    prefs.setValue(QStringLiteral("On"), QStringLiteral("NO"));
    EXPECT_FALSE(prefs.boolean(QStringLiteral("On")));
    prefs.setValue(QStringLiteral("Count"), QStringLiteral("12"));
    EXPECT_EQ(prefs.integer(QStringLiteral("Count")), 12);
    EXPECT_EQ(prefs.integer(QStringLiteral("Missing")), 0);
    EXPECT_FALSE(prefs.string(QStringLiteral("Missing")));
    prefs.remove(QStringLiteral("On"));
    EXPECT_TRUE(prefs.boolean(QStringLiteral("On")));
}

TEST(Preferences, ChangedFiresOnRealChangesOnly)
{
    Preferences prefs{QString()};
    QSignalSpy spy(&prefs, &Preferences::changed);
    prefs.setValue(QStringLiteral("A"), 1);
    prefs.setValue(QStringLiteral("A"), 1);
    prefs.setValue(QStringLiteral("A"), QStringLiteral("1")); // another type is another value
    prefs.remove(QStringLiteral("A"));
    prefs.remove(QStringLiteral("A"));
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("A"));
}

TEST(Preferences, TestsNeverTouchTheUsersFolders)
{
    const QString support = *TovelSupportDirectory::tovelFolder();
    EXPECT_EQ(support, qEnvironmentVariable("TOVEL_SUPPORT_DIR"));
    EXPECT_TRUE(QFileInfo(support).isDir());
    EXPECT_TRUE(Preferences::standardFilePath().startsWith(qEnvironmentVariable("TOVEL_CONFIG_DIR")));
}
