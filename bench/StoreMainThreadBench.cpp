#include "BenchStore.h"
#include "BenchSupport.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelStore/VaultStore.h"
#include "TovelStore/VaultWatcher.h"
#include "VaultGenerator.h"
#include "WorkerThreadExecutor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <time.h>

namespace {

// The longest main-thread slice seen, in wall time and in the main thread's CPU time: on a loaded
// machine a slice's wall time also holds the time other threads and processes had the core.
struct Longest {
    double wallMs = 0;
    double cpuMs = 0;
    void include(const Longest &other)
    {
        wallMs = std::max(wallMs, other.wallMs);
        cpuMs = std::max(cpuMs, other.cpuMs);
    }
};

// A store on a generated vault of its own (the benchmark writes into it), with the background
// work on worker threads as in the application: every call into the store and every job it posts
// back to the main thread is timed apart; the main thread waits, untimed, while only background
// work is left, as the application's event loop would idle.
struct MainThreadRig : BenchStore {
    WorkerThreadExecutor workers;
    QString root;
    Longest longest;

    // `addFiles` writes files of the benchmark's own into the generated vault before it opens.
    explicit MainThreadRig(int noteCount, const std::function<void(const QString &root)> &addFiles = {})
    {
        root = folder.filePath(QStringLiteral("vault"));
        VaultGenerator::generate(root, noteCount);
        if (addFiles)
            addFiles(root);
        jobs = &workers;
        open(root);
        store->beginInitialLoad();
        settle();
        longest = {};
    }
    // The store goes before the workers its last jobs may still run on.
    ~MainThreadRig() { store.reset(); }

    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    // One slice on the main thread: a call into the store, or a job posted back to it.
    template <typename Work>
    Longest slice(Work &&work)
    {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        work();
        const Longest taken{double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpuStart};
        longest.include(taken);
        return taken;
    }

    // Runs everything that follows a change: background jobs untimed, each hand-over to the main
    // thread and each timer the quiet period ends (on the main thread) timed one by one.
    Longest settle()
    {
        Longest longestHere;
        for (;;) {
            if (workers.waitForMainWork()) {
                longestHere.include(slice([&] { workers.runNextMain(); }));
                continue;
            }
            if (store->hasPendingDerivedRebuild()) {
                longestHere.include(slice([&] { scheduler.advance(VaultStore::derivedRebuildDelayMs); }));
                continue;
            }
            return longestHere;
        }
    }

    QString path(const QString &id) const { return root + QLatin1Char('/') + id; }
};

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(data);
}

} // namespace

