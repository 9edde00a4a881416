#include "common/VaultOnDisk.h"

#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Another program writes the note, leaving its modification date `afterMs` past `since`.
void writeOutside(const VaultOnDisk &vault, const QString &id, const QByteArray &bytes, const QDateTime &since,
                  qint64 afterMs)
{
    vault.write(id, bytes);
    QFile file(vault.path(id));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(since.addMSecs(afterMs), QFileDevice::FileModificationTime));
}

// The files of the vault's root whose names mark them as conflict copies.
QStringList conflictCopies(const VaultOnDisk &vault)
{
    return vault.filesIn().filter(QStringLiteral("(conflict "));
}

} // namespace

// A save must notice another program's write even when the file's date moved by less than the
// margin that tells two dates apart: what the store read is compared too.
TEST(VaultStoreOutsideWriters, AWriteCloseToTheKnownDateStillGoesToAConflictCopy)
{
    struct Case {
        const char *name;
        qint64 afterMs;
        bool afterOwnSave;
    };
    const Case cases[] = {
        {"300 ms after the loaded date", 300, false},
        {"900 ms after the loaded date", 900, false},
        {"the loaded date itself", 0, false},
        {"400 ms after our own save", 400, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VaultOnDisk vault({{QStringLiteral("Plan.md"), "ours!"}});
        TovelNote mine = vault.note(QStringLiteral("Plan.md"));
        if (c.afterOwnSave) {
            mine.body = QStringLiteral("first");
            vault.store->save(mine);
            ASSERT_EQ(vault.read(QStringLiteral("Plan.md")), "first");
        }
        // Same length as what the store knows, so that neither size nor date gives it away.
        writeOutside(vault, QStringLiteral("Plan.md"), "their",
                     *vault.note(QStringLiteral("Plan.md")).loadedModificationDate, c.afterMs);

        mine.body = QStringLiteral("mine, typed");
        vault.store->save(mine);

        EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), "their");
        const QStringList copies = conflictCopies(vault);
        ASSERT_EQ(copies.size(), 1);
        EXPECT_EQ(vault.read(copies.first()), "mine, typed");
        EXPECT_TRUE(vault.store->errorMessage().value_or(QString()).contains(QStringLiteral("changed on disk")));
    }
}

TEST(VaultStoreOutsideWriters, AnUnchangedFileIsNoConflictWhateverItsDate)
{
    VaultOnDisk vault({{QStringLiteral("Plan.md"), "ours"}});
    // Touched without a change of its bytes, within the margin.
    vault.shiftModified(QStringLiteral("Plan.md"), 600);
    TovelNote mine = vault.note(QStringLiteral("Plan.md"));
    mine.body = QStringLiteral("mine");
    vault.store->save(mine);
    EXPECT_EQ(vault.read(QStringLiteral("Plan.md")), "mine");
    EXPECT_TRUE(conflictCopies(vault).isEmpty());
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
}

