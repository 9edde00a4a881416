/*
 * Offers to copy version history from older support folders into the current one and tells the
 * user how it went. It first tries the known old folders without asking, and the first that yields
 * an import ends the run with a report. Only when none does is the user asked to pick a folder by
 * hand. A flag in the preferences stops later runs; it is set before a result is reported, and
 * also when the user declines or nothing is pending. The dialogs sit behind an interface, so the
 * flow itself does not depend on widgets.
 */
#include "Tovel/TovelHistoryImport.h"

#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Vault/VaultBookmarkAccess.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

using TovelSupportMigration::ImportResult;

// Blocks until the box is closed. Escape counts as "Not now", because Qt takes the only button
// with the reject role as the escape button, so true comes from the Continue button alone.
bool DialogHistoryImportPrompts::askToContinue(const Alert &alert)
{
    QMessageBox box;
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    QPushButton *continueButton = box.addButton(TovelHistoryImport::continueTitle, QMessageBox::AcceptRole);
    box.addButton(TovelHistoryImport::notNowTitle, QMessageBox::RejectRole);
    box.setDefaultButton(continueButton);
    box.exec();
    return box.clickedButton() == continueButton;
}

std::optional<QString> DialogHistoryImportPrompts::chooseFolder(const QString &message, const QString &prompt,
                                                                const QString &startFolder)
{
    QFileDialog dialog(nullptr, message, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Adds hidden folders to the dialog's existing filter instead of replacing it, so that folders
    // whose names start with a dot can be listed too.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    // An accepted dialog without a selection is treated like a cancelled one, which also keeps
    // first() below from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void DialogHistoryImportPrompts::report(const Alert &alert)
{
    QMessageBox box(alert.warning ? QMessageBox::Warning : QMessageBox::Information, QString(), alert.message,
                    QMessageBox::Ok);
    box.setInformativeText(alert.informativeText);
    box.exec();
}

namespace TovelHistoryImport {

namespace {

void markCompleted(Preferences &preferences)
{
    preferences.setValue(TovelSupportMigration::completedKey, true);
}

// The path taken when no known folder gave an import. Declining the question or cancelling the
// folder dialog is a final answer: both set the flag, so the user is not asked again at the next
// launch.
void ask(Preferences &preferences, const QStringList &pending, const QStringList &roots, const QString &destination,
         HistoryImportPrompts &prompts)
{
    if (!prompts.askToContinue(askingAlert(pending))) {
        markCompleted(preferences);
        return;
    }
    // value(0) gives an empty string for an empty list, which chooseFolder takes as no starting
    // folder.
    const std::optional<QString> chosen = prompts.chooseFolder(panelMessage, panelPrompt, roots.value(0));
    if (!chosen || chosen->isEmpty()) {
        markCompleted(preferences);
        return;
    }
    // Access to a folder outside the vault is granted by reading it; the bookmark record is the
    // check that it can be read, and there is nothing to give back afterwards.
    const bool accessible = VaultBookmarkAccess::makeBookmark(*chosen).has_value();
    // Stays empty when the folder cannot be read or the import throws; resultAlert then answers
    // with its "No version history found" text.
    ImportResult result;
    if (accessible) {
        try {
            result = TovelSupportMigration::importSnapshots(*chosen, destination);
        } catch (const TovelError &) {
            result = {};
        }
    }
    markCompleted(preferences);
    prompts.report(resultAlert(result));
}

} // namespace

// Keeps the alert short: six pending names a to f give "a, b, c, d and 2 more", while four or
// fewer are listed in full.
QString pendingList(const QStringList &pending)
{
    QString list = pending.mid(0, 4).join(QStringLiteral(", "));
    if (pending.size() > 4)
        list += QStringLiteral(" and ") + QString::number(pending.size() - 4) + QStringLiteral(" more");
    return list;
}

HistoryImportPrompts::Alert askingAlert(const QStringList &pending)
{
    return {QStringLiteral("Bring your version history across?"),
            QStringLiteral("An earlier copy of Tovel kept its files in a different folder, so the version history for ") +
                pendingList(pending) +
                QStringLiteral(" is where the old copy left it.\n\nYour notes are unaffected: they are in your own "
                               "folder and were never stored here. Choosing Continue lets you pick the old folder and "
                               "copies the history over. Nothing is moved or deleted."),
            false};
}

// Any failure selects the warning, even when other vaults were copied, so the success text appears
// only if nothing failed. One imported vault reads "1 vault." and three read "3 vaults."
HistoryImportPrompts::Alert resultAlert(const ImportResult &result)
{
    if (result.imported.isEmpty() && result.failed.isEmpty())
        return {QStringLiteral("No version history found"),
                QStringLiteral("That folder had no history in it. Your notes are unaffected."), false};
    const QString count = QString::number(result.imported.size());
    if (!result.failed.isEmpty())
        return {QStringLiteral("Some history could not be copied"),
                QStringLiteral("Brought across ") + count + QStringLiteral(", but could not copy: ") +
                    result.failed.join(QStringLiteral(", ")) +
                    QStringLiteral(".\n\nNothing was moved or deleted, so the old copy is still there."),
                true};
    return {QStringLiteral("Version history is back"),
            QStringLiteral("Brought across history for ") + count + QLatin1Char(' ') +
                (result.imported.size() == 1 ? QStringLiteral("vault.") : QStringLiteral("vaults.")) +
                QStringLiteral(" The old copy has been left where it was."),
            false};
}

void runIfNeeded(Preferences &preferences, const std::optional<QString> &destination, const QStringList &legacyRoots,
                 HistoryImportPrompts &prompts)
{
    if (preferences.boolean(TovelSupportMigration::completedKey))
        return;
    // Returns without setting the flag, so the import is tried again at the next launch.
    if (!destination)
        return;
    const QStringList pending = TovelSupportMigration::pendingVaults(legacyRoots, *destination);
    if (pending.isEmpty()) {
        markCompleted(preferences);
        return;
    }
    for (const QString &root : legacyRoots) {
        ImportResult result;
        try {
            result = TovelSupportMigration::importSnapshots(root, *destination);
        } catch (const TovelError &) {
            // An old folder that cannot be imported does not end the search; the next one is
            // tried.
            continue;
        }
        // A single imported vault is enough to finish, and the roots after this one are not tried.
        // A root with failures but no import is passed over without a report.
        if (!result.imported.isEmpty()) {
            markCompleted(preferences);
            prompts.report(resultAlert(result));
            return;
        }
    }
    ask(preferences, pending, legacyRoots, *destination, prompts);
}

// The prompts object can live on the stack because its dialogs are modal: the call returns only
// after the last one is closed.
void runIfNeeded()
{
    DialogHistoryImportPrompts prompts;
    runIfNeeded(Preferences::standard(), TovelSupportDirectory::tovelFolder(), TovelSupportMigration::legacyRoots(), prompts);
}

} // namespace TovelHistoryImport
