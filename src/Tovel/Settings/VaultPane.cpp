/*
 * Builds the vault settings as one form, with the constructor calling three builders in the order
 * their sections appear. Most rows hand a preference key, a fallback and a label to a bound
 * control and need nothing more here. Two are wired by hand: the start choice, which re-reads its
 * key through a follower, and the external editor, whose value is copied into a member. That
 * member has to change before showEditor runs, because the name and the Clear button are set from
 * it and not from the preferences.
 */
#include "Tovel/Settings/VaultPane.h"

#include "Shared/Themes/PlainToolTip.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Settings/PreferenceFollower.h"
#include "Tovel/Settings/SettingsBindings.h"
#include "Tovel/Settings/SettingsCaption.h"
#include "Tovel/Settings/SettingsStepperRow.h"
#include "Tovel/ShortcutTable.h"
#include "Tovel/Workspace/ExternalEditor.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelText/Font.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString reopenKey = QStringLiteral("TovelReopenLastVault");

// Changes only WindowText, the role a QLabel draws its text with, on a copy of the widget's
// palette, so the other roles stay as they were.
void setTextColour(QWidget *widget, const Color &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour.resolved());
    widget->setPalette(palette);
}

void setHelp(QWidget *widget, const QString &help)
{
    widget->setToolTip(plainToolTip(help));
}

// The button comes back without a parent, so the caller has to give it one. Its text takes the
// Link colour of its own palette.
QPushButton *linkButton(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    button->setPalette(palette);
    return button;
}
} // namespace

// The chosen editor is read in the initialiser list because addGeneralSections already displays it
// through showEditor.
VaultPane::VaultPane(Preferences &defaults, QWidget *parent)
    : SettingsGroupedForm(parent), m_defaults(defaults), m_externalEditor(ExternalEditor::chosenApp(defaults))
{
    addGeneralSections();
    addGraphCanvasSections();
    addVersionHistorySections();
}

void VaultPane::addGeneralSections()
{
    SettingsSection *opens = addSection(QStringLiteral("When Tovel opens"));
    m_startWith = new QComboBox;
    // Each item carries the bool to store as its data, so the handler below needs no mapping from
    // index to value. showStart does depend on the order: index 0 must stay the true item and
    // index 1 the false one.
    m_startWith->addItem(QStringLiteral("Reopen the last vault"), true);
    m_startWith->addItem(QStringLiteral("Show the welcome screen"), false);
    // An unset preference counts as true and gives index 0, "Reopen the last vault"; a stored
    // false gives index 1.
    const auto showStart = [this] {
        m_startWith->setCurrentIndex(m_defaults.boolValue(reopenKey).value_or(true) ? 0 : 1);
    };
    showStart();
    // The activated signal comes from the user's pick, not from setCurrentIndex, so when showStart
    // follows a change made elsewhere it does not write the preference back.
    connect(m_startWith, &QComboBox::activated, this,
            [this](int index) { m_defaults.setValue(reopenKey, m_startWith->itemData(index).toBool()); });
    followPreferences(m_startWith, m_defaults, {reopenKey}, showStart);
    opens->addRow(QStringLiteral("Start with"), m_startWith);
    opens->addWidget(captionBlock(
        QStringLiteral("The welcome screen is where you open, create or import a vault, and where the four themes live.")));

    SettingsSection *folders = addSection(QStringLiteral("Vault folders"));
    m_attachments = boundTextField(m_defaults, QStringLiteral("TovelAttachmentsFolder"), QStringLiteral("attachments"));
    setHelp(m_attachments, QStringLiteral("Where dragged-in images and files are stored, relative to the vault root."));
    folders->addRow(QStringLiteral("Attachments folder"), m_attachments);
    // False is the fallback for an unset preference, and the tooltip below tells the user "Off by
    // default", so the two have to change together.
    m_showAttachments = boundSwitch(m_defaults, QStringLiteral("TovelShowAttachmentsFolder"), false,
                                    QStringLiteral("Show the attachments folder in the sidebar"));
    setHelp(m_showAttachments, QStringLiteral("Off by default, because it holds files rather than notes. Turn it on if "
                                              "you set Tovel to use a folder you already had."));
    folders->addWidget(m_showAttachments);
    m_templates = boundTextField(m_defaults, QStringLiteral("TovelTemplateFolder"), QStringLiteral("templates"));
    setHelp(m_templates, QStringLiteral("Notes in this folder appear in the Templates menu."));
    folders->addRow(QStringLiteral("Templates folder"), m_templates);
    m_inbox = boundTextField(m_defaults, QStringLiteral("TovelInboxFolder"), QString());
    setHelp(m_inbox, QStringLiteral("Leave empty and new notes go where you are: the folder you clicked, or the folder "
                                    "of the note you have open. Name a folder and every new note goes there instead. "
                                    "Move a note afterwards with ")
                         + ShortcutTable::text(QStringLiteral("moveNote")) + QLatin1Char('.'));
    folders->addRow(QStringLiteral("Inbox folder for new notes"), m_inbox);

    SettingsSection *editing = addSection(QStringLiteral("External editing"));
    auto *editor = new QWidget;
    auto *editorRow = new QHBoxLayout(editor);
    editorRow->setContentsMargins(0, 0, 0, 0);
    editorRow->setSpacing(8);
    m_editorName = new QLabel(editor);
    // The name is shown literally; a QLabel left to detect the format could take a name containing
    // tags for rich text.
    m_editorName->setTextFormat(Qt::PlainText);
    editorRow->addWidget(m_editorName);
    m_choose = new QPushButton(QStringLiteral("Choose..."), editor);
    editorRow->addWidget(m_choose);
    m_clear = linkButton(QStringLiteral("Clear"));
    m_clear->setParent(editor);
    editorRow->addWidget(m_clear);
    connect(m_choose, &QPushButton::clicked, this, [this] {
        const std::optional<QString> picked = ExternalEditor::chooseApp();
        // Without a pick the stored choice, the member and the label all stay as they were, so in
        // this pane only Clear unsets the editor.
        if (!picked)
            return;
        ExternalEditor::setChosenApp(picked, m_defaults);
        m_externalEditor = picked;
        showEditor();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        ExternalEditor::setChosenApp(std::nullopt, m_defaults);
        m_externalEditor.reset();
        showEditor();
    });
    // The tooltip sits on the container: Qt passes a tooltip event up from a child that has no
    // tooltip of its own, so it also appears over the name and the two buttons.
    setHelp(editor, ShortcutTable::text(QStringLiteral("openInExternalEditor"))
                        + QStringLiteral(" opens the note here. Left unset, Tovel asks the system - which does nothing "
                                         "useful if Tovel is itself the default app for Markdown."));
    editor->setAccessibleName(QStringLiteral("External editor"));
    editing->addRow(QStringLiteral("External editor"), editor);
    showEditor();

    SettingsSection *storage = addSection(QStringLiteral("Storage"));
    auto *where = new QLabel(
        QStringLiteral("Search index and version history are stored outside your vault, in your user data folder."));
    where->setFont(Font::systemFont(11).qfont());
    where->setWordWrap(true);
    where->setTextFormat(Qt::PlainText);
    setTextColour(where, ZanthTheme::textSecondary());
    storage->addWidget(where);
    m_reveal = new QPushButton(QStringLiteral("Reveal Tovel Data Folder"));
    connect(m_reveal, &QPushButton::clicked, this, [] {
        // Only a folder that is there is shown: revealing must neither make it nor point elsewhere.
        const std::optional<QString> folder = TovelSupportDirectory::tovelFolderPath();
        // A click does nothing when there is no path, or when the path is missing or names a plain
        // file, since isDir is false for both.
        if (folder && QFileInfo(*folder).isDir())
            Desktop::workspace().reveal(*folder);
    });
    auto *revealRow = new QWidget;
    auto *revealLine = new QHBoxLayout(revealRow);
    revealLine->setContentsMargins(0, 0, 0, 0);
    m_reveal->setParent(revealRow);
    revealLine->addWidget(m_reveal);
    // The stretch takes the spare width, so the button keeps its natural size instead of filling
    // the row.
    revealLine->addStretch(1);
    storage->addWidget(revealRow);
}

