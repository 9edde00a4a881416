#include "common/VaultOnDisk.h"

#include "TovelCore/Daily/DailyNote.h"

#include <QDate>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What a view of the store can read of the note set and its index, in a form that compares whole.
struct Observed {
    QList<TovelNote> notes;
    QStringList ids;
    QStringList titles;
    QStringList tree; // each row's depth and id, in the sidebar's order
    QStringList folders; // as a set: a walk of the folder lists them in the file system's order
    QStringList indexTitles;
    QList<NoteIndex::SearchEntry> entries;
    QHash<QString, QString> idByTitle;
    QHash<QString, QStringList> linkTargets;
    QHash<QString, QStringList> backlinks;
    QHash<QString, QStringList> tags;
    QHash<QString, int> tagCounts;
    QList<VaultStore::DailyNoteEntry> journal;

    static Observed of(VaultStore &store)
    {
        Observed seen{store.notes(), store.notesByID().keys(), store.noteTitles(), {},
                      store.vaultFolderPaths(), store.index().titles(), store.index().entries(),
                      store.index().idByLowercasedTitle(), {}, store.index().backlinkIdsByLowercasedTitle(),
                      store.index().tagsByNoteId(), store.index().tagCounts(), store.dailyNotes()};
        seen.ids.sort();
        seen.folders.sort();
        const std::function<void(const QList<TovelTreeNode> &, int)> walk = [&](const QList<TovelTreeNode> &level, int depth) {
            for (const TovelTreeNode &node : level) {
                seen.tree.append(QString(depth, QLatin1Char(' ')) + node.id());
                walk(node.childNodes(), depth + 1);
            }
        };
        walk(store.treeNodes(), 0);
        for (auto links = store.index().outgoingLinks().cbegin(); links != store.index().outgoingLinks().cend(); ++links)
            for (const TovelParser::LinkNode &link : links.value())
                seen.linkTargets[links.key()].append(link.target);
        return seen;
    }
    bool operator==(const Observed &) const = default;
};

// Runs every job and quiet period the store's writes left, as the window's event loop would.
void settle(VaultOnDisk &vault)
{
    for (int round = 0; round < 20; ++round) {
        vault.executor.runAll();
        if (!vault.store->hasPendingDerivedRebuild() && vault.executor.pendingBackground() == 0
            && vault.executor.pendingMain() == 0)
            return;
        vault.scheduler.advance(VaultStore::derivedRebuildDelayMs);
    }
}

} // namespace

