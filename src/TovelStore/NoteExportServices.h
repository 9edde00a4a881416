#pragma once

#include "TovelCore/Vault/TovelNote.h"
#include "TovelStore/ExternalEditorTarget.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// What exporting, printing and opening a note in another application need from the reading view,
// the windows and the desktop. The application hands in its own implementation; tests hand in
// fakes.
class NoteExportServices {
public:
    virtual ~NoteExportServices() = default;

    // The note as one self-contained HTML page, images resolved against the vault root when given.
    virtual QString html(const TovelNote &note, const std::optional<QString> &vaultRoot) = 0;
    // The note typeset on A4 pages; empty when rendering produced nothing.
    virtual QByteArray pdf(const TovelNote &note, const std::optional<QString> &vaultRoot) = 0;
    // A modal save panel with that title and proposed file name, allowing new folders and showing
    // the extension; the chosen path, or none when the user cancels.
    virtual std::optional<QString> chooseExportFile(const QString &title, const QString &proposedName) = 0;
    // The print dialog with the shared print settings, then the note's A4 pages (those of `pdf`)
    // sent to the printer under the job title, with no page scaling and no automatic rotation.
    // The pages may be made after this returns, away from the window's thread; `finished` is
    // called once on the window's thread: false when the print job could not be made, true when it
    // was sent or the user cancelled.
    virtual void print(const TovelNote &note, const std::optional<QString> &vaultRoot, const QString &jobTitle,
                       std::function<void(bool)> finished) = 0;
    // The user's Downloads folder, not created when missing; none when it cannot be found.
    virtual std::optional<QString> downloadsFolder() = 0;
    // Opens the file in the external editor chosen in the settings, else in the desktop's default
    // application, and tells which.
    virtual ExternalEditor::Target openExternally(const QString &fileUrl) = 0;
};

// Stands in until the application installs the reading view's renderer and its panels: knows the
// Downloads folder and hands files to the desktop's default application, renders nothing, shows
// no panel and prints nothing.
class SystemNoteExportServices final : public NoteExportServices {
public:
    QString html(const TovelNote &note, const std::optional<QString> &vaultRoot) override;
    QByteArray pdf(const TovelNote &note, const std::optional<QString> &vaultRoot) override;
    std::optional<QString> chooseExportFile(const QString &title, const QString &proposedName) override;
    void print(const TovelNote &note, const std::optional<QString> &vaultRoot, const QString &jobTitle,
               std::function<void(bool)> finished) override;
    std::optional<QString> downloadsFolder() override;
    ExternalEditor::Target openExternally(const QString &fileUrl) override;
};
