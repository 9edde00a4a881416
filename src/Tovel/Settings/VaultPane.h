#pragma once

#include "Tovel/Settings/SettingsForm.h"

#include <QString>

#include <optional>

class Preferences;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStepperRow;

// The vault pane: how Tovel starts, the vault's special folders, the external editor, the graph,
// the canvas and the version history. Every control writes its preference at once; the store,
// the graph, the canvas and the history read them where they act, so nothing here calls them.
// The folder names are stored as typed and no folder is created: whoever uses a name keeps it
// inside the vault.
class VaultPane : public SettingsGroupedForm {
    Q_OBJECT
public:
    explicit VaultPane(Preferences &defaults, QWidget *parent = nullptr);

    QComboBox *startWith() const { return m_startWith; }
    QLineEdit *attachmentsFolder() const { return m_attachments; }
    SettingsSwitch *showAttachmentsFolder() const { return m_showAttachments; }
    QLineEdit *templateFolder() const { return m_templates; }
    QLineEdit *inboxFolder() const { return m_inbox; }
    QLabel *externalEditorName() const { return m_editorName; }
    QPushButton *chooseEditor() const { return m_choose; }
    // Shown only while an editor is chosen.
    QPushButton *clearEditor() const { return m_clear; }
    QPushButton *revealDataFolder() const { return m_reveal; }
    SettingsSwitch *zoneHints() const { return m_zoneHints; }
    SettingsStepperRow *hubThreshold() const { return m_hubThreshold; }
    SettingsSwitch *canvasSnap() const { return m_snap; }
    SettingsSwitch *canvasDotGrid() const { return m_dotGrid; }
    SettingsStepperRow *snapshotCount() const { return m_snapshotCount; }
    SettingsStepperRow *snapshotDays() const { return m_snapshotDays; }

private:
    void addGeneralSections();
    void addGraphCanvasSections();
    void addVersionHistorySections();
    void showEditor();

    Preferences &m_defaults;
    // The chosen editor as read when the pane was made; afterwards only the pane's buttons change it.
    std::optional<QString> m_externalEditor;
    QComboBox *m_startWith = nullptr;
    QLineEdit *m_attachments = nullptr;
    SettingsSwitch *m_showAttachments = nullptr;
    QLineEdit *m_templates = nullptr;
    QLineEdit *m_inbox = nullptr;
    QLabel *m_editorName = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_reveal = nullptr;
    SettingsSwitch *m_zoneHints = nullptr;
    SettingsStepperRow *m_hubThreshold = nullptr;
    SettingsSwitch *m_snap = nullptr;
    SettingsSwitch *m_dotGrid = nullptr;
    SettingsStepperRow *m_snapshotCount = nullptr;
    SettingsStepperRow *m_snapshotDays = nullptr;
};
