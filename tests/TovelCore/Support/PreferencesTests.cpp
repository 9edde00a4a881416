/*
 * Exercises a typed key-value store kept in a JSON file. Values are set on one Preferences object,
 * written by flush or when the object goes, and read back through a second object or straight from
 * the JSON. Strict getters return nothing for a value of another type, while lenient ones convert
 * and fall back to registered defaults. The death tests end a child process by exit or by a kill
 * signal, and the parent then looks at the file left behind, so both have to use the same folder.
 */
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(Preferences, TypesSurviveARoundTripThroughTheFile)
{
    QTemporaryDir dir;
    // The folder "nested" does not exist yet; writing has to create it.
    const QString path = dir.filePath(QStringLiteral("nested/prefs.json"));
    {
        Preferences prefs(path);
        prefs.setValue(QStringLiteral("Int"), 5);
        prefs.setValue(QStringLiteral("Text"), QStringLiteral("5"));
        prefs.setValue(QStringLiteral("Double"), 5.0);
        // This is 2^53 + 1, which a double cannot hold, so a trip through a JSON number of that
        // type would come back one lower.
        prefs.setValue(QStringLiteral("Big"), qint64(9007199254740993));
        prefs.setValue(QStringLiteral("Flag"), true);
        prefs.setValue(QStringLiteral("List"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        prefs.setValue(QStringLiteral("Map"), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}});
        // The explicit length is needed because the first byte is zero; without it the array would
        // end there.
        prefs.setValue(QStringLiteral("Data"), QVariantList{QByteArray("\x00\xff", 2), QByteArray("b")});
        prefs.setValue(QStringLiteral("Mixed"), QVariantList{QByteArray("a"), QStringLiteral("b")});
        prefs.setValue(QStringLiteral("Blob"), QByteArray("[\x01]", 3));
    }
    // The first object is gone by now, so what is read here comes from the file.
    Preferences prefs(path);
    EXPECT_EQ(prefs.integerValue(QStringLiteral("Int")), 5);
    EXPECT_FALSE(prefs.stringValue(QStringLiteral("Int")));
    EXPECT_EQ(prefs.stringValue(QStringLiteral("Text")), QStringLiteral("5"));
    EXPECT_FALSE(prefs.integerValue(QStringLiteral("Text")));
    // A whole-numbered double stays a double: 5.0 must not come back as an integer.
    EXPECT_FALSE(prefs.integerValue(QStringLiteral("Double")));
    EXPECT_EQ(prefs.doubleValue(QStringLiteral("Double")), 5.0);
    EXPECT_EQ(prefs.integerValue(QStringLiteral("Big")), qint64(9007199254740993));
    EXPECT_EQ(prefs.boolValue(QStringLiteral("Flag")), true);
    EXPECT_EQ(prefs.stringListValue(QStringLiteral("List")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(prefs.mapValue(QStringLiteral("Map"))->value(QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(prefs.dataListValue(QStringLiteral("Data")), (QList<QByteArray>{QByteArray("\x00\xff", 2), QByteArray("b")}));
    // One element that is not bytes makes the whole list unreadable as data, not just that
    // element.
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
    // A default can be read, but it does not count as a stored value.
    EXPECT_FALSE(prefs.contains(QStringLiteral("Delay")));
    EXPECT_TRUE(prefs.boolean(QStringLiteral("On")));
    prefs.setValue(QStringLiteral("On"), QStringLiteral("NO"));
    EXPECT_FALSE(prefs.boolean(QStringLiteral("On")));
    prefs.setValue(QStringLiteral("Count"), QStringLiteral("12"));
    EXPECT_EQ(prefs.integer(QStringLiteral("Count")), 12);
    EXPECT_EQ(prefs.integer(QStringLiteral("Missing")), 0);
    EXPECT_FALSE(prefs.string(QStringLiteral("Missing")));
    prefs.remove(QStringLiteral("On"));
    // Removing the stored "NO" uncovers the registered default again.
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
    // The three signals are the first set, the change of type and the first removal. Setting an
    // equal value and removing an absent key stay silent.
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

namespace {

// A death test's child runs the test again in a process of its own, with folders of its own: the
// folder the parent looks in is handed to it through the environment.
QString folderSharedWithChild(const char *variable, const QString &parentFolder)
{
    // The parent finds the variable empty and sets it. The child inherits it, so it skips this and
    // gets the parent's folder, not the temporary one it has just made itself.
    if (qEnvironmentVariableIsEmpty(variable))
        qputenv(variable, parentFolder.toLocal8Bit());
    return qEnvironmentVariable(variable);
}

QVariantMap readWhole(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty map, while unreadable JSON gives the key
    // "broken", so callers can tell the two apart.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {{QStringLiteral("broken"), error.errorString()}};
    return document.object().toVariantMap();
}

} // namespace

TEST(Preferences, ManyQuickChangesReadBackAtOnceAndTheNewestReachesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    {
        Preferences prefs(path);
        for (int i = 0; i < 300; ++i) {
            prefs.setValue(QStringLiteral("Count"), i);
            prefs.setValue(QStringLiteral("Text"), QString(4000, QChar(u'a' + i % 26)));
            // Reads must show each change at once, whether or not it has reached the file.
            ASSERT_EQ(prefs.integerValue(QStringLiteral("Count")), i);
        }
        prefs.remove(QStringLiteral("Text"));
        prefs.flush();
        // The first object is still alive, so it is flush alone that must have brought the file up
        // to date, including the removal.
        Preferences reread(path);
        EXPECT_EQ(reread.integerValue(QStringLiteral("Count")), 299);
        EXPECT_FALSE(reread.contains(QStringLiteral("Text")));
        // A change made the instant before the object goes is still written.
        prefs.setValue(QStringLiteral("Last"), QStringLiteral("at the end"));
    }
    EXPECT_EQ(Preferences(path).stringValue(QStringLiteral("Last")), QStringLiteral("at the end"));
}

TEST(Preferences, AFailedWriteLeavesTheValuesInMemoryAndTheNextWriteTakesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    // Created while the path is still free; the folder that blocks it is made afterwards.
    Preferences prefs(path);
    // A folder where the file should be: every write fails.
    ASSERT_TRUE(QDir().mkpath(path));
    prefs.setValue(QStringLiteral("Kept"), 7);
    prefs.flush();
    EXPECT_EQ(prefs.integerValue(QStringLiteral("Kept")), 7);
    ASSERT_TRUE(QDir(path).removeRecursively());
    prefs.setValue(QStringLiteral("Next"), 8);
    prefs.flush();
    const Preferences reread(path);
    // "Kept" was not set again after the failure, so the later write must carry all values, not
    // only the newest one.
    EXPECT_EQ(reread.integerValue(QStringLiteral("Kept")), 7);
    EXPECT_EQ(reread.integerValue(QStringLiteral("Next")), 8);
}

// The process ends as `exit` ends it (main returning, a quit) right after a change: the
// application's preferences hold it.
TEST(PreferencesDeathTest, TheApplicationsPreferencesKeepAChangeMadeJustBeforeTheProcessExits)
{
    // In this style the child starts the program anew and runs the test from its top, so the lines
    // before EXPECT_EXIT run in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    const QString config = folderSharedWithChild("TOVEL_TEST_EXITING_CONFIG", dir.path());
    EXPECT_EXIT(
        {
            qputenv("TOVEL_CONFIG_DIR", config.toLocal8Bit());
            Preferences::standard().setValue(QStringLiteral("LastWords"), QString(200000, QLatin1Char('w')));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Each key holds an object whose "value" member has the content, which is why the lookup goes
    // two levels deep.
    const QVariantMap stored = readWhole(config + QStringLiteral("/preferences.json"));
    EXPECT_EQ(stored.value(QStringLiteral("LastWords")).toMap().value(QStringLiteral("value")).toString().size(), 200000);
}

// Killed while it writes again and again: the file holds one write whole, never a mix or a part.
TEST(PreferencesDeathTest, AProcessKilledWhileWritingLeavesTheOldFileOrANewOneWhole)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    const QString path = folderSharedWithChild("TOVEL_TEST_KILLED_CONFIG", dir.path()) + QStringLiteral("/prefs.json");
    // Adding 26 keeps the letter index from going negative: round -1 gives 25, the letter z, and
    // round 0 gives a. A million characters make each write long enough to be interrupted.
    const auto fill = [](Preferences &prefs, int round) {
        prefs.setValue(QStringLiteral("Round"), round);
        prefs.setValue(QStringLiteral("Fill"), QString(1 << 20, QChar(u'a' + (round + 26) % 26)));
    };
    {
        // Puts a complete file in place before the kill, written at the latest when this object
        // goes at the end of the block.
        Preferences before(path);
        fill(before, -1);
    }
    EXPECT_EXIT(
        {
            Preferences prefs(path);
            QElapsedTimer writing;
            writing.start();
            for (int round = 0; writing.elapsed() < 300; ++round)
                fill(prefs, round);
            ::kill(::getpid(), SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const QVariantMap stored = readWhole(path);
    ASSERT_FALSE(stored.contains(QStringLiteral("broken"))) << stored.value(QStringLiteral("broken")).toString().toStdString();
    bool ok = false;
    const int round = stored.value(QStringLiteral("Round")).toMap().value(QStringLiteral("value")).toString().toInt(&ok);
    // A missing file would pass the "broken" check with an empty map; it is caught here, because
    // empty text is no number.
    ASSERT_TRUE(ok);
    // Each round is two changes: the file may hold the first of them alone, not a torn value.
    const QString fillText = stored.value(QStringLiteral("Fill")).toMap().value(QStringLiteral("value")).toString();
    const auto filledBy = [](int r) { return QString(1 << 20, QChar(u'a' + (r + 26) % 26)); };
    // Round is set before Fill, so a file holding round 5 may have the f of that round or still
    // the e of round 4. Comparing the full text also catches a shortened or mixed value.
    EXPECT_TRUE(fillText == filledBy(round) || fillText == filledBy(round - 1))
        << "round " << round << ": the fill holds " << fillText.size() << " characters, from '" << fillText.left(1).toStdString()
        << "' to '" << fillText.right(1).toStdString() << "'";
}
