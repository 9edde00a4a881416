#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Where the file that an image or attachment reference of a note names lies in the vault.
namespace AttachmentPath {

// The attachments folder of a vault that has not chosen another.
QString defaultFolder();

// A vault-relative folder name without slashes and blanks at either end ("" for the root).
QString trimmedFolder(const QString &folder);

// The places to look for the file that `reference` (as written in a note) names, in order and
// without duplicates: the vault root + the reference, the attachments folder + the reference and
// the referring note's folder + the reference. Web addresses and data URLs name no vault file and
// give none.
//
// A place that lies outside the vault is never offered, so that a note can't make the
// application read "../../.ssh/id_rsa" from the user's home. `noteTreeRoot` is the linked folder a
// note outside the vault root belongs to (its target folder): places inside it count as inside.
QStringList candidates(const QString &reference, const QString &vaultRoot, const std::optional<QString> &noteFolder,
                       const QString &attachmentsFolder, const QString &noteTreeRoot = {});

// The first candidate for which `exists` answers true.
std::optional<QString> resolve(const QString &reference, const QString &vaultRoot,
                               const std::optional<QString> &noteFolder, const QString &attachmentsFolder,
                               const std::function<bool(const QString &)> &exists, const QString &noteTreeRoot = {});

} // namespace AttachmentPath
