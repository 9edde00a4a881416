#pragma once

#include "TovelCore/Url/CanvasZoomCommand.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class TovelCommands;
class VaultStore;

// The View menu's settings: the canvas zoom or the editor's text size, focus and typewriter
// modes, folding, the writing goal, the writing aids and the caret's look. Titles, checks and
// enabled states follow the selection, the editor mode and the preferences.
class ViewSettingsMenu : public QObject {
    Q_OBJECT
public:
    ViewSettingsMenu(TovelCommands &commands, VaultStore &store, QMenu *view);

    void refresh();
    QMenu *caretMenu() const { return m_caret; }

    // The caret preferences and their defaults.
    static inline const QString shapeKey = QStringLiteral("TovelCaretShape");
    static inline const QString weightKey = QStringLiteral("TovelCaretWeight");
    static inline const QString blinkKey = QStringLiteral("TovelCaretBlink");
    static inline const QString colourKey = QStringLiteral("TovelCaretColour");

private:
    struct CaretRow {
        QString key;
        QString rawValue;
        QAction *action = nullptr;
    };

    void zoom(CanvasZoomCommand command);
    bool canvasSelected() const;
    double textSize() const;
    void toggle(const QString &key);
    void buildCaretMenu();
    void refreshCaret();
    void nameColours();

    TovelCommands &m_commands;
    VaultStore &m_store;
    QMenu *m_caret = nullptr;
    QList<CaretRow> m_caretRows;
};
