/*
 * Tests the prompts a window raises when a field of its store is set: name alerts, warnings,
 * errors, sheets and the go to date calendar. Most tests put a recording double in place of the
 * dialogs, so one can set a field, press a button and read the store, the files and the prompts'
 * texts. One dialog is open at a time; the rest wait and follow in a fixed order. The last tests
 * use the real window dialogs with real key events.
 */
#include "MainWindowTestSupport.h"

#include "Tovel/Window/Prompts/Dialogs.h"
#include "Tovel/Window/Prompts/GoToDateSheet.h"
#include "Tovel/Window/Prompts/OpeningNotice.h"
#include "Tovel/Window/Prompts/PromptAlerts.h"
#include "Tovel/Window/Prompts/PromptsLayer.h"
#include "Tovel/Window/Prompts/TemplateQuestionsSheet.h"
#include "Tovel/Window/Prompts/WindowDialogs.h"
#include "Tovel/Window/Prompts/WindowPrompts.h"
#include "TovelCore/Url/AppSignals.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

using Prompt = WindowPrompts::Prompt;
using Role = DialogButton::Role;

// Records every alert and sheet the prompts present and answers them as the test says.
struct FakeDialogs final : Dialogs {
    // One dialog as it was presented. For a sheet the alert is an empty request, and for an alert
    // the sheet is null. The pointer clears itself once the sheet is deleted.
    struct Shown {
        AlertRequest alert;
        QPointer<QWidget> sheet;
    };
    // Entries are only added, so the size is the number of dialogs presented since the start,
    // closed ones included.
    QList<Shown> shown;
    // Set while an alert is open. Pressing a button takes it out, so an alert can't be answered
    // twice.
    Answer pending;
    QPointer<QWidget> sheet;
    std::function<void()> sheetDismissed;
    // Counts only dialogs the prompts took down themselves. Pressing a button or closing a sheet
    // through this double doesn't add to it.
    int dismissals = 0;

    // The answer is kept and not called, so the alert stays open until the test presses a button.
    // Presenting a second dialog over an open one fails the test here, which checks the
    // one-at-a-time rule in each test that uses this double.
    void presentAlert(const AlertRequest &alert, Answer answer) override
    {
        EXPECT_FALSE(isOpen()) << "a second dialog over " << qPrintable(title());
        shown.append(Shown{alert, nullptr});
        pending = std::move(answer);
    }
    void presentSheet(QWidget *content, std::function<void()> dismissed) override
    {
        EXPECT_FALSE(isOpen()) << "a second dialog over " << qPrintable(title());
        content->show();
        shown.append(Shown{AlertRequest(), content});
        sheet = content;
        // Held for closeSheet, which plays a close that didn't start in the prompts. It isn't run
        // when the prompts dismiss the sheet themselves.
        sheetDismissed = std::move(dismissed);
    }
    void dismiss() override
    {
        ++dismissals;
        // Both callbacks are dropped without being run: a dialog taken down by the prompts gives
        // no answer.
        pending = nullptr;
        sheetDismissed = nullptr;
        // The pointer is emptied first, so isOpen is false at once. The deletion is put off
        // because the call may come from a key event the sheet itself is still handling.
        if (QWidget *content = std::exchange(sheet, nullptr))
            content->deleteLater();
    }

    bool isOpen() const { return pending || sheet; }
    const AlertRequest &alert() const { return shown.last().alert; }
    // The list is checked first because alert() reads its last entry, which an empty list doesn't
    // have. A sheet goes by its window title.
    QString title() const { return shown.isEmpty() ? QString() : shown.last().sheet ? shown.last().sheet->windowTitle() : alert().title; }
    // Presses the open alert's button with that label, its field holding `text`.
    void press(const QString &label, const QString &text = QString())
    {
        // The assertions leave the function early, so a missing alert or a wrong label fails the
        // test without calling an empty answer.
        ASSERT_TRUE(pending) << "no alert open for " << qPrintable(label);
        const QList<DialogButton> &buttons = alert().buttons;
        const auto found = std::find_if(buttons.begin(), buttons.end(), [&](const DialogButton &b) { return b.label == label; });
        ASSERT_NE(found, buttons.end()) << qPrintable(label);
        // The answer is taken out before it is called, because it may present the next dialog
        // straight away and that dialog expects none to be open. The button's index is worked out
        // before the call as well, since a new entry may move the list the buttons are read from.
        std::exchange(pending, nullptr)(int(found - buttons.begin()), text);
    }
    // The window manager closing the sheet.
    void closeSheet()
    {
        ASSERT_TRUE(sheet);
        // Here too the sheet is forgotten before its callback runs, so that callback may open
        // another dialog.
        std::exchange(sheet, nullptr)->deleteLater();
        std::exchange(sheetDismissed, nullptr)();
    }
    // Null when no sheet is open or when it is of another type, so one check covers both.
    template <typename T>
    T *sheetAs() const
    {
        return qobject_cast<T *>(sheet.data());
    }
};

// A vault whose fixed files the expected texts depend on: Projects holds three notes, one of them
// in Projects/2024. A file added there would change the counts in the delete warnings.
struct PromptsVault : DiskVault {
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    // One entry for each history view asked for, holding the note it was asked for. An entry
    // without a note means the id matched none.
    QList<std::optional<TovelNote>> historyViews;
    std::unique_ptr<WindowPrompts> prompts;

    // Without prompts the pointer stays null, and texts() must not be used. That suits tests where
    // a PromptsLayer brings its own prompts; two sets on one store would both react to each
    // change.
    explicit PromptsVault(bool withPrompts = true)
        : DiskVault({{QStringLiteral("Alpha.md"), "Alpha body\n"},
                     {QStringLiteral("Tagged.md"), "---\ntags: [work]\n---\nTagged body\n"},
                     {QStringLiteral("Projects/2024/Plan.md"), "Plan\n"},
                     {QStringLiteral("Projects/Notes/Deep.md"), "Deep\n"},
                     {QStringLiteral("Projects/Notes/Deeper.md"), "Deeper\n"},
                     {QStringLiteral("templates/Meeting.md"),
                      "---\ntopic: {{prompt:Topic}}\n---\nOn {{prompt: Topic }} with {{prompt:owner}} for {{prompt:TOPIC}}.{{prompt:  }}\n"},
                     {QStringLiteral("templates/Plain.md"), "Plain note\n"}})
    {
        // The file list above can only make folders that hold files, so the empty one is made by
        // hand.
        QDir(root).mkpath(QStringLiteral("Archive"));
        PromptSheetViews sheets;
        // A request for the history sheet is recorded and answered with a bare widget, so these
        // tests need no kept versions.
        sheets.versionHistory = [this](const std::optional<TovelNote> &note) -> QWidget * {
            historyViews.append(note);
            auto *view = new QWidget;
            view->setWindowTitle(QStringLiteral("history"));
            return view;
        };
        if (withPrompts)
            prompts = std::make_unique<WindowPrompts>(*store, dialogs, sheets);
        flush();
    }
    // Sheets closed by the test are deleted later; they go while the scheduler they hold is alive.
    ~PromptsVault() { flush(); }

