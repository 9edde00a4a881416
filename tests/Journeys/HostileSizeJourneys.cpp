// Large and hostile vaults keep the window answering: panels the user cannot see do no work, a
// panel that is shown builds again only when what it shows has changed, and sizes past the stated
// limits are refused with the reason instead of blocking the window.
#include "Journey.h"
#include "JourneyFaults.h"
#include "JourneyStalls.h"

#include "Shared/UIComponents/EmptyStateView.h"
#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/PropertiesCardView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Inspector/NoteInspectorView.h"
#include "Tovel/Window/PaneChoice.h"
#include "Tovel/Panels/TovelPanelRow.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/SpellingUnderline.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QPointer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

NoteInspectorView *inspectorOf(Journey &journey, const QString &id)
{
    for (NoteInspectorView *view : journey.mainWindow().findChildren<NoteInspectorView *>())
        if (view->note().id() == id)
            return view;
    return nullptr;
}

qsizetype rowCount(NoteInspectorView &inspector)
{
    return inspector.content() ? inspector.content()->findChildren<TovelPanelRow *>().size() : 0;
}

// The peak of this process's resident memory since the last reset, in megabytes.
qint64 peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

EmptyStateView *tooLargeNotice(Journey &journey)
{
    for (EmptyStateView *view : journey.mainWindow().findChildren<EmptyStateView *>())
        if (view->isVisible() && view->titleLabel()->text().contains(QStringLiteral("too large to open")))
            return view;
    return nullptr;
}

// Longer than a frame, well short of the walk of a folder at the entry limit: the window's thread
// may spend this much of its own time on the walk's refusal, never the walk itself.
constexpr int walkStallLimitMs = 150;

// `count` empty files in `folder` (made when missing), as a build writes its objects.
bool makeEmptyFiles(const QString &folder, qsizetype count, const QByteArray &prefix = "object-")
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        const int file = ::open((path + '/' + prefix + QByteArray::number(i) + ".o").constData(), O_CREAT | O_WRONLY, 0644);
        if (file < 0)
            return false;
        ::close(file);
    }
    return true;
}

void resetPeakResidentMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

// A note with hundreds of backlinks is saved after every pause in typing. Each save changes the
// store several times; none of them may rebuild the backlinks column while the inspector is
// hidden, nor while it shows the same backlinks. A backlink that does change still shows.
TEST(JourneysHostileSize, TheInspectorBuildsOnlyWhenShownAndWhatItShowsChanged)
{
    constexpr int linkers = 300;
    Journey journey;
    Journey::Files files = {{QStringLiteral("Hub.md"), "The hub.\n"}};
    for (int i = 0; i < linkers; ++i) {
        QByteArray text;
        for (int p = 0; p < 4; ++p)
            text += "Paragraph " + QByteArray::number(p) + " of linker " + QByteArray::number(i) + " points at [[Hub]] again.\n\n";
        files.append({QStringLiteral("Linker %1.md").arg(i), text});
    }
    journey.writeFiles(files);
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Hub"));
    journey.clickIntoText();

    NoteInspectorView *inspector = inspectorOf(journey, QStringLiteral("Hub.md"));
    ASSERT_NE(inspector, nullptr);
    const auto saveTyping = [&](const QString &word, const QByteArray &expected) {
        journey.type(word);
        ASSERT_TRUE(journey.waitForFile(QStringLiteral("Hub.md"), expected, 15000)) << journey.readFile(QStringLiteral("Hub.md")).constData();
        Journey::settle(300);
    };

    // Hidden: the saves build nothing.
    QPointer<QWidget> hiddenColumn = inspector->content();
    saveTyping(QStringLiteral(" One"), "The hub.\n One");
    EXPECT_EQ(inspector->content(), hiddenColumn.data()) << "the hidden inspector built its column again on a save";

    // Shown: every backlink is listed, and a save that changes none of them keeps the column.
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    ASSERT_TRUE(Journey::waitUntil([&] { return rowCount(*inspector) == linkers; }, 10000)) << rowCount(*inspector);
    QPointer<QWidget> shownColumn = inspector->content();
    journey.clickIntoText();
    saveTyping(QStringLiteral(" Two"), "The hub.\n One Two");
    EXPECT_FALSE(shownColumn.isNull()) << "a save that changed no backlink built the column again";
    EXPECT_EQ(inspector->content(), shownColumn.data());

    // A new backlink from another program shows.
    journey.writeFile(QStringLiteral("Newcomer.md"), "Also about [[Hub]].\n");
    EXPECT_TRUE(Journey::waitUntil([&] { return rowCount(*inspector) == linkers + 1; }, 10000)) << rowCount(*inspector);
    journey.quit();
}

