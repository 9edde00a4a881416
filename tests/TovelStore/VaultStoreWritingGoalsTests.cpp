#include "common/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using Prop = VaultStore::Prop;

namespace {

// A store with an open vault in a folder called `vaultName` (no notes on disk).
std::unique_ptr<VaultStore> storeWithVault(StoreHarness &harness, const QString &vaultName = QStringLiteral("Vault"),
                                           Preferences *preferences = nullptr)
{
    StoreServices services = harness.services();
    if (preferences)
        services.defaults = preferences;
    auto store = std::make_unique<VaultStore>(services);
    const QString root = harness.folder.filePath(vaultName);
    QDir().mkpath(root);
    store->setVault(std::make_shared<Vault>(root));
    return store;
}

} // namespace

TEST(VaultStoreWritingGoals, WordCountsIncludeUnsavedTypingAndSkipBoardsAndDocuments)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setNotes({makeNote(QStringLiteral("Projects/Plan.md"), QStringLiteral("one two three")),
                     makeNote(QStringLiteral("Projects/2024/Deep.md"), QStringLiteral("four five")),
                     makeNote(QStringLiteral("Projects/Board.canvas"), QStringLiteral("six seven")),
                     makeNote(QStringLiteral("Projects/Paper.PDF"), QStringLiteral("eight")),
                     makeNote(QStringLiteral("Projects archive/Old.md"), QStringLiteral("nine ten")),
                     makeNote(QStringLiteral("Top.md"), QStringLiteral("eleven"))},
                    false);
    EXPECT_EQ(store->wordCountOfNote(QStringLiteral("Nope.md")), 0);
    EXPECT_EQ(store->wordCountOfNote(QStringLiteral("Projects/Plan.md")), 3);
    store->liveDrafts.insert(QStringLiteral("Projects/Plan.md"), QStringLiteral("just one"));
    EXPECT_EQ(store->wordCountOfNote(QStringLiteral("Projects/Plan.md")), 2);

    EXPECT_EQ(store->wordCountOfFolder(QStringLiteral("Projects")), 2 + 2);
    EXPECT_EQ(store->wordCountOfFolder(QStringLiteral("Projects/2024")), 2);
    EXPECT_EQ(store->wordCountOfFolder(QString()), 0); // the root matches no note
    EXPECT_EQ(store->wordCountOfFolder(QStringLiteral("Empty")), 0);
}

TEST(VaultStoreWritingGoals, FolderGoalsAreKeptPerVaultNameAndServedFromMemory)
{
    StoreHarness harness;
    auto store = storeWithVault(harness);
    const QString key = QStringLiteral("TovelFolderGoals-Vault");
    QSignalSpy spy(store.get(), &VaultStore::changed);

    store->setFolderGoal(500, QStringLiteral("Projects"));
    EXPECT_EQ(store->folderGoal(QStringLiteral("Projects")), 500);
    EXPECT_EQ(store->folderGoal(QStringLiteral("projects")), std::nullopt); // exact text
    EXPECT_EQ(store->folderGoalsGeneration(), 1);
    EXPECT_EQ(announced(spy), QList<Prop>{Prop::folderGoalsGeneration});
    EXPECT_EQ(harness.preferences.mapValue(key)->value(QStringLiteral("Projects")).toLongLong(), 500);

    // Read once per vault: a change behind the store's back is not seen.
    harness.preferences.setValue(key, QVariantMap{{QStringLiteral("Projects"), 9}});
    EXPECT_EQ(store->folderGoal(QStringLiteral("Projects")), 500);

    // None, zero and negative goals remove the entry; each call raises the generation anyway.
    for (const std::optional<int> goal : {std::optional<int>(), std::optional<int>(0), std::optional<int>(-4)}) {
        store->setFolderGoal(800, QStringLiteral("Projects"));
        store->setFolderGoal(goal, QStringLiteral("Projects"));
        EXPECT_EQ(store->folderGoal(QStringLiteral("Projects")), std::nullopt);
        EXPECT_FALSE(harness.preferences.mapValue(key)->contains(QStringLiteral("Projects")));
    }
    EXPECT_EQ(store->folderGoalsGeneration(), 7);
    store->setFolderGoal(std::nullopt, QStringLiteral("Projects"));
    EXPECT_EQ(store->folderGoalsGeneration(), 8); // also when nothing changed

    // Without a vault nothing is written and nothing announced.
    auto closed = harness.makeStore();
    closed->setFolderGoal(300, QStringLiteral("Projects"));
    EXPECT_EQ(closed->folderGoalsGeneration(), 0);
    EXPECT_EQ(closed->folderGoal(QStringLiteral("Projects")), std::nullopt);
}

