/*
 * Builds the floating panel and its view on first use and carries out what the view asks for. A
 * clicked entry passes through insert() to the target window, and is recorded in the store once
 * the insertion has succeeded. The prompts read current values from the store, ask through the
 * prompter and write the answer back to the store, whose signals redraw the view. The panel is
 * allowed keyboard focus for a prompt and gives it up again after an insertion.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanelController.h"

#include "Shared/SpecialCharacterKit/SpecialCharacterInfo.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterStore.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterInsertion.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersBeep.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanel.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPrompter.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersView.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Every "%@" is replaced, and a format without one comes back unchanged: "Delete %@?" with
// "Arrows" gives "Delete Arrows?".
QString filled(QString format, const QString &value)
{
    return format.replace(QStringLiteral("%@"), value);
}

} // namespace

SpecialCharactersPanelController::SpecialCharactersPanelController(const SpecialCharactersStrings &strings,
                                                                   SpecialCharacterStore &store,
                                                                   Preferences *frameDefaults, QObject *parent)
    : QObject(parent)
    , m_strings(strings)
    , m_store(store)
    , m_frameDefaults(frameDefaults ? *frameDefaults : Preferences::standard())
    , m_prompter(&SpecialCharactersPrompter::dialogs())
{
}

SpecialCharactersPanelController::~SpecialCharactersPanelController()
{
    // The panel is made without a parent, so it is deleted here, and its child view goes with it.
    // This runs before the members are destroyed, so the strings and view state handed to the view
    // still exist. The QPointer is null if the panel is already gone, and deleting null does
    // nothing.
    delete m_panel.data();
}

void SpecialCharactersPanelController::setPrompter(SpecialCharactersPrompter *prompter)
{
    // Null restores the desktop dialogs, so m_prompter can be used without a check. The prompter
    // is not owned and must outlive its use here.
    m_prompter = prompter ? prompter : &SpecialCharactersPrompter::dialogs();
}

SpecialCharactersPanel *SpecialCharactersPanelController::panel()
{
    if (m_panel)
        return m_panel;
    m_panel = new SpecialCharactersPanel(m_strings.panelTitle);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new SpecialCharactersView(m_store, m_viewState, m_strings, *this, m_panel);
    layout->addWidget(m_view);
    // A saved frame wins. Without one the screen comes from the main window, then the active
    // window, then the primary screen; the panel itself is passed over because its own screen says
    // nothing about where the user is working.
    if (!m_panel->restoreFrame(m_frameDefaults)) {
        QScreen *screen = nullptr;
        if (QWidget *main = SpecialCharacterInsertion::mainWindow(); main && main != m_panel)
            screen = main->screen();
        if (!screen)
            if (QWidget *active = QApplication::activeWindow(); active && active != m_panel)
                screen = active->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        m_panel->placeOn(screen);
    }
    // Comes after the frame is restored or placed, so saving starts from the panel's settled
    // position.
    m_panel->autosaveFrame(m_frameDefaults);
    return m_panel;
}

bool SpecialCharactersPanelController::isPanelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void SpecialCharactersPanelController::showPanel()
{
    SpecialCharactersPanel *shown = panel();
    shown->show();
    shown->raise();
}

QWidget *SpecialCharactersPanelController::targetWindow()
{
    // The provider's answer is final: if it returns null there is no fallback, and insert() and
    // addSelection() beep.
    if (targetWindowProvider)
        return targetWindowProvider();
    return SpecialCharacterInsertion::targetWindow(m_panel);
}

bool SpecialCharactersPanelController::insert(const QString &entry)
{
    QWidget *window = targetWindow();
    if (window && SpecialCharacterInsertion::insert(entry, window)) {
        m_store.recordUse(entry);
        // The panel is the active window while its add field is in use, for instance. It stops
        // accepting focus first, then the target window is activated so that typing continues in
        // the document.
        if (m_panel && QApplication::activeWindow() == m_panel) {
            m_panel->setAcceptsFocus(false);
            window->activateWindow();
        }
        return true;
    }
    SpecialCharactersBeep::beep();
    return false;
}

// Returns what the store reports for the selected text. Without a window, a selection or any text
// in it, it beeps and returns 0.
int SpecialCharactersPanelController::addSelection(const QString &setID)
{
    QWidget *window = targetWindow();
    const std::optional<QString> selection = window ? SpecialCharacterInsertion::selectedText(window) : std::nullopt;
    if (selection && !selection->isEmpty())
        return m_store.addCharacters(*selection, setID);
    SpecialCharactersBeep::beep();
    return 0;
}

QWidget *SpecialCharactersPanelController::sheetParent()
{
    return isPanelVisible() ? m_panel.data() : nullptr;
}

// The answer is trimmed before it is judged: "  Arrows " arrives as "Arrows", while three spaces
// become an empty string, which is dropped unless allowEmpty is set. Cancelling leaves the
// completion uncalled.
void SpecialCharactersPanelController::askForName(const QString &title, const std::optional<QString> &message,
                                                  const QString &initial, const std::optional<QString> &placeholder,
                                                  const QString &button, bool allowEmpty,
                                                  std::function<void(const QString &)> completion)
{
    QWidget *parent = sheetParent();
    if (parent && !parent->isActiveWindow()) {
        // Focus must be accepted before activation is requested, or the name could not be typed.
        // The parent is m_panel itself whenever it is not null.
        m_panel->setAcceptsFocus(true);
        parent->activateWindow();
    }
    const SpecialCharactersPrompter::NameQuestion question{title, message, initial, placeholder, button, m_strings.cancel};
    // A window-modal dialog answers after this method has returned, when the controller may be
    // gone. The completions capture a plain this, so the guard has to be checked before they run.
    QPointer<SpecialCharactersPanelController> self(this);
    m_prompter->askForName(question, parent, [self, allowEmpty, completion](std::optional<QString> answer) {
        if (!self || !answer)
            return;
        const QString trimmed = answer->trimmed();
        if (!trimmed.isEmpty() || allowEmpty)
            completion(trimmed);
    });
}

void SpecialCharactersPanelController::promptForNewSet()
{
    askForName(m_strings.newSetTitle, m_strings.newSetMessage, m_strings.untitledSet, std::nullopt, m_strings.create,
               false, [this](const QString &name) { m_store.createSet(name); });
}

void SpecialCharactersPanelController::promptToRename(const QString &setID)
{
    const std::optional<SpecialCharacterSet> set = m_store.userSet(setID);
    if (!set)
        return;
    // The completion keeps the ID rather than the set, so the answer is applied to the store as it
    // stands when it arrives.
    askForName(m_strings.renameTitle, std::nullopt, set->name, std::nullopt, m_strings.rename, false,
               [this, setID](const QString &name) { m_store.renameSet(setID, name); });
}

void SpecialCharactersPanelController::promptToRenameCharacter(const QString &entry, const QString &setID)
{
    if (!m_store.isUserSet(setID))
        return;
    // The field starts with the custom name, or empty if there is none, with the standard name as
    // placeholder. An empty answer is allowed here and reaches the store as an empty string.
    askForName(m_strings.renameCharacterTitle, filled(m_strings.renameCharacterMessageFormat, entry),
               m_store.customName(entry, setID).value_or(QString()), SpecialCharacterInfo::name(entry),
               m_strings.rename, true,
               [this, entry, setID](const QString &name) { m_store.renameCharacter(entry, setID, name); });
}

void SpecialCharactersPanelController::confirmDelete(const QString &setID)
{
    const std::optional<SpecialCharacterSet> set = m_store.userSet(setID);
    if (!set)
        return;
    QWidget *parent = sheetParent();
    if (parent && !parent->isActiveWindow()) {
        m_panel->setAcceptsFocus(true);
        parent->activateWindow();
    }
    const SpecialCharactersPrompter::Confirmation confirmation{filled(m_strings.deleteConfirmFormat, set->name),
                                                               m_strings.deleteInformative, m_strings.delete_,
                                                               m_strings.cancel};
    // As in askForName(), the answer may come after the controller has been destroyed.
    QPointer<SpecialCharactersPanelController> self(this);
    m_prompter->confirm(confirmation, parent, [self, setID](bool confirmed) {
        if (self && confirmed)
            self->m_store.deleteSet(setID);
    });
}
