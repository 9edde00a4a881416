#pragma once

#include "TovelStore/VaultStore.h"

#include <QAbstractButton>
#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class OverlayFocusProbeView;
class OverlayKeys;
class OverlayPanelSurface;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class Scheduler;

// One row of the command palette: the command's symbol and title, and its shortcut as a badge
// when it has one. Highlighted, it sits on the palette's highlight colour.
class CommandPaletteRow : public QAbstractButton {
    Q_OBJECT
public:
    CommandPaletteRow(const QString &title, const QString &symbol, const std::optional<QString> &shortcut,
                      QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const std::optional<QString> &shortcut() const { return m_shortcut; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // The badge's rectangle; empty without a shortcut.
    QRectF badgeRect() const;

    QSize sizeHint() const override;

signals:
    // The pointer came onto the row by moving; rows made under a resting pointer stay quiet.
    void pointerEntered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString m_title;
    QString m_symbol;
    std::optional<QString> m_shortcut;
    bool m_highlighted = false;
    bool m_entered = false;
};

// The floating panel that lists nine application commands, narrows them by the text typed into
// its field (the store's overlay query) and runs the chosen one. It closes itself before running
// the command, so a command that opens another overlay finds the palette gone. Built anew each
// time the store's overlay becomes the palette; the highlighted row is its only state.
class CommandPaletteView : public QWidget {
    Q_OBJECT
public:
    struct Command {
        QUuid id;
        QString title;
        QString symbol;
        std::optional<QString> shortcut;
        std::function<void(VaultStore &)> run;
    };

    static constexpr int panelWidth = 560;
    static constexpr qreal cornerRadius = 16;
    static constexpr int headerHeight = 52;
    static constexpr int listMaximumHeight = 300;

    CommandPaletteView(VaultStore &store, Scheduler &scheduler, QWidget *parent = nullptr);

    // The table, made afresh with new ids on every call.
    static QList<Command> commands();
    // The commands whose title holds the query (trimmed of spaces and tabs, in any case), in
    // table order; all of them for a blank query.
    static QList<Command> matches(const QString &query);
    QList<Command> matches() const;
    // Closes the palette and runs the highlighted match; nothing without one.
    void runHighlighted();

    int highlightedIndex() const { return m_highlightedIndex; }
    QLineEdit *field() const { return m_field; }
    QLabel *emptyText() const { return m_empty; }
    QList<CommandPaletteRow *> rows() const { return m_rows; }
    QScrollArea *list() const { return m_scroll; }
    OverlayPanelSurface *surface() const { return m_surface; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void run(const Command &command);
    void moveUp();
    void moveDown();
    void setHighlightedIndex(int index);
    void rebuild();
    void applyColours();
    void focusField(bool focused);

    VaultStore &m_store;
    Scheduler &m_scheduler;
    int m_highlightedIndex = 0;
    OverlayPanelSurface *m_surface;
    QWidget *m_header;
    QLabel *m_symbol;
    QLineEdit *m_field;
    QLabel *m_caption;
    OverlayFocusProbeView *m_probe;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_listWidget;
    QVBoxLayout *m_listLayout;
    QList<CommandPaletteRow *> m_rows;
    QList<Command> m_shownMatches;
    OverlayKeys *m_keys;
};
