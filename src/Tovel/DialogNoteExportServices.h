#pragma once

#include "TovelStore/NoteExportServices.h"

// The store's export services with the application's save panel, which asks before replacing a
// file. Rendering, printing and the rest stay with the system services until the reading view
// brings its renderer.
class DialogNoteExportServices final : public NoteExportServices {
public:
    QString html(const TovelNote &note, const std::optional<QString> &vaultRoot) override { return m_system.html(note, vaultRoot); }
    QByteArray pdf(const TovelNote &note, const std::optional<QString> &vaultRoot) override { return m_system.pdf(note, vaultRoot); }
    std::optional<QString> chooseExportFile(const QString &title, const QString &proposedName) override;
    bool print(const QByteArray &pdf, const QString &jobTitle) override { return m_system.print(pdf, jobTitle); }
    std::optional<QString> downloadsFolder() override { return m_system.downloadsFolder(); }
    ExternalEditor::Target openExternally(const QString &fileUrl) override { return m_system.openExternally(fileUrl); }

private:
    SystemNoteExportServices m_system;
};