// The longest time the main thread is held while the store follows outside creates, renames,
// content edits and whole rescans and makes its own property edits, at 10,000 notes. Each counter
// is the longest slice of its kind (the call itself, or one hand-over of finished background
// work); the target is 16 ms, one frame.
static void BM_StoreLongestMainThreadSlice(benchmark::State &state)
{
    MainThreadRig rig(int(state.range(0)));
    Longest created;
    Longest renamed;
    Longest edited;
    Longest property;
    Longest rescanned;
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QList<TovelNote> notes = rig.store->notes();
        const TovelNote &target = notes[(round * 7919) % notes.size()];

        const QString createdPath = rig.path(QStringLiteral("Outside %1.md").arg(round));
        writeFile(createdPath, QByteArrayLiteral("# Made elsewhere\n\nLinks to [[Welcome]].\n"));
        created.include(rig.slice([&] { rig.store->reloadFromDisk({createdPath}); }));
        created.include(rig.settle());

        const QString renamedPath = rig.path(QStringLiteral("Outside %1 renamed.md").arg(round));
        QFile::rename(createdPath, renamedPath);
        renamed.include(rig.slice([&] { rig.store->reloadFromDisk({createdPath, renamedPath}); }));
        renamed.include(rig.settle());

        QFile file(target.fileUrl);
        if (file.open(QIODevice::Append))
            file.write("\nA line added by another program.\n");
        file.close();
        edited.include(rig.slice([&] { rig.store->reloadFromDisk({target.fileUrl}); }));
        edited.include(rig.settle());

        property.include(rig.slice([&] {
            rig.store->setProperty(QStringLiteral("round %1").arg(round), QStringLiteral("status"), target.id());
        }));
        property.include(rig.settle());

        // The watcher lost track twice in a row: the first whole read is overtaken by the second,
        // and a property edited meanwhile is merged into what it read.
        for (int time = 0; time < 2; ++time)
            rescanned.include(rig.slice([&] { rig.store->reloadFromDisk({VaultWatcher::rescanMarker()}); }));
        rescanned.include(rig.slice([&] {
            rig.store->setProperty(QStringLiteral("rescan %1").arg(round), QStringLiteral("status"), target.id());
        }));
        rescanned.include(rig.settle());
    }
    const auto report = [&](const char *kind, const Longest &longest) {
        state.counters[std::string(kind) + "_ms"] = longest.wallMs;
        state.counters[std::string(kind) + "_cpu_ms"] = longest.cpuMs;
    };
    report("create", created);
    report("rename", renamed);
    report("edit", edited);
    report("property", property);
    report("rescan", rescanned);
    report("longest", rig.longest);
    state.counters["target_ms"] = 16;
    state.counters["ratio"] = rig.longest.wallMs / 16.0;
}
BENCHMARK(BM_StoreLongestMainThreadSlice)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same watch over the store's own everyday writes: a new note (the store's road and the menu
// command's), a note from a template, the example template made in a new template folder, a note
// moved into a folder and back, a rename and its undo, a daily note for a new day, the sidebar sorted Z to A and back and a note opened
// (which records it among the recent notes, in the preferences file). Each counter
// is the longest slice of its kind; the target is 16 ms at 15,000 notes and 32 ms at 50,000.
static void BM_StoreOwnActionsLongestMainThreadSlice(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    MainThreadRig rig(noteCount);
    Longest newNote;
    Longest newFromTemplate;
    Longest exampleTemplate;
    Longest moveNote;
    Longest rename;
    Longest undoRename;
    Longest dailyNote;
    Longest sorting;
    Longest openNote;
    double preferencesWriteMs = 0;
    const QString templatePath = rig.path(QStringLiteral("Bench template.md"));
    writeFile(templatePath, QByteArrayLiteral("# {{title}}\n\nMade on {{date}}.\n"));
    rig.store->reloadFromDisk({templatePath});
    rig.settle();
    const TovelNote templateNote = rig.store->notesByID().value(QStringLiteral("Bench template.md"));
    const QDateTime firstDay = QDateTime(QDate(2031, 1, 1), QTime(9, 0));
    rig.longest = {};
    int round = 0;
    for (auto _ : state) {
        ++round;
        newNote.include(rig.slice([&] { rig.store->createNote(QStringLiteral("Bench new %1").arg(round), QString()); }));
        newNote.include(rig.settle());
        newNote.include(rig.slice([&] {
            // As the New Note command makes it: the file first, then the one file adopted.
            const TovelNote made = rig.store->vault()->createNote(QStringLiteral("Untitled %1").arg(round), QString());
            rig.store->recordSelfWrite(made.fileUrl);
            rig.store->adoptChangedFiles({}, {made.fileUrl}, true, false);
            rig.store->setSelectedNoteID(made.id());
        }));
        newNote.include(rig.settle());

        newFromTemplate.include(rig.slice([&] {
            rig.store->createNote(QStringLiteral("Bench templated %1").arg(round), templateNote, {});
        }));
        newFromTemplate.include(rig.settle());

        rig.preferences->setValue(QStringLiteral("TovelTemplateFolder"), QStringLiteral("Bench templates %1").arg(round));
        exampleTemplate.include(rig.slice([&] { rig.store->createExampleTemplate(); }));
        exampleTemplate.include(rig.settle());

        // Read through a reference: a copy of the list held over the round would make every note
        // put in below copy the whole list, a cost of this loop and of no view of the window.
        const TovelNote target = [&] {
            const QList<TovelNote> &notes = rig.store->notes();
            return notes[(round * 7919) % notes.size()];
        }();
        // Into the first folder of the vault, then back where it was, as the move panel does.
        const QString folder = rig.store->vaultFolderPaths().value(round % std::max<qsizetype>(1, rig.store->vaultFolderPaths().size()));
        const QString home = target.id().contains(QLatin1Char('/')) ? target.id().section(QLatin1Char('/'), 0, -2) : QString();
        if (folder != home) {
            moveNote.include(rig.slice([&] { rig.store->moveNote(target, folder, true); }));
            moveNote.include(rig.settle());
            const TovelNote moved = rig.store->notesByID().value(folder + QLatin1Char('/') + QFileInfo(target.fileUrl).fileName());
            moveNote.include(rig.slice([&] { rig.store->moveNote(moved, home, true); }));
            moveNote.include(rig.settle());
        }
        rename.include(rig.slice([&] { rig.store->renameNote(target, QStringLiteral("Bench renamed %1").arg(round)); }));
        rename.include(rig.settle());
        undoRename.include(rig.slice([&] { rig.store->undoRename(); }));
        undoRename.include(rig.settle());

        dailyNote.include(rig.slice([&] { rig.store->openDailyNote(firstDay.addDays(round)); }));
        dailyNote.include(rig.settle());

        sorting.include(rig.slice([&] { rig.store->setSortOrder(NoteSortOrder::nameDescending); }));
        sorting.include(rig.settle());
        sorting.include(rig.slice([&] { rig.store->setSortOrder(NoteSortOrder::nameAscending); }));
        sorting.include(rig.settle());

        const QString opened = [&] {
            const QList<TovelNote> &notes = rig.store->notes();
            return notes[(round * 104729) % notes.size()].id();
        }();
        openNote.include(rig.slice([&] { rig.store->setSelectedNoteID(opened); }));
        openNote.include(rig.settle());
        // The reference: the preferences file written as it was on every change, on this thread.
        rig.preferences->flush();
        QFile stored(rig.preferences->filePath());
        const QByteArray bytes = stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
        QElapsedTimer writing;
        writing.start();
        FileAccess::writeAtomically(rig.preferences->filePath(), bytes);
        preferencesWriteMs = std::max(preferencesWriteMs, double(writing.nsecsElapsed()) / 1e6);
    }
    const auto report = [&](const char *kind, const Longest &longest) {
        state.counters[std::string(kind) + "_ms"] = longest.wallMs;
        state.counters[std::string(kind) + "_cpu_ms"] = longest.cpuMs;
    };
    report("new_note", newNote);
    report("from_template", newFromTemplate);
    report("example_template", exampleTemplate);
    report("move_note", moveNote);
    report("rename", rename);
    report("undo_rename", undoRename);
    report("daily_note", dailyNote);
    report("sort", sorting);
    report("open_note", openNote);
    state.counters["open_note_reference_write_ms"] = preferencesWriteMs;
    report("longest", rig.longest);
    const double target = noteCount > 15000 ? 32 : 16;
    state.counters["target_ms"] = target;
    state.counters["ratio"] = rig.longest.wallMs / target;
}
// The sidebar's order changed to a date order and back to names while new notes come in (the New
// Note road) before each sort lands: every note is placed in the list and tree as they stand, and
// again in the sorted set when it lands. Counters: the longest slice of the notes put in meanwhile
// and of everything else (the order's change, the sort landing); the target is 16 ms at 15,000
// notes and 32 ms at 50,000.
static void BM_StoreEditsWhileASortRunsLongestMainThreadSlice(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    MainThreadRig rig(noteCount);
    Longest edits;
    Longest sorting;
    rig.longest = {};
    int made = 0;
    for (auto _ : state) {
        for (const NoteSortOrder order : {NoteSortOrder::modifiedNewest, NoteSortOrder::nameAscending}) {
            sorting.include(rig.slice([&] { rig.store->setSortOrder(order); }));
            for (int k = 0; k < 3; ++k) {
                edits.include(rig.slice([&] {
                    const TovelNote note = rig.store->vault()->createNote(QStringLiteral("Meanwhile %1").arg(++made), QString());
                    rig.store->recordSelfWrite(note.fileUrl);
                    rig.store->adoptChangedFiles({}, {note.fileUrl}, true, false);
                }));
            }
            sorting.include(rig.settle());
        }
    }
    state.counters["edits_ms"] = edits.wallMs;
    state.counters["edits_cpu_ms"] = edits.cpuMs;
    state.counters["sort_ms"] = sorting.wallMs;
    state.counters["sort_cpu_ms"] = sorting.cpuMs;
    const double target = noteCount > 15000 ? 32 : 16;
    state.counters["target_ms"] = target;
    state.counters["ratio"] = rig.longest.wallMs / target;
}
BENCHMARK(BM_StoreEditsWhileASortRunsLongestMainThreadSlice)->Arg(15000)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_StoreOwnActionsLongestMainThreadSlice)->Arg(15000)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tag that 2,000 of 15,000 notes carry (inline, as a child tag and in their "tags"), renamed and
// renamed back as the rename prompt does it. Counters: the longest main-thread slice of the call
// itself and of the hand-over of the rewritten notes (and everything that follows it), and the
// seconds until the rename landed (its files are read, rewritten and synced in the background);
// the target is 16 ms, one frame.
static void BM_StoreTagRenameLongestMainThreadSlice(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    const int taggedCount = int(state.range(1));
    MainThreadRig rig(noteCount - taggedCount, [&](const QString &root) {
        QDir().mkpath(root + QStringLiteral("/Tagged"));
        for (int i = 0; i < taggedCount; ++i)
            writeFile(root + QStringLiteral("/Tagged/Errand %1.md").arg(i),
                      "---\ntags: [benchtag, home]\n---\n# Errand " + QByteArray::number(i) + "\n\nBuy item " + QByteArray::number(i)
                          + " #benchtag and #benchtag/soon, see [[Welcome]].\n");
    });
    Longest call;
    Longest landing;
    double landedSeconds = 0;
    QString from = QStringLiteral("benchtag");
    QString to = QStringLiteral("benchchore");
    for (auto _ : state) {
        for (int direction = 0; direction < 2; ++direction) {
            QElapsedTimer whole;
            whole.start();
            call.include(rig.slice([&] { rig.store->renameTag(from, to); }));
            landing.include(rig.settle());
            landedSeconds = std::max(landedSeconds, double(whole.nsecsElapsed()) / 1e9);
            std::swap(from, to);
        }
    }
    if (rig.store->errorMessage())
        state.SkipWithError(qPrintable(*rig.store->errorMessage()));
    state.counters["call_ms"] = call.wallMs;
    state.counters["call_cpu_ms"] = call.cpuMs;
    state.counters["landing_ms"] = landing.wallMs;
    state.counters["landing_cpu_ms"] = landing.cpuMs;
    state.counters["landed_s"] = landedSeconds;
    state.counters["longest_ms"] = rig.longest.wallMs;
    state.counters["target_ms"] = 16;
    state.counters["ratio"] = rig.longest.wallMs / 16.0;
}
BENCHMARK(BM_StoreTagRenameLongestMainThreadSlice)->Args({15000, 2000})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
