/*
 * Builds the menus and the actions behind them, and keeps their enabled state, shortcuts and
 * contents in step with the store and the preferences. The constructor makes the empty menus,
 * fills the first three, creates the helpers for the others, and ends with a first refresh(). Each
 * action made by add() is filed under its command name in m_actions, which is how refresh(),
 * attachShortcuts() and the Edit menu find it again. A triggered action calls the store, sends a
 * selector through CommandRouter, or uses another part such as the capture controller. Later
 * changes in the store or the preferences lead back to refresh().
 */
#include "Tovel/TovelCommands.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/CommandValidation.h"
#include "Tovel/Menus/EditMenuAdditions.h"
#include "TovelEditorKit/EditorMenuState.h"
#include "Tovel/Menus/FormatMenu.h"
#include "Tovel/Menus/InsertMenu.h"
#include "Tovel/Menus/NavigationMenus.h"
#include "Tovel/Menus/ViewSettingsMenu.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/SettingsOpener.h"
#include "Tovel/ShortcutTable.h"
#include "TovelCore/Html/ExportFormat.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelCore/Url/CaptureShortcut.h"
#include "TovelStore/VaultStore.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopedValueRollback>

namespace {

// The order here is the order in the menu bar. The titles are also the keys of m_menus, so a
// changed title must be changed in the lookups too, or they yield a null menu.
const QString menuTitles[] = {QStringLiteral("Tovel"), QStringLiteral("File"),  QStringLiteral("Edit"),   QStringLiteral("View"),
                              QStringLiteral("Format"), QStringLiteral("Insert"), QStringLiteral("Window"), QStringLiteral("Help")};

} // namespace

TovelCommands::TovelCommands(VaultStore &store, QuickCaptureController &capture, QObject *parent)
    : QObject(parent), m_store(store), m_capture(capture)
{
    // The menus start without a parent. Until makeMenuBar() gives them one, the destructor has to
    // delete them.
    for (const QString &title : menuTitles) {
        auto *menu = new QMenu(title);
        m_menus.insert(title, menu);
        m_menuOrder.append(menu);
    }
    buildApplicationMenu();
    buildFileMenu();
    buildEditMenu();
    m_editAdditions = new EditMenuAdditions(*this, m_store, m_menus.value(QStringLiteral("Edit")));
    const QString view = QStringLiteral("View");
    m_viewSettings = new ViewSettingsMenu(*this, m_store, m_menus.value(view));
    m_navigation = new NavigationMenus(*this, m_store, m_menus.value(view), m_menus.value(QStringLiteral("Window")),
                                       m_menus.value(QStringLiteral("Help")));
    m_format = new FormatMenu(*this, m_store, EditorMenuState::shared(), m_menus.value(QStringLiteral("Format")));
    m_insert = new InsertMenu(*this, m_store, m_menus.value(QStringLiteral("Insert")));
    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        // Reading the daily notes counts a scan; the count changes no command.
        if (prop != VaultStore::Prop::journalScanCount)
            refresh();
    });
    // Preferences matter here because the Quick Capture shortcut is read from them on each
    // refresh.
    connect(&m_store.defaults(), &Preferences::changed, this, &TovelCommands::refresh);
    // This comes last because refresh() uses m_export, the actions and all five helpers without
    // testing for null.
    refresh();
}

TovelCommands::~TovelCommands()
{
    // Once the bar exists the menus are its children and go when it goes, so deleting them here as
    // well would free them twice.
    if (!m_menuBar)
        qDeleteAll(m_menuOrder);
}

QMenuBar *TovelCommands::makeMenuBar()
{
    // The bar is made on the first call, and later calls return the same one. It has no parent
    // here, so the caller has to place it in a window or otherwise see to its lifetime.
    if (!m_menuBar) {
        m_menuBar = new QMenuBar;
        for (QMenu *menu : std::as_const(m_menuOrder)) {
            // The one-argument setParent() would reset the window flags and the menu would no
            // longer be a popup, so its own flags are passed along. The call is needed because
            // addMenu() does not take ownership.
            menu->setParent(m_menuBar, menu->windowFlags());
            m_menuBar->addMenu(menu);
        }
    }
    return m_menuBar;
}

void TovelCommands::attachShortcuts(QWidget *window)
{
    // An action's shortcut works in a window that holds the action, even one without the menu bar.
    // Only actions registered before this call are attached, so it belongs after construction.
    window->addActions(m_actions.values());
}

QAction *TovelCommands::action(const QString &command) const
{
    // Gives null for a command that was never added, so callers with uncertain names have to test
    // the result.
    return m_actions.value(command);
}

