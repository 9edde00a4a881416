#pragma once

#include "Shared/SpecialCharacterKit/SpecialCharactersStrings.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersViewState.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class Preferences;
class SpecialCharacterStore;
class SpecialCharactersPanel;
class SpecialCharactersPrompter;
class SpecialCharactersView;

// Owns the palette's panel, inserts entries into the document window's text editor and runs the
// prompts that make, rename and delete sets and name entries. A host makes one and calls
// showPanel().
class SpecialCharactersPanelController : public QObject {
    Q_OBJECT
public:
    // The panel's frame is kept in `frameDefaults` (the application's preferences when absent).
    SpecialCharactersPanelController(const SpecialCharactersStrings &strings, SpecialCharacterStore &store,
                                     Preferences *frameDefaults = nullptr, QObject *parent = nullptr);
    ~SpecialCharactersPanelController() override;

    SpecialCharacterStore &store() const { return m_store; }
    const SpecialCharactersStrings &strings() const { return m_strings; }
    SpecialCharactersViewState &viewState() { return m_viewState; }

    // When set, it alone names the window characters go into.
    std::function<QWidget *()> targetWindowProvider;

    // Created at the first call, then kept.
    SpecialCharactersPanel *panel();
    // The panel when it exists, without creating it.
    SpecialCharactersPanel *existingPanel() const { return m_panel; }
    SpecialCharactersView *view() const { return m_view; }
    bool isPanelVisible() const;
    // Shows the panel without activating it.
    void showPanel();

    bool insert(const QString &entry);
    int addSelection(const QString &setID);

    void promptForNewSet();
    void promptToRename(const QString &setID);
    void promptToRenameCharacter(const QString &entry, const QString &setID);
    void confirmDelete(const QString &setID);

    // The dialogs by default; tests answer through a fake.
    void setPrompter(SpecialCharactersPrompter *prompter);

private:
    QWidget *targetWindow();
    // The visible panel the prompts sit on, else null for application-modal prompts.
    QWidget *sheetParent();
    void askForName(const QString &title, const std::optional<QString> &message, const QString &initial,
                    const std::optional<QString> &placeholder, const QString &button, bool allowEmpty,
                    std::function<void(const QString &)> completion);

    SpecialCharactersStrings m_strings;
    SpecialCharacterStore &m_store;
    Preferences &m_frameDefaults;
    SpecialCharactersViewState m_viewState;
    SpecialCharactersPrompter *m_prompter;
    QPointer<SpecialCharactersPanel> m_panel;
    SpecialCharactersView *m_view = nullptr;
};
