/*
 * Checks what a vault keeps or starts with besides the user's own notes. Folder looks are saved to
 * one file, compared here byte for byte, and loaded back, with malformed files giving nothing. A
 * folder's own note is found by asking a passed function which ids exist. The starter notes and
 * board are checked against each other, so that a link in a new vault leads to a note that is
 * there.
 */
#include "TovelCore/Vault/CanvasDigest.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FolderAppearance.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/StarterVault.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FolderAppearanceStore, WritesTheSortedPrettyFileAndRemovesItWhenEmpty)
{
    QTemporaryDir dir;
    // The hash has no order of its own, so the sorted output has to come from save. "Plain" has
    // neither symbol nor colour and must not be written.
    QHash<QString, FolderAppearance> appearances{
        {QStringLiteral("Projects/Alpha"), {std::nullopt, QStringLiteral("blue")}},
        {QStringLiteral("Inbox"), {QStringLiteral("tray.full"), QStringLiteral("red")}},
        {QStringLiteral("Plain"), {}},
        {QStringLiteral("Caf\u00E9 \"q\""), {QStringLiteral("star"), std::nullopt}},
    };
    ASSERT_TRUE(FolderAppearanceStore::save(appearances, dir.path()));
    const QString file = FolderAppearanceStore::fileURL(dir.path());
    EXPECT_EQ(file, dir.path() + QStringLiteral("/.tovel/folders.json"));
    // The exact layout matters: two-space indents, a space before each colon, escaped slashes, é
    // as plain UTF-8 and no final newline. QJsonDocument's own output differs in the indent, the
    // colon and the slash. A missing symbol or colour is left out and not written as null.
    EXPECT_EQ(FileAccess::readAll(file).toStdString(),
              "{\n"
              "  \"Caf\xC3\xA9 \\\"q\\\"\" : {\n"
              "    \"symbol\" : \"star\"\n"
              "  },\n"
              "  \"Inbox\" : {\n"
              "    \"colour\" : \"red\",\n"
              "    \"symbol\" : \"tray.full\"\n"
              "  },\n"
              "  \"Projects\\/Alpha\" : {\n"
              "    \"colour\" : \"blue\"\n"
              "  }\n"
              "}");
    // "Plain" wasn't written, so it can't come back; the rest must load unchanged.
    appearances.remove(QStringLiteral("Plain"));
    EXPECT_EQ(FolderAppearanceStore::load(dir.path()), appearances);

    // Resetting every folder's look removes the file.
    ASSERT_TRUE(FolderAppearanceStore::save({{QStringLiteral("Inbox"), {}}}, dir.path()));
    // One entry without a look counts as nothing to save. The missing file then loads as an empty
    // set, not as a failure.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(FolderAppearanceStore::load(dir.path()).isEmpty());
}

TEST(FolderAppearanceStore, MalformedFilesLoadAsNothing)
{
    QTemporaryDir dir;
    // Made by hand, because this test writes the file directly and doesn't go through save.
    QDir(dir.path()).mkdir(QStringLiteral(".tovel"));
    const QString file = FolderAppearanceStore::fileURL(dir.path());
    // Unknown keys are ignored and a null colour is the same as none, so the first case loads both
    // folders. A value of the wrong type discards the whole file: the number in "B" costs the
    // valid "A" too.
    const struct {
        const char *json;
        qsizetype count;
    } cases[] = {
        {R"({"A": {"symbol": "star", "extra": 1}, "B": {"colour": null}})", 2},
        {R"({"A": {"symbol": "star"}, "B": {"symbol": 3}})", 0},
        {R"({"A": "star"})", 0},
        {R"(["A"])", 0},
        {"not json", 0},
    };
    for (const auto &c : cases) {
        FileAccess::writeAtomically(file, c.json);
        EXPECT_EQ(FolderAppearanceStore::load(dir.path()).size(), c.count) << c.json;
    }
    // Takes the looks and the folders that still exist; "Gone" isn't among them and is dropped.
    const auto pruned = FolderAppearanceStore::pruned(
        {{QStringLiteral("A"), {QStringLiteral("star"), std::nullopt}}, {QStringLiteral("Gone"), {QStringLiteral("x"), std::nullopt}}},
        {QStringLiteral("A")});
    EXPECT_EQ(pruned.keys(), QStringList{QStringLiteral("A")});
    // Pins the number of choices and the last one, so adding a choice or changing the end of the
    // list means updating these checks.
    EXPECT_EQ(FolderIcon::choices().size(), 18);
    EXPECT_EQ(FolderIcon::choices().last(), (FolderIcon::Choice{QStringLiteral("lock"), QStringLiteral("Private")}));
}

