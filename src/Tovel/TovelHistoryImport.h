#pragma once

#include "TovelCore/Vault/TovelSupportMigration.h"

#include <QString>
#include <QStringList>
#include <optional>

class Preferences;

// What the history import asks and tells the user. The application answers with modal message
// boxes and a folder dialog; tests answer it themselves.
class HistoryImportPrompts {
public:
    struct Alert {
        QString message;
        QString informativeText;
        bool warning = false;
        bool operator==(const Alert &) const = default;
    };

    virtual ~HistoryImportPrompts() = default;
    // The alert with the buttons "Continue" and "Not now"; true for "Continue".
    virtual bool askToContinue(const Alert &alert) = 0;
    // A folder chosen in an open panel starting in `startFolder` (none when empty); nothing when
    // the user cancels.
    virtual std::optional<QString> chooseFolder(const QString &message, const QString &prompt,
                                                const QString &startFolder) = 0;
    // The result alert with one button.
    virtual void report(const Alert &alert) = 0;
};

class DialogHistoryImportPrompts final : public HistoryImportPrompts {
public:
    bool askToContinue(const Alert &alert) override;
    std::optional<QString> chooseFolder(const QString &message, const QString &prompt, const QString &startFolder) override;
    void report(const Alert &alert) override;
};

// Brings the version history an older installation kept in its own support folder across into
// the current one, once per installation: "TovelHistoryImported" is set after every outcome but
// a missing support folder, and only once the outcome is reached, so an import cut short runs
// again at the next launch.
namespace TovelHistoryImport {

inline const QString continueTitle = QStringLiteral("Continue");
inline const QString notNowTitle = QStringLiteral("Not now");
inline const QString panelMessage = QStringLiteral("Select Tovel's old folder to bring your version history across.");
inline const QString panelPrompt = QStringLiteral("Bring History Across");

// With the application's preferences, support folder, old roots and dialogs.
void runIfNeeded();

void runIfNeeded(Preferences &preferences, const std::optional<QString> &destination, const QStringList &legacyRoots,
                 HistoryImportPrompts &prompts);

// The first four names, then " and N more" when there are more.
QString pendingList(const QStringList &pending);
HistoryImportPrompts::Alert askingAlert(const QStringList &pending);
HistoryImportPrompts::Alert resultAlert(const TovelSupportMigration::ImportResult &result);

} // namespace TovelHistoryImport
