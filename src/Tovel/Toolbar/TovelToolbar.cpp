/*
 * Builds the toolbar's items once, in the constructor, and from then on re-reads the store into
 * them. Clicks call store operations; when the store reports a change to one of the listed
 * properties, refresh updates states, tooltips, visibility and the window title together. It uses
 * the item pointers without checking them, so it may first run only when all of them are made. The
 * recent-notes menu stands apart: it is built anew for each secondary click on the back/forward
 * group.
 */
#include "Tovel/Toolbar/TovelToolbar.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/ShortcutTable.h"
#include "Tovel/Toolbar/EditorModeControl.h"
#include "Tovel/Toolbar/TovelCreationMenu.h"
#include "Tovel/Toolbar/TovelRecentNotesMenu.h"
#include "Tovel/Toolbar/TovelToolbarSearch.h"
#include "Tovel/Toolbar/TovelToolbarToggle.h"
#include "Tovel/Toolbar/TovelWindowTitle.h"
#include "TovelStore/VaultStore.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

QString shortcut(const char *command)
{
    return ShortcutTable::text(QString::fromLatin1(command));
}

QToolButton *iconButton(const QString &symbol, const QString &label, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(symbol);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(SymbolIcon::named(symbol).icon(ZanthTheme::textSecondary().resolved()));
    button->setIconSize(QSize(16, 16));
    // The text is not drawn, as a tool button shows only its icon by default, but the creation
    // button takes its tooltip from it.
    button->setText(label);
    button->setAccessibleName(label);
    return button;
}

// Groups widgets into a single toolbar item without gaps. Inside the box each one can be hidden
// with its own setVisible, which does not hold for a widget added to the toolbar directly.
QWidget *row(QWidget *parent, const QList<QWidget *> &items)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *item : items) {
        item->setParent(box);
        layout->addWidget(item);
    }
    return box;
}

QWidget *spacer(QWidget *parent)
{
    auto *space = new QWidget(parent);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}

} // namespace

// The back/forward pair; a secondary click anywhere on it, disabled buttons included, opens the
// recent notes.
class TovelToolbar::NavigationGroup : public QWidget {
public:
    NavigationGroup(TovelToolbar *toolbar, QWidget *parent) : QWidget(parent), m_toolbar(toolbar) {}

    // A disabled button drops the event before it could reach the group, so the group watches its
    // buttons.
    void watch(QWidget *button) { button->installEventFilter(this); }

protected:
    // Reached by clicks on the group outside its buttons; those on a button are taken by
    // eventFilter.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        m_toolbar->popUpRecentMenu(event->globalPos());
        event->accept();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            m_toolbar->popUpRecentMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            event->accept();
            // Together with the accept above, this stops Qt from offering the event to the group
            // next, where contextMenuEvent would open the menu a second time.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    TovelToolbar *m_toolbar;
};

TovelToolbar::TovelToolbar(VaultStore &store, QWidget *parent) : QToolBar(parent), m_store(store), m_storeGuard(&store)
{
    setObjectName(QStringLiteral("TovelToolbar"));
    setMovable(false);
    setFloatable(false);
    // Keeps the event from reaching the main window, whose own context menu offers to hide
    // toolbars.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    VaultStore *s = &store;
    m_sidebar = new TovelToolbarToggle(QStringLiteral("sidebar.left"), [s] { s->toggleSidebar(); }, this);
    addWidget(m_sidebar);

    auto *navigation = new NavigationGroup(this, this);
    auto *pair = new QHBoxLayout(navigation);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(0);
    m_back = iconButton(QStringLiteral("chevron.left"), QStringLiteral("Back"), navigation);
    m_forward = iconButton(QStringLiteral("chevron.right"), QStringLiteral("Forward"), navigation);
    pair->addWidget(m_back);
    pair->addWidget(m_forward);
    navigation->watch(m_back);
    navigation->watch(m_forward);
    connect(m_back, &QToolButton::clicked, this, [s] { s->goBack(); });
    connect(m_forward, &QToolButton::clicked, this, [s] { s->goForward(); });
    m_navigation = navigation;
    addWidget(m_navigation);

    // This spacer and the one after the mode control share the spare width, which holds the
    // creation button and the mode control between the two ends.
    addWidget(spacer(this));
    m_creation = iconButton(QStringLiteral("plus"), QStringLiteral("New Note, Canvas, or Command"), this);
    m_creation->setToolTip(m_creation->text());
    // A press opens the menu at once; the button has no click action of its own.
    m_creation->setPopupMode(QToolButton::InstantPopup);
    auto *creationMenu = new QMenu(m_creation);
    // Refilled before each opening, so the items match the folder, selection and templates of that
    // moment.
    connect(creationMenu, &QMenu::aboutToShow, this, [this, creationMenu] { TovelCreationMenu::fill(m_store, *creationMenu); });
    TovelCreationMenu::fill(m_store, *creationMenu);
    m_creation->setMenu(creationMenu);
    addWidget(m_creation);
    m_mode = new EditorModeControl(store, this);
    // Qt shows and hides a widget added to a toolbar through the action returned here, so refresh
    // uses that action and not the widget.
    m_modeItem = addWidget(m_mode);
    addWidget(spacer(this));

    m_search = new TovelToolbarSearch(store, this);
    addWidget(m_search);
    m_focus = new TovelToolbarToggle(QStringLiteral("rays"), [s] { s->toggleFocus(); }, this);
    m_graph = new TovelToolbarToggle(QStringLiteral("point.3.connected.trianglepath.dotted"), [s] { s->toggleGraph(); }, this);
    m_inspector = new TovelToolbarToggle(QStringLiteral("sidebar.right"), [s] { s->toggleInspector(); }, this);
    addWidget(row(this, {m_focus, m_graph, m_inspector}));

    connect(&store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        using P = VaultStore::Prop;
        // Lists the properties that the controls and the title depend on. A control that starts to
        // read another one needs it added here, or it stays out of date until a listed one
        // changes.
        switch (prop) {
        case P::vault:
        case P::notes:
        case P::notesByID:
        case P::notesRevision:
        case P::selectedNoteID:
        case P::historyRevision:
        case P::isSplit:
        case P::focusedPane:
        case P::editorMode:
        case P::overlay:
        case P::isFocusing:
        case P::isSidebarShown:
        case P::isGraphShown:
        case P::isInspectorShown:
        // The window title includes a board's summary, which a write to the board can change.
        case P::lastCanvasWrite:
            refresh();
            break;
        default:
            break;
        }
    });
    refresh();
}

