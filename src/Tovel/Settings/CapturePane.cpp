/*
 * Builds the daily-note and quick-capture settings over the given preferences and follows the keys
 * behind them, so the previews and the shortcut recorder are brought up to date when a stored
 * value changes. The format picker only stores its choice; the follower of that key then rebuilds
 * the list and the "Today" text. The global key is registered and unregistered through the
 * controller, which may be null, and only when the user clicks the switch or records a shortcut.
 */
#include "Tovel/Settings/CapturePane.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsBindings.h"
#include "Tovel/Settings/SettingsCaption.h"
#include "Tovel/Settings/ShortcutRecorderField.h"
#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Daily/DateFormat.h"
#include "TovelCore/Daily/QuickCapture.h"
#include "TovelCore/Support/Preferences.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>

namespace {
const QString globalCaptureKey = QStringLiteral("TovelGlobalCapture");
const QString captureFormatKey = QStringLiteral("TovelCaptureFormat");
} // namespace

CapturePane::CapturePane(Preferences &defaults, QuickCaptureController *capture, QWidget *parent)
    : SettingsGroupedForm(parent), m_defaults(defaults), m_capture(capture)
{
    SettingsSection *daily = addSection(QStringLiteral("Daily Notes"));
    m_folder = boundTextField(defaults, DailyNote::folderKey, QString());
    m_folder->setToolTip(plainToolTip(QStringLiteral("Leave empty to keep daily notes in the vault root.")));
    daily->addRow(QStringLiteral("Daily notes folder"), m_folder);

    auto *naming = new QWidget;
    auto *namingRow = new QHBoxLayout(naming);
    namingRow->setContentsMargins(0, 0, 0, 0);
    namingRow->setSpacing(8);
    m_format = new QComboBox(naming);
    m_format->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The activated signal comes only from a user's choice, so refilling the box in
    // refreshPreviews writes nothing back to the preferences. What is stored is the item's data,
    // the format itself, because its text is just an example of a name.
    connect(m_format, &QComboBox::activated, this,
            [this](int index) { m_defaults.setValue(DailyNote::formatKey, m_format->itemData(index).toString()); });
    namingRow->addWidget(m_format);
    m_today = new QLabel(naming);
    m_today->setTextFormat(Qt::PlainText);
    m_today->setFont(ZanthTheme::captionFont().qfont());
    QPalette quiet = m_today->palette();
    quiet.setColor(QPalette::WindowText, ZanthTheme::textSecondary().resolved());
    m_today->setPalette(quiet);
    namingRow->addWidget(m_today);
    naming->setAccessibleName(QStringLiteral("File name format"));
    daily->addRow(QStringLiteral("File name format"), naming);

    SettingsSection *quick = addSection(QStringLiteral("Quick Capture"));
    m_global = boundSwitch(defaults, globalCaptureKey, true, QStringLiteral("Capture from anywhere"));
    m_global->setToolTip(plainToolTip(QStringLiteral("Off means capture still works, but only when Tovel is the app in front.")));
    // Only the user's turn acts on the key; showing the pane leaves the registration alone.
    connect(m_global, &QCheckBox::clicked, this, &CapturePane::globalCaptureTurned);
    quick->addWidget(m_global);

    Preferences *source = &defaults;
    // Reading goes straight to the preferences, while writing goes through the pane, so that a new
    // shortcut is registered as well as stored.
    ShortcutRecorderField::Binding binding{
        [source] { return CaptureShortcut::decode(source->string(CaptureShortcut::storageKey())); },
        [this](const CaptureShortcut &shortcut) { shortcutRecorded(shortcut); }};
    // The switch must exist by now, since its state decides whether the recorder starts enabled.
    m_recorder = new ShortcutRecorderField(binding, m_global->isChecked());
    quick->addRow(QStringLiteral("Shortcut"), m_recorder);

    m_lineFormat = boundTextField(defaults, captureFormatKey, QuickCapture::defaultFormat);
    m_lineFormat->setToolTip(plainToolTip(QStringLiteral("Tokens: {{text}} {{time}} {{date}} {{title}}")));
    quick->addRow(QStringLiteral("Line format"), m_lineFormat);
    quick->addWidget(captionBlock(QStringLiteral("Captures go to the end of today's daily note.")));

    // Fills the picker and the "Today" label for the first time; until this call both are empty.
    refreshPreviews();
    followPreferences(this, defaults, {DailyNote::folderKey, DailyNote::formatKey}, [this] { refreshPreviews(); });
    followPreferences(this, defaults, {globalCaptureKey},
                      [this] { m_recorder->setRecorderEnabled(m_global->isChecked()); });
    followPreferences(this, defaults, {CaptureShortcut::storageKey()}, [this] { m_recorder->refresh(); });
}

QString CapturePane::storedFormat() const
{
    return m_defaults.string(DailyNote::formatKey).value_or(DailyNote::defaultFormat);
}

void CapturePane::refreshPreviews()
{
    // One moment serves all the examples and today's title, so they cannot fall on different days
    // when the refresh runs around midnight.
    const QDateTime moment = now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString locale = DateFormat::currentLocale();
    const QString format = storedFormat();
    QStringList choices = DailyNote::formatChoices(format);
    // The service lists a format of the user's own after the presets; the picker leads with it.
    if (choices.size() > DailyNote::formatPresets.size())
        choices.move(choices.size() - 1, 0);
    // The list is rebuilt from scratch, which drops a custom format once it is no longer the
    // stored one, provided the service stops listing it.
    m_format->clear();
    for (const QString &choice : choices)
        m_format->addItem(DailyNote::example(choice, moment, zone, locale), choice);
    // The selection is found by format and not by position, because the order changes when a
    // custom format is moved to the front. If nothing matches, findData gives -1 and the box shows
    // no choice.
    m_format->setCurrentIndex(m_format->findData(format));
    const QString folder = m_defaults.string(DailyNote::folderKey).value_or(QString());
    m_today->setText(QStringLiteral("Today: ") + DailyNote::location(moment, format, folder, zone).title);
}

void CapturePane::globalCaptureTurned(bool on)
{
    // The recorder follows the switch even without a controller; only the registration below needs
    // one.
    m_recorder->setRecorderEnabled(on);
    if (!m_capture)
        return;
    if (on)
        m_capture->registerGlobalHotKey();
    else
        m_capture->unregisterGlobalHotKey();
}

void CapturePane::shortcutRecorded(const CaptureShortcut &shortcut)
{
    // Stored first, because registerGlobalHotKey is not passed the shortcut. Without a controller,
    // storing it is all that happens.
    m_defaults.setValue(CaptureShortcut::storageKey(), shortcut.encoded());
    if (!m_capture)
        return;
    // The earlier registration is released before the key is registered again, so the two calls
    // must stay in this order.
    m_capture->unregisterGlobalHotKey();
    m_capture->registerGlobalHotKey();
}
