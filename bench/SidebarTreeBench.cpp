#include "BenchSupport.h"
#include "Tovel/Sidebar/OutlineSidebarCoordinator.h"
#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/TovelTreeNode.h"
#include "TovelCore/Vault/Vault.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>

namespace {

QStringList folderPaths(const QList<TovelNote> &notes)
{
    QSet<QString> folders;
    for (const TovelNote &note : notes) {
        QString id = note.id();
        for (qsizetype slash = id.lastIndexOf(QLatin1Char('/')); slash > 0; slash = id.lastIndexOf(QLatin1Char('/'))) {
            id.truncate(slash);
            folders.insert(id);
        }
    }
    return folders.values();
}

// The vault's tree, and the same tree with one note added at the root.
struct Trees {
    QList<TovelTreeNode> before;
    QList<TovelTreeNode> after;
    QStringList folders;

    explicit Trees(int noteCount)
    {
        QList<TovelNote> notes = BenchSupport::loadedNotes(noteCount);
        folders = folderPaths(notes);
        before = TovelTreeBuilder::build(notes, folders);
        notes.append(TovelNote(QStringLiteral("Added note.md"), QStringLiteral("/vault/Added note.md"), {}, {}));
        after = TovelTreeBuilder::build(notes, folders);
    }
};

void expandEveryFolder(QStringList &ids, const QList<TovelTreeNode> &nodes)
{
    for (const TovelTreeNode &node : nodes) {
        if (node.isFolder()) {
            ids.append(node.id());
            expandEveryFolder(ids, node.childNodes());
        }
    }
}

// One note added to a vault whose folders are all open: the tree rebuilds and opens them again.
void BM_SidebarRebuildAfterANoteIsAdded(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    const Trees trees(noteCount);
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.json")));
    QStringList expanded;
    expandEveryFolder(expanded, trees.before);
    preferences.setValue(OutlineSidebarCoordinator::expansionPreferenceKey(QStringLiteral("bench")), expanded);
    OutlineSidebarInputs inputs;
    inputs.expansionKey = QStringLiteral("bench");
    inputs.nodes = trees.before;
    TovelOutlineSidebar tree(preferences, inputs);
    tree.resize(280, 800);
    BenchSupport::resetPeakMemory();
    bool added = false;
    for (auto _ : state) {
        added = !added;
        inputs.nodes = added ? trees.after : trees.before;
        tree.updateInputs(inputs);
        benchmark::DoNotOptimize(tree.outlineModel().rowCount());
    }
    state.SetLabel(QStringLiteral("%1 folders open").arg(expanded.size()).toStdString());
    BenchSupport::reportPeakMemory(state);
}

// The reference: Qt's own item model and tree view filled with the same tree and the same folders
// opened again after each rebuild.
void fill(QStandardItem *parent, const QList<TovelTreeNode> &nodes)
{
    for (const TovelTreeNode &node : nodes) {
        auto *item = new QStandardItem(node.isFolder() ? node.name() : node.noteValue()->title());
        item->setData(node.id(), Qt::UserRole);
        parent->appendRow(item);
        if (node.isFolder())
            fill(item, node.childNodes());
    }
}

void BM_SidebarRebuildQtReference(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    const Trees trees(noteCount);
    QStandardItemModel model;
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(280, 800);
    bool added = false;
    for (auto _ : state) {
        added = !added;
        model.clear();
        fill(model.invisibleRootItem(), added ? trees.after : trees.before);
        std::function<void(const QModelIndex &)> open = [&](const QModelIndex &parent) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                if (model.hasChildren(index)) {
                    view.expand(index);
                    open(index);
                }
            }
        };
        open(QModelIndex());
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The generated vault of `noteCount` notes, in its own few folders or spread over `folderCount`.
QList<TovelNote> notesIn(int noteCount, int folderCount)
{
    if (folderCount == 0)
        return BenchSupport::loadedNotes(noteCount);
    return Vault(BenchSupport::vault(noteCount, folderCount)).loadAllNotes();
}

// The sidebar sorted Z to A and back on a vault whose folders are all open, as the sort menu
// does it: the rows move in place and the open folders stay open. The target is one frame, 16 ms
// at 15,000 notes and 32 ms at 50,000; the reference is the same tree built again whole.
void BM_SidebarSortedAgain(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    const QList<TovelNote> notes = notesIn(noteCount, int(state.range(1)));
    const QStringList folders = folderPaths(notes);
    const QList<TovelTreeNode> ascending = TovelTreeBuilder::build(notes, folders, NoteSortOrder::nameAscending);
    const QList<TovelTreeNode> descending = TovelTreeBuilder::build(notes, folders, NoteSortOrder::nameDescending);
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.json")));
    QStringList expanded;
    expandEveryFolder(expanded, ascending);
    preferences.setValue(OutlineSidebarCoordinator::expansionPreferenceKey(QStringLiteral("bench")), expanded);
    OutlineSidebarInputs inputs;
    inputs.expansionKey = QStringLiteral("bench");
    inputs.nodes = ascending;
    TovelOutlineSidebar tree(preferences, inputs);
    tree.resize(280, 800);
    tree.show();
    QCoreApplication::processEvents();
    double longestMs = 0;
    double updateMs = 0;
    double rebuildMs = 0;
    bool reversed = false;
    for (auto _ : state) {
        reversed = !reversed;
        inputs.nodes = reversed ? descending : ascending;
        QElapsedTimer timer;
        timer.start();
        tree.updateInputs(inputs);
        updateMs = std::max(updateMs, double(timer.nsecsElapsed()) / 1e6);
        // The view lays the rows out on its next turn: part of the same frame.
        QCoreApplication::processEvents();
        longestMs = std::max(longestMs, double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(tree.outlineModel().rowCount());
    }
    {
        // The reference, after the timed loop: the rows made again for the whole tree and the
        // folders opened again.
        OutlineTreeModel rebuilt;
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&rebuilt);
        view.resize(280, 800);
        QElapsedTimer timer;
        timer.start();
        rebuilt.reset(descending);
        for (const QString &id : std::as_const(expanded))
            view.expand(rebuilt.indexOf(id));
        view.show();
        QCoreApplication::processEvents();
        rebuildMs = double(timer.nsecsElapsed()) / 1e6;
    }
    const double target = noteCount > 15000 ? 32 : 16;
    state.counters["longest_ms"] = longestMs;
    state.counters["rows_moved_ms"] = updateMs;
    state.counters["rebuild_reference_ms"] = rebuildMs;
    state.counters["target_ms"] = target;
    state.counters["ratio"] = longestMs / target;
    state.SetLabel(QStringLiteral("%1 folders open").arg(expanded.size()).toStdString());
}

// A vault of `noteCount` notes in `folderCount` folders opened as the window does it: the sidebar
// takes the listed placeholders' tree under the vault's key (a few folders open from last time),
// then the tree of the notes as read, the same rows with new notes. Each step is timed with the
// view's next turn, where it lays the rows out. Target: 32 ms of the window's thread per step at
// 50,000 notes. The reference, in the same run, is Qt's own item model and tree view filled with
// the placeholders' tree and the same folders opened.
void BM_SidebarTakesAnOpenedVault(benchmark::State &state)
{
    const int noteCount = int(state.range(0));
    const QList<TovelNote> read = notesIn(noteCount, int(state.range(1)));
    QList<TovelNote> listed;
    listed.reserve(read.size());
    for (const TovelNote &note : read)
        listed.append(TovelNote(note.id(), note.fileUrl, {}, QString(), note.loadedModificationDate));
    const QStringList folders = folderPaths(read);
    const QList<TovelTreeNode> placeholders = TovelTreeBuilder::build(listed, folders);
    const QList<TovelTreeNode> readTree = TovelTreeBuilder::build(read, folders);
    QStringList open;
    for (const TovelTreeNode &node : placeholders) {
        if (node.isFolder() && open.size() < 3)
            open.append(node.id());
    }
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.json")));
    preferences.setValue(OutlineSidebarCoordinator::expansionPreferenceKey(QStringLiteral("bench")), open);
    const auto timed = [](const std::function<void()> &step) {
        QElapsedTimer timer;
        timer.start();
        step();
        QCoreApplication::processEvents();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    double placeholdersMs = 0;
    double readMs = 0;
    double longestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OutlineSidebarInputs inputs;
        inputs.expansionKey = QStringLiteral("none");
        auto tree = std::make_unique<TovelOutlineSidebar>(preferences, inputs);
        tree->resize(280, 800);
        tree->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        inputs.expansionKey = QStringLiteral("bench");
        inputs.nodes = placeholders;
        const double first = timed([&] { tree->updateInputs(inputs); });
        inputs.nodes = readTree;
        const double second = timed([&] { tree->updateInputs(inputs); });
        placeholdersMs += first;
        readMs += second;
        longestMs = std::max({longestMs, first, second});
        state.PauseTiming();
        if (!tree->isExpanded(tree->outlineModel().indexOf(open.first())))
            state.SkipWithError("the stored folders were not opened again");
        tree.reset();
        state.ResumeTiming();
    }
    double referenceMs = 0;
    {
        QStandardItemModel model;
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(280, 800);
        view.show();
        QCoreApplication::processEvents();
        referenceMs = timed([&] {
            fill(model.invisibleRootItem(), placeholders);
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex index = model.index(row, 0);
                if (open.contains(index.data(Qt::UserRole).toString()))
                    view.expand(index);
            }
        });
    }
    state.counters["placeholders_ms"] = placeholdersMs / double(state.iterations());
    state.counters["read_ms"] = readMs / double(state.iterations());
    state.counters["longest_ms"] = longestMs;
    state.counters["qt_reference_ms"] = referenceMs;
    state.counters["ratio_to_qt"] = placeholdersMs / double(state.iterations()) / referenceMs;
    state.counters["target_ms"] = 32;
    state.SetLabel(QStringLiteral("%1 notes, %2 folders").arg(noteCount).arg(folders.size()).toStdString());
}

} // namespace

BENCHMARK(BM_SidebarTakesAnOpenedVault)->Args({50000, 5000})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SidebarSortedAgain)->Args({15000, 0})->Args({50000, 0})->Args({50000, 5000})->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SidebarRebuildAfterANoteIsAdded)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidebarRebuildQtReference)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
