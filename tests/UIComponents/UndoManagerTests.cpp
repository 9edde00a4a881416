/*
 * Checks undo and redo with a counter whose edits register their own inverses, so undoing an edit
 * passes through the same code and fills the redo stack. The table runs each script on a fresh
 * manager, then compares the value, the flags and the action names. Separate tests cover a target
 * that has been destroyed, and the lookup of a window's manager with its change signal.
 */
#include "Shared/UIComponents/UndoManager.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// A counter edited through undoable steps, each registering its inverse as a real edit would.
struct Counter : QObject {
    // Held by reference, so the manager must outlive the counter.
    UndoManager &undo;
    int value = 0;
    explicit Counter(UndoManager &manager) : undo(manager) {}
    void add(int n, const QString &name = QStringLiteral("Add"))
    {
        value += n;
        // add(2) registers add(-2). Undoing runs that, which brings the value back to 0 and
        // registers add(2) for redo. The counter is passed as the target so that its steps can be
        // dropped once it is gone.
        undo.registerUndo(this, [this, n, name] { add(-n, name); });
        undo.setActionName(name);
    }
};

struct Case {
    const char *name;
    std::function<void(UndoManager &, Counter &)> script;
    int value;
    bool canUndo;
    bool canRedo;
    const char *undoName;
    const char *redoName;
};

TEST(UndoManager, Steps)
{
    const Case cases[] = {
        {"an undo registers its inverse on the redo stack",
         [](UndoManager &m, Counter &c) { c.add(2); m.undo(); }, 0, false, true, "", "Add"},
        {"redo puts the step back on the undo stack",
         [](UndoManager &m, Counter &c) { c.add(2); m.undo(); m.redo(); }, 2, true, false, "Add", ""},
        {"a new edit clears the redo stack",
         [](UndoManager &m, Counter &c) { c.add(2); m.undo(); c.add(5, "Five"); }, 5, true, false, "Five", ""},
        {"a nested group undoes as one step",
         [](UndoManager &m, Counter &c) {
             m.beginUndoGrouping();
             c.add(1);
             m.beginUndoGrouping();
             c.add(10);
             m.endUndoGrouping();
             // The name "Both" is not carried over to redo. The inverses run through add, which
             // names the redo step "Add".
             m.setActionName(QStringLiteral("Both"));
             m.endUndoGrouping();
             m.undo();
         },
         0, false, true, "", "Add"},
        {"an empty group adds no step", [](UndoManager &m, Counter &) { m.beginUndoGrouping(); m.endUndoGrouping(); }, 0,
         false, false, "", ""},
        {"a step that registers nothing cannot be redone",
         [](UndoManager &m, Counter &c) {
             // This edit and its inverse bypass add, so the undo registers nothing and leaves no
             // step or name to redo.
             c.value = 7;
             m.registerUndo(&c, [&c] { c.value = 0; });
             m.setActionName(QStringLiteral("Send to Back"));
             m.undo();
         },
         0, false, false, "", ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        UndoManager manager;
        Counter counter(manager);
        test.script(manager, counter);
        EXPECT_EQ(counter.value, test.value);
        EXPECT_EQ(manager.canUndo(), test.canUndo);
        EXPECT_EQ(manager.canRedo(), test.canRedo);
        EXPECT_EQ(manager.undoActionName(), QString::fromUtf8(test.undoName));
        EXPECT_EQ(manager.redoActionName(), QString::fromUtf8(test.redoName));
    }
}

TEST(UndoManager, StepOfAGoneTargetIsSkipped)
{
    UndoManager manager;
    Counter kept(manager);
    kept.add(1, QStringLiteral("Kept"));
    auto gone = std::make_unique<Counter>(manager);
    gone->add(1, QStringLiteral("Gone"));
    EXPECT_EQ(manager.undoActionName(), QStringLiteral("Gone"));
    // Destroying the target is enough: the name falls back to "Kept" before any undo is run.
    gone.reset();
    EXPECT_EQ(manager.undoActionName(), QStringLiteral("Kept"));
    manager.undo();
    EXPECT_EQ(kept.value, 0);
    EXPECT_FALSE(manager.canUndo());
}

TEST(UndoManager, OnePerWindowAndNoneWithoutOne)
{
    EXPECT_EQ(UndoManager::of(nullptr), nullptr);
    // A widget that has not been shown has no manager yet, unlike the window below, which is shown
    // before the lookup.
    QWidget loose;
    EXPECT_EQ(UndoManager::of(&loose), nullptr);

    QWidget window;
    auto *a = new QWidget(&window);
    auto *b = new QWidget(a);
    window.show();
    UndoManager *manager = UndoManager::of(b);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(UndoManager::of(a), manager);
    EXPECT_EQ(UndoManager::of(&window), manager);

    QWidget other;
    other.show();
    EXPECT_NE(UndoManager::of(&other), manager);

    QSignalSpy changed(manager, &UndoManager::changed);
    Counter counter(*manager);
    counter.add(1);
    // Counts are compared with each other because one edit may signal more than once.
    const int afterEdit = changed.count();
    EXPECT_GT(afterEdit, 0);
    manager->undo();
    EXPECT_GT(changed.count(), afterEdit);
}

} // namespace