// Frontmatter edits write the whole file: they must not put the store's old copy over another
// program's text, whether the user is typing in the note or not.
TEST(VaultStoreOutsideWriters, FrontmatterEditsNeverWriteOverAnotherProgramsText)
{
    using Edit = std::function<bool(VaultStore &, const QString &id)>;
    const std::vector<std::pair<const char *, Edit>> edits{
        {"setProperty", [](VaultStore &s, const QString &id) { return s.setProperty(QStringLiteral("done"), QStringLiteral("status"), id); }},
        {"addProperty", [](VaultStore &s, const QString &id) { return s.addProperty(QStringLiteral("owner"), QStringLiteral("me"), id); }},
        {"removeProperty", [](VaultStore &s, const QString &id) { return s.removeProperty(QStringLiteral("status"), id); }},
        {"setNoteGoal", [](VaultStore &s, const QString &id) { return s.setNoteGoal(500, id); }},
        {"setNestedProperty",
         [](VaultStore &s, const QString &id) {
             return s.setNestedProperty(QStringLiteral("Ann"), {QStringLiteral("author"), QStringLiteral("name")}, id);
         }},
    };
    const QString id = QStringLiteral("Plan.md");
    for (const bool typing : {false, true}) {
        for (const auto &[name, edit] : edits) {
            SCOPED_TRACE(std::string(name) + (typing ? " while typing" : ""));
            VaultOnDisk vault({{id, "---\nstatus: draft\nauthor:\n  name: Bo\n---\nours"}});
            vault.store->setSelectedNoteID(id);
            if (typing)
                vault.store->registerLiveDraft(QStringLiteral("ours, typed on"), id);
            const QByteArray theirs = "---\nstatus: draft\nauthor:\n  name: Bo\n---\ntheirs, from a sync";
            writeOutside(vault, id, theirs, *vault.note(id).loadedModificationDate, 200);
            if (typing) {
                // The watcher's report: the stored copy stays under the typing.
                vault.store->reloadFromDisk({vault.path(id)});
                vault.executor.runAll();
                ASSERT_EQ(vault.note(id).body, QStringLiteral("ours"));
            }

            edit(*vault.store, id);
            vault.executor.runAll();

            // Their text is in the note; the edit, made on our copy, is in a conflict copy.
            EXPECT_EQ(vault.read(id), theirs);
            const QStringList copies = conflictCopies(vault);
            ASSERT_EQ(copies.size(), 1);
            EXPECT_TRUE(vault.read(copies.first()).contains("\nours")) << vault.read(copies.first()).constData();
            EXPECT_TRUE(vault.store->errorMessage().value_or(QString()).contains(QStringLiteral("changed on disk")));
            if (!typing)
                continue;
            // The editor's next save writes the typing; their text is kept as a version.
            TovelNote typed = vault.note(id);
            typed.body = QStringLiteral("ours, typed on");
            vault.store->save(typed);
            EXPECT_TRUE(vault.read(id).endsWith("ours, typed on"));
            EXPECT_TRUE(vault.versions(id).contains(QString::fromUtf8(theirs)));
        }
    }
}

TEST(VaultStoreOutsideWriters, AFrontmatterEditKeepsAVersionOfWhatItReplaces)
{
    const QString id = QStringLiteral("Plan.md");
    VaultOnDisk vault({{id, "---\nstatus: draft\n---\nours"}});
    EXPECT_TRUE(vault.store->setProperty(QStringLiteral("done"), QStringLiteral("status"), id));
    vault.executor.runAll();
    EXPECT_EQ(vault.read(id), "---\nstatus: done\n---\nours");
    EXPECT_EQ(vault.versions(id), QStringList{QStringLiteral("---\nstatus: draft\n---\nours")});
}

// A writer that holds the file's lock must not freeze the window: the save gives up soon, says
// so, and keeps the text as unsaved typing for the next save.
// Frontmatter edits are shown at once and written in the background, one after another: the
// next write of the file on the main thread (the editor's save) comes after them and does not
// take them for another program's, and a store that goes first writes them.
TEST(VaultStoreOutsideWriters, QueuedFrontmatterEditsAreWrittenBeforeTheNextSaveAndAtTheEnd)
{
    const QString id = QStringLiteral("Plan.md");
    VaultOnDisk vault({{id, "---\nstatus: draft\n---\nours"}});
    EXPECT_TRUE(vault.store->setProperty(QStringLiteral("done"), QStringLiteral("status"), id));
    EXPECT_TRUE(vault.store->setProperty(QStringLiteral("me"), QStringLiteral("owner"), id));
    EXPECT_EQ(vault.read(id), "---\nstatus: draft\n---\nours");
    EXPECT_EQ(vault.note(id).frontmatter.value(QStringLiteral("owner")), QStringLiteral("me"));

    TovelNote typed = vault.note(id);
    typed.body = QStringLiteral("ours, typed on");
    vault.store->save(typed);
    EXPECT_EQ(vault.read(id), "---\nstatus: done\nowner: me\n---\nours, typed on");
    EXPECT_TRUE(conflictCopies(vault).isEmpty());
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
    vault.executor.runAll();
    EXPECT_EQ(vault.note(id).body, QStringLiteral("ours, typed on"));
    EXPECT_EQ(vault.note(id).frontmatter.value(QStringLiteral("status")), QStringLiteral("done"));

    EXPECT_TRUE(vault.store->setProperty(QStringLiteral("later"), QStringLiteral("status"), id));
    vault.store.reset();
    EXPECT_EQ(vault.read(id), "---\nstatus: later\nowner: me\n---\nours, typed on");
}

