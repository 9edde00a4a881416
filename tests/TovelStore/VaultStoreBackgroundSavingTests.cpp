#include "common/VaultOnDisk.h"

#include "TovelCore/Support/FileCoordinator.h"

#include <gtest/gtest.h>

namespace {

const QString id = QStringLiteral("Plan.md");

QStringList conflictCopies(const VaultOnDisk &vault)
{
    return vault.filesIn().filter(QStringLiteral("(conflict "));
}

// The editor's autosave: the typing registered as it is typed, then saved in the background.
void typeAndSave(VaultOnDisk &vault, const QString &body)
{
    vault.store->registerLiveDraft(body, id);
    TovelNote note = vault.note(id);
    note.body = body;
    vault.store->saveInBackground(note);
}

} // namespace

// The watcher reports the store's own background write, read before or after the write's outcome is
// taken in, with or without typing since: the store keeps the typing and counts no outside change.
TEST(VaultStoreBackgroundSaving, TheWatchersReportOfAnOwnWriteIsNoOutsideChange)
{
    struct Case {
        const char *name;
        bool reportBeforeTheWrite; // the report's read is queued before the write runs
        bool typedOn;
    };
    const Case cases[] = {
        {"report after the write", false, false},
        {"report after the write, typing since", false, true},
        {"report read before the write", true, false},
        {"report read before the write, typing since", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VaultOnDisk vault({{id, "ours\n"}});
        vault.store->setSelectedNoteID(id);
        const qint64 outsideReloads = vault.store->externalReloadCount();

        if (c.reportBeforeTheWrite)
            vault.store->reloadFromDisk({vault.path(id)});
        typeAndSave(vault, QStringLiteral("ours, typed\n"));
        vault.executor.runBackground();
        ASSERT_EQ(vault.read(id), "ours, typed\n");
        if (c.typedOn)
            vault.store->registerLiveDraft(QStringLiteral("ours, typed on\n"), id);
        if (!c.reportBeforeTheWrite)
            vault.store->reloadFromDisk({vault.path(id)});
        vault.executor.runAll();

        EXPECT_EQ(vault.note(id).body, QStringLiteral("ours, typed\n"));
        if (c.typedOn)
            EXPECT_EQ(vault.store->liveDraft(id), QStringLiteral("ours, typed on\n"));
        EXPECT_EQ(vault.store->hasUnsavedDraft(id), c.typedOn);
        EXPECT_EQ(vault.store->externalReloadCount(), outsideReloads);
        EXPECT_TRUE(conflictCopies(vault).isEmpty());
        EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    }
}

// A write that fails (here another writer holds the file) while the next autosave is already queued
// behind it: the next one expects the file as it still is, writes all the typing and makes no
// conflict copy; the failed write's older text never comes back as the typing to keep.
TEST(VaultStoreBackgroundSaving, AWriteQueuedBehindAFailedOneWritesTheTyping)
{
    VaultOnDisk vault({{id, "ours\n"}});
    vault.store->setSelectedNoteID(id);
    typeAndSave(vault, QStringLiteral("ours, first\n"));
    {
        const FileCoordinator::WriteLock held(vault.path(id));
        vault.executor.runBackground();
    }
    ASSERT_EQ(vault.read(id), "ours\n");
    typeAndSave(vault, QStringLiteral("ours, first, second\n"));
    vault.executor.runAll();

    EXPECT_EQ(vault.read(id), "ours, first, second\n");
    EXPECT_TRUE(conflictCopies(vault).isEmpty()) << qPrintable(conflictCopies(vault).join(u','));
    EXPECT_EQ(vault.note(id).body, QStringLiteral("ours, first, second\n"));
    EXPECT_FALSE(vault.store->hasUnsavedDraft(id));
    EXPECT_NE(vault.store->liveDraft(id), std::optional(QStringLiteral("ours, first\n")));

    // The next autosave finds the file as the store left it.
    typeAndSave(vault, QStringLiteral("ours, first, second, third\n"));
    vault.executor.runAll();
    EXPECT_EQ(vault.read(id), "ours, first, second, third\n");
    EXPECT_TRUE(conflictCopies(vault).isEmpty());
}

// Both writes fail: the newest typing stays unsaved, kept outside the vault, and the retry writes it.
TEST(VaultStoreBackgroundSaving, TwoFailedWritesKeepTheNewestTypingForTheRetry)
{
    VaultOnDisk vault({{id, "ours\n"}});
    vault.store->setSelectedNoteID(id);
    {
        const FileCoordinator::WriteLock held(vault.path(id));
        typeAndSave(vault, QStringLiteral("ours, first\n"));
        typeAndSave(vault, QStringLiteral("ours, first, second\n"));
        vault.executor.runAll();
    }
    EXPECT_EQ(vault.read(id), "ours\n");
    EXPECT_TRUE(vault.store->hasUnsavedDraft(id));

    vault.store->retryUnsavedTyping();
    vault.executor.runAll();
    EXPECT_EQ(vault.read(id), "ours, first, second\n");
    EXPECT_TRUE(conflictCopies(vault).isEmpty());
    EXPECT_FALSE(vault.store->hasUnsavedDraft(id));
}

// Another program rewrites the file while autosaves are on their way, and the user types on: the
// first write to find the change takes all the typing into one conflict copy (the writes queued
// behind it and the keys typed since included), and the note holds the other program's text.
TEST(VaultStoreBackgroundSaving, TypingOnTopOfAConflictingWriteJoinsItsCopy)
{
    struct Case {
        const char *name;
        QStringList autosaves;
        std::optional<QString> typedSince;
        QString copied;
    };
    const QList<Case> cases = {
        {"keys typed since the autosave", {QStringLiteral("ours, first\n")}, QStringLiteral("ours, first, typed\n"),
         QStringLiteral("ours, first, typed\n")},
        {"a second autosave queued behind", {QStringLiteral("ours, first\n"), QStringLiteral("ours, first, second\n")}, std::nullopt,
         QStringLiteral("ours, first, second\n")},
        {"a second autosave and keys since",
         {QStringLiteral("ours, first\n"), QStringLiteral("ours, first, second\n")},
         QStringLiteral("ours, first, second, typed\n"),
         QStringLiteral("ours, first, second, typed\n")},
        {"no typing since", {QStringLiteral("ours, first\n")}, std::nullopt, QStringLiteral("ours, first\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VaultOnDisk vault({{id, "ours\n"}});
        vault.store->setSelectedNoteID(id);
        vault.write(id, "theirs\n");
        for (const QString &body : c.autosaves)
            typeAndSave(vault, body);
        if (c.typedSince)
            vault.store->registerLiveDraft(*c.typedSince, id);
        vault.executor.runAll();

        const QStringList copies = conflictCopies(vault);
        ASSERT_EQ(copies.size(), 1) << qPrintable(copies.join(u','));
        EXPECT_EQ(QString::fromUtf8(vault.read(copies.first())), c.copied);
        EXPECT_EQ(vault.read(id), "theirs\n");
        EXPECT_EQ(vault.note(id).body, QStringLiteral("theirs\n"));
        EXPECT_TRUE(vault.store->isInConflictCopy(c.copied, id));
        EXPECT_FALSE(vault.store->hasUnsavedDraft(id));
        EXPECT_TRUE(vault.store->errorMessage().value_or(QString()).contains(QFileInfo(copies.first()).completeBaseName()));
    }
}

// Another program writes the file between the background write and the moment the store takes
// that write in: its write is not taken for the store's own, and the watcher's report of it
// brings its text into the note (no typing waits).
TEST(VaultStoreBackgroundSaving, AnOutsideWriteRightAfterAnAutosaveIsNotTakenForItsOwn)
{
    VaultOnDisk vault({{id, "ours\n"}});
    vault.store->setSelectedNoteID(id);
    typeAndSave(vault, QStringLiteral("ours, typed\n"));
    vault.executor.runBackground();
    ASSERT_EQ(vault.read(id), "ours, typed\n");
    vault.write(id, "theirs, longer\n");
    vault.executor.runAll();

    vault.store->reloadFromDisk({vault.path(id)});
    vault.executor.runAll();
    EXPECT_EQ(vault.note(id).body, QStringLiteral("theirs, longer\n"));
    EXPECT_TRUE(conflictCopies(vault).isEmpty());
}

// Another program writes the file after a write of the note (the autosave's in the background, or
// a save on the window's thread) has found it as it expected and before the write's bytes take
// its place: the other program's text stays in the file, the typing goes to a conflict copy, and
// nothing of the write is left hidden beside the note.
TEST(VaultStoreBackgroundSaving, AnOutsideWriteBetweenTheCheckAndTheReplacementKeepsItsText)
{
    struct Case {
        const char *name;
        QByteArray theirs;
        bool inPlace; // written into the file itself rather than a new file renamed over it
    };
    const Case cases[] = {
        {"a new file renamed over it", "theirs, a new file\n", false},
        {"rewritten in place", "theirs, rewritten in place\n", true},
        {"rewritten in place at the same length", "OURS\n", true},
    };
    for (const bool inBackground : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inBackground ? ", in the background" : ", on the window's thread"));
            VaultOnDisk vault({{id, "ours\n"}});
            vault.store->setSelectedNoteID(id);
            vault.store->setAfterNoteWriteCheck([&](const QString &fileUrl) {
                if (!c.inPlace) {
                    vault.write(id, c.theirs);
                    return;
                }
                QFile file(fileUrl);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(file.write(c.theirs), c.theirs.size());
            });
            if (inBackground) {
                typeAndSave(vault, QStringLiteral("ours, typed\n"));
            } else {
                TovelNote note = vault.note(id);
                note.body = QStringLiteral("ours, typed\n");
                vault.store->save(note);
            }
            vault.executor.runAll();

            EXPECT_EQ(vault.read(id), c.theirs);
            const QStringList copies = conflictCopies(vault);
            ASSERT_EQ(copies.size(), 1) << qPrintable(vault.filesIn().join(u','));
            EXPECT_EQ(vault.read(copies.first()), "ours, typed\n");
            EXPECT_EQ(vault.note(id).body, QString::fromUtf8(c.theirs));
            EXPECT_FALSE(vault.store->hasUnsavedDraft(id));
            EXPECT_TRUE(vault.store->errorMessage().value_or(QString()).contains(QFileInfo(copies.first()).completeBaseName()));
            EXPECT_EQ(QDir(vault.root).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tovel-")), QStringList());
        }
    }
}