// Each of the store's own writes changes the note set and its index where the written notes stand;
// after every step the store must hold what reading the folder afresh gives.
TEST(VaultStoreOwnWrites, EachWriteLeavesWhatAFreshLoadOfTheFolderFinds)
{
    VaultOnDisk vault({{QStringLiteral("Projects/Plan.md"), "Links to [[Idea]] and [[Archive/Old]]. #work\n"},
                       {QStringLiteral("Idea.md"), "See [[Plan]] #idea #work\n"},
                       {QStringLiteral("Archive/Old.md"), "Older, [[Plan]].\n"},
                       {QStringLiteral("Zebra.md"), "Last by name, [[Standup]].\n"}});
    vault.preferences.setValue(DailyNote::folderKey, QStringLiteral("Journal"));
    vault.preferences.setValue(QStringLiteral("TovelTemplateFolder"), QStringLiteral("Templates"));
    VaultStore &store = *vault.store;
    store.refreshFolderPaths();
    settle(vault);
    // A daily note from before, so that the journal the menus read has an entry to keep.
    store.openDailyNote(QDateTime(QDate(2031, 3, 1), QTime(9, 0)));
    settle(vault);
    Observed::of(store);
    const qint64 journalScans = store.journalScanCount();
    const auto templateNote = [&] { return store.notesByID().value(QStringLiteral("Templates/Meeting Notes.md")); };

    struct Step {
        const char *name;
        std::function<void()> act;
        QString made; // a note the step leaves in the vault
    };
    const QList<Step> steps{
        {"a new note in a folder", [&] { store.createNote(QStringLiteral("Agenda"), QStringLiteral("Projects")); },
         QStringLiteral("Projects/Agenda.md")},
        {"a new note as the New Note command makes it",
         [&] {
             const TovelNote made = store.vault()->createNote(QStringLiteral("Untitled"), QString());
             store.recordSelfWrite(made.fileUrl);
             ASSERT_TRUE(store.adoptChangedFiles({}, {made.fileUrl}, true, false));
         },
         QStringLiteral("Untitled.md")},
        {"the example template in a new folder", [&] { store.createExampleTemplate(); },
         QStringLiteral("Templates/Meeting Notes.md")},
        {"a note from the template, linked to before it exists",
         [&] { store.createNote(QStringLiteral("Standup"), templateNote(), {{QStringLiteral("attendees"), QStringLiteral("Ana")}}); },
         QStringLiteral("Standup.md")},
        {"a daily note in a new folder", [&] { store.openDailyNote(QDateTime(QDate(2031, 3, 4), QTime(9, 0))); },
         QStringLiteral("Journal/2031-03-04.md")},
        {"a board", [&] { store.createCanvas(QStringLiteral("Sketch"), QStringLiteral("Projects")); },
         QStringLiteral("Projects/Sketch.canvas")},
        {"a linked note moved into another folder",
         [&] { store.moveNote(vault.note(QStringLiteral("Projects/Plan.md")), QStringLiteral("Archive"), false); },
         QStringLiteral("Archive/Plan.md")},
        {"a note a path link names moved to the top",
         [&] { store.moveNote(vault.note(QStringLiteral("Archive/Old.md")), QString(), false); }, QStringLiteral("Old.md")},
        {"a note saved with a new link and tag",
         [&] {
             TovelNote edited = vault.note(QStringLiteral("Idea.md"));
             edited.body = QStringLiteral("See [[Plan]] and [[Agenda]] #idea #later\n");
             store.save(edited);
         },
         QStringLiteral("Idea.md")},
        {"a note deleted", [&] { store.deleteNote(vault.note(QStringLiteral("Zebra.md"))); }, QStringLiteral("Idea.md")},
        {"the deleted note brought back", [&] { store.undoDelete(); }, QStringLiteral("Zebra.md")},
        {"an earlier version restored",
         [&] {
             const QList<SnapshotStore::Snapshot> versions = store.snapshots()->snapshots(QStringLiteral("Zebra.md"));
             ASSERT_FALSE(versions.isEmpty());
             TovelNote edited = vault.note(QStringLiteral("Zebra.md"));
             edited.body = QStringLiteral("Rewritten, [[Idea]] #later\n");
             store.save(edited);
             settle(vault);
             store.restore(versions.first(), vault.note(QStringLiteral("Zebra.md")));
         },
         QStringLiteral("Zebra.md")},
        {"a tag renamed across the vault, inline and in frontmatter",
         [&] {
             vault.write(QStringLiteral("Tagged.md"), "---\ntags: [work, home]\n---\nFiled under #work/2031.\n");
             ASSERT_TRUE(store.adoptChangedFiles({}, {vault.path(QStringLiteral("Tagged.md"))}, true, false));
             settle(vault);
             ASSERT_EQ(renameTagAndWait(store, QStringLiteral("#work"), QStringLiteral("job")), 2);
         },
         QStringLiteral("Tagged.md")},
        {"another program's rename adopted and its links rewritten",
         [&] {
             ASSERT_TRUE(QFile::rename(vault.path(QStringLiteral("Projects/Agenda.md")), vault.path(QStringLiteral("Projects/Minutes.md"))));
             store.adoptExternalRename({QStringLiteral("Projects/Agenda.md"), QStringLiteral("Projects/Minutes.md"), false});
             settle(vault);
             ASSERT_TRUE(store.externalRename().has_value());
             store.acceptExternalRename();
         },
         QStringLiteral("Projects/Minutes.md")},
        {"a linked note renamed, its links rewritten",
         [&] { store.renameNote(vault.note(QStringLiteral("Idea.md")), QStringLiteral("Concept")); }, QStringLiteral("Concept.md")},
        {"the rename undone", [&] { store.undoRename(); }, QStringLiteral("Idea.md")},
        {"a daily note filed elsewhere",
         [&] { store.moveNote(vault.note(QStringLiteral("Journal/2031-03-04.md")), QStringLiteral("Projects"), true); },
         QStringLiteral("Projects/2031-03-04.md")},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settle(vault);
        ASSERT_EQ(store.errorMessage(), std::nullopt);
        ASSERT_TRUE(store.notesByID().contains(step.made));

        std::unique_ptr<VaultStore> fresh = vault.makeStore();
        fresh->setVault(std::make_shared<Vault>(vault.root));
        fresh->reloadNotes();
        vault.executor.runAll();
        const Observed expected = Observed::of(*fresh);
        const Observed found = Observed::of(store);
        EXPECT_EQ(found.ids, expected.ids);
        EXPECT_EQ(found.folders, expected.folders);
        EXPECT_EQ(found.linkTargets, expected.linkTargets);
        EXPECT_EQ(found.backlinks, expected.backlinks);
        EXPECT_EQ(found.tags, expected.tags);
        EXPECT_EQ(found.tree, expected.tree);
        EXPECT_EQ(found.titles, expected.titles);
        EXPECT_EQ(found.idByTitle, expected.idByTitle);
        EXPECT_TRUE(found.journal == expected.journal);
        // The journal follows each write: the names of the whole vault are not read again for it.
        EXPECT_EQ(store.journalScanCount(), journalScans);
        // Everything else too, in order: the notes as read (dates, identities), the ranking entries.
        EXPECT_TRUE(found == expected);
    }
}