// The root of the file system and the system's own folders are no vault: opening one would read
// the whole machine. They are refused at once with the reason, and none becomes a recent vault.
TEST(JourneysHostileSize, SystemFoldersAreRefusedAsVaults)
{
    for (const QString &folder : {QStringLiteral("/"), QStringLiteral("/usr"), QStringLiteral("/etc"), QStringLiteral("/proc/self")}) {
        SCOPED_TRACE(folder.toStdString());
        Journey journey;
        journey.start();
        journey.sendFromCommandLine({folder});
        EXPECT_TRUE(waitForAlert(QStringLiteral("it is a system folder, not a folder of notes"), 5000)) << qPrintable(shownAlert());
        EXPECT_FALSE(journey.app().store().vault());
        EXPECT_TRUE(journey.app().store().recentVaults().isEmpty());
        dismissAlert(journey);
        journey.quit();
    }
}

// A folder far larger than any vault (a build or download folder of more files than a walk of a
// vault reads) chosen in the launcher's panel: the walk stops at its limit, the window answers
// while it reads, then says how many entries it reads and what to do, and the folder becomes no
// recent vault. The memory taken meanwhile stays far below what reading every entry would take.
// Chosen again while a vault is open, it is refused the same way and the open vault stays open
// and first among the recent ones.
TEST(JourneysHostileSize, AFolderPastTheEntryLimitIsRefusedWithItsSize)
{
    QTemporaryDir crowded;
    ASSERT_TRUE(crowded.isValid());
    ASSERT_TRUE(makeEmptyFiles(crowded.filePath(QStringLiteral("build")), Vault::entryLimit + 1)) << "could not make the generated files";
    // The walk's own time on the window's thread would be about this much processor time.
    QElapsedTimer walking;
    walking.start();
    ASSERT_TRUE(Vault(crowded.path()).listNotesAndFolders().pastEntryLimit);
    std::printf("[ walk     ] %lld ms for %lld entries\n", walking.elapsed(), qlonglong(Vault::entryLimit));
    Journey journey;
    journey.writeFiles({{QStringLiteral("Plan.md"), "A note in a vault of ordinary size.\n"}});
    const QString limit = QLocale().toString(qlonglong(Vault::entryLimit));
    const auto refusalShows = [&] {
        EXPECT_TRUE(waitForAlert(QStringLiteral("it holds more than ") + limit + QStringLiteral(" files and folders"), 60000))
            << "no alert says why: " << qPrintable(shownAlert());
        EXPECT_TRUE(shownAlert().contains(QStringLiteral("Choose the folder that holds your Markdown notes"))) << qPrintable(shownAlert());
        journey.lookAt(QApplication::activeModalWidget(), QStringLiteral("oversized-folder-refused"));
    };

    journey.start();
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.launcherWindow() != nullptr; })) << "no launcher without a vault";
    QWidget *launcher = journey.launcherWindow();
    launcher->activateWindow();
    ASSERT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == launcher; }));
    resetPeakResidentMemory();
    const qint64 residentBefore = peakResidentMegabytes();
    const auto answersWhileWalking = [&](const std::function<void()> &choose) {
        const JourneyStalls::Stall stall = JourneyStalls::longestStall([&] {
            choose();
            refusalShows();
        }, 100);
        std::printf("[ stall    ] refusal: %d ms (%d ms of the window's thread's own time)\n", stall.wallMs, stall.busyMs);
        EXPECT_LE(stall.busyMs, walkStallLimitMs) << "the walk held the window for " << stall.busyMs << " ms of its own time";
    };
    answersWhileWalking([&] {
        journey.answerFolderPanel(crowded.path());
        journey.press(Qt::Key_Return);
    });
    EXPECT_LT(peakResidentMegabytes() - residentBefore, 512) << "the walk took " << peakResidentMegabytes() - residentBefore << " MB";
    EXPECT_LT(Journey::responseMilliseconds(), 2000) << "the window does not answer after the refusal";
    EXPECT_FALSE(journey.app().store().vault());
    EXPECT_TRUE(journey.app().store().recentVaults().isEmpty());
    dismissAlert(journey);
    EXPECT_NE(journey.launcherWindow(), nullptr) << "the launcher went away with no vault open";
    journey.quit();

    journey.startInVault();
    answersWhileWalking([&] { journey.sendFromCommandLine({crowded.path()}); });
    ASSERT_TRUE(journey.app().store().vault());
    EXPECT_EQ(journey.app().store().vault()->rootUrl(), journey.vaultPath()) << "the open vault was let go";
    ASSERT_EQ(journey.app().store().recentVaults().size(), 1);
    EXPECT_EQ(journey.app().store().recentVaults().first().path, journey.vaultPath());
    dismissAlert(journey);
    journey.quit();
}

