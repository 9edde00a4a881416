/*
 * Builds a settings page from sections of switches, a reading speed stepper and an autosave
 * picker, tied to keys in the Preferences object the caller passes in. The pane keeps that object
 * by reference, so it has to outlive the pane and its callbacks. User input reaches the
 * preferences through the stepped and activated handlers; in the other direction,
 * followPreferences callbacks read the stored value again and put it in the control. Switches are
 * made by addSwitch, which also records them for switchNamed.
 */
#include "Tovel/Settings/WritingPane.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsBindings.h"
#include "Tovel/Settings/SettingsStepperRow.h"
#include "Tovel/Settings/WritingAidsSection.h"
#include "Tovel/ShortcutTable.h"
#include "TovelCore/Daily/ReadingTime.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelEditorKit/MarkdownSmartPunctuation.h"
#include "TovelText/Font.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace {

struct AutosaveChoice {
    const char *title;
    double seconds;
};

// The order here is the order in the picker, so index 1 is half a second. 0, 0.5 and 2 are exact
// as doubles, which lets showAutosaveDelay find a stored delay with ==.
constexpr AutosaveChoice autosaveChoices[] = {{"Immediately", 0}, {"Half a second", 0.5}, {"Two seconds", 2}};
// Has to equal the seconds of one of the choices, or the picker would be blank while no delay is
// stored.
constexpr double defaultAutosaveDelay = 0.5;

// The command must be spelt as in ShortcutTable: an unknown name gives empty text, which would
// leave a gap in the help sentence built around it.
QString shortcut(const char *command)
{
    return ShortcutTable::text(QString::fromLatin1(command));
}

} // namespace

QString WritingPane::readingSpeedText(int value)
{
    return QStringLiteral("Reading speed: ") + QString::number(value) + QStringLiteral(" words a minute");
}

