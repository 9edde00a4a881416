#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class OverlayKeys;
class OverlayPanelSurface;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class VaultStore;

// One destination of the move-note panel: a tray for the top of the vault, a folder otherwise,
// and the destination's title on one line, cut at its end when it does not fit.
class MoveNoteRow : public QAbstractButton {
    Q_OBJECT
public:
    MoveNoteRow(const QString &destination, QWidget *parent = nullptr);

    const QString &destination() const { return m_destination; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // "Top of Vault" or the folder path.
    QString title() const;
    // The title as it fits the row now.
    QString shownTitle() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF titleRect() const;

    QString m_destination;
    bool m_highlighted = false;
};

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
    QStringList destinations() const;
    QString query() const;
    int highlightedIndex() const { return m_highlightedIndex; }

    QLineEdit *field() const { return m_field; }
    // The line shown instead of rows; hidden while there are rows.
    QLabel *emptyText() const { return m_empty; }
    QList<MoveNoteRow *> rows() const { return m_rows; }
    OverlayPanelSurface *surface() const { return m_surface; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void commit(std::optional<QString> destination);
    void moveHighlight(int step);
    void setHighlightedIndex(int index);
    void scheduleRefresh();
    void refresh();
    void applyColours();

    VaultStore &m_store;
    int m_highlightedIndex = 0;
    bool m_refreshQueued = false;
    OverlayPanelSurface *m_surface;
    QLineEdit *m_field;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<MoveNoteRow *> m_rows;
    OverlayKeys *m_keys;
};
