/*
 * Passes formatting and selection counts from an editor to observers in two independent streams.
 * Each stream drops a report equal to its last request, otherwise stores it and queues a step that
 * publishes it and emits the signals. The steps hold a QPointer, so one that outlives the state
 * does nothing.
 */
#include "TovelEditorKit/EditorFormattingState.h"

#include "TovelCore/Support/Scheduler.h"

#include <QPointer>

EditorFormattingState::EditorFormattingState(Scheduler &mainQueue, QObject *parent) : QObject(parent), m_mainQueue(mainQueue) {}

void EditorFormattingState::report(const std::optional<BlockFormat> &block, const InlineFormattingSelection &inlineSelection)
{
    if (m_hasRequest && m_requested == block && m_requestedInline == inlineSelection)
        return;
    m_hasRequest = true;
    m_requested = block;
    m_requestedInline = inlineSelection;
    const qint64 revision = ++m_revision;
    QPointer<EditorFormattingState> state(this);
    m_mainQueue.schedule(0, [state, block, inlineSelection, revision] {
        // Each accepted report raises the revision: if 4 and 5 are both queued, only 5 publishes.
        if (!state || state->m_revision != revision)
            return;
        if (state->m_block == block && state->m_inline == inlineSelection)
            return;
        // Both are assigned, block first, even when only one differs.
        emit state->objectWillChange();
        state->m_block = block;
        emit state->blockChanged();
        emit state->objectWillChange();
        state->m_inline = inlineSelection;
        emit state->inlineChanged();
    });
}

void EditorFormattingState::reportSelection(const std::optional<SelectionCount> &count)
{
    if (m_hasSelectionRequest && m_requestedSelection == count)
        return;
    m_hasSelectionRequest = true;
    m_requestedSelection = count;
    QPointer<EditorFormattingState> state(this);
    m_mainQueue.schedule(0, [state, count] {
        // Values are compared here instead of revisions. After reports A, B, A, the first step
        // publishes A and the other two do nothing.
        if (!state || state->m_requestedSelection != count || state->m_selection == count)
            return;
        emit state->objectWillChange();
        state->m_selection = count;
        emit state->selectionChanged();
    });
}