// A vault just under the walk's limit that another program fills past it while it is open (a
// build run inside it): every note and folder listed before stays in the sidebar, and the window
// says once that the folder holds more than it reads and newer entries are not shown.
TEST(JourneysHostileSize, AVaultThatGrowsPastTheEntryLimitKeepsItsNotesAndSaysSo)
{
    Journey journey;
    Journey::Files files = {{QStringLiteral("Plan.md"), "The plan.\n"}};
    QStringList folders;
    for (int f = 0; f < 8; ++f) {
        folders.append(QStringLiteral("Topic %1").arg(f));
        files.append({QStringLiteral("Topic %1/Note %1.md").arg(f), "A note.\n"});
    }
    journey.writeFiles(files);
    for (int f = 0; f < 4; ++f) {
        folders.append(QStringLiteral("Empty %1").arg(f));
        ASSERT_TRUE(QDir(journey.vaultPath()).mkdir(folders.last()));
    }
    ASSERT_TRUE(makeEmptyFiles(journey.pathOf(QStringLiteral("build")), Vault::entryLimit - 1000));
    journey.startInVault();
    VaultStore &store = journey.app().store();
    const auto everythingListed = [&] {
        for (const auto &file : std::as_const(files))
            if (!store.notesByID().contains(file.first))
                return false;
        for (const QString &folder : std::as_const(folders))
            if (!store.vaultFolderPaths().contains(folder))
                return false;
        return true;
    };
    ASSERT_TRUE(everythingListed()) << "the vault under the limit did not open whole";

    // Another program adds a folder of more entries than the limit leaves.
    ASSERT_TRUE(makeEmptyFiles(journey.pathOf(QStringLiteral("more")), 2000));
    const QString limit = QLocale().toString(qlonglong(Vault::entryLimit));
    EXPECT_TRUE(waitForAlert(QStringLiteral("now holds more than ") + limit + QStringLiteral(" files and folders"), 60000))
        << "nothing says the vault grew past the limit: " << qPrintable(shownAlert());
    EXPECT_TRUE(shownAlert().contains(QStringLiteral("newer files and folders are not shown"))) << qPrintable(shownAlert());
    journey.lookAt(QApplication::activeModalWidget(), QStringLiteral("vault-grew-past-limit"));
    dismissAlert(journey);
    EXPECT_TRUE(everythingListed()) << "notes or folders listed before left the sidebar";
    journey.openBySidebar(QStringLiteral("Topic 7/Note 7.md"));
    journey.openBySidebar(QStringLiteral("Plan.md"));

    // Growing further says nothing more; the notes stay.
    ASSERT_TRUE(makeEmptyFiles(journey.pathOf(QStringLiteral("more again")), 100));
    const int reloads = int(store.fullReloadCount());
    EXPECT_TRUE(Journey::waitUntil([&] { return store.fullReloadCount() > reloads; }, 30000)) << "the new folder was not read";
    Journey::settle(500);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "said again: " << qPrintable(shownAlert());
    EXPECT_TRUE(everythingListed()) << "notes or folders listed before left the sidebar";
    journey.quit();
}

