/*
 * Checks how the writing-aids word lists are loaded from a bundle folder and how that folder and
 * its licence text are found. The first four tests work on a small valid bundle in a temporary
 * folder, and most then spoil, replace or remove one file before reading it back. Loading is all
 * or nothing: a file of the wrong shape gives the same value as having no bundle. The last test
 * reads the shipped bundle instead and checks that its contents are usable.
 */
#include "Shared/WritingAids/WritingAidsWordLists.h"
#include "Shared/WritingAids/WritingAids.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A bundle in a temporary folder, valid until a test spoils one of its files.
class BundleFixture {
public:
    // The files deliberately vary in form: entries come as plain strings or as objects, and "note"
    // and "extra" are keys the loader has to tolerate. The mixed case in passive.json lets the
    // first test see that those words come out in lower case.
    BundleFixture()
    {
        QDir(m_dir.path()).mkpath("WordLists");
        write("fillers.json", R"({"version": 1, "entries": ["very", "really"]})");
        write("hedges.json", R"({"version": 1, "entries": [{"phrase": "I think"}]})");
        write("redundancies.json", R"({"version": 1, "entries": [{"phrase": "free gift", "replace": ["gift"], "note": 1}]})");
        write("cliches.json", R"({"version": 1, "entries": ["at the end of the day"], "extra": true})");
        write("complex-words.json", R"({"version": 1, "entries": [{"phrase": "utilize", "replace": ["use"]}]})");
        write("passive.json", R"({"version": 1, "irregularParticiples": ["Written", "BORN"], "exceptions": ["Indeed"]})");
        write("LICENCES.txt", "MIT");
    }
    QString path() const { return m_dir.path(); }
    void write(const QString &name, const QByteArray &bytes)
    {
        // The file closes when it goes out of scope, so the bytes are on disk before a test calls
        // load.
        QFile file(m_dir.path() + "/WordLists/" + name);
        // A fatal assertion leaves only this function: after a failed open the calling test still
        // runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void remove(const QString &name) { QFile::remove(m_dir.path() + "/WordLists/" + name); }

private:
    // Deletes the folder when the fixture goes, so path() is of use only while the fixture lives.
    QTemporaryDir m_dir;
};

} // namespace

TEST(WritingAidsWordListsTests, AGoodBundleLoadsEveryList)
{
    BundleFixture bundle;
    const WritingAidsWordLists lists = WritingAidsWordLists::load(bundle.path());
    EXPECT_TRUE(lists.isLoaded);
    EXPECT_EQ(lists.fillers, (QList<WritingAidsWordLists::Phrase>{{"very", {}}, {"really", {}}}));
    EXPECT_EQ(lists.hedges, (QList<WritingAidsWordLists::Phrase>{{"I think", {}}}));
    EXPECT_EQ(lists.redundancies, (QList<WritingAidsWordLists::Phrase>{{"free gift", {"gift"}}}));
    // value(0) gives a default phrase when the list is empty, so a failed load shows up as a
    // mismatch, not as an out-of-range access.
    EXPECT_EQ(lists.complexWords.value(0).replacements, QStringList{"use"});
    EXPECT_EQ(lists.irregularParticiples, (QSet<QString>{"written", "born"}));
    EXPECT_EQ(lists.passiveExceptions, QSet<QString>{"indeed"});
}

TEST(WritingAidsWordListsTests, OneBadFileEmptiesEveryList)
{
    // In order: a version other than 1, an entry without a phrase, an entry that is neither string
    // nor object, no version, text that does not parse, a missing "exceptions" key, and a
    // participle that is not a string.
    const QList<std::pair<QString, QByteArray>> spoilers = {
        {"hedges.json", R"({"version": 2, "entries": []})"},
        {"cliches.json", R"({"version": 1, "entries": [{"replace": ["x"]}]})"},
        {"cliches.json", R"({"version": 1, "entries": ["a", 3]})"},
        {"fillers.json", R"({"entries": ["a"]})"},
        {"fillers.json", "not json"},
        {"passive.json", R"({"version": 1, "irregularParticiples": ["born"]})"},
        {"passive.json", R"({"version": 1, "irregularParticiples": [1], "exceptions": []})"},
    };
    for (const auto &[file, bytes] : spoilers) {
        // A fresh bundle for each round keeps the earlier spoilers out, so the file named in the
        // failure message is the sole cause.
        BundleFixture bundle;
        bundle.write(file, bytes);
        EXPECT_EQ(WritingAidsWordLists::load(bundle.path()), WritingAidsWordLists()) << file.toStdString() << bytes.constData();
    }
    // An absent file counts as a bad one, and a bundle that was not found at all gives the same
    // empty value.
    BundleFixture missing;
    missing.remove("passive.json");
    EXPECT_EQ(WritingAidsWordLists::load(missing.path()), WritingAidsWordLists());
    EXPECT_EQ(WritingAidsWordLists::load(std::nullopt), WritingAidsWordLists());
}