QMenu *TovelCommands::menu(const QString &title) const
{
    return m_menus.value(title);
}

// Makes the action, takes its keys from ShortcutTable and files it under the command name. The
// action belongs to this object and not to the menu, so it survives being taken out of a menu. A
// null menu is allowed and leaves the action registered but not shown. Names must be unique:
// adding one twice replaces the entry, and the first action can no longer be looked up.
QAction *TovelCommands::add(QMenu *menu, const QString &command, const QString &title)
{
    auto *action = new QAction(title, this);
    action->setObjectName(command);
    action->setShortcuts(ShortcutTable::allKeys(command));
    if (menu)
        menu->addAction(action);
    m_actions.insert(command, action);
    return action;
}

void TovelCommands::buildApplicationMenu()
{
    QMenu *menu = m_menus.value(QStringLiteral("Tovel"));
    connect(add(menu, QStringLiteral("about"), QStringLiteral("About Tovel")), &QAction::triggered, this, [] {
        QMessageBox::about(QApplication::activeWindow(), QStringLiteral("About Tovel"),
                           QStringLiteral("Tovel: write and link Markdown notes."));
    });
    menu->addSeparator();
    connect(add(menu, QStringLiteral("settings"), QStringLiteral("Settings...")), &QAction::triggered, this, [] {
        // The settings command itself, not the opener: the opener would find this very item.
        SettingsOpener::showSettingsWindow();
    });
    menu->addSeparator();
    connect(add(menu, QStringLiteral("quit"), QStringLiteral("Quit Tovel")), &QAction::triggered, qApp, &QCoreApplication::quit);
}

