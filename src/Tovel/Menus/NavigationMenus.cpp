/*
 * Builds the View, Window and Help items and keeps their titles and enabling in step with the
 * store. Most items call the store directly; refresh() then reads the store back to choose between
 * titles such as Hide and Show. The link items depend on the caret, so they are also brought up to
 * date when the View menu opens and, through an event filter on the application, just before one
 * of their shortcuts is matched. Showing the main window and opening the help page go through the
 * MenuShell, with fallbacks for what it leaves unset.
 */
#include "Tovel/Menus/NavigationMenus.h"

#include "Tovel/AppWindows.h"
#include "Tovel/Menus/TovelDiagnostics.h"
#include "Tovel/TovelAppDelegate.h"
#include "Tovel/TovelCommands.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelCore/Url/TovelLinks.h"
#include "TovelStore/VaultStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>

namespace {

// FormatMenu::refresh() reads this same key through a literal of its own, so a change here must be
// made there too.
const QString markdownSyntaxKey = QStringLiteral("TovelShowMarkdownSyntax");
const QString formattingBarKey = QStringLiteral("TovelShowFormattingBar");

} // namespace

NavigationMenus::NavigationMenus(TovelCommands &commands, VaultStore &store, QMenu *view, QMenu *window, QMenu *help)
    : QObject(&commands), m_commands(commands), m_store(store)
{
    // The lambdas keep a copy of this pointer long after the constructor returns, so the store
    // must outlive this object.
    VaultStore *s = &store;
    connect(commands.add(view, QStringLiteral("goBack"), QStringLiteral("Back")), &QAction::triggered, this, [s] { s->goBack(); });
    connect(commands.add(view, QStringLiteral("goForward"), QStringLiteral("Forward")), &QAction::triggered, this, [s] { s->goForward(); });
    view->addSeparator();
    // Shares its keys with the table's new row, which is disabled while a link is under the caret.
    QAction *openLink = commands.add(view, QStringLiteral("openLink"), QStringLiteral("Open Link"));
    connect(openLink, &QAction::triggered, this, [s] { s->openLinkUnderCaret(); });
    connect(commands.add(view, QStringLiteral("nextLinkedNote"), QStringLiteral("Next Linked Note")), &QAction::triggered, this,
            [s] { s->stepLinkedNote(LinkNavigation::Direction::forward); });
    connect(commands.add(view, QStringLiteral("previousLinkedNote"), QStringLiteral("Previous Linked Note")), &QAction::triggered, this,
            [s] { s->stepLinkedNote(LinkNavigation::Direction::backward); });
    view->addSeparator();
    // Added without a title, like the other items whose wording follows a state: refresh() must
    // run before the menu is shown.
    connect(commands.add(view, QStringLiteral("toggleSidebar"), QString()), &QAction::triggered, this, [s] { s->toggleSidebar(); });
    connect(commands.add(view, QStringLiteral("searchVault"), QStringLiteral("Search Vault")), &QAction::triggered, this,
            [s] { s->setOverlay(VaultStore::Overlay::switcher); });
    connect(commands.add(view, QStringLiteral("searchAllNotes"), QStringLiteral("Search All Notes")), &QAction::triggered, this, [s] {
        // Set first, so that the overlay already finds the flag when it is opened.
        s->setOverlayStartsDeep(true);
        s->setOverlay(VaultStore::Overlay::switcher);
    });
    const struct {
        const char *name, *title;
        EditorViewMode mode;
    } modes[] = {{"writeMode", "Write", EditorViewMode::write}, {"readMode", "Read", EditorViewMode::read},
                 {"sourceMode", "Source", EditorViewMode::source}};
    for (const auto &entry : modes) {
        // Copied out of the local table, which is gone by the time the lambda runs.
        const EditorViewMode mode = entry.mode;
        connect(commands.add(view, QString::fromLatin1(entry.name), QString::fromLatin1(entry.title)), &QAction::triggered, this,
                [this, mode] { setMode(mode); });
    }
    connect(commands.add(view, QStringLiteral("markdownSyntax"), QString()), &QAction::triggered, this, [s] {
        // An unset preference counts as off, so the first use writes true. refresh() must assume
        // the same default, or the title would name the wrong action.
        s->defaults().setValue(markdownSyntaxKey, !s->defaults().boolValue(markdownSyntaxKey).value_or(false));
    });
    connect(commands.add(view, QStringLiteral("formattingBar"), QString()), &QAction::triggered, this, [s] {
        // Here an unset preference counts as shown, so the first use writes false and hides the
        // bar.
        const bool shown = !s->defaults().boolValue(formattingBarKey).value_or(true);
        s->defaults().setValue(formattingBarKey, shown);
        // The preference and the store each hold this value, so both are told.
        s->setShowFormattingBar(shown);
    });
    connect(commands.add(view, QStringLiteral("toggleInspector"), QString()), &QAction::triggered, this, [s] { s->toggleInspector(); });
    connect(commands.add(view, QStringLiteral("toggleGraph"), QString()), &QAction::triggered, this, [s] { s->toggleGraph(); });
    connect(commands.add(view, QStringLiteral("explore"), QString()), &QAction::triggered, this, [s] { s->toggleExplore(); });

    connect(commands.add(window, QStringLiteral("mainWindow"), QStringLiteral("Tovel")), &QAction::triggered, this,
            &NavigationMenus::showMainWindow);

    connect(commands.add(help, QStringLiteral("help"), QStringLiteral("Tovel Help")), &QAction::triggered, this, [this] {
        const QUrl url(TovelLinks::help, QUrl::StrictMode);
        // A text such as "help/index" parses as a valid relative URL, so the scheme is checked as
        // well; without one nothing is opened.
        if (!url.isValid() || url.scheme().isEmpty())
            return;
        if (m_commands.shell().openUrl)
            m_commands.shell().openUrl(url);
        else
            QDesktopServices::openUrl(url);
    });
    connect(commands.add(help, QStringLiteral("canvasShortcuts"), QStringLiteral("Canvas Shortcuts")), &QAction::triggered, this,
            [] { AppSignals::instance().post(AppSignals::showCanvasShortcutsName); });
    help->addSeparator();
    connect(commands.add(help, QStringLiteral("saveDiagnostics"), QStringLiteral("Save Diagnostics...")), &QAction::triggered, this,
            [s] { TovelDiagnostics::save(*s); });
    // A menu opened by mouse sends no shortcut event, so the caret is looked at here too.
    connect(view, &QMenu::aboutToShow, this, &NavigationMenus::refreshLinkItems);
    // Before a key reaches the shortcuts, so that the link items are enabled for the caret as it is.
    QCoreApplication::instance()->installEventFilter(this);
}

