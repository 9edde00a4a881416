#pragma once

#include "TovelCore/Editing/FormatItemTable.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"
#include "TovelEditorKit/FormattingBarButton.h"

#include <QPointer>
#include <QWidget>

class AdaptiveFormattingRow;
class EditorFormattingState;
class EditorInsertMenuButton;
class FormattingBarHint;
class FormattingCapsule;
class QMenu;
class VaultStore;

// The row of formatting commands along the bottom of the editor pane: the user's chosen items in
// their order, the paragraph-style picker where "heading2" stands, and the Insert button. It lights
// the commands that apply at the caret from the pane's formatting state, relighting its buttons in
// place as the state changes, and rebuilds itself when the chosen items change. Commands go to
// the focused editor.
class FormattingBar : public QWidget {
    Q_OBJECT
public:
    // The classic strip's metrics.
    static constexpr int stripHeight = 30;
    static constexpr int stripPadding = 8;
    static constexpr int groupGap = 10;

    FormattingBar(VaultStore &store, EditorFormattingState &state, QWidget *parent = nullptr);

    // Runs an item's command in the focused editor: a block item through the pending block
    // format, an inline item through the pending inline item.
    static void dispatch(FormatItem item);
    // What an item's button shows of the state: block items are on or off, never mixed.
    static FormattingPresence presence(FormatItem item, const EditorFormattingState &state);
    // The tooltip: the title, then the keys in the desktop's notation ("Bold Ctrl+B").
    static QString help(FormatItem item);
    // A hint in the menu bar's notation ("⌃⌘B") in the desktop's ("Meta+Ctrl+B").
    static QString shownKeys(const QString &hint);
    // "Meta+Ctrl+B hides this bar".
    static QString hintText();

    FormattingCapsule *capsule() const { return m_capsule; }
    // The classic strip's row; null with the floating presentation.
    AdaptiveFormattingRow *strip() const { return m_strip; }
    // The full row of buttons, whichever presentation holds it.
    QWidget *expandedRow() const { return m_expanded; }
    FormattingBarHint *hint() const { return m_hint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void rebuild();
    void followState();
    QWidget *makeExpandedRow();
    QWidget *makePicker();
    QWidget *makeButton(FormatItem item);
    EditorInsertMenuButton *makeInsertButton();
    void addStyleEntries(QMenu *menu);
    void addActionEntries(QMenu *menu);
    bool hasPicker() const;

    VaultStore &m_store;
    QPointer<EditorFormattingState> m_state;
    QList<FormatItem> m_items;
    // Every button made since the last rebuild, with its item, to relight in place.
    QList<std::pair<QPointer<FormattingBarButton>, FormatItem>> m_buttons;
    FormattingCapsule *m_capsule = nullptr;
    AdaptiveFormattingRow *m_strip = nullptr;
    QWidget *m_expanded = nullptr;
    FormattingBarHint *m_hint = nullptr;
};