// A tag renamed in many notes of one folder, with untagged notes between them and tagged ones
// above and below it: every note, in the list and in the sidebar's rows, is what a fresh load
// reads. By name the places are a fresh load's too; by date, notes written within the same tick
// tie, and a fresh load may order those either way.
TEST(VaultStoreOwnWrites, ATagRenamedInManyNotesLeavesWhatAFreshLoadFinds)
{
    const auto treeNotes = [](const VaultStore &store) {
        QHash<QString, TovelNote> notes;
        const std::function<void(const QList<TovelTreeNode> &)> walk = [&](const QList<TovelTreeNode> &level) {
            for (const TovelTreeNode &node : level) {
                if (node.noteValue())
                    notes.insert(node.noteValue()->id(), *node.noteValue());
                walk(node.childNodes());
            }
        };
        walk(store.treeNodes());
        return notes;
    };
    QHash<QString, QByteArray> files{{QStringLiteral("Top.md"), "Up here #chore\n"},
                                     {QStringLiteral("Other.md"), "Untagged\n"},
                                     {QStringLiteral("Errands/Later/Deep.md"), "---\ntags: [chore]\n---\nDeep down\n"}};
    // More than go into the note set in one batch.
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("Errands/Errand %1.md").arg(i, 3, 10, QLatin1Char('0'));
        files.insert(name, i % 3 == 1 ? QByteArray("Nothing to do\n")
                                      : "---\ntags: [chore, home]\n---\nItem " + QByteArray::number(i) + " #chore/soon\n");
    }
    for (const NoteSortOrder order : {NoteSortOrder::nameAscending, NoteSortOrder::nameDescending, NoteSortOrder::modifiedNewest}) {
        const bool byName = order != NoteSortOrder::modifiedNewest;
        SCOPED_TRACE(byName ? "by name" : "by date");
        VaultOnDisk vault(files);
        VaultStore &store = *vault.store;
        store.setSortOrder(order);
        store.refreshFolderPaths();
        settle(vault);
        ASSERT_EQ(renameTagAndWait(store, QStringLiteral("chore"), QStringLiteral("task")), 135);
        settle(vault);
        ASSERT_EQ(store.errorMessage(), std::nullopt);

        std::unique_ptr<VaultStore> fresh = vault.makeStore();
        fresh->setSortOrder(order);
        fresh->setVault(std::make_shared<Vault>(vault.root));
        fresh->reloadNotes();
        fresh->refreshFolderPaths();
        vault.executor.runAll();
        EXPECT_EQ(store.notesByID(), fresh->notesByID());
        EXPECT_EQ(treeNotes(store), treeNotes(*fresh));
        EXPECT_EQ(store.index().tagsByNoteId(), fresh->index().tagsByNoteId());
        EXPECT_EQ(store.index().tagCounts(), fresh->index().tagCounts());
        if (byName) {
            EXPECT_EQ(store.notes(), fresh->notes());
            EXPECT_TRUE(Observed::of(store) == Observed::of(*fresh));
        }
    }
}