bool NavigationMenus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence keys(static_cast<QKeyEvent *>(event)->keyCombination());
        // The names are checked against the shortcuts now set on the actions, which are listed
        // even while an action is disabled. One match is enough, because refreshLinkItems()
        // updates all three items.
        for (const char *name : {"openLink", "nextLinkedNote", "previousLinkedNote"}) {
            if (m_commands.action(QString::fromLatin1(name))->shortcuts().contains(keys)) {
                refreshLinkItems();
                break;
            }
        }
    }
    // The event is not consumed: the base class returns false, and the shortcut is matched next.
    return QObject::eventFilter(watched, event);
}

void NavigationMenus::refreshLinkItems()
{
    const auto item = [this](const char *name) { return m_commands.action(QString::fromLatin1(name)); };
    // Open Link is on exactly when Insert Row Below has to be off. FormatMenu asks the store the
    // same question, so only one of the two answers their common keys.
    item("openLink")->setEnabled(m_store.canOpenLinkUnderCaret());
    // One answer serves both directions, so the two stepping items are on or off together.
    item("nextLinkedNote")->setEnabled(m_store.canStepLinkedNote());
    item("previousLinkedNote")->setEnabled(m_store.canStepLinkedNote());
}

void NavigationMenus::setMode(EditorViewMode mode)
{
    // Choosing the mode already in use leaves the store untouched.
    if (m_store.editorMode() != mode)
        m_store.setEditorMode(mode);
}

