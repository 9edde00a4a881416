/*
 * A settings row whose switch and stored preference are kept in step both ways. A user's flip goes
 * through switched() into the preferences, and their change signal calls refresh(), which reads
 * the value back into the switch and redoes the explanation and the enabled state.
 */
#include "TovelEditorKit/WritingAidsCategoryToggle.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Shared/WritingAids/WritingAids.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/WritingAidCategoryDetail.h"
#include "TovelEditorKit/WritingAidsSettingsLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The initialiser list settles both optional arguments: an empty source becomes a query of
// WritingAids, and a null control becomes a new check box. The preferences are held by reference,
// so they must outlive the row.
WritingAidsCategoryToggle::WritingAidsCategoryToggle(WritingAidCategory category, const WritingAidsSettings &settings,
                                                     Preferences &defaults, QAbstractButton *control,
                                                     UnavailableSource unavailable, QWidget *parent)
    : QWidget(parent), m_category(category), m_key(settings.key(category)), m_defaults(defaults),
      m_unavailable(unavailable ? std::move(unavailable) : UnavailableSource([] { return WritingAids::unavailableCategories(); })),
      m_control(control ? control : new QCheckBox)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(WritingAidCategories::title(category), this);
    m_title->setTextFormat(Qt::PlainText);
    setWritingAidsLabelColour(m_title, ZanthTheme::textPrimary().resolved());
    m_explanation = writingAidsSettingsLabel(QString(), 11, ZanthTheme::textSecondary().resolved(), true, this);
    texts->addWidget(m_title);
    texts->addWidget(m_explanation);
    row->addLayout(texts, 1);
    m_control->setParent(this);
    m_control->setCheckable(true);
    m_control->setAccessibleName(m_title->text());
    row->addWidget(m_control, 0, Qt::AlignVCenter);
    m_title->setBuddy(m_control);

    connect(m_control, &QAbstractButton::toggled, this, &WritingAidsCategoryToggle::switched);
    connect(&m_defaults, &Preferences::changed, this, &WritingAidsCategoryToggle::refresh);
    // The explanation label was made empty, so this first call gives it its text and sets the
    // switch.
    refresh();
}

bool WritingAidsCategoryToggle::isOn() const
{
    // The key is the settings' own, so reading it here is the settings' `isOn`.
    return m_defaults.boolValue(m_key).value_or(WritingAidCategories::isOnByDefault(WritingAidCategories::setting(m_category)));
}

void WritingAidsCategoryToggle::refresh()
{
    const bool available = !m_unavailable().contains(m_category);
    const QString explanation = available ? WritingAidCategories::detail(m_category) : unavailableText();
    m_explanation->setText(explanation);
    setAccessibleName(m_title->text());
    setAccessibleDescription(explanation);
    m_control->setAccessibleDescription(explanation);
    setEnabled(available);
    // Without the blocker, setChecked() would emit toggled and switched() would write the value
    // back, storing a default the user never chose.
    const QSignalBlocker blocker(m_control);
    m_control->setChecked(isOn());
}

void WritingAidsCategoryToggle::switched(bool on)
{
    m_defaults.setValue(m_key, on);
}
