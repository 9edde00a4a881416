#pragma once

#include "TovelStore/NoteExportServices.h"

class Preferences;

// The store's export services: the self-contained HTML page, the paged PDF, the print panel and
// the application's save panel, which asks before replacing a file.
class DialogNoteExportServices final : public NoteExportServices {
public:
    QString html(const TovelNote &note, const std::optional<QString> &vaultRoot) override;
    // On A4 pages, images also looked up in the attachments folder these preferences name.
    QByteArray pdf(const TovelNote &note, const std::optional<QString> &vaultRoot) override;
    std::optional<QString> chooseExportFile(const QString &title, const QString &proposedName) override;
    // The pages are made and sent on a worker while the window goes on answering.
    void print(const TovelNote &note, const std::optional<QString> &vaultRoot, const QString &jobTitle,
               std::function<void(bool)> finished) override;
    std::optional<QString> downloadsFolder() override { return m_system.downloadsFolder(); }
    // In the external editor chosen in these preferences (the standard ones until set).
    ExternalEditor::Target openExternally(const QString &fileUrl) override;
    void setDefaults(Preferences *defaults) { m_defaults = defaults; }

private:
    SystemNoteExportServices m_system;
    Preferences *m_defaults = nullptr;
};