// A note past the size the editor opens is shown as a notice with the reason, not opened: keys
// typed at it change nothing, and its file stays byte for byte as it was.
TEST(JourneysHostileSize, ANoteTooLargeToOpenSaysWhyAndStaysAsItIs)
{
    const QByteArray line = "A line of an enormous generated note, far past what anyone edits in one piece. [[Small]]\n";
    QByteArray huge;
    while (huge.size() <= PaneChoice::openedNoteCharacterLimit)
        huge += line;
    Journey journey;
    journey.writeFiles({{QStringLiteral("Huge.md"), huge}, {QStringLiteral("Small.md"), "Small.\n"}});
    journey.startInVault();

    journey.press(QKeySequence(Qt::CTRL | Qt::Key_O));
    Journey::settle(300);
    journey.type(QStringLiteral("Huge"));
    Journey::settle(200);
    journey.press(Qt::Key_Return);
    const auto notice = [&] { return tooLargeNotice(journey); };
    ASSERT_TRUE(Journey::waitUntil([&] { return notice() != nullptr; }, 10000)) << "no notice shows for the huge note";
    EXPECT_TRUE(notice()->subtitleLabel()->text().contains(QStringLiteral("another editor"))) << qPrintable(notice()->subtitleLabel()->text());
    EXPECT_EQ(journey.selectedNote(), QStringLiteral("Huge.md"));
    EXPECT_EQ(journey.editor(), nullptr);

    journey.type(QStringLiteral("typed at the notice"));
    Journey::settle(500);
    // A smaller note still opens in the editor.
    journey.openBySwitcher(QStringLiteral("Small"));
    EXPECT_NE(journey.editor(), nullptr);
    journey.quit();
    EXPECT_TRUE(journey.readFile(QStringLiteral("Huge.md")) == huge) << "the huge note's file changed";
    EXPECT_EQ(journey.readFile(QStringLiteral("Small.md")), "Small.\n");
}

// The size limit is for opening a note: a note already in the editor that a paste takes past it
// stays in the editor, and every key typed after the paste reaches its file. Only a later open
// shows the notice.
TEST(JourneysHostileSize, ANoteThatGrowsPastTheLimitInTheEditorStaysThere)
{
    // Long paragraphs: fewer of them to lay out keeps the journey cheap.
    const QByteArray line = QByteArray("A line of a long journal kept in one note, one day after another. ").repeated(30) + "\n";
    QByteArray near;
    while (near.size() < PaneChoice::openedNoteCharacterLimit - 10)
        near += line;
    near.truncate(PaneChoice::openedNoteCharacterLimit - 10);
    const QString pasted = QStringLiteral("Pasted past the limit. ").repeated(4);
    ASSERT_GT(near.size() + pasted.size(), PaneChoice::openedNoteCharacterLimit);
    Journey journey;
    journey.writeFiles({{QStringLiteral("Journal.md"), near}, {QStringLiteral("Small.md"), "Small.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Journal"));
    ASSERT_NE(journey.textView(), nullptr) << "the note under the limit did not open in the editor";
    journey.clickIntoText();

    QGuiApplication::clipboard()->setText(pasted);
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_V));
    journey.type(QStringLiteral("Yes"));
    const QByteArray expected = near + pasted.toUtf8() + "Yes";
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Journal.md"), expected, 60000)) << "the paste and the keys after it did not reach the disk";
    EXPECT_NE(journey.textView(), nullptr) << "the editor gave way to the notice while typed into";
    EXPECT_TRUE(journey.editorText().endsWith(QStringLiteral("Yes"))) << "the keys after the paste went elsewhere";

    // Opened again, it is past the limit and shows the notice.
    journey.openBySwitcher(QStringLiteral("Small"));
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_O));
    Journey::settle(300);
    journey.type(QStringLiteral("Journal"));
    Journey::settle(200);
    journey.press(Qt::Key_Return);
    EXPECT_TRUE(Journey::waitUntil([&] { return tooLargeNotice(journey) != nullptr; }, 10000)) << "the note past the limit opened again";
    EXPECT_EQ(journey.editor(), nullptr);
    journey.quit();
    EXPECT_TRUE(journey.readFile(QStringLiteral("Journal.md")) == expected) << "the note's file changed after the typing";
}

