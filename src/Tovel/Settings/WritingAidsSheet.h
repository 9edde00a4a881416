#pragma once

#include <QDialog>

class Preferences;
class QLabel;
class QPushButton;
class SettingsGroupedForm;
class SettingsSection;
class SettingsSwitch;
class WritingAidsAcknowledgementsPanel;
class WritingAidsCategoryToggle;
class WritingAidsIgnoredWords;
class WritingAidsLegend;
class WritingAidsPatternsEditor;

// Everything of the writing aids beyond the master switch, in a window-modal sheet over the
// settings: rhythm and quotations, the legend, one switch per category, the user's patterns, the
// always-ignored words and the word lists' licences. The sheet never changes the master switch but
// follows it: while the aids are off, the switches that only matter with them on are disabled and
// the bottom bar says where to turn them on.
class WritingAidsSheet : public QDialog {
    Q_OBJECT
public:
    static QString offNote() { return QStringLiteral("Writing aids are off. Turn them on in Writing."); }

    explicit WritingAidsSheet(Preferences &defaults, QWidget *parent = nullptr);

    SettingsGroupedForm *form() const { return m_form; }
    SettingsSwitch *rhythmSwitch() const { return m_rhythm; }
    SettingsSwitch *quotesSwitch() const { return m_quotes; }
    WritingAidsLegend *legend() const { return m_legend; }
    SettingsSection *categories() const { return m_categories; }
    const QList<WritingAidsCategoryToggle *> &toggles() const { return m_toggles; }
    WritingAidsPatternsEditor *patterns() const { return m_patterns; }
    WritingAidsIgnoredWords *ignoredWords() const { return m_ignored; }
    QPushButton *acknowledgementsButton() const { return m_acknowledgements; }
    QLabel *note() const { return m_note; }
    QPushButton *doneButton() const { return m_done; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsSwitch *addSwitch(SettingsSection *section, const QString &label, const QString &key, const QString &help);
    void showEnabled();

    Preferences &m_defaults;
    SettingsGroupedForm *m_form;
    SettingsSwitch *m_rhythm = nullptr;
    SettingsSwitch *m_quotes = nullptr;
    WritingAidsLegend *m_legend = nullptr;
    SettingsSection *m_categories = nullptr;
    QList<WritingAidsCategoryToggle *> m_toggles;
    WritingAidsPatternsEditor *m_patterns = nullptr;
    WritingAidsIgnoredWords *m_ignored = nullptr;
    QPushButton *m_acknowledgements = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_done = nullptr;
};