    FakeDialogs &fake() { return *dialogs; }
    const PromptTexts &texts() const { return prompts->texts(); }
    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }
    // What lies beside the vault folder.
    QStringList outside() const { return QDir(QFileInfo(root).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

// ---- What each alert says ----

struct AlertCase {
    // The function sets the store's field that brings the alert up. The expected request is
    // compared as a whole, so the button order and the roles count as much as the wording.
    const char *name;
    std::function<void(PromptsVault &)> raise;
    AlertRequest expected;
};

// The shape shared by the naming alerts: one field, Cancel first and the action second. The order
// matters because an answer is given as a button's index.
AlertRequest fieldAlert(const QString &title, const QString &placeholder, const QString &text, const QString &action,
                     std::optional<QString> message = std::nullopt)
{
    return {title, std::move(message), DialogField{placeholder, text}, {{QStringLiteral("Cancel"), Role::cancel}, {action, Role::action}}};
}

TEST(WindowPrompts, eachAlertShowsItsTitleFieldButtonsAndMessage)
{
    const QString trash = QStringLiteral("Move this folder to the Trash?");
    // The action is marked destructive here, unlike the plain action of the naming alerts.
    const QList<DialogButton> trashButtons = {{QStringLiteral("Cancel"), Role::cancel}, {QStringLiteral("Move to Trash"), Role::destructive}};
    const QList<AlertCase> cases = {
        {"error", [](PromptsVault &v) { v.store->setErrorMessage(QStringLiteral("Disk <b>full</b>")); },
         // The store's error opens unasked, perhaps in the middle of typing.
         {QStringLiteral("Something went wrong"), QStringLiteral("Disk <b>full</b>"), std::nullopt, {{QStringLiteral("OK"), Role::cancel}}, true}},
        {"new tag", [](PromptsVault &v) { v.store->setTagPromptNoteID(QStringLiteral("Alpha.md")); },
         fieldAlert(QStringLiteral("New Tag"), QStringLiteral("Tag name"), QString(), QStringLiteral("Add"),
                    QStringLiteral("Tags are written into the note's frontmatter as plain text."))},
        {"from template", [](PromptsVault &v) { v.store->setPendingTemplate(v.note(QStringLiteral("templates/Meeting.md"))); },
         fieldAlert(QStringLiteral("New Note From Template"), QStringLiteral("Note name"), QString(), QStringLiteral("Create"),
                    QStringLiteral("Using the “Meeting” template."))},
        {"save as template, default folder", [](PromptsVault &v) { v.store->setTemplateSourceNote(v.note(QStringLiteral("Alpha.md"))); },
         fieldAlert(QStringLiteral("Save as Template"), QStringLiteral("Template name"), QString(), QStringLiteral("Save"),
                    QStringLiteral("Copied into your “templates” folder. Use {{date}}, {{time}} or {{title}} for placeholders."))},
        {"save as template, folder as stored",
         [](PromptsVault &v) {
             // The stored name keeps its blanks and its slash in the message, which shows the
             // preference as it stands and not a tidied form.
             v.harness.preferences.setValue(QStringLiteral("TovelTemplateFolder"), QStringLiteral(" Blueprints/ "));
             v.store->setTemplateSourceNote(v.note(QStringLiteral("Alpha.md")));
         },
         fieldAlert(QStringLiteral("Save as Template"), QStringLiteral("Template name"), QString(), QStringLiteral("Save"),
                    QStringLiteral("Copied into your “ Blueprints/ ” folder. Use {{date}}, {{time}} or {{title}} for placeholders."))},
        {"rename tag holds the tag", [](PromptsVault &v) { v.store->setRenameTagPrompt(QStringLiteral("work")); },
         fieldAlert(QStringLiteral("Rename Tag"), QStringLiteral("Tag"), QStringLiteral("work"), QStringLiteral("Rename"),
                    QStringLiteral("Renames the tag everywhere it appears, including inside frontmatter. Nested tags come with it."))},
        {"new canvas holds Untitled", [](PromptsVault &v) { v.store->setNewCanvasPromptShown(true); },
         fieldAlert(QStringLiteral("New Canvas"), QStringLiteral("Canvas name"), QStringLiteral("Untitled"), QStringLiteral("Create"))},
        {"rename holds the title", [](PromptsVault &v) { v.store->setRenamePromptNoteID(QStringLiteral("Projects/2024/Plan.md")); },
         fieldAlert(QStringLiteral("Rename"), QStringLiteral("Name"), QStringLiteral("Plan"), QStringLiteral("Rename"))},
        {"new folder at the top", [](PromptsVault &v) { v.store->setFolderPromptShown(true); },
         fieldAlert(QStringLiteral("New Folder"), QStringLiteral("Folder name"), QString(), QStringLiteral("Create"),
                    QStringLiteral("At the top of the vault."))},
        {"new folder inside",
         [](PromptsVault &v) {
             // The parent is set before the flag that brings the alert up, so the one alert
             // recorded already says where the folder goes.
             v.store->setFolderPromptParent(QStringLiteral("Projects/2024"));
             v.store->setFolderPromptShown(true);
         },
         fieldAlert(QStringLiteral("New Folder"), QStringLiteral("Folder name"), QString(), QStringLiteral("Create"),
                    QStringLiteral("Inside Projects/2024."))},
        {"journal move",
         [](PromptsVault &v) { v.store->setMovePrompt(VaultStore::MoveWarning{v.note(QStringLiteral("Alpha.md")), QStringLiteral("Projects"), QStringLiteral("Leaves the journal.")}); },
         {QStringLiteral("Move this journal entry?"), QStringLiteral("Leaves the journal."), std::nullopt,
          {{QStringLiteral("Cancel"), Role::cancel}, {QStringLiteral("Move"), Role::action}}}},
        {"folder delete, one note", [](PromptsVault &v) { v.store->setFolderDeletePrompt(QStringLiteral("Projects/2024")); },
         {trash, QStringLiteral("Projects/2024 and the 1 note in it go to the Trash. You can put them back from there."), std::nullopt, trashButtons}},
        {"folder delete counts subfolders", [](PromptsVault &v) { v.store->setFolderDeletePrompt(QStringLiteral("Projects")); },
         {trash, QStringLiteral("Projects and the 3 notes in it go to the Trash. You can put them back from there."), std::nullopt, trashButtons}},
        {"folder delete, empty", [](PromptsVault &v) { v.store->setFolderDeletePrompt(QStringLiteral("Archive")); },
         {trash, QStringLiteral("Archive is empty. You can put it back from the Trash."), std::nullopt, trashButtons}},
    };
    for (const AlertCase &c : cases) {
        // A new vault for each case keeps the count of dialogs at one and stops the template
        // folder stored by one case from reaching the next.
        PromptsVault v;
        c.raise(v);
        // Asserted, not expected, because alert() below reads the last entry.
        ASSERT_EQ(v.fake().shown.size(), 1) << c.name;
        EXPECT_EQ(v.fake().alert(), c.expected) << c.name;
    }
}

// ---- What the buttons do ----

struct FlowCase {
    // One run through a prompt: bring it up, press the named button with the typed text in the
    // field, then check the outcome. The check is left empty where the loop does its own checking
    // and doesn't call it.
    const char *name;
    std::function<void(PromptsVault &)> raise;
    QString button;
    QString typed;
    std::function<void(PromptsVault &)> check;
};

TEST(WindowPrompts, buttonsCallTheStoreThenClearTheirFieldAndText)
{
    const QList<FlowCase> cases = {
        {"add tag, untrimmed", [](PromptsVault &v) { v.store->setTagPromptNoteID(QStringLiteral("Alpha.md")); }, QStringLiteral("Add"),
         QStringLiteral("  #errand "),
         [](PromptsVault &v) {
             // The blanks and the hash are typed on purpose; the tag must reach the file even so.
             // This only asks that the word is there, not how the frontmatter is laid out.
             EXPECT_TRUE(v.read(QStringLiteral("Alpha.md")).contains("errand"));
             EXPECT_FALSE(v.store->tagPromptNoteID());
         }},
        {"cancel tag", [](PromptsVault &v) { v.store->setTagPromptNoteID(QStringLiteral("Alpha.md")); }, QStringLiteral("Cancel"),
         QStringLiteral("errand"),
         [](PromptsVault &v) {
             // Cancel clears the field like Add does, but the text typed before it is thrown away
             // and the file is byte for byte the same.
             EXPECT_EQ(v.read(QStringLiteral("Alpha.md")), "Alpha body\n");
             EXPECT_FALSE(v.store->tagPromptNoteID());
         }},
        {"rename", [](PromptsVault &v) { v.store->setRenamePromptNoteID(QStringLiteral("Alpha.md")); }, QStringLiteral("Rename"),
         QStringLiteral("Omega"),
         [](PromptsVault &v) {
             EXPECT_TRUE(v.exists(QStringLiteral("Omega.md")));
             EXPECT_FALSE(v.exists(QStringLiteral("Alpha.md")));
             EXPECT_FALSE(v.store->renamePromptNoteID());
         }},
        {"canvas of blanks is Untitled at the root",
         [](PromptsVault &v) {
             // A folder is selected on purpose: the new canvas must land at the top of the vault
             // all the same.
             v.store->setSelectedFolderPath(QStringLiteral("Projects"));
             v.store->setNewCanvasPromptShown(true);
         },
         QStringLiteral("Create"), QStringLiteral(" \n\t "),
         [](PromptsVault &v) {
             // A name of spaces, a tab and a line break is blank once trimmed, so the file gets
             // the name Untitled.
             EXPECT_TRUE(v.exists(QStringLiteral("Untitled.canvas")));
             EXPECT_FALSE(v.store->newCanvasPromptShown());
         }},
        {"canvas trimmed", [](PromptsVault &v) { v.store->setNewCanvasPromptShown(true); }, QStringLiteral("Create"),
         QStringLiteral("  Board \n"), [](PromptsVault &v) { EXPECT_TRUE(v.exists(QStringLiteral("Board.canvas"))); }},
        {"folder inside its parent",
         [](PromptsVault &v) {
             v.store->setFolderPromptParent(QStringLiteral("Projects"));
             v.store->setFolderPromptShown(true);
         },
         QStringLiteral("Create"), QStringLiteral(" Later "),
         [](PromptsVault &v) {
             // " Later " loses its blanks, and the parent set above puts the folder in Projects.
             EXPECT_TRUE(QFileInfo(v.path(QStringLiteral("Projects/Later"))).isDir());
             EXPECT_FALSE(v.store->folderPromptShown());
         }},
        {"save as template trimmed of spaces", [](PromptsVault &v) { v.store->setTemplateSourceNote(v.note(QStringLiteral("Alpha.md"))); },
         QStringLiteral("Save"), QStringLiteral("\t Weekly  "),
         [](PromptsVault &v) {
             // The name is trimmed of the tab and the spaces, and the template's file holds the
             // note's text unchanged.
             EXPECT_EQ(v.read(QStringLiteral("templates/Weekly.md")), "Alpha body\n");
             EXPECT_FALSE(v.store->templateSourceNote());
         }},
        {"save as template blank takes the note's title",
         [](PromptsVault &v) { v.store->setTemplateSourceNote(v.note(QStringLiteral("Alpha.md"))); }, QStringLiteral("Save"),
         QStringLiteral("   "), [](PromptsVault &v) { EXPECT_TRUE(v.exists(QStringLiteral("templates/Alpha.md"))); }},
        {"folder to the trash", [](PromptsVault &v) { v.store->setFolderDeletePrompt(QStringLiteral("Archive")); },
         QStringLiteral("Move to Trash"), QString(),
         [](PromptsVault &v) {
             EXPECT_FALSE(v.exists(QStringLiteral("Archive")));
             EXPECT_FALSE(v.store->folderDeletePrompt());
         }},
        {"folder kept", [](PromptsVault &v) { v.store->setFolderDeletePrompt(QStringLiteral("Archive")); }, QStringLiteral("Cancel"),
         QString(),
         [](PromptsVault &v) {
             EXPECT_TRUE(v.exists(QStringLiteral("Archive")));
             EXPECT_FALSE(v.store->folderDeletePrompt());
         }},
    };
    for (const FlowCase &c : cases) {
        PromptsVault v;
        c.raise(v);
        // The prompt must have come up by itself from the store's change; nothing in the test asks
        // for a dialog.
        ASSERT_TRUE(v.fake().isOpen()) << c.name;
        v.fake().press(c.button, c.typed);
        SCOPED_TRACE(c.name);
        c.check(v);
        // An error would be left in the store and open an alert of its own, so this and the next
        // line together show the step ended cleanly.
        EXPECT_FALSE(v.store->errorMessage()) << c.name << ": " << qPrintable(v.store->errorMessage().value_or(QString()));
        EXPECT_FALSE(v.fake().isOpen()) << c.name;
        // Whichever button was pressed, the typed text must be gone, or the next prompt of the
        // same kind would open with it. The tag rename and the note from a template have texts of
        // their own, checked in their own tests.
        const PromptTexts &t = v.texts();
        EXPECT_TRUE(t.newTagText.isEmpty() && t.renameText.isEmpty() && t.newCanvasText.isEmpty() && t.newFolderText.isEmpty()
                    && t.newTemplateName.isEmpty())
            << c.name;
    }
}

TEST(WindowPrompts, renameTagReportsNothingRenamedOrTheStoresRefusal)
{
    struct Case {
        QString tag;
        QString typed;
        std::optional<QString> error;
        int count;
    };
    // No note carries "ghost", so nothing is renamed. "big job" is refused for its space before
    // any file changes. "work" stands in Tagged.md alone, which makes the count 1.
    const QList<Case> cases = {
        {QStringLiteral("ghost"), QStringLiteral("spirit"), QStringLiteral("Nothing to rename - no note carries #ghost."), 0},
        {QStringLiteral("work"), QStringLiteral("big job"), QStringLiteral("A tag can't contain spaces."), 0},
        {QStringLiteral("work"), QStringLiteral("job"), std::nullopt, 1},
    };
    for (const Case &c : cases) {
        PromptsVault v;
        v.store->setRenameTagPrompt(c.tag);
        v.fake().press(QStringLiteral("Rename"), c.typed);
        // The count comes once the files are rewritten in the background.
        v.store->finishBackgroundWrites();
        EXPECT_EQ(v.store->lastTagRenameCount(), c.count) << qPrintable(c.typed);
        EXPECT_EQ(v.store->errorMessage(), c.error);
        EXPECT_FALSE(v.store->renameTagPrompt());
        EXPECT_TRUE(v.texts().renameTagText.isEmpty());
        // The error shows once the rename alert has closed.
        ASSERT_EQ(v.fake().shown.size(), c.error ? 2 : 1);
        // A failed rename has presented two dialogs by now, the rename alert and then the error; a
        // successful one only the first.
        if (c.error) {
            EXPECT_EQ(v.fake().alert().message, c.error);
        }
    }
}

TEST(WindowPrompts, prefillsFollowTheRaisingNotTheDisplay)
{
    PromptsVault v;
    // The error takes the screen, so the two prompts set after it wait. Their fields are filled in
    // at this point already, not when they are shown.
    v.store->setErrorMessage(QStringLiteral("first"));
    v.store->setRenamePromptNoteID(QStringLiteral("Alpha.md"));
    v.store->setRenameTagPrompt(QStringLiteral("work"));
    // Renamed while its prompt waits behind the error: the field keeps the title it was raised with.
    v.store->setRenamePromptNoteID(std::nullopt);
    v.store->setRenamePromptNoteID(QStringLiteral("Tagged.md"));
    // The prompt was taken back and raised for another note while it waited, so the text belongs
    // to the second raising.
    EXPECT_EQ(v.texts().renameText, QStringLiteral("Tagged"));
    EXPECT_EQ(v.texts().renameTagText, QStringLiteral("work"));
    v.fake().press(QStringLiteral("OK"));
    // The tag rename comes before the note rename in the prompts' own order, although the note
    // rename was the first to be raised.
    ASSERT_EQ(v.fake().title(), QStringLiteral("Rename Tag"));
    EXPECT_EQ(v.fake().alert().field->text, QStringLiteral("work"));
    // Text typed before a cancel is dropped; the last check of this test shows it doesn't come
    // back.
    v.fake().press(QStringLiteral("Cancel"), QStringLiteral("typed over"));
    ASSERT_EQ(v.fake().title(), QStringLiteral("Rename"));
    EXPECT_EQ(v.fake().alert().field->text, QStringLiteral("Tagged"));
    v.fake().press(QStringLiteral("Cancel"));
    // Raised again, the tag prompt holds the tag once more, not the text typed before.
    v.store->setRenameTagPrompt(QStringLiteral("work"));
    EXPECT_EQ(v.fake().alert().field->text, QStringLiteral("work"));
}

TEST(WindowPrompts, oneAtATimeInTheirOrderAndOutsideChangesTakeAPromptDown)
{
    PromptsVault v;
    // Raised in an order other than that of the list: folder, tag, error. Only the first is shown,
    // because nothing else is open when it arrives.
    v.store->setFolderDeletePrompt(QStringLiteral("Archive"));
    v.store->setTagPromptNoteID(QStringLiteral("Alpha.md"));
    v.store->setErrorMessage(QStringLiteral("late"));
    // The folder prompt came first and is shown; the others wait and then come in the list's order.
    ASSERT_EQ(v.fake().title(), QStringLiteral("Move this folder to the Trash?"));
    v.fake().press(QStringLiteral("Cancel"));
    // The error was raised last but comes before the new tag, so the waiting order doesn't depend
    // on the time of raising.
    EXPECT_EQ(v.fake().title(), QStringLiteral("Something went wrong"));
    v.fake().press(QStringLiteral("OK"));
    EXPECT_FALSE(v.store->errorMessage());
    EXPECT_EQ(v.fake().title(), QStringLiteral("New Tag"));

    // Cleared from outside: the alert goes without running a button, and nothing else is shown.
    v.store->setTagPromptNoteID(std::nullopt);
    EXPECT_FALSE(v.fake().isOpen());
    // The first dismissal of the test: the two alerts before this one were closed by their
    // buttons.
    EXPECT_EQ(v.fake().dismissals, 1);
    // Changed from outside: shown anew with what it now holds.
    v.store->setErrorMessage(QStringLiteral("one"));
    v.store->setErrorMessage(QStringLiteral("two"));
    EXPECT_EQ(v.fake().alert().message, QStringLiteral("two"));
    // The five are the folder warning, the error "late", the new tag, and the errors "one" and
    // "two". A changed text is a new presentation, not an edit of the open alert.
    EXPECT_EQ(v.fake().shown.size(), 5);
}

TEST(WindowPrompts, aVanishedNoteMakesAddAndRenameCallNothing)
{
    for (const QString &button : {QStringLiteral("Add"), QStringLiteral("Rename")}) {
        PromptsVault v;
        if (button == QStringLiteral("Add"))
            v.store->setTagPromptNoteID(QStringLiteral("Alpha.md"));
        else
            v.store->setRenamePromptNoteID(QStringLiteral("Alpha.md"));
        // The file goes behind the store's back, and loading again makes the store drop the note
        // while its prompt is still open.
        QFile::remove(v.path(QStringLiteral("Alpha.md")));
        v.load();
        ASSERT_TRUE(v.fake().isOpen());
        // The typed name would be visible as a tag or as a file name if the button acted on the
        // vanished note.
        v.fake().press(button, QStringLiteral("Back"));
        EXPECT_FALSE(v.exists(QStringLiteral("Alpha.md")));
        // Neither the old name nor the typed one may appear, so the note isn't brought back under
        // either.
        EXPECT_FALSE(v.exists(QStringLiteral("Back.md")));
        EXPECT_FALSE(v.store->errorMessage());
        EXPECT_FALSE(v.fake().isOpen());
        EXPECT_TRUE(v.texts().newTagText.isEmpty() && v.texts().renameText.isEmpty());
        EXPECT_FALSE(v.store->tagPromptNoteID() || v.store->renamePromptNoteID());
    }
}

TEST(WindowPrompts, historyAndGoalSheetsShowTheirViewAndClosingClearsTheField)
{
    PromptsVault v;
    v.store->setHistoryNoteID(QStringLiteral("Alpha.md"));
    ASSERT_EQ(v.historyViews.size(), 1);
    // The id in the store is turned into the note itself before the view is built.
    EXPECT_EQ(v.historyViews.first()->id(), QStringLiteral("Alpha.md"));
    v.fake().closeSheet();
    EXPECT_FALSE(v.store->historyNoteID());

    v.store->setHistoryNoteID(QStringLiteral("Gone.md"));
    ASSERT_EQ(v.historyViews.size(), 2);
    // An id without a note still opens the sheet, and its view is built with no note.
    EXPECT_FALSE(v.historyViews.last());
    // The sheet's own close (through the store) takes it down.
    v.store->setHistoryNoteID(std::nullopt);
    EXPECT_FALSE(v.fake().isOpen());

    v.store->setWritingGoalPrompt(VaultStore::WritingGoalPrompt::folder(QStringLiteral("Projects")));
    // This sheet isn't built by the function that records history requests, so only its presence
    // is checked.
    ASSERT_TRUE(v.fake().sheet);
    v.fake().closeSheet();
    EXPECT_FALSE(v.store->writingGoalPrompt());
}

TEST(WindowPrompts, journalMoveClearsItsPromptBeforeMovingAndCancelKeepsTheNote)
{
    for (const bool move : {true, false}) {
        PromptsVault v;
        v.store->setMovePrompt(VaultStore::MoveWarning{v.note(QStringLiteral("Alpha.md")), QStringLiteral("Projects"), QStringLiteral("Leaves.")});
        QList<std::pair<VaultStore::Prop, bool>> seen; // each change, with whether the warning was still set
        // Connected after the warning is set, so the list holds only changes caused by the button.
        // Each entry notes whether the warning was still there at that moment.
        QObject::connect(v.store.get(), &VaultStore::changed, [&](VaultStore::Prop p) { seen.append({p, v.store->movePrompt().has_value()}); });
        v.fake().press(move ? QStringLiteral("Move") : QStringLiteral("Cancel"));
        EXPECT_EQ(v.exists(QStringLiteral("Projects/Alpha.md")), move);
        EXPECT_EQ(v.exists(QStringLiteral("Alpha.md")), !move);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.first().first, VaultStore::Prop::movePrompt);
        // No change may be announced while the warning is still set. With the first entry being
        // the warning's own, this shows it was cleared before the move began.
        EXPECT_FALSE(std::any_of(seen.begin(), seen.end(), [](const auto &s) { return s.second; }));
    }
}

// ---- From a template ----

TEST(WindowPrompts, noteFromTemplateNamesTheNoteAndAsksTheQuestionsOrCreatesAtOnce)
{
    struct Case {
        QString typed;
        QString title;
    };
    // Spaces and tabs are trimmed and line breaks are not, so "\nStandup\n" keeps both of its
    // breaks. A name with nothing left after trimming becomes the template's title, Meeting.
    const QList<Case> names = {
        {QString(), QStringLiteral("Meeting")},
        {QStringLiteral(" \t "), QStringLiteral("Meeting")},
        {QStringLiteral("  Standup\t"), QStringLiteral("Standup")},
        {QStringLiteral("\nStandup\n"), QStringLiteral("\nStandup\n")},
    };
    for (const Case &c : names) {
        PromptsVault v;
        v.store->setPendingTemplate(v.note(QStringLiteral("templates/Meeting.md")));
        v.fake().press(QStringLiteral("Create"), c.typed);
        EXPECT_FALSE(v.store->pendingTemplate());
        EXPECT_TRUE(v.texts().newFromTemplateName.isEmpty());
        EXPECT_EQ(v.texts().promptTitle, c.title) << qPrintable(c.typed);
        // The template has five placeholders but two questions: "Topic", " Topic " and "TOPIC" are
        // one, "owner" is another and the blank label is left out. Answers start empty and are
        // kept under the first spelling.
        const QHash<QString, QString> empty = {{QStringLiteral("Topic"), QString()}, {QStringLiteral("owner"), QString()}};
        EXPECT_EQ(v.texts().promptAnswers, empty);
        // The questions sheet follows the name alert.
        ASSERT_EQ(v.fake().shown.size(), 2);
        ASSERT_TRUE(v.fake().sheetAs<TemplateQuestionsSheet>());
    }

    PromptsVault v;
    v.store->setPendingTemplate(v.note(QStringLiteral("templates/Plain.md")));
    v.fake().press(QStringLiteral("Create"), QStringLiteral("  "));
    // A template without questions makes its note straight from the name alert, here under the
    // template's own title because the typed name is blank.
    EXPECT_EQ(v.read(QStringLiteral("Plain.md")), "Plain note\n");
    // The name alert is the only dialog; no empty questions sheet follows it.
    EXPECT_EQ(v.fake().shown.size(), 1);
    EXPECT_FALSE(v.texts().promptTemplate);
}

TEST(WindowPrompts, templateQuestionsSheetAsksEachLabelOnceAndReturnCreates)
{
    PromptsVault v;
    v.store->setPendingTemplate(v.note(QStringLiteral("templates/Meeting.md")));
    v.fake().press(QStringLiteral("Create"), QStringLiteral("Kickoff"));
    TemplateQuestionsSheet *sheet = v.fake().sheetAs<TemplateQuestionsSheet>();
    ASSERT_TRUE(sheet);
    // The template's name heads it, not the new note's; "Topic" and "TOPIC" are one field, the blank label none.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("heading"))->text(), QStringLiteral("Meeting"));
    ASSERT_EQ(sheet->fields().size(), 2);
    EXPECT_EQ(sheet->fields().at(0)->accessibleName(), QStringLiteral("Topic"));
    // The fields stand in the order in which the labels first appear in the template.
    EXPECT_EQ(sheet->fields().at(1)->accessibleName(), QStringLiteral("owner"));
    QTest::keyClicks(sheet->fields().at(0), QStringLiteral("Budget"));
    // Return in any field would do for a user; here it is sent from the first, so the second is
    // left unanswered.
    QTest::keyClick(sheet->fields().at(0), Qt::Key_Return);
    // The owner was left blank and is filled in empty.
    const QByteArray made = v.read(QStringLiteral("Kickoff.md"));
    EXPECT_TRUE(made.startsWith("---\ntopic: Budget\n---\n")) << made.constData();
    // The owner is empty, so the words on either side of it end up two spaces apart. The
    // placeholder itself must not be left in the note.
    EXPECT_TRUE(made.contains(" with  for ")) << made.constData();
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Kickoff.md"));
    EXPECT_FALSE(v.fake().isOpen());
    // The template, the title and the answers are all cleared after creating, so nothing carries
    // over to the next template.
    EXPECT_FALSE(v.texts().promptTemplate);
    EXPECT_TRUE(v.texts().promptTitle.isEmpty());
    EXPECT_TRUE(v.texts().promptAnswers.isEmpty());
}

TEST(WindowPrompts, templateQuestionsEscapeDiscardsWhileAnotherCloseKeepsTheAnswers)
{
    PromptsVault v;
    v.store->setPendingTemplate(v.note(QStringLiteral("templates/Meeting.md")));
    v.fake().press(QStringLiteral("Create"), QStringLiteral("Kickoff"));
    QTest::keyClicks(v.fake().sheetAs<TemplateQuestionsSheet>()->fields().at(1), QStringLiteral("Ann"));
    QTest::keyClick(v.fake().sheetAs<TemplateQuestionsSheet>()->fields().at(1), Qt::Key_Escape);
    // Escape ends the whole run: no note is made, and the title and the answers are cleared with
    // the sheet.
    EXPECT_FALSE(v.exists(QStringLiteral("Kickoff.md")));
    EXPECT_FALSE(v.fake().isOpen());
    EXPECT_TRUE(v.texts().promptAnswers.isEmpty());
    EXPECT_TRUE(v.texts().promptTitle.isEmpty());

    v.store->setPendingTemplate(v.note(QStringLiteral("templates/Meeting.md")));
    v.fake().press(QStringLiteral("Create"), QStringLiteral("Retro"));
    QTest::keyClicks(v.fake().sheetAs<TemplateQuestionsSheet>()->fields().at(1), QStringLiteral("Bo"));
    // A close from outside only clears the template, which takes the sheet down. The title and the
    // answers stay, and still no note is made.
    v.fake().closeSheet();
    EXPECT_FALSE(v.texts().promptTemplate);
    EXPECT_EQ(v.texts().promptTitle, QStringLiteral("Retro"));
    // The sheet was closed without being confirmed, so the answer must have been stored as it was
    // typed.
    EXPECT_EQ(v.texts().promptAnswers.value(QStringLiteral("owner")), QStringLiteral("Bo"));
    EXPECT_FALSE(v.exists(QStringLiteral("Retro.md")));
}

// ---- Names that would leave the vault ----

TEST(WindowPrompts, namesThatClimbOutOfTheVaultEndInTheStoresErrorAndWriteNothingOutside)
{
    // Taken as a path, this name would land beside the vault folder.
    const QString climb = QStringLiteral("../x");
    // No checks are given here because the loop makes the same ones for each prompt that takes a
    // name for a file or a folder.
    const QList<FlowCase> cases = {
        {"new folder", [](PromptsVault &v) { v.store->setFolderPromptShown(true); }, QStringLiteral("Create"), climb, {}},
        {"rename", [](PromptsVault &v) { v.store->setRenamePromptNoteID(QStringLiteral("Alpha.md")); }, QStringLiteral("Rename"), climb, {}},
        {"new canvas", [](PromptsVault &v) { v.store->setNewCanvasPromptShown(true); }, QStringLiteral("Create"), climb, {}},
        {"from template", [](PromptsVault &v) { v.store->setPendingTemplate(v.note(QStringLiteral("templates/Plain.md"))); },
         QStringLiteral("Create"), climb, {}},
        {"save as template", [](PromptsVault &v) { v.store->setTemplateSourceNote(v.note(QStringLiteral("Alpha.md"))); },
         QStringLiteral("Save"), climb, {}},
    };
    for (const FlowCase &c : cases) {
        PromptsVault v;
        // The folder around the vault is listed before the prompt is raised, so the later
        // comparison shows any file that slipped out.
        const QStringList before = v.outside();
        c.raise(v);
        v.fake().press(c.button, c.typed);
        const std::optional<QString> error = v.store->errorMessage();
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(v.fake().title(), QStringLiteral("Something went wrong")) << c.name;
        // The refusal is the store's own error, and it comes up as the next dialog once the name
        // alert has closed.
        EXPECT_EQ(v.fake().alert().message, error) << c.name;
        EXPECT_EQ(v.outside(), before) << c.name;
        // For the rename this shows the note stayed where it was when its new name was refused.
        EXPECT_TRUE(v.exists(QStringLiteral("Alpha.md"))) << c.name;
    }
}

// ---- Go to date ----

struct GoToDateVault : PromptsVault {
    // Signals of its own, not the shared instance, so a request sent by a test reaches this
    // vault's layer alone.
    AppSignals appSignals;
    QWidget host;
    // The layer is a child of the host and is deleted with it. Members go in reverse order, so
    // that happens while the signals and the store of the base are still there.
    PromptsLayer *layer = new PromptsLayer(*store, dialogs, appSignals, {}, &host);
    // The base makes no prompts, because the layer brings its own and both would answer the same
    // store.
    GoToDateVault() : PromptsVault(false) { flush(); }
    WindowPrompts &layerPrompts() { return layer->prompts(); }
    GoToDateSheet *sheet() { return fake().sheetAs<GoToDateSheet>(); }
    // Today comes from the harness clock in local time, so a test can move it and the machine's
    // date plays no part.
    QDate today() const { return harness.clock.now().toLocalTime().date(); }
    // Noon lies well inside the day, so the date can't slip to a neighbour through a change of
    // clocks.
    QString dailyId(const QDate &day) const { return store->dailyNoteLocation(QDateTime(day, QTime(12, 0))).id; }
};

TEST(GoToDate, theRequestTwiceLeavesOneSheetOnToday)
{
    GoToDateVault v;
    emit v.appSignals.tovelGoToDate();
    ASSERT_TRUE(v.sheet());
    // Forty days is longer than a month, so both the day and the month shown have to change back.
    v.sheet()->calendar()->setSelectedDate(v.today().addDays(-40));
    // A day passes while the sheet is open. The second request must take today afresh and not the
    // day the sheet was opened on.
    v.harness.clock.advance(24 * 3600 * 1000);
    emit v.appSignals.tovelGoToDate();
    // The open sheet is used again; a second one would also fail in the recording dialogs.
    EXPECT_EQ(v.fake().shown.size(), 1);
    EXPECT_EQ(v.sheet()->calendar()->selectedDate(), v.today());
    EXPECT_EQ(v.sheet()->calendar()->monthShown(), v.today().month());
    EXPECT_EQ(v.layerPrompts().texts().goToDate, v.harness.clock.now());
}

TEST(GoToDate, todayTurnsTheCalendarBackWithoutOpeningAnything)
{
    GoToDateVault v;
    emit v.appSignals.tovelGoToDate();
    QCalendarWidget *calendar = v.sheet()->calendar();
    // The page shown and the selected date are separate in the calendar, so both are moved away
    // before the button is pressed.
    calendar->showNextMonth();
    calendar->showNextMonth();
    calendar->setSelectedDate(v.today().addMonths(2));
    QTest::mouseClick(v.sheet()->todayButton(), Qt::LeftButton);
    EXPECT_EQ(calendar->selectedDate(), v.today());
    EXPECT_EQ(calendar->monthShown(), v.today().month());
    EXPECT_TRUE(v.fake().isOpen());
    // The button only moves the calendar: the sheet stays open, and no daily note is made or
    // selected.
    EXPECT_FALSE(v.exists(v.dailyId(v.today())));
    EXPECT_FALSE(v.store->selectedNoteID());
}

TEST(GoToDate, returnOpensTheChosenDayAndEscapeOpensNothing)
{
    GoToDateVault v;
    const QDate day = v.today().addDays(3);
    emit v.appSignals.tovelGoToDate();
    // The key goes to the calendar and not to the sheet, so this also shows that the calendar
    // doesn't keep it for itself.
    QTest::keyClick(v.sheet()->calendar(), Qt::Key_Escape);
    EXPECT_FALSE(v.fake().isOpen());
    EXPECT_FALSE(v.layerPrompts().texts().isGoingToDate);
    EXPECT_FALSE(v.store->selectedNoteID());

    emit v.appSignals.tovelGoToDate();
    v.sheet()->calendar()->setSelectedDate(day);
    // Qt's calendar handles keys in an inner table view, which normally has the focus. Sending
    // Return there checks that it still reaches the sheet.
    QTest::keyClick(v.sheet()->calendar()->findChild<QAbstractItemView *>(), Qt::Key_Return);
    EXPECT_FALSE(v.fake().isOpen());
    // Three days ahead there was no note yet, so opening the day has to make its file and then
    // select it.
    EXPECT_TRUE(v.exists(v.dailyId(day)));
    EXPECT_EQ(v.store->selectedNoteID(), v.dailyId(day));
}

TEST(GoToDate, anExistingDailyNoteIsSelectedNotMadeAgain)
{
    GoToDateVault v;
    const QString id = v.dailyId(v.today());
    // Written and loaded before the request, so the store already knows the note when the day is
    // opened.
    v.write(id, "Kept\n");
    v.load();
    const qsizetype before = v.store->notes().size();
    emit v.appSignals.tovelGoToDate();
    QTest::keyClick(v.sheet(), Qt::Key_Return);
    EXPECT_EQ(v.store->selectedNoteID(), id);
    // An unchanged count and the old text show that the note was neither doubled nor written over.
    EXPECT_EQ(v.store->notes().size(), before);
    EXPECT_EQ(v.read(id), "Kept\n");
}

TEST(GoToDate, withoutAVaultOpenOnlyCloses)
{
    GoToDateVault v;
    // With the vault taken away the sheet can still open, but Return has nowhere to put a note.
    v.store->setVault(nullptr);
    emit v.appSignals.tovelGoToDate();
    ASSERT_TRUE(v.sheet());
    QTest::keyClick(v.sheet(), Qt::Key_Return);
    EXPECT_FALSE(v.fake().isOpen());
    // Having no vault isn't reported as an error; the sheet just closes and no file is made.
    EXPECT_FALSE(v.store->errorMessage());
    EXPECT_FALSE(v.exists(v.dailyId(v.today())));
}

// ---- The opening notice ----

TEST(OpeningNotice, fadesInAtTheBottomCentreWhileAStatusIsSetAndOutWhenItGoes)
{
    GoToDateVault v;
    v.host.resize(800, 600);
    // The host has no layout, so the layer gets its size by hand. The notice's place is worked out
    // from it.
    v.layer->setGeometry(v.host.rect());
    v.host.show();
    OpeningNotice *notice = v.layer->openingNotice();
    EXPECT_FALSE(notice->isVisible());

    v.store->setVaultOpeningStatus(QStringLiteral("Opening Notes…"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Opening Notes…"));
    EXPECT_EQ(notice->fade()->duration(), 200);
    EXPECT_EQ(notice->fade()->endValue().toDouble(), 1.0);
    // In Qt the bottom of a rectangle is its last row, so one is added to get the edge: 600 less a
    // gap of 18 is 582.
    EXPECT_EQ(notice->geometry().bottom() + 1, 600 - 18);
    // One pixel is allowed either way, because a centre is rounded to whole pixels.
    EXPECT_NEAR(notice->geometry().center().x(), 400, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice->opacity() == 1.0; }, 2000));

    // A new text while shown does not fade again.
    v.store->setVaultOpeningStatus(QStringLiteral("Indexing 3 notes"));
    // Still stopped right after the change, so the new text simply replaced the old one at full
    // opacity.
    EXPECT_EQ(notice->fade()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(notice->text(), QStringLiteral("Indexing 3 notes"));

    v.store->setVaultOpeningStatus(std::nullopt);
    EXPECT_EQ(notice->fade()->endValue().toDouble(), 0.0);
    // The notice stays visible while it fades and is hidden only once the fade has ended; hiding
    // it at once would cut the fade short.
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 2000));
}

