#pragma once

#include "TovelCore/Daily/SelectionCount.h"
#include "TovelCore/Editing/BlockFormat.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"

#include <QObject>
#include <functional>
#include <optional>

class Scheduler;

// Where an editor's caret stands, for the formatting controls: the block format, the inline
// formats of the selection and its counts. The text view reports synchronously; what it reports
// is published one turn of the main queue later, only the newest report counts, and a step whose
// values equal the published ones assigns nothing, so observers hear of real changes only.
class EditorFormattingState : public QObject {
    Q_OBJECT
public:
    // Deferred steps run through `mainQueue`, which must outlive the state.
    explicit EditorFormattingState(Scheduler &mainQueue, QObject *parent = nullptr);

    // -- Published
    const std::optional<BlockFormat> &block() const { return m_block; }
    const InlineFormattingSelection &inlineSelection() const { return m_inline; }
    const std::optional<SelectionCount> &selection() const { return m_selection; }

    // -- Requests
    const std::optional<BlockFormat> &requested() const { return m_requested; }
    const InlineFormattingSelection &requestedInline() const { return m_requestedInline; }
    const std::optional<SelectionCount> &requestedSelection() const { return m_requestedSelection; }
    bool hasRequest() const { return m_hasRequest; }
    bool hasSelectionRequest() const { return m_hasSelectionRequest; }
    qint64 revision() const { return m_revision; }

    void report(const std::optional<BlockFormat> &block, const InlineFormattingSelection &inlineSelection);
    void reportSelection(const std::optional<SelectionCount> &count);

    // Restyles the paragraphs of the editor's selection; installed by the editor host.
    std::function<void(BlockFormat)> applyParagraphStyle;

signals:
    // Before any published value changes.
    void objectWillChange();
    void blockChanged();
    void inlineChanged();
    void selectionChanged();

private:
    Scheduler &m_mainQueue;
    std::optional<BlockFormat> m_block;
    InlineFormattingSelection m_inline;
    std::optional<SelectionCount> m_selection;
    InlineFormattingSelection m_requestedInline;
    std::optional<SelectionCount> m_requestedSelection;
    bool m_hasSelectionRequest = false;
    std::optional<BlockFormat> m_requested;
    bool m_hasRequest = false;
    qint64 m_revision = 0;
};
