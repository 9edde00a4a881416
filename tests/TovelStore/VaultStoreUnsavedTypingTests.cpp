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

// The typing is written by a background thread in the order asked: many quick versions of a note
// end as the newest, a forget is never undone by a write asked before it, and a write asked after
// a forget keeps its text.
TEST(VaultStoreUnsavedTyping, BackgroundWritesKeepTheOrderTheyWereAskedIn)
{
    VaultOnDisk vault({{QStringLiteral("A.md"), "a"}, {QStringLiteral("B.md"), "b"}});
    const QString big(256 * 1024, QLatin1Char('x'));
    for (int version = 0; version < 40; ++version) {
        for (const QString id : {QStringLiteral("A.md"), QStringLiteral("B.md")})
            UnsavedTyping::keepInBackground({vault.root, id, vault.path(id), big + id + QString::number(version)});
    }
    QStringList kept = keptTexts(vault);
    kept.sort();
    EXPECT_EQ(kept, (QStringList{big + QStringLiteral("A.md39"), big + QStringLiteral("B.md39")}));

    UnsavedTyping::keepInBackground({vault.root, QStringLiteral("A.md"), vault.path(QStringLiteral("A.md")), big});
    UnsavedTyping::forget(vault.root, QStringLiteral("A.md"));
    EXPECT_EQ(keptTexts(vault), QStringList{big + QStringLiteral("B.md39")});

    UnsavedTyping::forget(vault.root, QStringLiteral("B.md"));
    UnsavedTyping::keepInBackground({vault.root, QStringLiteral("B.md"), vault.path(QStringLiteral("B.md")), QStringLiteral("after")});
    EXPECT_EQ(keptTexts(vault), QStringList{QStringLiteral("after")});
    UnsavedTyping::forget(vault.root, QStringLiteral("B.md"));
}

// What is kept is read back as it was typed, whatever characters it holds.
TEST(VaultStoreUnsavedTyping, KeptTypingReadsBackCharacterForCharacter)
{
    VaultOnDisk vault({{QStringLiteral("A.md"), "a"}});
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    const QString texts[] = {
        QString(),
        QStringLiteral("say \"hi\" to C:\\path\\ and \\\"both\\\""),
        controls + QStringLiteral("\x7f after"),
        QStringLiteral("line one\r\nline two\n\ttabbed\n"),
        QStringLiteral("Ünïcödé — 日本語 — عربى — 🙂👩‍👩‍👧 — \u2028\u2029 end"),
        QString(300 * 1024, QLatin1Char('"')) + QStringLiteral("tail"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        // The names go into the same file: quotes and backslashes in them read back too.
        const QString note = QStringLiteral("Folder \"q\"\\A.md");
        const UnsavedTyping::Kept kept{vault.root, note, vault.root + QStringLiteral("/Folder \"q\"\\A.md"), text};
        ASSERT_TRUE(UnsavedTyping::keep(kept));
        EXPECT_EQ(UnsavedTyping::keptFor(vault.root), QList<UnsavedTyping::Kept>{kept});
        UnsavedTyping::forget(vault.root, note);
    }
}
