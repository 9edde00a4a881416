#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// A folder's look in the sidebar: a symbol and a colour of the user's choice.
struct FolderAppearance {
    std::optional<QString> symbol; // absent: the default folder symbol
    std::optional<QString> colour; // absent: the default colour

    bool isEmpty() const { return !symbol && !colour; }
    friend bool operator==(const FolderAppearance &, const FolderAppearance &) = default;
};

// The appearances of a vault's folders, kept in ".tovel/folders.json" inside the vault so that
// they travel with it. Loading never fails; saving reports failure only by its result.
namespace FolderAppearanceStore {

QString fileURL(const QString &vaultRoot);
// Folder path to appearance; empty when the file is missing, unreadable or malformed anywhere.
QHash<QString, FolderAppearance> load(const QString &vaultRoot);
// Writes the non-empty appearances (pretty-printed, keys sorted), or removes the file when there
// are none. True when the file now matches.
bool save(const QHash<QString, FolderAppearance> &appearances, const QString &vaultRoot);
// The file's exact text for these appearances (the empty ones left out).
QByteArray encoded(const QHash<QString, FolderAppearance> &appearances);
QHash<QString, FolderAppearance> pruned(const QHash<QString, FolderAppearance> &appearances,
                                        const QSet<QString> &existingPaths);

} // namespace FolderAppearanceStore

// The symbols the sidebar offers for folders.
namespace FolderIcon {

struct Choice {
    QString symbol;
    QString name;
    friend bool operator==(const Choice &, const Choice &) = default;
};

const QList<Choice> &choices();

} // namespace FolderIcon

// A folder's own note: the note inside the folder named like it, else the note beside it.
namespace FolderNote {

std::optional<QString> id(const QString &forFolder, const std::function<bool(const QString &)> &exists);
QString name(const QString &ofFolder);
QString newNoteTitle(const QString &forFolder);

} // namespace FolderNote