void TovelCommands::buildFileMenu()
{
    QMenu *file = m_menus.value(QStringLiteral("File"));
    // The lambdas below run long after this method has returned, so they copy this pointer; a
    // reference to a local would dangle.
    VaultStore *store = &m_store;
    connect(add(file, QStringLiteral("newNote"), QStringLiteral("New Note")), &QAction::triggered, this, &TovelCommands::createNoteInCurrentVault);
    connect(add(file, QStringLiteral("newCanvas"), QStringLiteral("New Canvas...")), &QAction::triggered, store,
            [store] { store->setNewCanvasPromptShown(true); });
    connect(add(file, QStringLiteral("openNote"), QStringLiteral("Open Note...")), &QAction::triggered, this,
            [this] { toggleOverlay(int(VaultStore::Overlay::switcher)); });
    connect(add(file, QStringLiteral("commandPalette"), QStringLiteral("Command Palette")), &QAction::triggered, this,
            [this] { toggleOverlay(int(VaultStore::Overlay::palette)); });
    connect(add(file, QStringLiteral("quickCapture"), QStringLiteral("Quick Capture...")), &QAction::triggered, this, [this] { m_capture.show(); });
    connect(add(file, QStringLiteral("todaysDailyNote"), QStringLiteral("Today's Daily Note")), &QAction::triggered, store,
            [store] { store->openDailyNote(); });
    connect(add(file, QStringLiteral("previousDailyNote"), QStringLiteral("Previous Daily Note")), &QAction::triggered, this,
            [store] { store->stepDailyNote(false); });
    connect(add(file, QStringLiteral("nextDailyNote"), QStringLiteral("Next Daily Note")), &QAction::triggered, this,
            [store] { store->stepDailyNote(true); });
    // Only a signal is posted here; showing something for it is left to whoever listens for that
    // name.
    connect(add(file, QStringLiteral("goToDate"), QStringLiteral("Go to Date...")), &QAction::triggered, this,
            [] { AppSignals::instance().post(AppSignals::goToDateName); });
    connect(add(file, QStringLiteral("newVault"), QStringLiteral("New Vault...")), &QAction::triggered, store, &VaultStore::presentCreateVaultPanel);
    connect(add(file, QStringLiteral("starterVault"), QStringLiteral("Start With the Starter Vault...")), &QAction::triggered, store,
            &VaultStore::presentCreateStarterVaultPanel);
    connect(add(file, QStringLiteral("openVault"), QStringLiteral("Open Vault...")), &QAction::triggered, store, &VaultStore::presentOpenPanel);
    file->addSeparator();
    connect(add(file, QStringLiteral("importNotion"), QStringLiteral("Import from Notion...")), &QAction::triggered, this, [this] { importFolder(true); });
    connect(add(file, QStringLiteral("importMarkdown"), QStringLiteral("Import Markdown Folder...")), &QAction::triggered, this,
            [this] { importFolder(false); });
    file->addSeparator();

    connect(add(file, QStringLiteral("closeWindow"), QStringLiteral("Close Window")), &QAction::triggered, this, [] {
        // There is no active window while another application has the focus, and then nothing is
        // closed.
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    // Answered by the main window's close routing (a tab or the window); a window nobody answers for closes.
    QAction *close = add(file, QStringLiteral("close"), QStringLiteral("Close"));
    CommandRouter::setActionCommand(close, QStringLiteral("performClose:"));
    connect(close, &QAction::triggered, this, [] {
        if (!CommandRouter::send(QStringLiteral("performClose:")))
            if (QWidget *window = QApplication::activeWindow())
                window->close();
    });
    file->addSeparator();

    // Wraps an operation on a note into a slot. The selection is read when the action fires, not
    // when the menu is built. With no selection, or with a selected id that is not in the note
    // set, the slot does nothing.
    const auto withSelected = [store](auto operation) {
        return [store, operation] {
            const auto id = store->selectedNoteID();
            if (id && store->notesByID().contains(*id))
                operation(store->notesByID().value(*id));
        };
    };
    connect(add(file, QStringLiteral("save"), QStringLiteral("Save")), &QAction::triggered, store,
            withSelected([store](const TovelNote &note) { store->save(note); }));
    connect(add(file, QStringLiteral("moveNote"), QStringLiteral("Move Note to...")), &QAction::triggered, store,
            [store] { store->setOverlay(VaultStore::Overlay::move); });
    connect(add(file, QStringLiteral("openInExternalEditor"), QStringLiteral("Open in External Editor")), &QAction::triggered, store,
            [store] { store->openSelectedNoteExternally(); });
    connect(add(file, QStringLiteral("moveToTrash"), QStringLiteral("Move to Trash")), &QAction::triggered, store,
            withSelected([store](const TovelNote &note) { store->deleteNote(note); }));
    file->addSeparator();

    // The five formats below are added with a null menu, since refresh() decides which of them
    // appear in this submenu.
    m_export = file->addMenu(QStringLiteral("Export"));
    // Returns a slot with the format fixed inside it, so the three note formats share one body.
    const auto exportAs = [store](TovelExporter::Format format) { return [store, format] { store->exportCurrentNote(format); }; };
    connect(add(nullptr, QStringLiteral("exportAsPDF"), QStringLiteral("As PDF...")), &QAction::triggered, store, exportAs(TovelExporter::Format::pdf));
    connect(add(nullptr, QStringLiteral("exportAsHTML"), QStringLiteral("As HTML...")), &QAction::triggered, store,
            exportAs(TovelExporter::Format::html));
    connect(add(nullptr, QStringLiteral("exportAsMarkdown"), QStringLiteral("As Markdown...")), &QAction::triggered, store,
            exportAs(TovelExporter::Format::markdown));
    // The canvas formats are sent as selectors for whoever answers them, while the note formats
    // above go straight to the store.
    connect(add(nullptr, QStringLiteral("canvasAsPDF"), QStringLiteral("Canvas as PDF...")), &QAction::triggered, this,
            [] { CommandRouter::send(QStringLiteral("exportCanvasAsPDF:")); });
    connect(add(nullptr, QStringLiteral("canvasAsImage"), QStringLiteral("Canvas as Image...")), &QAction::triggered, this,
            [] { CommandRouter::send(QStringLiteral("exportCanvasAsImage:")); });
    file->addSeparator();
    connect(add(file, QStringLiteral("print"), QStringLiteral("Print...")), &QAction::triggered, store, &VaultStore::printCurrentNote);
}

void TovelCommands::buildEditMenu()
{
    QMenu *edit = m_menus.value(QStringLiteral("Edit"));
    // The standard items go to whatever has the focus, as the text views answer them.
    const std::pair<const char *, const char *> items[] = {
        {"undo", "Undo"}, {"redo", "Redo"}, {nullptr, nullptr}, {"cut", "Cut"}, {"copy", "Copy"}, {"paste", "Paste"}, {"selectAll", "Select All"},
    };
    for (const auto &[command, title] : items) {
        if (!command) {
            edit->addSeparator();
            continue;
        }
        // The router's selectors end in a colon: "copy" is filed as a command under that name but
        // sent as "copy:".
        const QString selector = QString::fromLatin1(command) + QLatin1Char(':');
        connect(add(edit, QString::fromLatin1(command), QString::fromLatin1(title)), &QAction::triggered, this, [selector] {
            const bool handled = CommandRouter::send(selector);
            // Announced after a copy that ran, so that what it put on the pasteboard can be
            // upgraded; a copy of nothing leaves an older clipboard alone.
            if (handled && selector == u"copy:")
                emit AppSignals::instance().copyMenuItemDidRun();
        });
    }
    // Asked while the menu is open (a board with nothing selected has nothing to cut or copy); the
    // shortcuts stay live between openings, when the selection may have changed.
    const auto validateClipboardItems = [this](bool shown) {
        for (const char *command : {"cut", "copy"})
            m_actions.value(QString::fromLatin1(command))
                ->setEnabled(!shown || CommandRouter::validate(QString::fromLatin1(command) + u':'));
    };
    // aboutToShow comes just before the menu is drawn, so the states and names are current each
    // time it opens.
    connect(edit, &QMenu::aboutToShow, this, [this, validateClipboardItems] {
        validateClipboardItems(true);
        // Named after the step they would take, as the focus has named it.
        const auto titled = [](const QString &verb, const QString &name) { return name.isEmpty() ? verb : verb + u' ' + name; };
        m_actions.value(QStringLiteral("undo"))->setText(titled(QStringLiteral("Undo"), CommandRouter::undoActionName(false)));
        m_actions.value(QStringLiteral("redo"))->setText(titled(QStringLiteral("Redo"), CommandRouter::undoActionName(true)));
    });
    // Qt does not fire the shortcut of a disabled action, so a Cut left disabled after the menu
    // closes would ignore its keys even with a new selection.
    connect(edit, &QMenu::aboutToHide, this, [validateClipboardItems] { validateClipboardItems(false); });
}

// Like the three methods after it, this reads the preference afresh on each call and falls back to
// a default when nothing is stored. The default is not written back, and a stored value is
// returned unchecked, so callers must cope with a word they do not know.
QString TovelCommands::caretShape() const
{
    return m_store.defaults().stringValue(QStringLiteral("TovelCaretShape")).value_or(QStringLiteral("bar"));
}

QString TovelCommands::caretWeight() const
{
    // The second weight, not the first (thin).
    return m_store.defaults().stringValue(QStringLiteral("TovelCaretWeight")).value_or(QStringLiteral("regular"));
}

QString TovelCommands::caretBlink() const
{
    return m_store.defaults().stringValue(QStringLiteral("TovelCaretBlink")).value_or(QStringLiteral("standard"));
}

QString TovelCommands::caretColour() const
{
    return m_store.defaults().stringValue(QStringLiteral("TovelCaretColour")).value_or(QStringLiteral("accent"));
}

// Decodes the stored shortcut and turns it into Qt keys. The result is absent if the shortcut has
// no menu character or no Qt equivalent, and refresh() then leaves the menu item without a
// shortcut.
std::optional<QKeySequence> TovelCommands::captureMenuShortcut() const
{
    const CaptureShortcut shortcut = CaptureShortcut::decode(m_store.defaults().string(CaptureShortcut::storageKey()));
    const std::optional<QKeyCombination> keys = QuickCaptureController::keys(shortcut);
    if (!shortcut.menuCharacter() || !keys)
        return std::nullopt;
    return QKeySequence(*keys);
}

// Judged by what follows the last dot, in any case: "Map.CANVAS" is a canvas, "map.canvas.md" is
// not. With nothing selected the answer is false.
bool TovelCommands::selectedIsCanvas() const
{
    const auto id = m_store.selectedNoteID();
    return id && QFileInfo(*id).suffix().toLower() == QLatin1String("canvas");
}

// Works out every state again from the store and the preferences instead of tracking single
// changes, so it can be called at any time after construction and as often as needed.
void TovelCommands::refresh()
{
    // Reading the daily notes may announce the store's scan count, which would bring us back here.
    if (m_refreshing)
        return;
    // The flag is reset on every way out, an exception included. A call that arrives while it is
    // set is dropped, not repeated later.
    const QScopedValueRollback<bool> guard(m_refreshing, true);
    const bool hasVault = m_store.vault() != nullptr;
    const bool hasNote = m_store.selectedNoteID().has_value();
    const bool canvas = selectedIsCanvas();
    // The lookup is not tested, so each name used below must have been registered by add(); a
    // misspelt one would dereference null.
    const auto enable = [this](const QString &command, bool enabled) { m_actions.value(command)->setEnabled(enabled); };
    for (const char *command : {"newNote", "newCanvas", "openNote", "commandPalette", "quickCapture", "todaysDailyNote", "goToDate", "importMarkdown"})
        enable(QString::fromLatin1(command), hasVault);
    // The neighbouring days are asked for only when a vault is open, since && stops at the first
    // false.
    enable(QStringLiteral("previousDailyNote"), hasVault && m_store.hasAdjacentDailyNote(false));
    enable(QStringLiteral("nextDailyNote"), hasVault && m_store.hasAdjacentDailyNote(true));
    for (const char *command : {"save", "moveNote", "openInExternalEditor", "moveToTrash"})
        enable(QString::fromLatin1(command), hasNote);
    enable(QStringLiteral("print"), hasNote && !canvas);

    const std::optional<QKeySequence> capture = captureMenuShortcut();
    // This replaces the keys add() took from the table, so the preference alone decides; an empty
    // sequence removes the shortcut.
    m_actions.value(QStringLiteral("quickCapture"))->setShortcut(capture.value_or(QKeySequence()));

    // Only one of the two Export sets exists at a time: they share Ctrl+Shift+E.
    const QStringList noteFormats{QStringLiteral("exportAsPDF"), QStringLiteral("exportAsHTML"), QStringLiteral("exportAsMarkdown")};
    const QStringList canvasFormats{QStringLiteral("canvasAsPDF"), QStringLiteral("canvasAsImage")};
    // With nothing selected canvas is false, so the note formats are shown, but disabled.
    const QStringList &shown = canvas ? canvasFormats : noteFormats;
    const QStringList &hidden = canvas ? noteFormats : canvasFormats;
    // The outgoing set goes first and is also disabled. Two enabled actions with the same keys in
    // one window are ambiguous to Qt, and neither would be triggered. Removing an action that is
    // not in the menu does nothing.
    for (const QString &command : hidden) {
        m_export->removeAction(m_actions.value(command));
        enable(command, false);
    }
    for (const QString &command : shown) {
        QAction *item = m_actions.value(command);
        // Qt takes out an action that is already present and appends it again, so without this
        // test every refresh would rebuild the submenu.
        if (!m_export->actions().contains(item))
            m_export->addAction(item);
        enable(command, hasNote);
    }
    m_export->menuAction()->setEnabled(hasNote);
    // The helpers are refreshed inside the guard too, so a store change they cause does not start
    // a second round.
    m_viewSettings->refresh();
    m_navigation->refresh();
    m_editAdditions->refresh();
    m_format->refresh();
    m_insert->refresh();
}

// Asking for the overlay that is already showing closes it; asking for another one switches
// straight to it. Pressing the Open Note shortcut twice therefore opens and closes the switcher.
void TovelCommands::toggleOverlay(int overlay)
{
    const auto wanted = VaultStore::Overlay(overlay);
    m_store.setOverlay(m_store.overlay() == wanted ? VaultStore::Overlay::none : wanted);
}

// Creates an empty note, has the store take it in, then selects it. Without a vault nothing
// happens; if creation throws a TovelError, its message goes to the store and the selection stays
// as it was.
void TovelCommands::createNoteInCurrentVault()
{
    const auto vault = m_store.vault();
    if (!vault)
        return;
    TovelNote note;
    try {
        // Created exclusively: an existing "Untitled.md" (or a link of that name) is refused, never replaced.
        note = vault->createNote(QStringLiteral("Untitled"), QString());
    } catch (const TovelError &error) {
        m_store.setErrorMessage(error.message());
        return;
    }
    m_store.recordSelfWrite(note.fileUrl);
    // The new file alone goes into the note set, in place: a vault of thousands of notes is not
    // read again for it.
    if (!m_store.adoptChangedFiles({}, {note.fileUrl}, true, false))
        m_store.reloadNotes();
    // Selection comes after the note set has been updated, because Save and Move to Trash ignore a
    // selected id that notesByID() does not contain.
    m_store.setSelectedNoteID(note.id());
}

// Both imports share one folder panel; the flag picks its wording and, at the end, the store
// method that gets the folder.
void TovelCommands::importFolder(bool notion)
{
    VaultPanels::OpenPanel panel;
    panel.prompt = notion ? QStringLiteral("Import") : QString();
    panel.message = notion ? QStringLiteral("Choose the folder you unzipped from your Notion export.")
                           : QStringLiteral("Choose the folder of markdown files you exported.");
    // The panel comes from the store's services, so a substitute given to the store is used here
    // as well.
    const VaultPanels::Result result = m_store.services().panels->runOpenPanel(panel);
    // Cancelling leaves everything as it was. The result's url is read only past this test.
    if (!result.isConfirmed())
        return;
    if (notion)
        m_store.importNotionExport(*result.url);
    else
        m_store.importMarkdownFolder(*result.url);
}
