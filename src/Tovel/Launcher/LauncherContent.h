#pragma once

#include "Tovel/Launcher/LauncherViews.h"
#include "Tovel/LauncherKeyboard.h"
#include "Tovel/Themes/ThemeChoice.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class Preferences;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RecentVaultRow;
class ThemeChooser;
class VaultStore;

// The launcher's main column: the three start tiles, the recent vaults and the theme rail. It
// keeps only view state (which region holds the keyboard, the selected tile, the highlighted row)
// and hands every action to the store.
class LauncherContent : public QWidget {
public:
    static inline const QString hasOpenedVaultKey = QStringLiteral("TovelLauncherHasOpenedVault");

    LauncherContent(VaultStore &store, QWidget *parent = nullptr);
    ~LauncherContent() override;

    const LauncherKeyboard::State &keyboard() const { return m_keys; }
    std::optional<LauncherKeyboard::Tile> hoveredTile() const { return m_hoveredTile; }
    bool hasOpenedVault() const;

    ActionCard::State tileState(LauncherKeyboard::Tile tile) const;
    bool handleKey(LauncherKeyboard::Key key);

    ActionCard *card(LauncherKeyboard::Tile tile) const { return m_cards.at(int(tile)); }
    const QList<RecentVaultRow *> &rows() const { return m_rows; }
    // The count beside "Recent vaults"; hidden while the list is empty.
    QLabel *countLabel() const { return m_count; }
    // Which of the list, the empty text and the first-launch card is shown.
    QWidget *recentList() const { return m_list; }
    QScrollArea *recentScroll() const { return m_scroll; }
    QWidget *emptyText() const { return m_empty; }
    QWidget *firstLaunchCard() const { return m_card; }
    ThemeChooser *themeRail() const { return m_rail; }

    // The themes the rail offers for the stored choice: the four, and the custom one only while
    // it is the choice.
    static QList<ThemeChoice> railThemes(const QString &stored);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *startSection();
    QWidget *recentSection();
    QWidget *makeFirstLaunchCard();
    QWidget *themeRow();
    void tileHovered(LauncherKeyboard::Tile tile, bool entering);
    void perform(LauncherKeyboard::Action action);
    void recentsChanged();
    void rebuildRows();
    void refreshStates();
    void refreshSection();

    VaultStore &m_store;
    Preferences &m_preferences;
    LauncherKeyboard::State m_keys;
    std::optional<LauncherKeyboard::Tile> m_hoveredTile;
    qsizetype m_seenCount = -1;
    std::unique_ptr<LauncherKeyboard::Monitor> m_monitor;

    QList<ActionCard *> m_cards;
    QList<RecentVaultRow *> m_rows;
    QLabel *m_count = nullptr;
    QWidget *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_card = nullptr;
    ThemeChooser *m_rail = nullptr;
};