TEST(VaultStoreWritingGoals, StoredFolderGoalsAreReadBackOrDisregardedWhole)
{
    StoreHarness harness;
    // Written by one session, read by the next from the preferences file (numbers come back as JSON).
    {
        auto store = storeWithVault(harness);
        store->setFolderGoal(1200, QStringLiteral("Book/Part one"));
    }
    harness.preferences.flush(); // as the application does when it quits
    Preferences reread(harness.preferences.filePath());
    {
        auto store = storeWithVault(harness, QStringLiteral("Vault"), &reread);
        EXPECT_EQ(store->folderGoal(QStringLiteral("Book/Part one")), 1200);
    }

    // Another vault in a folder of the same name shares them.
    {
        auto store = storeWithVault(harness, QStringLiteral("elsewhere/Vault"), &reread);
        EXPECT_EQ(store->folderGoal(QStringLiteral("Book/Part one")), 1200);
    }

    // One value that is not an integer: no folder goals at all, and the next write keeps only its entry.
    reread.setValue(QStringLiteral("TovelFolderGoals-Vault"),
                    QVariantMap{{QStringLiteral("A"), 100}, {QStringLiteral("B"), QStringLiteral("200")}});
    auto store = storeWithVault(harness, QStringLiteral("Vault"), &reread);
    EXPECT_EQ(store->folderGoal(QStringLiteral("A")), std::nullopt);
    store->setFolderGoal(50, QStringLiteral("C"));
    EXPECT_EQ(reread.mapValue(QStringLiteral("TovelFolderGoals-Vault")), (QVariantMap{{QStringLiteral("C"), 50}}));
}

TEST(VaultStoreWritingGoals, SprintsAreClampedAndStartFromTheSelectedNote)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    store->setNotes({makeNote(QStringLiteral("Draft.md"), QStringLiteral("a b c d"))}, false);

    store->startSprint(0, -5);
    ASSERT_TRUE(store->sprint());
    EXPECT_EQ(store->sprint()->duration, 60);
    EXPECT_EQ(store->sprint()->targetWords, 0);
    EXPECT_EQ(store->sprint()->baselineWords, 0); // nothing selected

    store->startSprint(500, 300);
    EXPECT_EQ(store->sprint()->duration, 10800);
    EXPECT_EQ(store->sprint()->targetWords, 300);

    // Starting again replaces the running sprint with one that starts now.
    const QDateTime firstStart = store->sprint()->started;
    harness.clock.advance(5000);
    store->setSelectedNoteID(QStringLiteral("Draft.md"));
    store->startSprint(25, 500);
    EXPECT_EQ(*store->sprint(), WritingSprint(firstStart.addMSecs(5000), 25, 500, 4));

    store->endSprint();
    EXPECT_EQ(store->sprint(), std::nullopt);
}

TEST(VaultStoreWritingGoals, PromptIdsTellNotesFromFolders)
{
    StoreHarness harness;
    auto store = harness.makeStore();
    const auto note = VaultStore::WritingGoalPrompt::note(QStringLiteral("Projects"));
    const auto folder = VaultStore::WritingGoalPrompt::folder(QStringLiteral("Projects"));
    EXPECT_EQ(note.id(), QStringLiteral("note:Projects"));
    EXPECT_EQ(folder.id(), QStringLiteral("folder:Projects"));
    EXPECT_NE(note, folder);

    QSignalSpy spy(store.get(), &VaultStore::changed);
    store->setWritingGoalPrompt(folder);
    store->setWritingGoalPrompt(VaultStore::WritingGoalPrompt::folder(QStringLiteral("Projects")));
    store->setWritingGoalPrompt(std::nullopt);
    EXPECT_EQ(announced(spy), (QList<Prop>{Prop::writingGoalPrompt, Prop::writingGoalPrompt}));
}

TEST(VaultStoreWritingGoals, NoteGoalsLiveInTheNotesFrontmatter)
{
    StoreHarness harness;
    auto store = storeWithVault(harness);
    const QString file = store->vault()->rootUrl() + QStringLiteral("/Essay.md");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("---\ntitle: Essay\nWord-Goal: 1,500\n---\nSome words here.\n");
    }
    store->setNotes({*store->vault()->loadNote(file)}, false);
    const QString id = QStringLiteral("Essay.md");
    EXPECT_EQ(store->noteGoal(id), 1500); // the key's case is ignored, only digits count
    EXPECT_EQ(store->noteGoal(QStringLiteral("Other.md")), std::nullopt);

    store->setNoteGoal(std::nullopt, id);
    EXPECT_EQ(store->noteGoal(id), std::nullopt);
    store->setNoteGoal(800, id);
    EXPECT_EQ(store->noteGoal(id), 800);
    EXPECT_EQ(store->notesByID().value(id).frontmatter.value(QStringLiteral("word-goal")), QStringLiteral("800"));
    // No range check when writing: a goal of 0 is stored and reads back as no goal.
    store->setNoteGoal(0, id);
    EXPECT_EQ(store->notesByID().value(id).frontmatter.value(QStringLiteral("word-goal")), QStringLiteral("0"));
    EXPECT_EQ(store->noteGoal(id), std::nullopt);
}