TEST(VaultStoreOutsideWriters, AHeldWriteLockFailsTheSaveSoonAndKeepsTheText)
{
    const QString id = QStringLiteral("Plan.md");
    VaultOnDisk vault({{id, "ours"}});
    TovelNote mine = vault.note(id);
    mine.body = QStringLiteral("mine");
    {
        const FileCoordinator::WriteLock held(vault.path(id));
        vault.store->save(mine);
        EXPECT_EQ(vault.read(id), "ours");
        EXPECT_EQ(vault.store->errorMessage(),
                  QStringLiteral("Couldn't save Plan: The file is being written by another process."));
        EXPECT_EQ(vault.store->liveDraft(id), QStringLiteral("mine"));
        EXPECT_TRUE(vault.store->hasUnsavedDraft(id));
        // A frontmatter edit, written in the background, gives up the same way and puts the
        // stored copy back.
        EXPECT_TRUE(vault.store->setProperty(QStringLiteral("x"), QStringLiteral("status"), id));
        vault.executor.runAll();
        EXPECT_EQ(vault.read(id), "ours");
        EXPECT_EQ(vault.store->errorMessage(),
                  QStringLiteral("Couldn't update status in Plan: The file is being written by another process."));
        EXPECT_FALSE(vault.note(id).frontmatter.contains(QStringLiteral("status")));
    }
    vault.store->save(mine);
    EXPECT_EQ(vault.read(id), "mine");
}

// Bytes cut inside a character are no UTF-8 text: the note is listed with the reason but not read
// as text at all, so no save can drop the cut bytes.
TEST(VaultStoreOutsideWriters, AFileCutInsideACharacterIsNeverShortenedBySaving)
{
    const std::vector<std::pair<const char *, QByteArray>> files{
        {"three-byte character cut after two", QByteArray("text \xE4\xBA", 7)},
        {"lead byte alone", QByteArray("text \xC3", 6)},
        {"marked, emoji cut", QByteArray("\xEF\xBB\xBFtext \xF0\x9F\x98", 11)},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        const QByteArray cut = "[[Other]]\n" + bytes;
        VaultOnDisk vault({{QStringLiteral("Cut.md"), cut}, {QStringLiteral("Other.md"), "other"}});
        ASSERT_TRUE(vault.note(QStringLiteral("Cut.md")).unreadableReason.has_value());
        EXPECT_EQ(vault.note(QStringLiteral("Cut.md")).body, QString());
        TovelNote typed = vault.note(QStringLiteral("Cut.md"));
        typed.body = QStringLiteral("typed over");
        vault.store->save(typed);
        EXPECT_EQ(vault.read(QStringLiteral("Cut.md")), cut);
        // Renaming the note it links to doesn't rewrite it either.
        vault.store->rebuildDerivedIndexes();
        vault.store->renameNote(vault.note(QStringLiteral("Other.md")), QStringLiteral("Renamed"));
        vault.executor.runAll();
        ASSERT_TRUE(vault.store->notesByID().contains(QStringLiteral("Renamed.md")));
        EXPECT_EQ(vault.read(QStringLiteral("Cut.md")), cut);
    }
}

TEST(VaultStoreOutsideWriters, RestoringAVersionKeepsAnotherProgramsTextAsTheNewestVersion)
{
    const QString id = QStringLiteral("Plan.md");
    VaultOnDisk vault({{id, "ours"}});
    vault.store->snapshots()->snapshot(id, QStringLiteral("older"));
    writeOutside(vault, id, "sync", *vault.note(id).loadedModificationDate, 300);
    vault.clock.advance(60000); // a later version than the one restored

    vault.store->restore(vault.store->snapshots()->snapshots(id).first(), vault.note(id));

    EXPECT_EQ(vault.read(id), "older");
    EXPECT_EQ(vault.versions(id).first(), QStringLiteral("sync"));
}
