/*
 * Ties one switch to the writing aids' enabled preference and opens the detail sheet on demand.
 * The switch writes the preference on a click and re-reads it through a follower, so a change made
 * elsewhere shows here too. The sheet is held by a guarded pointer, which is what tells an open
 * sheet from none.
 */
#include "Tovel/Settings/WritingAidsSection.h"

#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsBindings.h"
#include "Tovel/Settings/WritingAidsSheet.h"
#include "Tovel/ShortcutTable.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/WritingAidsSettings.h"

#include <QLabel>
#include <QPushButton>

WritingAidsSection::WritingAidsSection(Preferences &defaults, QWidget *parent)
    : SettingsSection(QStringLiteral("Writing Aids"), parent), m_defaults(defaults)
{
    const WritingAidsSettings &settings = WritingAidsSettings::tovel();
    m_enabled = new SettingsSwitch(QStringLiteral("Show writing aids while editing"));
    // Read the way the editor and the sheet read it, so the three never disagree about one value.
    const auto show = [this, &settings] { m_enabled->setChecked(settings.isEnabled(m_defaults)); };
    show();
    // setChecked does not emit clicked, so show never writes back. The lambdas keep a reference to
    // settings after the constructor returns, which relies on tovel() handing out an object that
    // outlives them.
    connect(m_enabled, &QCheckBox::clicked, this,
            [this, &settings](bool on) { m_defaults.setValue(settings.enabledKey(), on); });
    followPreferences(m_enabled, defaults, {settings.enabledKey()}, show);
    addWidget(m_enabled);

    QWidget *caption = captionBlock(captionText());
    m_caption = caption->findChild<QLabel *>();
    addWidget(caption);

    m_details = new QPushButton(QStringLiteral("Writing Aids..."));
    m_details->setAccessibleName(m_details->text());
    m_details->setAutoDefault(false);
    addRow(QStringLiteral("What to mark, your patterns and ignored words"), m_details);
    connect(m_details, &QPushButton::clicked, this, &WritingAidsSection::openSheet);
}

QString WritingAidsSection::captionText()
{
    return WritingAidsSettings::promise() + QStringLiteral(" Also in View, or ")
           + ShortcutTable::text(QStringLiteral("writingAids")) + QStringLiteral(".");
}

bool WritingAidsSection::showsDetails() const
{
    return !m_sheet.isNull();
}

WritingAidsSheet *WritingAidsSection::sheet() const
{
    return m_sheet;
}

void WritingAidsSection::openSheet()
{
    // A second click brings the open sheet forward instead of making another. Closing deletes the
    // sheet, which resets the QPointer to null, so the next click builds a fresh one.
    if (m_sheet) {
        m_sheet->raise();
        return;
    }
    m_sheet = new WritingAidsSheet(m_defaults, window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}