TEST(WritingAidsWordListsTests, AReplaceThatIsNotAListOnlyLosesTheReplacements)
{
    BundleFixture bundle;
    // Here "replace" is a string where a list belongs. The phrase survives with no replacements,
    // unlike an entry lacking its phrase, which empties everything.
    bundle.write("complex-words.json", R"({"version": 1, "entries": [{"phrase": "utilize", "replace": "use"}]})");
    const WritingAidsWordLists lists = WritingAidsWordLists::load(bundle.path());
    EXPECT_TRUE(lists.isLoaded);
    EXPECT_EQ(lists.complexWords, (QList<WritingAidsWordLists::Phrase>{{"utilize", {}}}));
}

TEST(WritingAidsWordListsTests, LocatingTheBundleAndReadingTheLicence)
{
    BundleFixture bundle;
    // A candidate that does not exist is passed over and the next one is taken.
    EXPECT_EQ(WritingAidsWordLists::locateBundle({"/no/such/folder", bundle.path()}), bundle.path());
    EXPECT_EQ(WritingAidsWordLists::locateBundle({"/no/such/folder"}), std::nullopt);
    EXPECT_EQ(WritingAidsWordLists::licenceText(bundle.path()), "MIT");
    EXPECT_EQ(WritingAidsWordLists::licenceText(std::nullopt), std::nullopt);
    // Not valid UTF-8: E9 would need continuation bytes but a space follows, and FF never occurs.
    // The text is refused as a whole, not returned with replacement characters.
    bundle.write("LICENCES.txt", QByteArray("Caf\xE9 \xFF", 6));
    EXPECT_EQ(WritingAidsWordLists::licenceText(bundle.path()), std::nullopt);
    bundle.remove("LICENCES.txt");
    EXPECT_EQ(WritingAidsWordLists::licenceText(bundle.path()), std::nullopt);
}

TEST(WritingAidsWordListsTests, TheShippedBundleLoadsWithEveryListFilled)
{
    // The ":/" prefix is Qt's resource system, so the bundle is found inside the executable and
    // not on disk.
    EXPECT_EQ(WritingAidsWordLists::locateBundle(), ":/" + WritingAidsWordLists::bundleName());
    const WritingAidsWordLists &lists = WritingAidsWordLists::shared();
    ASSERT_TRUE(lists.isLoaded);
    for (const auto *list : {&lists.fillers, &lists.hedges, &lists.redundancies, &lists.cliches, &lists.complexWords})
        EXPECT_FALSE(list->isEmpty());
    EXPECT_FALSE(lists.irregularParticiples.isEmpty());
    EXPECT_FALSE(lists.passiveExceptions.isEmpty());
    for (const WritingAidsWordLists::Phrase &phrase : lists.complexWords)
        EXPECT_FALSE(phrase.replacements.isEmpty()) << phrase.text.toStdString();
    // A phrase made only of punctuation would normalise to an empty key, as "..." does in the
    // options test.
    for (const WritingAidsWordLists::Phrase &phrase : lists.fillers + lists.cliches)
        EXPECT_FALSE(WritingAids::normalisedKey(phrase.text).isEmpty()) << phrase.text.toStdString();

    const std::optional<QString> licences = WritingAidsWordLists::licenceText();
    ASSERT_TRUE(licences);
    for (const char *source : {"fillers", "hedges", "weasels", "no-cliches", "retext-simplify", "passive-voice", "python3-proselint"}) {
        // The spaces around the name keep it from matching inside a longer word.
        const qsizetype heading = licences->indexOf(QString(" %1 ").arg(QLatin1String(source)));
        // Fatal because heading is the start of the next searches, and Qt reads a negative start
        // as counting from the end.
        ASSERT_GE(heading, 0) << source;
        EXPECT_TRUE(licences->indexOf("MIT", heading) >= 0 || licences->indexOf("BSD-3-Clause", heading) >= 0) << source;
    }
}