// ---- The window's own dialogs ----

TEST(WindowDialogs, escapeRunsTheCancelButtonOfEveryAlertAndReturnTheAction)
{
    // The same request builders the prompts use, with harmless texts. Each must name a cancel
    // button, or Escape would have nothing to run.
    const QList<AlertRequest> alerts = {PromptAlerts::error(QStringLiteral("x")),
                                     PromptAlerts::newTag(QString()),
                                     PromptAlerts::newNoteFromTemplate(QStringLiteral("T"), QString()),
                                     PromptAlerts::saveAsTemplate(QStringLiteral("templates"), QString()),
                                     PromptAlerts::renameTag(QStringLiteral("t")),
                                     PromptAlerts::newCanvas(QStringLiteral("Untitled")),
                                     PromptAlerts::rename(QStringLiteral("A")),
                                     PromptAlerts::newFolder(QString(), QString()),
                                     PromptAlerts::moveJournalEntry(QStringLiteral("m")),
                                     PromptAlerts::folderDelete(QStringLiteral("F"), 0)};
    QWidget window;
    window.resize(600, 400);
    window.show();
    WindowDialogs dialogs(&window);
    // An alert opens once the keys already queued for the window have reached it: a turn or two
    // later while the window system still has events for it.
    const auto opened = [&] { return QTest::qWaitFor([&] { return dialogs.current() && dialogs.current()->isVisible(); }, 2000); };
    for (const AlertRequest &alert : alerts) {
        std::optional<int> answered;
        dialogs.presentAlert(alert, [&](int button, const QString &) { answered = button; });
        ASSERT_TRUE(opened()) << qPrintable(alert.title);
        QDialog *dialog = dialogs.current();
        ASSERT_TRUE(dialog);
        // Window modality blocks only the parent window, so other windows stay usable while an
        // alert is open.
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &window);
        // The key goes where a user's would: to the widget with the focus if there is one,
        // otherwise to the dialog.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        ASSERT_TRUE(answered) << qPrintable(alert.title);
        EXPECT_EQ(*answered, alert.cancelIndex()) << qPrintable(alert.title);
        // The dialog counts as closed as soon as it has answered, which lets the next turn of the
        // loop present another.
        EXPECT_FALSE(dialogs.current());
    }

    std::optional<std::pair<int, QString>> answer;
    dialogs.presentAlert(PromptAlerts::rename(QStringLiteral("Alpha")), [&](int button, const QString &text) { answer = {button, text}; });
    ASSERT_TRUE(opened());
    auto *field = dialogs.current()->findChild<QLineEdit *>();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Name"));
    // The old name is selected as a whole, so the typed text replaces it and the answer is
    // "Omega", not "AlphaOmega".
    EXPECT_EQ(field->selectedText(), QStringLiteral("Alpha"));
    QTest::keyClicks(field, QStringLiteral("Omega"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::make_pair(PromptAlerts::actionButton, QStringLiteral("Omega")));

    // Markup in an error text is shown as it is written.
    dialogs.presentAlert(PromptAlerts::error(QStringLiteral("<img src=x>")), [](int, const QString &) {});
    EXPECT_EQ(dialogs.current()->findChild<QLabel *>(QStringLiteral("alertMessage"))->textFormat(), Qt::PlainText);
    // The window manager's close counts as the cancel button.
    std::optional<int> closedWith;
    // The error alert above is still open, so it is taken down before the next one is presented.
    dialogs.dismiss();
    dialogs.presentAlert(PromptAlerts::newTag(QString()), [&](int button, const QString &) { closedWith = button; });
    ASSERT_TRUE(opened());
    dialogs.current()->close();
    EXPECT_EQ(closedWith, PromptAlerts::cancelButton);
}

