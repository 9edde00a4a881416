#pragma once

#include "TovelStore/ExternalEditorTarget.h"

#include <QString>
#include <optional>

class Preferences;

// The external editor the user chose for notes, kept as a bookmark record of its desktop entry in
// the preferences, and opening a note in it or, without a choice, in the desktop's default
// application for the file.
namespace ExternalEditor {

inline const QString bookmarkKey = QStringLiteral("TovelExternalEditorBookmark");

// The chosen application's desktop entry; none without a choice or when its record no longer
// resolves.
std::optional<QString> chosenApp(const Preferences &defaults);
// Stores the choice, or removes it for none. A choice no record can be made of changes nothing.
void setChosenApp(const std::optional<QString> &application, Preferences &defaults);
// The open panel for picking an application.
std::optional<QString> chooseApp();
QString displayName(const std::optional<QString> &application);
// Whether both name the same desktop entry (equal canonical paths); false without a first.
bool isSameApp(const std::optional<QString> &application, const QString &other);
// Hands the file over and tells where it went; a file that opening could run is refused.
Target open(const QString &fileUrl, const Preferences &defaults);

} // namespace ExternalEditor
