/*
 * The vault settings pane is built on the shared preferences and worked with clicks and keys,
 * while fakes stand in for the desktop's file manager and its panels. The tests compare three
 * things: what the pane shows, what it stores, and what it asks of the desktop. The fixture clears
 * the pane's preferences before and after each test, so a test starts from the defaults, and
 * several build a second pane to prove that a value was read back from the store.
 */
#include "SettingsFixture.h"
#include "WorkspaceFakes.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Settings/SettingsStepperRow.h"
#include "Tovel/Settings/VaultPane.h"
#include "Tovel/Workspace/ExternalEditor.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A preference added to the pane belongs in this list too. Otherwise its value would carry over
// from one test to the next, and the check that a fresh pane writes nothing would miss it.
const char *const vaultKeys[] = {"TovelReopenLastVault", "TovelAttachmentsFolder", "TovelShowAttachmentsFolder",
                                 "TovelTemplateFolder",  "TovelInboxFolder",       "TovelShowZoneHints",
                                 "TovelHubThreshold",    "TovelCanvasSnap",        "TovelCanvasDotGrid",
                                 "TovelSnapshotCount",   "TovelSnapshotDays",      "TovelExternalEditorBookmark"};

class VaultPane_ : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        clearVaultKeys();
    }
    void TearDown() override
    {
        // The keys go before the base class winds down, the reverse of the order in SetUp().
        clearVaultKeys();
        SettingsTest::TearDown();
    }
    static void clearVaultKeys()
    {
        for (const char *key : vaultKeys)
            defaults().remove(QString::fromLatin1(key));
    }

    FakeWorkspace workspace;
    AnsweringPanels panels;
    // Has to stay below the two fakes, because it takes their addresses. Members are destroyed in
    // reverse, so the desktop is put back before the fakes go.
    Desktop::Scoped desktop{{&workspace, &panels, nullptr}};
};

QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

// Empties the field by key, which Qt treats as an edit by the user. Calling setText() would not
// send textEdited, so it would not stand for typing.
void erase(QLineEdit *field)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
}

// Restores TOVEL_SUPPORT_DIR when it goes.
struct SupportDirOverride {
    // Member initialisers run before the constructor's body, so the old value is read before the
    // new one replaces it.
    QByteArray previous = qgetenv("TOVEL_SUPPORT_DIR");
    // An unset variable and an empty one both read as an empty text, so the difference has to be
    // kept separately for the destructor.
    bool had = qEnvironmentVariableIsSet("TOVEL_SUPPORT_DIR");
    explicit SupportDirOverride(const QString &folder) { qputenv("TOVEL_SUPPORT_DIR", folder.toUtf8()); }
    ~SupportDirOverride()
    {
        if (had)
            qputenv("TOVEL_SUPPORT_DIR", previous);
        else
            qunsetenv("TOVEL_SUPPORT_DIR");
    }
};

TEST_F(VaultPane_, AFreshInstallShowsEveryDefaultAndWritesNothing)
{
    VaultPane pane(defaults());
    pane.show();
    EXPECT_EQ(pane.startWith()->currentText(), "Reopen the last vault");
    EXPECT_EQ(pane.attachmentsFolder()->text(), "attachments");
    EXPECT_FALSE(pane.showAttachmentsFolder()->isChecked());
    EXPECT_EQ(pane.templateFolder()->text(), "templates");
    EXPECT_EQ(pane.inboxFolder()->text(), "");
    EXPECT_EQ(pane.externalEditorName()->text(), "the system default");
    // The secondary colour marks the name as a default. A chosen editor is shown in the primary
    // one.
    EXPECT_EQ(textColour(pane.externalEditorName()), ZanthTheme::textSecondary().resolved());
    EXPECT_FALSE(pane.clearEditor()->isVisible());
    EXPECT_TRUE(pane.zoneHints()->isChecked());
    EXPECT_EQ(pane.hubThreshold()->text(), "Hub threshold: 3 links");
    EXPECT_TRUE(pane.canvasSnap()->isChecked());
    EXPECT_TRUE(pane.canvasDotGrid()->isChecked());
    EXPECT_EQ(pane.snapshotCount()->text(), "Keep 20 versions per note");
    EXPECT_EQ(pane.snapshotDays()->text(), "Delete versions older than 30 days");

    QStringList titles;
    for (SettingsSection *section : pane.sections())
        titles << section->title();
    EXPECT_EQ(titles, QStringList({"When Tovel opens", "Vault folders", "External editing", "Storage", "Graph", "Canvas",
                                   "Version History"}));
    // Help texts name the keys as this desktop writes them.
    EXPECT_TRUE(pane.inboxFolder()->toolTip().contains("Move a note afterwards with Ctrl+Shift+M."));
    EXPECT_TRUE(pane.externalEditorName()->parentWidget()->toolTip().contains("Ctrl+Alt+O opens the note here."));
    // Showing the defaults must not store them: a key that is absent has to stay absent after the
    // pane has been built and shown.
    for (const char *key : vaultKeys)
        EXPECT_FALSE(defaults().contains(QString::fromLatin1(key))) << key;
}

