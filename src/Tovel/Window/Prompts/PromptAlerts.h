#pragma once

#include "Tovel/Window/Prompts/Dialogs.h"

#include <QString>

// The alerts of the main window's prompts: titles, fields, buttons and messages. Every alert but
// the error alert has "Cancel" first (the cancel role) and its action second.
namespace PromptAlerts {

inline constexpr int cancelButton = 0;
inline constexpr int actionButton = 1;

AlertRequest error(const QString &message);
AlertRequest newTag(const QString &text);
// `templateTitle`: the template note's file name without its extension.
AlertRequest newNoteFromTemplate(const QString &templateTitle, const QString &text);
// `templateFolder`: the folder templates live in, as the preference gives it.
AlertRequest saveAsTemplate(const QString &templateFolder, const QString &text);
AlertRequest renameTag(const QString &text);
AlertRequest newCanvas(const QString &text);
AlertRequest rename(const QString &text);
// `parent`: vault-relative, empty for the top of the vault.
AlertRequest newFolder(const QString &parent, const QString &text);
AlertRequest moveJournalEntry(const QString &message);
AlertRequest folderDelete(const std::optional<QString> &path, qsizetype noteCount);

// What moving the folder to the Trash takes with it.
QString folderDeleteMessage(const QString &path, qsizetype noteCount);
// The error a tag rename that changed no note reports.
QString nothingToRename(const QString &tag);

// The text with spaces and tabs removed from both ends; line breaks stay.
QString trimmedOfSpacesAndTabs(const QString &text);

} // namespace PromptAlerts
