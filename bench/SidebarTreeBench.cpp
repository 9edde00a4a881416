#include "BenchSupport.h"
#include "Tovel/Sidebar/OutlineSidebarCoordinator.h"
#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/TovelTreeNode.h"

#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>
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

} // namespace

BENCHMARK(BM_SidebarRebuildAfterANoteIsAdded)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidebarRebuildQtReference)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