TEST_F(VaultPane_, SwitchesAndThePickerWriteTheirPreferences)
{
    VaultPane pane(defaults());
    pane.show();
    // Down moves from the first entry, reopening the last vault, to the second, which stores
    // false.
    QTest::keyClick(pane.startWith(), Qt::Key_Down);
    EXPECT_EQ(stored("TovelReopenLastVault"), QVariant(false));
    click(pane.showAttachmentsFolder());
    click(pane.canvasDotGrid());
    EXPECT_EQ(stored("TovelShowAttachmentsFolder"), QVariant(true));
    EXPECT_EQ(stored("TovelCanvasDotGrid"), QVariant(false));
    // A change made elsewhere shows at once.
    set("TovelShowZoneHints", false);
    set("TovelReopenLastVault", true);
    EXPECT_FALSE(pane.zoneHints()->isChecked());
    EXPECT_EQ(pane.startWith()->currentIndex(), 0);
}

TEST_F(VaultPane_, SteppersStopAtTheirLimitsInTheirSteps)
{
    VaultPane pane(defaults());
    pane.show();
    // The limits cut the last step short where needed. The days start at 30 and go to 23, 16 and
    // 9; a full step would give 2, so the lower limit of 7 is taken instead.
    const struct {
        SettingsStepperRow *stepper;
        const char *key;
        QList<int> down; // the values passed on the way to the lower limit
        int maximum;
        int step;
    } cases[] = {
        {pane.hubThreshold(), "TovelHubThreshold", {2}, 10, 1},
        {pane.snapshotCount(), "TovelSnapshotCount", {15, 10, 5}, 100, 5},
        {pane.snapshotDays(), "TovelSnapshotDays", {23, 16, 9, 7}, 365, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        QList<int> seen;
        // The button switches itself off at the limit, which ends the loop, so the list holds
        // every value passed on the way down.
        while (c.stepper->decreaseButton()->isEnabled()) {
            click(c.stepper->decreaseButton());
            seen << int(defaults().integer(QString::fromLatin1(c.key)));
        }
        EXPECT_EQ(seen, c.down);
        int previous = c.down.last();
        int clicks = 0;
        // The cap ends the loop if the button never switches off. The longest way is the days from
        // 7 to 365: 51 steps of 7 reach 364, and a 52nd is cut to 365, well under 200.
        while (c.stepper->increaseButton()->isEnabled() && clicks < 200) {
            click(c.stepper->increaseButton());
            const int now = int(defaults().integer(QString::fromLatin1(c.key)));
            // Every step is the stepper's step, the last one cut short at the limit.
            EXPECT_TRUE(now - previous == c.step || now == c.maximum) << previous << " -> " << now;
            previous = now;
            ++clicks;
        }
        EXPECT_EQ(previous, c.maximum);
        EXPECT_FALSE(c.stepper->increaseButton()->isEnabled());
        EXPECT_TRUE(c.stepper->text().contains(QString::number(c.maximum)));
    }
}

TEST_F(VaultPane_, EmptiedFolderFieldsStoreTheEmptyTextAndTypedNamesAsTheyAre)
{
    {
        // This pane is destroyed at the end of the block, so the next one can get the values only
        // from the store.
        VaultPane pane(defaults());
        pane.show();
        erase(pane.attachmentsFolder());
        erase(pane.templateFolder());
        // An emptied field is stored as empty text and its key is not removed. With the key gone,
        // the next pane would show "attachments" again.
        EXPECT_EQ(stored("TovelAttachmentsFolder"), QVariant(QString()));
        EXPECT_EQ(stored("TovelTemplateFolder"), QVariant(QString()));
        QTest::keyClicks(pane.inboxFolder(), "../elsewhere");
        // The typed path is kept letter for letter, with its leading dots neither resolved nor
        // refused.
        EXPECT_EQ(stored("TovelInboxFolder"), QVariant(QString("../elsewhere")));
    }
    VaultPane again(defaults());
    EXPECT_EQ(again.attachmentsFolder()->text(), "");
    EXPECT_EQ(again.templateFolder()->text(), "");
    EXPECT_EQ(again.inboxFolder()->text(), "../elsewhere");
}

TEST_F(VaultPane_, ChoosingAndClearingTheExternalEditor)
{
    QTemporaryDir folder;
    const QString entry = folder.filePath("writer.desktop");
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The pane takes the display name from this entry's Name line, so "Writer" is expected later
    // and not the file's name.
    file.write("[Desktop Entry]\nType=Application\nName=Writer\nExec=writer %f\n");
    file.close();

    VaultPane pane(defaults());
    pane.show();
    // Cancelling the panel changes nothing.
    click(pane.chooseEditor());
    // The request is recorded even though the panel gives no answer, so its starting folder can be
    // checked.
    ASSERT_EQ(panels.applicationRequests.size(), 1);
    EXPECT_EQ(panels.applicationRequests[0].startFolder, "/usr/share/applications");
    EXPECT_EQ(pane.externalEditorName()->text(), "the system default");

    panels.answer = entry;
    click(pane.chooseEditor());
    EXPECT_EQ(pane.externalEditorName()->text(), "Writer");
    EXPECT_EQ(textColour(pane.externalEditorName()), ZanthTheme::textPrimary().resolved());
    EXPECT_TRUE(pane.clearEditor()->isVisible());
    // The stored choice leads back to the path of the entry, not to the name on show.
    EXPECT_EQ(ExternalEditor::chosenApp(defaults()), entry);

    click(pane.clearEditor());
    EXPECT_EQ(pane.externalEditorName()->text(), "the system default");
    EXPECT_EQ(textColour(pane.externalEditorName()), ZanthTheme::textSecondary().resolved());
    EXPECT_FALSE(pane.clearEditor()->isVisible());
    // Clearing removes the key altogether, which brings the pane back to the state of a fresh
    // install.
    EXPECT_FALSE(defaults().contains(ExternalEditor::bookmarkKey));

    // A pane shown anew reads the stored choice.
    ExternalEditor::setChosenApp(entry, defaults());
    VaultPane again(defaults());
    again.show();
    EXPECT_EQ(again.externalEditorName()->text(), "Writer");
    EXPECT_TRUE(again.clearEditor()->isVisible());
}

TEST_F(VaultPane_, RevealsTheDataFolderOnlyWhenItIsThere)
{
    QTemporaryDir base;
    const QString there = QDir::cleanPath(base.filePath("Tovel"));
    ASSERT_TRUE(QDir().mkpath(there));
    {
        // The override lasts for this block only. It is undone before the second one below saves
        // the value it finds.
        SupportDirOverride folder(there);
        VaultPane pane(defaults());
        pane.show();
        click(pane.revealDataFolder());
        EXPECT_EQ(workspace.revealed, QStringList{there});
    }
    workspace.revealed.clear();
    const QString missing = base.filePath("Missing/Tovel");
    // The folder is named but never created, and the variable is set before the pane is built.
    SupportDirOverride folder(missing);
    VaultPane pane(defaults());
    pane.show();
    click(pane.revealDataFolder());
    EXPECT_TRUE(workspace.revealed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
    // The parent is checked as well, since creating the path on demand would leave both folders
    // behind.
    EXPECT_FALSE(QFileInfo::exists(base.filePath("Missing")));
}

} // namespace
