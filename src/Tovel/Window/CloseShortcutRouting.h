#pragma once

#include "Tovel/CommandRouter.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class CloseShortcutResponder;
class VaultStore;

namespace CloseShortcutRouting {

struct TabState {
    std::optional<QString> selected;
    QStringList openTabs;
};
using State = std::function<TabState()>;
using CloseTab = std::function<void(const QString &id)>;

// Puts a responder in front of the window, once: a window that has one keeps it, with the
// functions of the first installation. Null (nothing installed) for a window without content.
CloseShortcutResponder *install(QWidget *window, State state, CloseTab closeTab);

} // namespace CloseShortcutRouting

// Stands between a window's content and the window for "performClose:": it closes the selected
// tab while several tabs are open and the window otherwise, and titles the Close item to match.
// The window owns it (as a child object); it knows the window only weakly.
class CloseShortcutResponder : public QObject, public CommandResponder {
    Q_OBJECT
public:
    static inline const QString command = QStringLiteral("performClose:");

    bool respondToCommand(const QString &name, const QVariant &payload) override;
    void performClose();
    // Menu validation: titles a "performClose:" item "Close Tab" or "Close" and answers whether it
    // is enabled (while the window has a close button); any other item is enabled.
    bool validateMenuItem(QAction *item) const;
    // Validates, and enables or disables, the Close items of the window's menu bar and actions.
    void validateWindowItems() const;

    QWidget *window() const { return m_window; }

private:
    CloseShortcutResponder(CloseShortcutRouting::State state, CloseShortcutRouting::CloseTab closeTab, QWidget *window);
    friend CloseShortcutResponder *CloseShortcutRouting::install(QWidget *, CloseShortcutRouting::State, CloseShortcutRouting::CloseTab);

    CloseShortcutRouting::State m_state;
    CloseShortcutRouting::CloseTab m_closeTab;
    QPointer<QWidget> m_window;
};

// An invisible widget of the main window's content: once it is inside a window it installs the
// close routing there, bound to the store, and has the Close item retitled whenever the selection
// or the tabs change (Qt validates no menu when it opens).
class CloseShortcutInstaller : public QWidget {
    Q_OBJECT
public:
    explicit CloseShortcutInstaller(VaultStore &store, QWidget *parent = nullptr);

    CloseShortcutResponder *responder() const { return m_responder; }

protected:
    bool event(QEvent *event) override;

private:
    void installIfInWindow();

    VaultStore &m_store;
    QPointer<CloseShortcutResponder> m_responder;
};
