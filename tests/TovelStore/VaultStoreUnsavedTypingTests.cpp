// A note whose file went away is not brought back by a save: its typing waits for the watcher's
// word, and goes to a recovered note when none comes.
#include "common/VaultOnDisk.h"

#include <gtest/gtest.h>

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
}
