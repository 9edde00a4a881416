#pragma once

#include "Shared/SpecialCharacterKit/SpecialCharactersStrings.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterTile.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class SpecialCharacterStore;
class SpecialCharactersPanelController;
class SpecialCharactersViewState;
class SpecialCharacterEntries;

// The palette's content: a header (set chooser, grid/list switch, set actions), the entries of
// the chosen set in a grid or list, a footer naming the entry under the pointer and, for the
// user's own sets, a row for adding entries. Holds no model: everything is read from the store
// on each change and every change goes through the store or the controller.
class SpecialCharactersView : public QWidget {
    Q_OBJECT
public:
    SpecialCharactersView(SpecialCharacterStore &store, SpecialCharactersViewState &viewState,
                          const SpecialCharactersStrings &strings, SpecialCharactersPanelController &controller,
                          QWidget *parent = nullptr);
    ~SpecialCharactersView() override;

    QComboBox *setChooser() const { return m_chooser; }
    QToolButton *gridButton() const { return m_gridButton; }
    QToolButton *listButton() const { return m_listButton; }
    QToolButton *setActionsButton() const { return m_actionsButton; }
    QMenu *setActionsMenu() const { return m_actionsMenu; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The text of an empty set, shown in place of the entries.
    QLabel *emptyLabel() const { return m_emptyLabel; }
    QLabel *footerName() const { return m_footerName; }
    QLabel *footerCodePoints() const { return m_footerCodePoints; }
    QWidget *footer() const { return m_footer; }
    QWidget *addRow() const { return m_addRow; }
    QLineEdit *addField() const { return m_addField; }
    QToolButton *addButton() const { return m_addButton; }
    QPushButton *addSelectionButton() const { return m_addSelectionButton; }

    // The tiles built for the shown set, in entry order: those near the visible part of a long set.
    QList<SpecialCharacterTile *> tiles() const;
    // The entry position a built tile shows, -1 for anything else.
    int entryIndex(const QWidget *tile) const;
    // The menu of the entry at `index` (the caller owns it); null outside the entries.
    QMenu *makeContextMenu(int index, QWidget *parent = nullptr);

    const std::optional<QString> &dragging() const { return m_dragging; }

    QSize minimumSizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildFooter();
    void buildAddRow();
    void rebuildChooser();
    void refresh();
    void updateFooter();
    void updateVisibleArea();
    void updateAddButton();
    void addTyped();
    void addAsOne();
    QString selectedID() const;

    SpecialCharacterStore &m_store;
    SpecialCharactersViewState &m_viewState;
    SpecialCharactersStrings m_strings;
    SpecialCharactersPanelController &m_controller;
    std::optional<QString> m_dragging;

    QComboBox *m_chooser = nullptr;
    QToolButton *m_gridButton = nullptr;
    QToolButton *m_listButton = nullptr;
    QToolButton *m_actionsButton = nullptr;
    QMenu *m_actionsMenu = nullptr;
    QAction *m_renameAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QScrollArea *m_scroll = nullptr;
    SpecialCharacterEntries *m_entries = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QWidget *m_footer = nullptr;
    QLabel *m_footerName = nullptr;
    QLabel *m_footerCodePoints = nullptr;
    QWidget *m_addDivider = nullptr;
    QWidget *m_addRow = nullptr;
    QLineEdit *m_addField = nullptr;
    QToolButton *m_addButton = nullptr;
    QPushButton *m_addSelectionButton = nullptr;
    bool m_updatingChooser = false;
    QString m_shownSetID;
};
