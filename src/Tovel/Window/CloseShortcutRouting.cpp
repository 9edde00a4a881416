/*
 * Decides whether the close command closes a tab or the window, and keeps the Close items in step
 * with that decision. The installer widget waits until it sits in a visible window, then attaches
 * one responder there. Running the command and validating the items both ask the same rule with
 * the tab state read at that moment, so title and effect agree. A store change to the selection or
 * the tabs triggers a new validation.
 */
#include "Tovel/Window/CloseShortcutRouting.h"

#include "TovelCore/Navigation/CloseShortcutRule.h"
#include "TovelStore/VaultStore.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

CloseShortcutRule::Action ruleAction(const CloseShortcutRouting::State &state)
{
    // Without a state function the rule sees no selection and no open tabs.
    const CloseShortcutRouting::TabState now = state ? state() : CloseShortcutRouting::TabState{};
    return CloseShortcutRule::action(now.selected, now.openTabs);
}

// Walks submenus too, and lists an action once even when it is found in both the menu bar and the
// window's own actions.
void collectItems(const QList<QAction *> &actions, QList<QAction *> &into)
{
    for (QAction *action : actions) {
        if (!into.contains(action))
            into.append(action);
        if (QMenu *menu = action->menu())
            collectItems(menu->actions(), into);
    }
}

} // namespace

namespace CloseShortcutRouting {

CloseShortcutResponder *install(QWidget *window, State state, CloseTab closeTab)
{
    // The window's content: its children other than windows of their own.
    const bool hasContent = window && !window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
    if (!hasContent)
        return nullptr;
    // The functions passed in are dropped in this case, so several installers in one window share
    // the first one's responder.
    if (auto *existing = qobject_cast<CloseShortcutResponder *>(CommandRouter::windowResponder(window)))
        return existing;
    auto *responder = new CloseShortcutResponder(std::move(state), std::move(closeTab), window);
    // Owned by the window: it goes when the window goes, and is no widget, so it sits in no layout.
    responder->setParent(window);
    CommandRouter::setWindowResponder(window, responder);
    return responder;
}

} // namespace CloseShortcutRouting

CloseShortcutResponder::CloseShortcutResponder(CloseShortcutRouting::State state, CloseShortcutRouting::CloseTab closeTab, QWidget *window)
    : m_state(std::move(state)), m_closeTab(std::move(closeTab)), m_window(window)
{
}

bool CloseShortcutResponder::respondToCommand(const QString &name, const QVariant &)
{
    // False leaves other commands unhandled here; a close command counts as handled whatever it
    // ends up closing.
    if (name != command)
        return false;
    performClose();
    return true;
}

void CloseShortcutResponder::performClose()
{
    const CloseShortcutRule::Action action = ruleAction(m_state);
    // When the rule asks for a tab, the window stays open even if no tab closer was given.
    if (action.kind == CloseShortcutRule::Action::Kind::closeTab) {
        if (m_closeTab)
            m_closeTab(action.noteID);
        return;
    }
    if (m_window)
        m_window->close();
}

bool CloseShortcutResponder::validateMenuItem(QAction *item) const
{
    if (CommandRouter::actionCommand(item) != command)
        return true;
    // The title is set before the enabled answer is worked out, so a disabled item is retitled as
    // well.
    item->setText(CloseShortcutRule::menuTitle(ruleAction(m_state)));
    if (!m_window)
        return true;
    return m_window->windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

void CloseShortcutResponder::validateWindowItems() const
{
    if (!m_window)
        return;
    QList<QAction *> items;
    if (const QMenuBar *bar = m_window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly))
        collectItems(bar->actions(), items);
    collectItems(m_window->actions(), items);
    for (QAction *item : std::as_const(items)) {
        if (CommandRouter::actionCommand(item) == command)
            item->setEnabled(validateMenuItem(item));
    }
}

CloseShortcutInstaller::CloseShortcutInstaller(VaultStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        if ((prop == VaultStore::Prop::selectedNoteID || prop == VaultStore::Prop::openTabs) && m_responder)
            m_responder->validateWindowItems();
    });
    // Covers a parent already in a shown window, since events sent during the base constructor do
    // not reach this class's handler.
    installIfInWindow();
}

bool CloseShortcutInstaller::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A parent change is reported only to the widget that was moved; the show event catches the
    // case where an ancestor was put into the window instead.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        installIfInWindow();
    return handled;
}

void CloseShortcutInstaller::installIfInWindow()
{
    QWidget *top = window();
    // A parentless stretch of content being put together is no window yet; a shown window is.
    if (top == this || !top->isVisible())
        return;
    VaultStore *store = &m_store;
    // The responder belongs to the window and may outlive the store, so its functions hold the
    // store weakly: they then report no tabs and close nothing.
    QPointer<VaultStore> guarded(store);
    m_responder = CloseShortcutRouting::install(
        top,
        [guarded]() -> CloseShortcutRouting::TabState {
            if (!guarded)
                return {};
            return {guarded->selectedNoteID(), guarded->openTabs()};
        },
        [guarded](const QString &id) {
            if (guarded)
                guarded->closeTab(id);
        });
    // Titles the items at once instead of waiting for the first store change.
    if (m_responder)
        m_responder->validateWindowItems();
}
