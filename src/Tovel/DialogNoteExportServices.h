#pragma once

#include "TovelStore/NoteExportServices.h"

class Preferences;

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
    // In the external editor chosen in these preferences (the standard ones until set).
    ExternalEditor::Target openExternally(const QString &fileUrl) override;
    void setDefaults(Preferences *defaults) { m_defaults = defaults; }

private:
    SystemNoteExportServices m_system;
    Preferences *m_defaults = nullptr;
};