// Frontmatter nested thousands of levels deep, or holding hundreds of thousands of keys, opens
// with its card saying what it does not list; typing in the body saves without touching the block.
TEST(JourneysHostileSize, HostileFrontmatterOpensWithItsLimitsStated)
{
    struct Case {
        const char *name;
        QByteArray block;
        QString notice;
    };
    QByteArray deep;
    for (int level = 0; level < 2000; ++level)
        deep += QByteArray(level * 2, ' ') + "k" + QByteArray::number(level) + ":" + (level == 1999 ? " end\n" : "\n");
    QByteArray many;
    for (int key = 0; key < 200000; ++key)
        many += "key" + QByteArray::number(key) + ": value " + QByteArray::number(key) + "\n";
    const QList<Case> cases = {
        {"2,000 levels deep", deep, QStringLiteral("nested more than")},
        {"200,000 keys", many, QStringLiteral("This note has 200000 properties")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = "---\n" + c.block + "---\nBody.";
        Journey journey;
        journey.writeFiles({{QStringLiteral("Hostile.md"), text}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Hostile"));
        EditorView *editor = journey.editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Journey::waitUntil([&] { return editor->propertiesCard() && editor->propertiesCard()->isVisible(); }))
            << "no properties card";
        auto *notice = editor->propertiesCard()->findChild<QLabel *>(QStringLiteral("PropertiesLimitNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(Journey::waitUntil([&] { return notice->isVisible() && notice->text().contains(c.notice); }, 5000))
            << qPrintable(notice->text());

        journey.clickIntoText();
        journey.type(QStringLiteral(" Typed."));
        EXPECT_TRUE(journey.waitForFile(QStringLiteral("Hostile.md"), text + " Typed.", 15000)) << "the typing was not saved as typed";
        journey.quit();
    }
}

// A note that is one line two million characters long is opened with the word that its line goes
// unchecked: the spelling and the writing aids leave it alone (checking it again after every key
// held the window for seconds), while a short note beside it is checked as ever. Typing at the
// line's end still reaches the disk.
TEST(JourneysHostileSize, AVeryLongLineIsLeftUncheckedAndSaysSo)
{
    QByteArray line;
    while (line.size() < 2'000'000)
        line += "A sentence of plain words with a mispelled word that runs on and on. ";
    Journey journey;
    journey.writeFiles({{QStringLiteral("Line.md"), line}, {QStringLiteral("Short.md"), "A mispelled word.\n"}});
    journey.startInVault();
    const auto notice = [&]() -> QString {
        for (QLabel *label : journey.mainWindow().findChildren<QLabel *>(QStringLiteral("StatusEditorNotice")))
            if (label->isVisible())
                return label->text();
        return QString();
    };
    const auto squiggled = [&](qsizetype at) {
        return journey.textView()->layoutManager()->temporaryAttribute(TextAttribute::spellingUnderlineStyle, at).isValid();
    };
    const auto aidsMarked = [&](qsizetype from, qsizetype to) {
        LayoutManager *layout = journey.textView()->layoutManager();
        for (qsizetype at = from; at < to; ++at)
            if (layout->temporaryAttribute(EditorAttribute::writingAidMark, at).isValid()
                || layout->temporaryAttribute(EditorAttribute::writingAidTint, at).isValid())
                return true;
        return false;
    };

    journey.openBySwitcher(QStringLiteral("Line"));
    ASSERT_NE(journey.textView(), nullptr);
    EXPECT_TRUE(Journey::waitUntil([&] { return notice().contains(QStringLiteral("not checked")); }, 10000))
        << "nothing says the long line is not checked: " << qPrintable(notice());
    // The writing aids on, as their menu key turns them on.
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_D));
    journey.clickIntoText();
    journey.type(QStringLiteral(" End."));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Line.md"), line + " End.", 30000)) << "the typing did not reach the disk";
    Journey::settle(1500);
    const qsizetype typo = journey.textView()->string().indexOf(QStringLiteral("mispelled")) + 1;
    EXPECT_FALSE(squiggled(typo)) << "the long line was spell-checked";
    EXPECT_FALSE(aidsMarked(0, 5000)) << "the writing aids read the long line";

    // A note of ordinary lines is checked as before.
    journey.openBySwitcher(QStringLiteral("Short"));
    EXPECT_TRUE(Journey::waitUntil([&] { return squiggled(journey.textView()->string().indexOf(QStringLiteral("mispelled")) + 1); }, 5000))
        << "the short note's misspelling is not underlined";
    journey.quit();
}

// A note of a million links (a generated index) opens as plain text, one style throughout, with
// the word why: styling it would hold the window for as long as its links are many. The window
// answers, and typing at its end reaches the disk. A note of a few links is styled as ever.
TEST(JourneysHostileSize, ANoteOfAMillionLinksOpensAsPlainTextAndSaysSo)
{
    QByteArray links;
    for (int link = 1; link <= 1'000'000; ++link)
        links += link % 100 == 0 ? "[[Sea]]\n" : "[[Sea]] ";
    Journey journey;
    journey.writeFiles({{QStringLiteral("Links.md"), links}, {QStringLiteral("Sea.md"), "Back to [[Links]], in **bold**.\n"}});
    journey.startInVault();
    // What the status bar's notice said last: it shows for a few seconds only, which a loaded
    // machine may spend laying the long note out before the journey looks.
    const auto notice = [&]() -> QString {
        for (QLabel *label : journey.mainWindow().findChildren<QLabel *>(QStringLiteral("StatusEditorNotice")))
            return label->text();
        return QString();
    };
    // The length of the first run of one style.
    const auto firstStyleRun = [&] {
        TextRange run;
        journey.textView()->textStorage()->attributes(0, &run);
        return run.length;
    };

    journey.openBySwitcher(QStringLiteral("Links"));
    ASSERT_NE(journey.textView(), nullptr);
    EXPECT_TRUE(Journey::waitUntil([&] { return notice().contains(QStringLiteral("shown as plain text")); }, 10000))
        << "nothing says why the note is plain: " << qPrintable(notice());
    EXPECT_EQ(firstStyleRun(), journey.textView()->string().size()) << "the note of a million links was styled";
    EXPECT_LT(Journey::responseMilliseconds(), 2000) << "the window does not answer with the note open";
    journey.clickIntoText();
    journey.type(QStringLiteral(" End."));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Links.md"), links + " End.", 60000)) << "the typing did not reach the disk";

    journey.openBySwitcher(QStringLiteral("Sea"));
    EXPECT_LT(firstStyleRun(), journey.textView()->string().size()) << "a note of a few links lost its styling";
    journey.quit();
}