TovelToolbar::~TovelToolbar()
{
    QWidget *top = window();
    // Goes through the guard and not refreshTitle, because the store may be gone by now and
    // m_store would then refer to nothing. A toolbar that is its own top-level window has no other
    // title to leave.
    if (m_storeGuard && top && top != this)
        top->setWindowTitle(TovelWindowTitle::windowTitle(*m_storeGuard));
}

bool TovelToolbar::shows(QWidget *item) const
{
    // isHidden does not depend on the window being on screen. For the mode control the toolbar
    // action is asked as well, since that is where refresh sets its visibility.
    return item && !item->isHidden() && (item != m_mode || m_modeItem->isVisible());
}

void TovelToolbar::refresh()
{
    const std::optional<TovelNote> selected = m_store.selectedNote();
    // False without a selected note, so the mode control and the focus toggle are then shown.
    const bool canvas = selected && selected->isCanvas();

    m_sidebar->setState(QStringLiteral("Toggle Sidebar (%1)").arg(shortcut("toggleSidebar")), m_store.isSidebarShown());

    const QString pane = m_store.isSplit() ? QStringLiteral(" in ") + m_store.focusedPaneName() : QString();
    // Both values are filled in by one arg call, so a percent sign in the pane's name is not taken
    // for a place marker. With a pane P and a shortcut K the result is "Back in P (K)", or "Back
    // (K)" without a split.
    m_back->setToolTip(QStringLiteral("Back%1 (%2)").arg(pane, shortcut("goBack")));
    m_forward->setToolTip(QStringLiteral("Forward%1 (%2)").arg(pane, shortcut("goForward")));
    m_back->setEnabled(m_store.canGoBack());
    m_forward->setEnabled(m_store.canGoForward());

    m_modeItem->setVisible(!canvas);
    m_mode->refresh();
    m_search->refresh();

    m_focus->setState(QStringLiteral("Focus (%1)").arg(shortcut("toggleFocus")), m_store.isFocusing());
    m_focus->setVisible(!canvas);
    const QString graph = m_store.isGraphShown() ? QStringLiteral("Hide Graph") : QStringLiteral("Show Graph");
    m_graph->setState(QStringLiteral("%1 (%2)").arg(graph, shortcut("toggleGraph")), m_store.isGraphShown());
    const QString inspector = m_store.isInspectorShown() ? QStringLiteral("Hide Inspector") : QStringLiteral("Show Inspector");
    m_inspector->setState(QStringLiteral("%1 (%2)").arg(inspector, shortcut("toggleInspector")), m_store.isInspectorShown());

    refreshTitle();
}

void TovelToolbar::refreshTitle()
{
    if (QWidget *top = window())
        top->setWindowTitle(TovelWindowTitle::windowTitle(m_store));
}

void TovelToolbar::popUpRecentMenu(const QPoint &globalPos)
{
    // Still set only if the last menu has not been deleted yet; the QPointer clears itself when it
    // is.
    if (m_recentMenu)
        m_recentMenu->deleteLater();
    m_recentMenu = TovelRecentNotesMenu::make(m_store, this);
    // popup returns at once, so the menu can't be deleted here and has to delete itself on
    // closing.
    m_recentMenu->setAttribute(Qt::WA_DeleteOnClose);
    m_recentMenu->popup(globalPos);
}

void TovelToolbar::showEvent(QShowEvent *event)
{
    QToolBar::showEvent(event);
    // During construction the toolbar may not be in its final window yet, and the title set then
    // goes to another widget. By the time it is shown, window() gives the real one.
    refreshTitle();
}
