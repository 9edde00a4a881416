/*
 * Drives the writing goal sheet through its own fields and buttons and checks what reaches the
 * note files, the folder goals and the store. A fixture builds a vault of three small notes, and
 * the sheets of a test share its one store, so a change made in one sheet can be looked for in the
 * store, on disk or in another sheet.
 */
#include "Tovel/Goals/WritingGoalSheet.h"
#include "Tovel/Window/Prompts/PromptSheetViews.h"
#include "TovelEditorKit/WritingGoalControls.h"

#include "common/StoreTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Prompt = VaultStore::WritingGoalPrompt;

QString readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A store on a vault with two notes in a folder and one at the top.
struct SheetFixture {
    // Takes the default locale before the constructor body replaces it, so that the destructor can
    // put it back for later tests.
    QLocale previous;
    StoreHarness harness;
    // Declared after the harness that makes it, so it is destroyed first, while the harness still
    // exists.
    std::unique_ptr<VaultStore> store = harness.makeStore();
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    int dismissed = 0;

    SheetFixture()
    {
        // US English fixes the comma as the group separator, which "1,500" relies on both when
        // typed and when shown.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDir().mkpath(root);
        writeVaultFile(root, QStringLiteral("Projects/Essays/First.md"), QStringLiteral("---\ntags: essay\n---\none two three\n"));
        writeVaultFile(root, QStringLiteral("Projects/Essays/Second.md"), QStringLiteral("four five\n"));
        writeVaultFile(root, QStringLiteral("Loose.md"), QStringLiteral("six\n"));
        store->resetPerVaultState();
        store->setVault(std::make_shared<Vault>(root));
        store->reloadNotes();
        // Runs what the reload left with the harness's executor, so that the notes are there
        // before a test opens a sheet.
        harness.executor.runAll();
    }
    ~SheetFixture() { QLocale::setDefault(previous); }