void NavigationMenus::showMainWindow()
{
    // Stands in when the shell names no windows. It is declared outside the choice so that the
    // reference below stays valid to the end of the method.
    QtAppWindows applicationWindows;
    AppWindows &windows = m_commands.shell().windows ? *m_commands.shell().windows : applicationWindows;
    windows.activate();
    const QList<QWidget *> list = windows.windows();
    // The target is an index into the states but is used on the list, so windowStates() has to
    // give one state per window in the same order.
    const std::optional<qsizetype> target = WindowChoice::raiseTarget(TovelAppDelegate::windowStates(list));
    // With no window to raise, the shell is asked for a new one; if it has no such function,
    // nothing more happens.
    if (!target) {
        if (m_commands.shell().openMainWindow)
            m_commands.shell().openMainWindow();
        return;
    }
    WindowOps::makeKeyAndOrderFront(list.at(*target));
}

void NavigationMenus::refresh()
{
    const bool hasVault = m_store.vault() != nullptr;
    const auto item = [this](const char *name) { return m_commands.action(QString::fromLatin1(name)); };
    const auto titled = [](bool on, const char *hide, const char *show) { return QString::fromLatin1(on ? hide : show); };

    // Back and Forward act on the focused pane, so a split view names it: a pane called "Left"
    // gives "Back in Left". Unsplit, the suffix is empty and the plain titles return.
    const QString pane = m_store.isSplit() ? QStringLiteral(" in ") + m_store.focusedPaneName() : QString();
    item("goBack")->setText(QStringLiteral("Back") + pane);
    item("goForward")->setText(QStringLiteral("Forward") + pane);
    item("goBack")->setEnabled(m_store.canGoBack());
    item("goForward")->setEnabled(m_store.canGoForward());
    refreshLinkItems();

    item("toggleSidebar")->setText(titled(m_store.isSidebarShown(), "Hide Sidebar", "Show Sidebar"));
    const bool syntaxShown = m_store.defaults().boolValue(markdownSyntaxKey).value_or(false);
    item("markdownSyntax")->setText(titled(syntaxShown, "Hide Markdown Syntax", "Show Markdown Syntax"));
    // The same default of true as in the toggle, so an untouched preference offers Hide Formatting
    // Bar.
    const bool barShown = m_store.defaults().boolValue(formattingBarKey).value_or(true);
    item("formattingBar")->setText(titled(barShown, "Hide Formatting Bar", "Show Formatting Bar"));
    item("toggleInspector")->setText(titled(m_store.isInspectorShown(), "Hide Inspector", "Show Inspector"));
    item("toggleGraph")->setText(titled(m_store.isGraphShown(), "Hide Graph", "Show Graph"));
    item("explore")->setText(titled(m_store.isExploring(), "Close Explore", "Explore Graph"));
    // These need nothing but an open vault. Items with a further condition are set one by one, and
    // Tovel, Tovel Help and Canvas Shortcuts are not touched here, so they work without a vault.
    for (const char *name : {"toggleSidebar", "searchVault", "searchAllNotes", "writeMode", "readMode", "sourceMode", "formattingBar",
                             "toggleInspector", "toggleGraph"})
        item(name)->setEnabled(hasVault);
    // Narrower than the mode items: the syntax can be switched only in write mode.
    item("markdownSyntax")->setEnabled(hasVault && m_store.editorMode() == EditorViewMode::write);
    // Opening Explore needs a selected note, but closing it must stay possible after the selection
    // is gone.
    item("explore")->setEnabled(hasVault && (m_store.isExploring() || m_store.selectedNoteID().has_value()));
    item("saveDiagnostics")->setEnabled(hasVault);
}
