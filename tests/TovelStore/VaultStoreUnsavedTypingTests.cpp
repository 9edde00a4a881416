// Typing that has not reached its file is kept outside the vault and its save tried again; a
// note whose file went away is not brought back by a save.
#include "common/VaultOnDisk.h"

#include "TovelCore/Support/FileCoordinator.h"
#include "TovelStore/UnsavedTyping.h"

#include <gtest/gtest.h>

namespace {

QStringList keptTexts(const VaultOnDisk &vault)
{
    QStringList texts;
    for (const UnsavedTyping::Kept &kept : UnsavedTyping::keptFor(vault.root))
        texts.append(kept.contents);
    return texts;
}

} // namespace

TEST(VaultStoreUnsavedTyping, AFailedSaveIsKeptOutsideTheVaultAndTriedAgainWithGrowingWaits)
{
    const QString id = QStringLiteral("Plan.md");
    VaultOnDisk vault({{id, "---\ntag: a\n---\nours"}});
    TovelNote mine = vault.note(id);
    mine.body = QStringLiteral("mine");
    // From the first keystroke, the typing is kept (as the whole file would hold it).
    vault.store->registerLiveDraft(mine.body, id);
    EXPECT_EQ(keptTexts(vault), QStringList{QStringLiteral("---\ntag: a\n---\nmine")});

    std::optional<FileCoordinator::WriteLock> held(std::in_place, vault.path(id));
    vault.store->save(mine);
    ASSERT_TRUE(vault.store->errorMessage().has_value());
    vault.store->setErrorMessage(std::nullopt);
    // Retries that fail again wait twice as long each time and say nothing new.
    vault.scheduler.advance(VaultStore::firstRetryMs);
    EXPECT_EQ(vault.read(id), "---\ntag: a\n---\nours");
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(vault.scheduler.nextDelay(), 2 * VaultStore::firstRetryMs);

    held.reset();
    vault.scheduler.advance(2 * VaultStore::firstRetryMs);
    EXPECT_EQ(vault.read(id), "---\ntag: a\n---\nmine");
    EXPECT_TRUE(keptTexts(vault).isEmpty());
    EXPECT_TRUE(vault.store->unsavedTypingToRetry().isEmpty());
}

TEST(VaultStoreUnsavedTyping, ASaveNeverBringsBackAFileAnotherProgramRemoved)
{
    const QString id = QStringLiteral("Plan.md");
    VaultOnDisk vault({{id, "ours"}});
    vault.store->setSelectedNoteID(id);
    TovelNote mine = vault.note(id);
    mine.body = QStringLiteral("mine");
    vault.store->registerLiveDraft(mine.body, id);
    ASSERT_TRUE(QFile::remove(vault.path(id)));

    vault.store->save(mine);
    EXPECT_FALSE(QFile::exists(vault.path(id)));
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    EXPECT_EQ(keptTexts(vault), QStringList{QStringLiteral("mine")});

    // No watcher reports it: after the grace period the vault is read again, and the typing
    // goes to a recovered note beside where the note was.
    for (int i = 0; i < 8 && !QFile::exists(vault.path(QStringLiteral("Plan (recovered).md"))); ++i) {
        vault.scheduler.advance(vault.scheduler.nextDelay() < 0 ? 1000 : vault.scheduler.nextDelay());
        vault.executor.runAll();
    }
    EXPECT_FALSE(QFile::exists(vault.path(id)));
    EXPECT_EQ(vault.read(QStringLiteral("Plan (recovered).md")), "mine");
    ASSERT_TRUE(vault.store->errorMessage().has_value());
    EXPECT_TRUE(vault.store->errorMessage()->contains(QStringLiteral("deleted or moved by another app")));
    EXPECT_TRUE(keptTexts(vault).isEmpty());
}
