/*
 * Keeps undo and redo stacks of closures for a window. registerUndo() appends to m_open when a
 * step is being built, by a group or by run(), and otherwise pushes a step of its own. run()
 * serves both directions: it takes a step from one stack, collects what its closures register as
 * the inverse, and pushes that on the other. m_mode and m_groupDepth decide who may open and close
 * m_open.
 */
#include "Shared/UIComponents/UndoManager.h"

#include <QVariant>
#include <QWidget>

namespace {

const char *const managerProperty = "tovelUndoManager";

} // namespace

UndoManager::UndoManager(QObject *parent) : QObject(parent) {}

UndoManager::~UndoManager() = default;

UndoManager *UndoManager::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    // Only a widget that is its own window is turned away here; a child gets a manager even if its
    // window has not been created yet.
    if (window == widget && !widget->testAttribute(Qt::WA_WState_Created))
        return nullptr;
    // The window's property is the only registry, and the manager is the window's child, so both
    // go with it.
    auto *manager = window->property(managerProperty).value<QPointer<UndoManager>>().data();
    if (!manager) {
        manager = new UndoManager(window);
        window->setProperty(managerProperty, QVariant::fromValue(QPointer<UndoManager>(manager)));
    }
    return manager;
}

bool UndoManager::Step::isLive() const
{
    for (const Entry &entry : entries)
        if (entry.target)
            return true;
    return false;
}

QList<UndoManager::Step> &UndoManager::stackForRegistrations()
{
    return m_mode == Mode::undoing ? m_redo : m_undo;
}

void UndoManager::registerUndo(QObject *target, std::function<void()> step)
{
    if (!target || !step)
        return;
    if (m_open) {
        // No signal yet: the stacks change only when endUndoGrouping() or run() closes the step.
        m_open->entries.append({target, std::move(step)});
        return;
    }
    // A fresh edit: what was undone before can no longer be redone.
    m_redo.clear();
    m_undo.append(Step{{{target, std::move(step)}}, QString()});
    emit changed();
}

void UndoManager::setActionName(const QString &name)
{
    if (m_open) {
        m_open->name = name;
        return;
    }
    QList<Step> &stack = stackForRegistrations();
    if (stack.isEmpty() || stack.last().name == name)
        return;
    stack.last().name = name;
    emit changed();
}

void UndoManager::beginUndoGrouping()
{
    // During an undo or redo only the depth is counted, because m_open already collects the
    // inverse and a new step would discard its entries.
    if (m_groupDepth++ == 0 && m_mode == Mode::normal)
        m_open = Step{};
}

void UndoManager::endUndoGrouping()
{
    // An end without a matching begin is ignored, so the depth cannot go negative.
    if (m_groupDepth == 0)
        return;
    if (--m_groupDepth > 0 || m_mode != Mode::normal || !m_open)
        return;
    Step step = std::move(*m_open);
    m_open.reset();
    // An empty group is no edit, so the redo stack survives it.
    if (step.entries.isEmpty())
        return;
    m_redo.clear();
    m_undo.append(std::move(step));
    emit changed();
}

const UndoManager::Step *UndoManager::liveTop(const QList<Step> &stack)
{
    // Looks past dead steps and leaves the stack as it is; run() is what removes them. The pointer
    // holds only until the stack changes.
    for (qsizetype i = stack.size() - 1; i >= 0; --i)
        if (stack[i].isLive())
            return &stack[i];
    return nullptr;
}

bool UndoManager::canUndo() const
{
    return liveTop(m_undo) != nullptr;
}

bool UndoManager::canRedo() const
{
    return liveTop(m_redo) != nullptr;
}

QString UndoManager::undoActionName() const
{
    const Step *step = liveTop(m_undo);
    return step ? step->name : QString();
}

QString UndoManager::redoActionName() const
{
    const Step *step = liveTop(m_redo);
    return step ? step->name : QString();
}

void UndoManager::undo()
{
    run(m_undo, m_redo, Mode::undoing);
}

void UndoManager::redo()
{
    run(m_redo, m_undo, Mode::redoing);
}

void UndoManager::run(QList<Step> &from, QList<Step> &to, Mode mode)
{
    // A closure cannot start another undo or redo, and neither can run while a group is open.
    if (m_mode != Mode::normal || m_groupDepth > 0)
        return;
    // Uses the same test as liveTop(), so the step that runs is the one whose name was shown.
    while (!from.isEmpty() && !from.last().isLive())
        from.removeLast();
    if (from.isEmpty())
        return;
    const Step step = from.takeLast();
    // The inverse keeps the step's name unless the closures name it themselves.
    m_mode = mode;
    m_open = Step{{}, step.name};
    // Newest first: entries A, B are undone as B, A. Their inverses are registered in that order,
    // so a redo runs A's before B's.
    for (qsizetype i = step.entries.size() - 1; i >= 0; --i)
        if (step.entries[i].target)
            step.entries[i].step();
    Step inverse = std::move(*m_open);
    m_open.reset();
    // Back to normal before changed() is emitted, so a listener may itself call undo() or redo().
    m_mode = Mode::normal;
    if (!inverse.entries.isEmpty())
        to.append(std::move(inverse));
    emit changed();
}

void UndoManager::removeAllActions()
{
    if (m_undo.isEmpty() && m_redo.isEmpty())
        return;
    m_undo.clear();
    m_redo.clear();
    emit changed();
}