TEST(FolderNote, InsideThenBeside)
{
    QSet<QString> existing;
    // Holds the set by reference, so each change to it below alters the next answer.
    const auto exists = [&existing](const QString &id) { return existing.contains(id); };
    EXPECT_FALSE(FolderNote::id(QStringLiteral("Projects/Alpha"), exists));
    // The canvas inside the folder has the right name but doesn't count, so the note beside the
    // folder is found.
    existing = {QStringLiteral("Projects/Alpha.md"), QStringLiteral("Projects/Alpha/Alpha.canvas")};
    EXPECT_EQ(FolderNote::id(QStringLiteral("Projects/Alpha"), exists), QStringLiteral("Projects/Alpha.md"));
    // With both notes present, the one inside the folder wins over the one beside it.
    existing.insert(QStringLiteral("Projects/Alpha/Alpha.md"));
    EXPECT_EQ(FolderNote::id(QStringLiteral("Projects/Alpha"), exists), QStringLiteral("Projects/Alpha/Alpha.md"));
    existing = {QStringLiteral("Alpha.md")};
    EXPECT_EQ(FolderNote::id(QStringLiteral("Alpha"), exists), QStringLiteral("Alpha.md"));
    // An empty folder id has no note of its own.
    EXPECT_FALSE(FolderNote::id(QString(), exists));
    EXPECT_EQ(FolderNote::newNoteTitle(QStringLiteral("Projects/Alpha")), QStringLiteral("Alpha"));
}

TEST(StarterVault, NotesLinkOnlyToEachOtherAndTheBoardParses)
{
    for (const auto device : {StarterVault::Device::mac, StarterVault::Device::phone}) {
        const QList<StarterVault::Note> notes = StarterVault::notes(device);
        QStringList titles;
        for (const auto &note : notes)
            titles.append(note.title);
        // Stops the test on a mismatch, because the lines below index into the list up to
        // notes[3].
        ASSERT_EQ(titles, (QStringList{QStringLiteral("Start Here"), QStringLiteral("Linking Notes"),
                                       QStringLiteral("Daily Notes"), QStringLiteral("Tags and Properties")}));
        // Targets come in the order they appear in the text, and this first note leads to each of
        // the other three.
        EXPECT_EQ(StarterVault::linkTargets(notes[0].body),
                  (QStringList{QStringLiteral("Linking Notes"), QStringLiteral("Daily Notes"), QStringLiteral("Tags and Properties")}));
        for (const auto &note : notes) {
            // The target is compared whole, so a link with a label, such as "x|y", would fail here
            // even if "x" were a title.
            for (const QString &target : StarterVault::linkTargets(note.body))
                EXPECT_TRUE(titles.contains(target)) << target.toStdString();
            EXPECT_FALSE(note.body.endsWith(QLatin1Char('\n')));
            EXPECT_TRUE(FrontmatterCodec::split(note.body).frontmatter.raw) << note.title.toStdString();
        }
        // The raw frontmatter includes both fences but not the newline after the closing one.
        EXPECT_EQ(FrontmatterCodec::split(notes[3].body).frontmatter.raw,
                  QStringLiteral("---\nstatus: example\ntags: [guide, reference]\nreviewed: false\n---"));

        const QByteArray board = StarterVault::board(device).toUtf8();
        const QJsonDocument document = QJsonDocument::fromJson(board);
        ASSERT_TRUE(document.isObject());
        // QJsonObject returns its keys sorted, so this doesn't depend on their order in the text.
        EXPECT_EQ(document.object().keys(), (QStringList{QStringLiteral("edges"), QStringLiteral("nodes")}));
        const auto digest = CanvasDigest::make(board);
        ASSERT_TRUE(digest);
        // The digest must name both notes as wiki links, each on a line of its own, and open with
        // the board's heading.
        const QStringList lines = digest->text.split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("[[Start Here]]")));
        EXPECT_TRUE(lines.contains(QStringLiteral("[[Linking Notes]]")));
        EXPECT_EQ(lines.first(), QStringLiteral("How this board works"));
    }
    // The part after a pipe stays in the target, and an opening without its closing brackets gives
    // none.
    EXPECT_EQ(StarterVault::linkTargets(QStringLiteral("a [[b]] c [[x|y]] [[open")), (QStringList{QStringLiteral("b"), QStringLiteral("x|y")}));
    EXPECT_EQ(StarterVault::notes(StarterVault::Device::mac)[0].filename(), QStringLiteral("Start Here.md"));
}
