#pragma once

#include "TovelStore/VaultStore.h"

#include <QWidget>
#include <functional>

class MiddleElidedLabel;
class QLabel;
class QMenu;
class QToolButton;

// One recent vault in the launcher: its folder name and shown path, marked when its disk is not
// connected; a click opens it, the cross and the context menu forget it.
class RecentVaultRow : public QWidget {
public:
    RecentVaultRow(const VaultStore::RecentVault &recent, QWidget *parent = nullptr);

    const VaultStore::RecentVault &recent() const { return m_recent; }
    bool isHighlighted() const { return m_highlighted; }
    bool showsFocus() const { return m_showsFocus; }
    void setHighlighted(bool highlighted);
    void setShowsFocus(bool showsFocus);

    std::function<void()> action;
    std::function<void()> onRemove;
    std::function<void(bool)> onHover;

    // The views that say what the row shows.
    QLabel *symbol() const { return m_symbol; }
    QLabel *name() const { return m_name; }
    MiddleElidedLabel *path() const { return m_path; }
    // "·" and "Not connected"; absent for an available vault.
    QLabel *notConnected() const { return m_notConnected; }
    QToolButton *removeButton() const { return m_remove; }
    // The ring's colour; absent unless the row is highlighted while the keyboard is in the list.
    std::optional<QColor> ringColour() const;

    // The row's context menu, owned by the caller.
    QMenu *makeContextMenu(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    VaultStore::RecentVault m_recent;
    bool m_highlighted = false;
    bool m_showsFocus = false;
    bool m_pressed = false;
    QLabel *m_symbol = nullptr;
    QLabel *m_name = nullptr;
    MiddleElidedLabel *m_path = nullptr;
    QLabel *m_notConnected = nullptr;
    QToolButton *m_remove = nullptr;
};
