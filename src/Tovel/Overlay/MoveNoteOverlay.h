#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class MoveDestinationModel;
class MoveNoteListView;
class OverlayKeys;
class OverlayPanelSurface;
class QLabel;
class QLineEdit;
class VaultStore;

// The floating panel that moves the selected note into another folder from the keyboard: a
// field ("Move to folder") over the folders the note can go to, narrowed by what is typed. Return
// or a click moves the note and closes the panel; Escape closes it. Built anew each time the
// store's overlay becomes the move panel.
class MoveNoteOverlay : public QWidget {
    Q_OBJECT
public:
    explicit MoveNoteOverlay(VaultStore &store, QWidget *parent = nullptr);

    static constexpr qreal panelWidth = 460;
    static constexpr qreal cornerRadius = 16;
    static constexpr int listMaximumHeight = 280;

    // The destinations whose label ("top of vault" for the top level, else the path) contains
    // the query in any case; the order stays the store's.
    static QStringList filtered(const QStringList &destinations, const QString &query);

    std::optional<TovelNote> note() const;
    // The destinations the rows show now.
    const QStringList &destinations() const;
    QString query() const;
    int highlightedIndex() const { return m_highlightedIndex; }

    QLineEdit *field() const { return m_field; }
    // The line shown instead of rows; hidden while there are rows.
    QLabel *emptyText() const { return m_empty; }
    MoveNoteListView *list() const { return m_list; }
    OverlayPanelSurface *surface() const { return m_surface; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void commit(std::optional<QString> destination);
    void moveHighlight(int step);
    void setHighlightedIndex(int index);
    void scheduleRefresh();
    // Reads the note's destinations from the store again, then narrows them.
    void refresh();
    // Narrows the destinations read last by the query.
    void applyQuery();
    void applyColours();

    VaultStore &m_store;
    int m_highlightedIndex = 0;
    bool m_refreshQueued = false;
    QStringList m_all;
    OverlayPanelSurface *m_surface;
    QLineEdit *m_field;
    QLabel *m_empty;
    MoveNoteListView *m_list;
    MoveDestinationModel *m_model;
    OverlayKeys *m_keys;
};