void VaultPane::addGraphCanvasSections()
{
    SettingsSection *graph = addSection(QStringLiteral("Graph"));
    m_zoneHints = boundSwitch(m_defaults, QStringLiteral("TovelShowZoneHints"), true, QStringLiteral("Show zone hints in the graph"));
    graph->addWidget(m_zoneHints);
    m_hubThreshold = boundStepper(
        m_defaults, QStringLiteral("TovelHubThreshold"), 3,
        [](int value) { return QStringLiteral("Hub threshold: %1 links").arg(value); }, 2, 10, 1);
    setHelp(m_hubThreshold,
            QStringLiteral("Notes with at least this many links are treated as hubs, and inferred as parents in the graph."));
    graph->addWidget(m_hubThreshold);

    SettingsSection *canvas = addSection(QStringLiteral("Canvas"));
    m_snap = boundSwitch(m_defaults, QStringLiteral("TovelCanvasSnap"), true, QStringLiteral("Line cards up with their neighbours"));
    setHelp(m_snap, QStringLiteral("Hold Space while dragging to turn this off for one move."));
    canvas->addWidget(m_snap);
    m_dotGrid = boundSwitch(m_defaults, QStringLiteral("TovelCanvasDotGrid"), true, QStringLiteral("Show the dot grid"));
    canvas->addWidget(m_dotGrid);
}

void VaultPane::addVersionHistorySections()
{
    SettingsSection *history = addSection(QStringLiteral("Version History"));
    // Count and age have separate keys and neither stepper looks at the other. With nothing stored
    // the labels read "Keep 20 versions per note" and "Delete versions older than 30 days".
    m_snapshotCount = boundStepper(
        m_defaults, QStringLiteral("TovelSnapshotCount"), 20,
        [](int value) { return QStringLiteral("Keep %1 versions per note").arg(value); }, 5, 100, 5);
    history->addWidget(m_snapshotCount);
    m_snapshotDays = boundStepper(
        m_defaults, QStringLiteral("TovelSnapshotDays"), 30,
        [](int value) { return QStringLiteral("Delete versions older than %1 days").arg(value); }, 7, 365, 7);
    history->addWidget(m_snapshotDays);
}

// Brings the row in line with m_externalEditor: a chosen editor gets the primary text colour and a
// visible Clear button, none gets the secondary colour and no button. The empty optional is passed
// to displayName too, which supplies the text for that case. Both widgets must exist before the
// first call, as the pointers are used unchecked.
void VaultPane::showEditor()
{
    m_editorName->setText(ExternalEditor::displayName(m_externalEditor));
    setTextColour(m_editorName, m_externalEditor ? ZanthTheme::textPrimary() : ZanthTheme::textSecondary());
    m_clear->setVisible(m_externalEditor.has_value());
}
