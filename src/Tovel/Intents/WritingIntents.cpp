/*
 * Carries out the two intents that write to the vault: a line added to the daily note, and a new
 * note file. Both resolve the vault folder on each call and stop with the no-vault error when
 * there is none.
 */
#include "Tovel/Intents/WritingIntents.h"

#include "Tovel/Intents/IntentError.h"
#include "Tovel/Intents/IntentVaultAccess.h"
#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QFileInfo>

namespace WritingIntents {

void appendToDailyNote(const QString &text, const Preferences &preferences, const QDateTime &now)
{
    const auto root = IntentVaultAccess::resolveVaultUrl(preferences);
    if (!root)
        throw IntentErrors::noVault();
    const DailyNote::Settings settings = DailyNote::settings(preferences);
    DailyNote::append(text, now, *root, settings.folder, settings.format, settings.lineFormat, [](const QString &) {});
}

namespace {

// The note's name as the file will carry it, or the reason it cannot be one.
QString checkedName(const QString &title)
{
    // Slashes are replaced before the checks, so the checks see the final name: "a/b" becomes
    // "a-b", and "/.x" becomes "-.x", which passes the test for a leading period.
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.isEmpty())
        throw IntentErrors::unusableTitle(QStringLiteral("Give the note a title."));
    if (name.contains(QChar(0)))
        throw IntentErrors::unusableTitle(QStringLiteral("A note's title can't contain a null character."));
    // A leading "." makes a hidden file that the vault never lists ("." and ".." among them).
    if (name.startsWith(QLatin1Char('.')))
        throw IntentErrors::unusableTitle(QStringLiteral("A note's title can't begin with a period."));
    return name;
}

} // namespace

void createNote(const QString &title, const QString &contents, const Preferences &preferences)
{
    // Checked before the vault is looked up, so a bad title is reported as such even when there is
    // no vault.
    const QString name = checkedName(title);
    const auto root = IntentVaultAccess::resolveVaultUrl(preferences);
    if (!root)
        throw IntentErrors::noVault();
    const auto path = VaultPath::confined(*root, name + QStringLiteral(".md"));
    if (!path)
        throw IntentErrors::unusableTitle(QStringLiteral("A note's title can't name a folder."));
    // exists() follows links and is false for a link whose target is gone, hence the separate
    // test: such a link also occupies the name.
    const QFileInfo existing(*path);
    if (existing.exists() || existing.isSymLink())
        throw IntentErrors::duplicate(name);
    // A file can still appear after the test above. Exclusive creation settles that race without
    // overwriting it, and a false result is reported as the same duplicate error.
    if (!FileAccess::createExclusively(*path, contents.toUtf8()))
        throw IntentErrors::duplicate(name);
}

} // namespace WritingIntents
