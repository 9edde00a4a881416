/*
 * Lays out a fixed-size dialog as a stack: a form that takes the free height, a thin divider, and
 * a bottom bar with a note and the Done button. The constructor builds every control first, then
 * calls showEnabled once and registers it as a follower of the enabled preference. Controls write
 * to the preferences as they are used, so Done only closes the sheet and there is nothing to apply
 * or cancel.
 */
#include "Tovel/Settings/WritingAidsSheet.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsBindings.h"
#include "Tovel/Settings/SettingsForm.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/WritingAidsAcknowledgements.h"
#include "TovelEditorKit/WritingAidsCategoryToggle.h"
#include "TovelEditorKit/WritingAidsIgnoredWords.h"
#include "TovelEditorKit/WritingAidsLegend.h"
#include "TovelEditorKit/WritingAidsPatternsEditor.h"
#include "TovelEditorKit/WritingAidsSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 600;
constexpr int sheetHeight = 560;

// Paints its own single-pixel line and asks the theme for the colour at each paint, so no colour
// is stored here.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved());
    }
};

} // namespace

WritingAidsSheet::WritingAidsSheet(Preferences &defaults, QWidget *parent) : QDialog(parent), m_defaults(defaults)
{
    const WritingAidsSettings &settings = WritingAidsSettings::tovel();
    setWindowTitle(QStringLiteral("Writing Aids"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    setSizeGripEnabled(false);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_form = new SettingsGroupedForm(this);
    // Stretch 1 gives the form all the height the divider and the bar leave over; those two are
    // added without stretch.
    stack->addWidget(m_form, 1);

    SettingsSection *aids = m_form->addSection(QStringLiteral("Writing Aids"));
    m_rhythm = addSwitch(aids, QStringLiteral("Sentence rhythm"), settings.rhythmKey(),
                         QStringLiteral("Tint every sentence by its length instead of marking only long ones."));
    m_quotes = addSwitch(aids, QStringLiteral("Check quotations"), settings.includeQuotesKey(),
                         QStringLiteral("Quoted text is somebody else's words, so it is left alone unless this is on."));
    m_legend = new WritingAidsLegend;
    aids->addWidget(m_legend);

    m_categories = m_form->addSection(QStringLiteral("What to mark"));
    for (const WritingAidCategory category : WritingAidCategories::settings()) {
        // The switch is made with an empty label and handed to the toggle, which also receives the
        // category, the settings and the preferences. The loop's order is the order on screen and
        // in m_toggles.
        auto *toggle = new WritingAidsCategoryToggle(category, settings, defaults, new SettingsSwitch(QString()));
        m_categories->addWidget(toggle);
        m_toggles.append(toggle);
    }

    m_patterns = new WritingAidsPatternsEditor(settings, defaults);
    m_form->addSection(QStringLiteral("Your patterns"))->addWidget(m_patterns);
    m_ignored = new WritingAidsIgnoredWords(settings, defaults);
    m_form->addSection(QStringLiteral("Always ignored"))->addWidget(m_ignored);
    m_acknowledgements = new QPushButton(QStringLiteral("Acknowledgements..."));
    m_acknowledgements->setAccessibleName(m_acknowledgements->text());
    // In a dialog, push buttons are auto-default unless told otherwise, and a focused one would
    // then take the Enter key from Done, the default button set below.
    m_acknowledgements->setAutoDefault(false);
    connect(m_acknowledgements, &QPushButton::clicked, this, [] { WritingAidsAcknowledgements::show(); });
    m_form->addSection(QStringLiteral("Word lists"))
        ->addRow(QStringLiteral("From open-source projects under the MIT and BSD licences"), m_acknowledgements);

    stack->addWidget(new Divider(this));
    auto *bar = new QWidget(this);
    auto *barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(20, 12, 20, 12);
    m_note = new QLabel(offNote(), bar);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setFont(ZanthTheme::captionFont().qfont());
    QPalette quiet = m_note->palette();
    quiet.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    m_note->setPalette(quiet);
    barLine->addWidget(m_note);
    barLine->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), bar);
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    barLine->addWidget(m_done);
    stack->addWidget(bar);

    // This has to follow the creation of the switches, the category section and the note, since
    // showEnabled uses their pointers unchecked.
    showEnabled();
    followPreferences(this, defaults, {settings.enabledKey()}, [this] { showEnabled(); });
}

// Both switches made here fall back to off when their key is unset. The control is returned so
// that the caller can keep it for showEnabled.
SettingsSwitch *WritingAidsSheet::addSwitch(SettingsSection *section, const QString &label, const QString &key,
                                            const QString &help)
{
    SettingsSwitch *control = boundSwitch(m_defaults, key, false, label);
    control->setToolTip(help);
    section->addWidget(control);
    return control;
}

// Disabling the section also disables the toggles inside it, as Qt passes the state down to
// children. Only the widgets change: the stored choices stay and apply again once the aids are on.
// Patterns and ignored words are left out, so they can be edited while the aids are off.
void WritingAidsSheet::showEnabled()
{
    const bool enabled = WritingAidsSettings::tovel().isEnabled(m_defaults);
    m_rhythm->setEnabled(enabled);
    m_quotes->setEnabled(enabled);
    m_categories->setEnabled(enabled);
    m_note->setVisible(!enabled);
}

// A parent paints before its children, so this fill becomes the background behind the form and the
// bar.
void WritingAidsSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), ZanthTheme::canvasBg().resolved());
}