    // The callback handed to the sheet uses this fixture, so the sheet must go first. Tests get
    // that order by declaring the fixture before the sheet.
    std::unique_ptr<WritingGoalSheet> sheet(const Prompt &prompt)
    {
        auto made = std::make_unique<WritingGoalSheet>(*store, prompt, harness.scheduler, [this] { ++dismissed; });
        made->show();
        return made;
    }
    // Selecting the old text first makes the typed keys replace it instead of adding to it; Return
    // then enters the number.
    void setGoal(WritingGoalSheet &sheet, const QString &text)
    {
        QLineEdit *field = sheet.controls()->goalField();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // The file once the store's queued writes are done.
    QString file(const QString &relative) const
    {
        store->finishBackgroundWrites();
        return readFile(root + QLatin1Char('/') + relative);
    }
};

TEST(WritingGoalSheet, ANoteGoalIsWrittenToItsFrontmatterAndClearedByRemovingTheKey)
{
    SheetFixture f;
    const QString id = QStringLiteral("Projects/Essays/First.md");
    auto sheet = f.sheet(Prompt::note(id));
    EXPECT_EQ(sheet->width(), 340);
    EXPECT_EQ(sheet->heading()->text(), QStringLiteral("Writing goal for First"));
    EXPECT_FALSE(sheet->controls()->clearButton()->isVisibleTo(sheet.get()));

    f.setGoal(*sheet, QStringLiteral("1,500"));
    EXPECT_TRUE(f.file(id).contains(QStringLiteral("word-goal: 1500")));
    EXPECT_EQ(f.store->noteGoal(id), 1500);
    // The 3 is the body "one two three"; the words of the frontmatter are not counted.
    EXPECT_EQ(sheet->controls()->progressLabel()->text(), QStringLiteral("3 of 1,500 words"));

    QTest::mouseClick(sheet->controls()->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(f.file(id).contains(QStringLiteral("word-goal")));
    // Clearing takes out the goal's own key and must leave the other frontmatter as it was.
    EXPECT_TRUE(f.file(id).contains(QStringLiteral("tags: essay")));
    EXPECT_FALSE(sheet->controls()->progressLabel()->isVisibleTo(sheet.get()));

    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_EQ(f.dismissed, 1);
    EXPECT_TRUE(sheet->doneButton()->isDefault());
}

TEST(WritingGoalSheet, AFolderGoalLivesInThePreferencesAndTouchesNoNote)
{
    SheetFixture f;
    const QString first = f.file(QStringLiteral("Projects/Essays/First.md"));
    const QString second = f.file(QStringLiteral("Projects/Essays/Second.md"));
    auto sheet = f.sheet(Prompt::folder(QStringLiteral("Projects/Essays")));
    EXPECT_EQ(sheet->heading()->text(), QStringLiteral("Writing goal for Essays"));

    f.setGoal(*sheet, QStringLiteral("200"));
    EXPECT_EQ(f.store->folderGoal(QStringLiteral("Projects/Essays")), 200);
    // First.md has 3 words and Second.md has 2, which makes 5. The one word of Loose.md lies
    // outside the folder and is not added.
    EXPECT_EQ(sheet->controls()->progressLabel()->text(), QStringLiteral("5 of 200 words"));
    EXPECT_EQ(f.file(QStringLiteral("Projects/Essays/First.md")), first);
    EXPECT_EQ(f.file(QStringLiteral("Projects/Essays/Second.md")), second);
}

TEST(WritingGoalSheet, AGoneNoteShowsAnEmptyNoteSheet)
{
    SheetFixture f;
    auto sheet = f.sheet(Prompt::note(QStringLiteral("Gone.md")));
    EXPECT_EQ(sheet->heading()->text(), QStringLiteral("Writing goal for Note"));
    EXPECT_FALSE(sheet->controls()->clearButton()->isVisibleTo(sheet.get()));
    EXPECT_EQ(WritingGoalSheet::current(*f.store, Prompt::note(QStringLiteral("Gone.md"))), 0);
}

TEST(WritingGoalSheet, EveryOpenSheetShowsAndEndsTheStoresOneSprint)
{
    SheetFixture f;
    f.store->setSelectedNoteID(QStringLiteral("Loose.md"));
    auto one = f.sheet(Prompt::note(QStringLiteral("Loose.md")));
    auto other = f.sheet(Prompt::note(QStringLiteral("Projects/Essays/Second.md")));

    QLineEdit *minutes = one->controls()->minutesField();
    minutes->selectAll();
    QTest::keyClicks(minutes, QStringLiteral("10"));
    QTest::mouseClick(one->controls()->startButton(), Qt::LeftButton);
    ASSERT_TRUE(f.store->sprint());
    // The 10 typed as minutes is kept as 600 seconds. The 500 words were not typed: they are what
    // the sheet starts with when that field is left alone.
    EXPECT_EQ(f.store->sprint()->duration, 600);
    EXPECT_EQ(f.store->sprint()->targetWords, 500);
    // This sheet was opened for a different note, but the sprint belongs to the store, so it too
    // offers to end it.
    EXPECT_TRUE(other->controls()->endButton()->isVisibleTo(other.get()));

    QTest::mouseClick(other->controls()->endButton(), Qt::LeftButton);
    EXPECT_FALSE(f.store->sprint());
    EXPECT_TRUE(one->controls()->startButton()->isVisibleTo(one.get()));
}

TEST(WritingGoalSheet, TheWindowsSheetIsTheGoalSheetAndDoneClearsTheRequest)
{
    SheetFixture f;
    f.store->setWritingGoalPrompt(Prompt::note(QStringLiteral("Loose.md")));
    // The factory returns a plain QWidget, so the cast below gives null if it built some other
    // kind of sheet. Done must clear the store's request here without the fixture's callback.
    std::unique_ptr<QWidget> view(PromptSheetViews::standard(*f.store).writingGoal(*f.store->writingGoalPrompt()));
    auto *sheet = qobject_cast<WritingGoalSheet *>(view.get());
    ASSERT_NE(sheet, nullptr);
    sheet->doneButton()->click();
    EXPECT_FALSE(f.store->writingGoalPrompt());
}

} // namespace