int WritingPane::shownReadingSpeed(const Preferences &defaults)
{
    // An unset speed reads as the default. The stored integer has 64 bits and the stepper takes an
    // int, so it is limited to int's range before the cast: 5000000000 becomes 2147483647 instead
    // of being cut to an unrelated number.
    const qint64 stored = defaults.integerValue(ReadingTime::speedKey).value_or(ReadingTime::defaultWordsPerMinute);
    return int(std::clamp<qint64>(stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Limits are applied on writing only. Showing a speed writes nothing back, so a stored value
// outside the range survives until the stepper reports a new one.
void WritingPane::storeReadingSpeed(Preferences &defaults, int value)
{
    defaults.setValue(ReadingTime::speedKey, ReadingTime::clamped(value));
}

WritingPane::WritingPane(Preferences &defaults, QWidget *parent) : SettingsGroupedForm(parent), m_defaults(defaults)
{
    SettingsSection *writing = addSection(QStringLiteral("While you write"));
    addSwitch(writing, QStringLiteral("Dim other sentences"), QStringLiteral("TovelFocusMode"), false,
              QStringLiteral("Everything but the sentence you are writing goes quiet. A heading, list item or table "
                             "row keeps its whole line."));
    addSwitch(writing, QStringLiteral("Typewriter scrolling"), QStringLiteral("TovelTypewriterMode"), false,
              QStringLiteral("The line you are writing stays in the middle of the window and the page glides under "
                             "it."));
    addSwitch(writing, QStringLiteral("Focus dims other sentences"), QStringLiteral("TovelFocusDimSentence"), true,
              QStringLiteral("While in Focus (View > Focus, ") + shortcut("toggleFocus")
                  + QStringLiteral(") the page is dimmed around the sentence you are in."));
    addSwitch(writing, QStringLiteral("Focus keeps the line in the middle"), QStringLiteral("TovelFocusTypewriter"), false,
              QStringLiteral("Typewriter scrolling while in Focus, whatever the setting above."));
    addSwitch(writing, QStringLiteral("Check spelling while typing"), QStringLiteral("TovelSpellCheck"), true);
    addSwitch(writing, QStringLiteral("Smart quotes and dashes"), MarkdownSmartPunctuation::tovelDefaultsKey, true,
              QStringLiteral("Use curly quotes, apostrophes and typographic dashes as you type. Existing text is "
                             "never rewritten; turn this off while typing literal code or syntax."));

    SettingsSection *editor = addSection(QStringLiteral("Editor"));
    addSwitch(editor, QStringLiteral("Open notes in reading mode"), QStringLiteral("TovelOpenInReadingMode"), false);
    addSwitch(editor, QStringLiteral("Show markdown syntax while editing"), QStringLiteral("TovelShowMarkdownSyntax"),
              false,
              QStringLiteral("Off: headings, bold and links are shown as they read, with the markers hidden. On: the "
                             "raw source, markers and all."));
    addSwitch(editor, QStringLiteral("Show the properties card"), QStringLiteral("TovelShowPropertiesCard"), true,
              QStringLiteral("The YAML frontmatter card above a note. Off, the frontmatter stays in the file "
                             "untouched; the card is just not drawn."));
    m_readingSpeed = new SettingsStepperRow(&readingSpeedText, ReadingTime::minimumWordsPerMinute,
                                            ReadingTime::maximumWordsPerMinute, 10);
    m_readingSpeed->setValue(shownReadingSpeed(defaults));
    m_readingSpeed->setToolTip(QStringLiteral("For the reading time in the status bar. 238 is the measured adult "
                                              "average for non-fiction."));
    connect(m_readingSpeed, &SettingsStepperRow::stepped, this,
            [this](int value) { storeReadingSpeed(m_defaults, value); });
    // Goes through shownReadingSpeed like the first setValue above, so a change from elsewhere and
    // the initial state are shown by the same rule.
    followPreferences(m_readingSpeed, defaults, {ReadingTime::speedKey},
                      [this] { m_readingSpeed->setValue(shownReadingSpeed(m_defaults)); });
    editor->addWidget(m_readingSpeed);
    addSwitch(editor, QStringLiteral("Formatting bar along the bottom of the editor"),
              QStringLiteral("TovelShowFormattingBar"), true,
              QStringLiteral("A row of buttons under the editor for headings, lists, tasks, quotes, code blocks and "
                             "tables. Also under View, or ")
                  + shortcut("formattingBar") + QStringLiteral("."));
    addSwitch(editor, QStringLiteral("Formatting bar when text is selected"), QStringLiteral("TovelFormatBar"), false,
              QStringLiteral("A small bar with bold, italic, code and link appears over the text you have selected. "
                             "Turn it off to keep the editor completely bare."));
    addSwitch(editor, QStringLiteral("Pair marks and brackets as you type"), QStringLiteral("TovelAutoPair"), true,
              QStringLiteral("Typing *, _, a backtick, = or ~ writes the closing one too and leaves the caret between "
                             "them; so do ( [ { and the double quote. Type the closer to step over it, or Backspace to "
                             "take an empty pair away. Select words first and the mark wraps them."));
    addSwitch(editor, QStringLiteral("Vim key bindings"), QStringLiteral("TovelVimKeys"), false,
              QStringLiteral("Normal, insert and visual modes: h j k l w b e, d c y with motions, dd yy p, u, and dot "
                             "to repeat. Escape leaves insert mode, and the mode shows in the status bar. The usual "
                             "shortcuts keep working in every mode."));

    SettingsSection *keyboard = addSection(QStringLiteral("Keyboard"));
    addSwitch(keyboard, QStringLiteral("Shortcuts use QWERTY key positions"),
              QStringLiteral("TovelShortcutsUseQWERTYKeyPositions"), false);
    const QString undo = shortcut("undo");
    // The undo shortcut comes from ShortcutTable, but "the key marked Z" is fixed text: moving
    // undo to another letter there means rewording this caption too.
    keyboard->addWidget(captionBlock(
        QStringLiteral("Off: a shortcut follows the letter your keyboard layout types, so ") + undo
        + QStringLiteral(" is the key marked Z. On: it uses the key where that letter sits on a US keyboard, whatever "
                         "layout is selected.")));

    SettingsSection *saving = addSection(QStringLiteral("Saving"));
    m_autosave = new QComboBox;
    // The delay travels as item data, so the handler and showAutosaveDelay work from the number
    // and a title can be reworded without touching what is stored.
    for (const AutosaveChoice &choice : autosaveChoices)
        m_autosave->addItem(QString::fromLatin1(choice.title), choice.seconds);
    saving->addRow(QStringLiteral("Autosave after"), m_autosave);
    // Has to follow the loop that adds the items: QComboBox selects the first item added to an
    // empty list, so an earlier call would leave "Immediately" showing whatever is stored.
    showAutosaveDelay();
    // QComboBox emits activated for a choice the user makes and not for setCurrentIndex, so
    // refreshing the picker does not write the preference. Picking index 2 stores 2.0.
    connect(m_autosave, &QComboBox::activated, this, [this](int index) {
        m_defaults.setValue(autosaveDelayKey, m_autosave->itemData(index).toDouble());
    });
    followPreferences(m_autosave, defaults, {autosaveDelayKey}, [this] { showAutosaveDelay(); });

    auto *safety = new QWidget;
    auto *safetyLine = new QHBoxLayout(safety);
    safetyLine->setContentsMargins(0, 0, 0, 0);
    safetyLine->setSpacing(12);
    auto *safetyLabel = new QLabel(QStringLiteral("Safety"), safety);
    // The palette is copied, changed and set back; only WindowText, the role QLabel draws its text
    // with, differs from the inherited colours.
    QPalette primary = safetyLabel->palette();
    primary.setColor(QPalette::WindowText, ZanthTheme::textPrimary().resolved());
    safetyLabel->setPalette(primary);
    safetyLine->addWidget(safetyLabel, 0, Qt::AlignTop);
    auto *safetyText = new QLabel(
        QStringLiteral("Tovel never overwrites a note that changed on disk, and keeps a version each time you save."),
        safety);
    safetyText->setObjectName(QStringLiteral("safetyText"));
    safetyText->setTextFormat(Qt::PlainText);
    safetyText->setWordWrap(true);
    safetyText->setFont(Font::systemFont(11).qfont());
    QPalette secondary = safetyText->palette();
    secondary.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    safetyText->setPalette(secondary);
    safetyText->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    // Stretch 1 against the label's 0 gives the wrapping sentence the width that the label and
    // spacing leave over.
    safetyLine->addWidget(safetyText, 1);
    safety->setAccessibleName(QStringLiteral("Safety"));
    saving->addWidget(safety);

    m_writingAids = new WritingAidsSection(defaults);
    addWidget(m_writingAids);
}

// Each control is recorded as it is placed, so m_switches keeps display order only while the
// constructor makes its calls from top to bottom. With empty help no tooltip is set.
SettingsSwitch *WritingPane::addSwitch(SettingsSection *section, const QString &label, const QString &key,
                                       bool fallback, const QString &help)
{
    SettingsSwitch *control = boundSwitch(m_defaults, key, fallback, label);
    if (!help.isEmpty())
        control->setToolTip(help);
    section->addWidget(control);
    m_switches.append(control);
    return control;
}

// Compares the whole label, case included, and returns the first match: "Vim" does not find "Vim
// key bindings". Two switches with the same label would hide the later one. The result is null
// when nothing matches, so callers have to check it.
SettingsSwitch *WritingPane::switchNamed(const QString &label) const
{
    for (SettingsSwitch *control : m_switches) {
        if (control->text() == label)
            return control;
    }
    return nullptr;
}

void WritingPane::showAutosaveDelay()
{
    // A delay none of the choices stores shows no choice and stays as it is until one is picked.
    const double stored = m_defaults.doubleValue(autosaveDelayKey).value_or(defaultAutosaveDelay);
    // QComboBox takes -1 as no selection. A stored 2 matches the third choice and gives index 2; a
    // stored 1 matches none and leaves -1, which clears the picker.
    int index = -1;
    for (int i = 0; i < m_autosave->count(); ++i) {
        if (m_autosave->itemData(i).toDouble() == stored)
            index = i;
    }
    // setCurrentIndex emits currentIndexChanged, and autosavePicker() lets outside code connect to
    // it. Blocking the signals keeps a refresh from being announced there as a new choice; the
    // block ends with this function.
    const QSignalBlocker blocker(m_autosave);
    m_autosave->setCurrentIndex(index);
}