TEST(WindowDialogs, theMainWindowShowsTheStoresErrorAndEscapeClearsIt)
{
    MainWindowFixture f;
    // Nothing but the store is touched: the window's own prompts have to notice the change and
    // open the dialog.
    f.store().setErrorMessage(QStringLiteral("The disk is full."));
    flush();
    auto *dialog = f.window.findChild<QDialog *>(QStringLiteral("tovelPromptDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("alertTitle"))->text(), QStringLiteral("Something went wrong"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("alertMessage"))->text(), QStringLiteral("The disk is full."));
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Escape runs the only button, OK, whose role is cancel, and that clears the error in the
    // store.
    EXPECT_FALSE(f.store().errorMessage());
    // The closed dialog is deleted later, so events must run before the search can come up empty.
    flush();
    EXPECT_FALSE(f.window.findChild<QDialog *>(QStringLiteral("tovelPromptDialog")));
}

TEST(WindowDialogs, sheetsTakeTheirKeysInsideTheWindowsDialogs)
{
    PromptsVault v(false);
    AppSignals appSignals;
    QWidget window;
    window.resize(800, 600);
    window.show();
    // No dialogs are passed in, so the layer shows its prompts in real dialogs of this window.
    auto *layer = new PromptsLayer(*v.store, nullptr, appSignals, {}, &window);
    flush();
    // Searches again at each call, because the name alert's dialog is replaced by the sheet's. A
    // pointer kept from before would be out of date.
    const auto shown = [&] { return window.findChild<QDialog *>(QStringLiteral("tovelPromptDialog")); };

    v.store->setPendingTemplate(v.note(QStringLiteral("templates/Meeting.md")));
    ASSERT_TRUE(shown());
    // Typed wherever the focus is, which checks that the name field has it as soon as the alert
    // opens.
    QTest::keyClicks(shown()->focusWidget(), QStringLiteral("Kickoff"));
    QTest::keyClick(shown()->focusWidget(), Qt::Key_Return);
    flush();
    // The search is guarded so that a missing dialog fails the assertion below and doesn't crash
    // the test.
    auto *sheet = shown() ? shown()->findChild<TemplateQuestionsSheet *>() : nullptr;
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->fields().first(), QStringLiteral("Budget"));
    QTest::keyClick(sheet->fields().first(), Qt::Key_Return);
    flush();
    // The same path as with the recording dialogs, but each step here went through real focus and
    // real keys.
    EXPECT_TRUE(v.read(QStringLiteral("Kickoff.md")).contains("topic: Budget"));
    EXPECT_FALSE(shown());

    emit appSignals.tovelGoToDate();
    ASSERT_TRUE(shown());
    auto *calendar = shown()->findChild<QCalendarWidget *>();
    ASSERT_TRUE(calendar);
    QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Escape);
    flush();
    EXPECT_FALSE(shown());
    EXPECT_FALSE(layer->prompts().texts().isGoingToDate);
    // The note made from the template is still selected, so Escape in the calendar opened no day.
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Kickoff.md"));
}

} // namespace
