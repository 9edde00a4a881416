/*
 * Runs the intents against real folders and checks the files they leave, the errors they throw and
 * the requests they build. Writing intents find their vault through the recent list in the
 * preferences, which IntentFixture arranges, so a test sets that list before it expects a write.
 * Open intents only produce messages for the running instance, and the note queries work on lists
 * of notes passed in. IntentCommand ties these together as a command line, turning results and
 * errors into JSON and exit statuses. The last test starts the program itself as a separate
 * process.
 */
#include "Tovel/Intents/IntentCommand.h"
#include "Tovel/Intents/IntentError.h"
#include "Tovel/Intents/OpenIntents.h"
#include "Tovel/Intents/TovelNoteEntity.h"
#include "Tovel/Intents/WritingIntents.h"
#include "TovelCore/Daily/DailyNote.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelCore/Vault/VaultBookmarkAccess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened yields a marker instead of empty bytes, so a missing note cannot
// pass for an empty one.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates missing parent folders and replaces existing contents. The file is closed on return, so
// the code under test sees the bytes. ASSERT_TRUE needs a void function and leaves only this
// helper, not the calling test.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A bookmark as makeBookmark would store it, written by hand because its folder does not exist.
// Nothing may be mounted at /media/usb for it to count as unavailable.
QByteArray unmountedBookmark()
{
    return QJsonDocument(QJsonObject{{QStringLiteral("path"), QStringLiteral("/media/usb/Vault")},
                                     {QStringLiteral("name"), QStringLiteral("Vault")},
                                     {QStringLiteral("volume"), QStringLiteral("/media/usb")}})
        .toJson();
}

// Two vault folders and preferences whose recent list the test arranges.
struct IntentFixture {
    // Declared first because the two paths below are built from it. Its destructor removes both
    // vaults with everything written into them.
    QTemporaryDir folder;
    QString first = folder.filePath(QStringLiteral("First"));
    QString second = folder.filePath(QStringLiteral("Second"));
    Preferences preferences{QString()};

    IntentFixture()
    {
        QDir().mkpath(first);
        QDir().mkpath(second);
    }
    // Stores the bookmarks in the order given, the first being the head of the list. Callers spell
    // out the list type so that the right overload is chosen.
    void setRecent(const QList<QByteArray> &bookmarks)
    {
        QVariantList list;
        for (const QByteArray &bookmark : bookmarks)
            list.append(bookmark);
        preferences.setValue(QStringLiteral("TovelRecentVaultBookmarks"), list);
    }
    void setRecent(const QStringList &folders)
    {
        QList<QByteArray> bookmarks;
        // makeBookmark returns an optional that is dereferenced unchecked, so the folders must
        // exist; the constructor has created both.
        for (const QString &path : folders)
            bookmarks.append(*VaultBookmarkAccess::makeBookmark(path));
        setRecent(bookmarks);
    }
    // Lists folders and hidden entries too, so a leftover temporary file would show up in the
    // comparisons. The names come in QDir's default order, by name.
    QStringList filesIn(const QString &root) const
    {
        QStringList names;
        for (const QFileInfo &info : QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            names.append(info.fileName());
        return names;
    }
};

// Runs the action and gives the code of the IntentError it throws, or nothing when it succeeds.
// Other exception types pass through and fail the test. The message is written only when an error
// was caught.
template <typename Action>
std::optional<int> intentErrorCode(Action &&action, QString *message = nullptr)
{
    try {
        action();
    } catch (const IntentError &error) {
        if (message)
            *message = error.message();
        return error.code();
    }
    return std::nullopt;
}

} // namespace

TEST(IntentVaultAccess, OnlyTheHeadOfTheRecentListIsEverUsed)
{
    IntentFixture f;
    const QString noVault = QStringLiteral("Tovel has no vault yet. Open one in Tovel first.");
    // Both lambdas refer to the fixture, so a later change to the recent list applies the next
    // time they run.
    const auto append = [&] { WritingIntents::appendToDailyNote(QStringLiteral("x"), f.preferences); };
    const auto create = [&] { WritingIntents::createNote(QStringLiteral("N"), QString(), f.preferences); };

    // The lambdas have different types; wrapping them in std::function lets one loop run both.
    for (const auto &action : {std::function<void()>(append), std::function<void()>(create)}) {
        QString message;
        EXPECT_EQ(intentErrorCode(action, &message), 1);
        EXPECT_EQ(message, noVault);
        // An unmounted head is not passed over for an available vault further down the list.
        f.setRecent(QList<QByteArray>{unmountedBookmark(), *VaultBookmarkAccess::makeBookmark(f.second)});
        EXPECT_EQ(intentErrorCode(action), 1);
        // Puts the preferences back to having no list, which is how the second action has to
        // start.
        f.preferences.remove(QStringLiteral("TovelRecentVaultBookmarks"));
    }
    EXPECT_TRUE(f.filesIn(f.first).isEmpty());
    EXPECT_TRUE(f.filesIn(f.second).isEmpty());

    // Reopening the second entry from the launcher leaves the order as it was: the head is written.
    f.setRecent(QStringList{f.first, f.second});
    create();
    append();
    // createNote puts N.md directly in the vault, and appending creates the Daily folder for its
    // note.
    EXPECT_EQ(f.filesIn(f.first), (QStringList{QStringLiteral("Daily"), QStringLiteral("N.md")}));
    EXPECT_TRUE(f.filesIn(f.second).isEmpty());

    // A folder we may not read counts as access refused.
    QFile::setPermissions(f.first, QFileDevice::WriteOwner);
    // Root can read the folder whatever its mode says, so the check runs only where the missing
    // permission takes effect.
    if (!QFileInfo(f.first).isReadable())
        EXPECT_EQ(intentErrorCode(create), 1);
    // Gives the rights back so that the temporary folder can be emptied and removed at the end.
    QFile::setPermissions(f.first, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(AppendToDailyNoteIntent, WritesOneCaptureLineAndPassesTheDailyNoteRulesThrough)
{
    IntentFixture f;
    f.setRecent(QStringList{f.first});
    f.preferences.setValue(QStringLiteral("TovelCaptureFormat"), QStringLiteral("- {{text}}"));
    // One moment serves the expected path and the calls alike. Reading the clock again could name
    // another day's note if midnight passed in between.
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = DailyNote::location(now, DailyNote::defaultFormat, DailyNote::defaultFolder).id;
    const QString note = f.first + QLatin1Char('/') + today;

    // Neither the folder nor the note exists yet.
    WritingIntents::appendToDailyNote(QStringLiteral("  first thought \n"), f.preferences, now);
    // The capture is trimmed before it is put into the format, and the line gets its own line end:
    // "  first thought \n" becomes "- first thought\n".
    EXPECT_EQ(read(note), "- first thought\n");

    write(note, "Earlier\n\n\n\n");
    WritingIntents::appendToDailyNote(QStringLiteral("second"), f.preferences, now);
    // The run of blank lines at the end shrinks to one line break, so the capture follows directly
    // after "Earlier".
    EXPECT_EQ(read(note), "Earlier\n- second\n");

    // The error comes from DailyNote and is not turned into an IntentError, so intentErrorCode
    // would not catch it.
    try {
        WritingIntents::appendToDailyNote(QStringLiteral(" \n\t\n "), f.preferences, now);
        ADD_FAILURE() << "a blank text was appended";
    } catch (const DailyNote::AppendError &error) {
        EXPECT_EQ(error.value(), DailyNote::AppendError::nothingToSave);
    }
    // The refused blank text must leave the note as it was, without an empty bullet.
    EXPECT_EQ(read(note), "Earlier\n- second\n");
}

TEST(CreateNoteIntent, WritesTheContentsVerbatimDirectlyInTheVaultFolder)
{
    IntentFixture f;
    f.setRecent(QStringList{f.first});
    // A daily note folder is set to show that it has no influence on where createNote puts its
    // file.
    f.preferences.setValue(QStringLiteral("TovelDailyNoteFolder"), QStringLiteral("Daily"));

    // Front matter, accented letters, a CRLF and no final line break: each would be altered by
    // code that tidies text or adds a heading.
    const QByteArray contents = "---\nk: v\n---\n\xc3\xa9t\xc3\xa9\r\nno heading";
    WritingIntents::createNote(QStringLiteral("a/b"), QString::fromUtf8(contents), f.preferences);
    EXPECT_EQ(read(f.first + QStringLiteral("/a-b.md")), contents);

    QString message;
    // The slash in the title becomes a dash, so the same title meets the existing a-b.md. The
    // message quotes the name as changed, and the first contents stay.
    EXPECT_EQ(intentErrorCode([&] { WritingIntents::createNote(QStringLiteral("a/b"), QStringLiteral("new"), f.preferences); }, &message), 2);
    EXPECT_EQ(message, QStringLiteral("A note called \"a-b\" already exists."));
    EXPECT_EQ(read(f.first + QStringLiteral("/a-b.md")), contents);

    WritingIntents::createNote(QStringLiteral("  spaced  "), QString(), f.preferences);
    // Blanks around a title belong to the file name. Missing contents give an empty file, which
    // read() tells apart from no file.
    EXPECT_EQ(read(f.first + QStringLiteral("/  spaced  .md")), QByteArray());

    // A symbolic link in the way is a duplicate and is never followed.
    const QString outside = f.folder.filePath(QStringLiteral("outside.md"));
    write(outside, "keep");
    QFile::link(outside, f.first + QStringLiteral("/Linked.md"));
    EXPECT_EQ(intentErrorCode([&] { WritingIntents::createNote(QStringLiteral("Linked"), QStringLiteral("x"), f.preferences); }), 2);
    // Had the link been followed, this file outside the vault would have been overwritten.
    EXPECT_EQ(read(outside), "keep");
}

TEST(CreateNoteIntent, RefusesTitlesThatNameNoFileOfTheirOwn)
{
    IntentFixture f;
    f.setRecent(QStringList{f.first});
    // An empty title, the parent folder, a hidden name and a name with a null character in it.
    // They are refused with code 4, apart from the code 2 of a duplicate.
    const QStringList titles{QString(), QStringLiteral(".."), QStringLiteral(".hidden"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    for (const QString &title : titles) {
        EXPECT_EQ(intentErrorCode([&] { WritingIntents::createNote(title, QStringLiteral("x"), f.preferences); }), 4) << title.toStdString();
    }
    // filesIn lists hidden entries, so this also shows that ".hidden" left nothing behind.
    EXPECT_EQ(f.filesIn(f.first), QStringList{});
    // "/etc" becomes "-etc", a name of its own in the vault folder.
    WritingIntents::createNote(QStringLiteral("/etc"), QStringLiteral("x"), f.preferences);
    EXPECT_EQ(f.filesIn(f.first), QStringList{QStringLiteral("-etc.md")});
}

TEST(OpenIntents, BuildTheRequestsThatTovelArgsWouldHandOver)
{
    EXPECT_EQ(OpenIntents::openNote(QStringLiteral("My Note")).items, QStringList{QStringLiteral("tovel://note/My%20Note")});
    // The slash is percent-encoded, so the title stays a single path segment of the link instead
    // of becoming a folder and a note.
    EXPECT_EQ(OpenIntents::openNote(QStringLiteral("a/b")).items, QStringList{QStringLiteral("tovel://note/a%2Fb")});
    EXPECT_EQ(OpenIntents::openNote(QStringLiteral("x")).type, InstanceMessage::getUrl);

    QTemporaryDir folder;
    write(folder.filePath(QStringLiteral("plain.md")), "x");
    // A file and a path that does not exist get the same code and the same message.
    for (const QString &name : {QStringLiteral("plain.md"), QStringLiteral("missing")}) {
        QString message;
        EXPECT_EQ(intentErrorCode([&] { OpenIntents::openVault(QUrl::fromLocalFile(folder.filePath(name))); }, &message), 3);
        EXPECT_EQ(message, QStringLiteral("Choose a folder to open it as a vault."));
    }
    EXPECT_EQ(intentErrorCode([&] { OpenIntents::openVault(QUrl()); }), 3);
    const InstanceMessage open = OpenIntents::openVault(QUrl::fromLocalFile(folder.path()));
    EXPECT_EQ(open.type, InstanceMessage::openVault);
    // The folder travels as a file URL, the form that --open-vault gives on the command line.
    EXPECT_EQ(open.items, QStringList{QUrl::fromLocalFile(folder.path()).toString()});
}

namespace {

// Builds a note in memory under a made-up /v/ path, so the query tests touch no files. Without a
// date the note counts as undated.
TovelNote note(const QString &id, std::optional<QDateTime> modified = std::nullopt, const QString &body = {})
{
    return TovelNote(id, QStringLiteral("/v/") + id, {}, body, modified);
}

QStringList ids(const QList<TovelNoteEntity> &entities)
{
    QStringList list;
    for (const TovelNoteEntity &entity : entities)
        list.append(entity.id);
    return list;
}

} // namespace

TEST(TovelNoteEntityQuery, SuggestsTheTenNewestNotesWithoutBoards)
{
    EXPECT_TRUE(TovelNoteEntityQuery::suggestedEntities({}).isEmpty());
    // Boards are recognised by their extension in either letter case, and a list of nothing but
    // boards suggests nothing.
    EXPECT_TRUE(TovelNoteEntityQuery::suggestedEntities({note(QStringLiteral("a.canvas")), note(QStringLiteral("b.CANVAS"))}).isEmpty());

    const QDateTime base(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    QList<TovelNote> notes{note(QStringLiteral("undated.md"))};
    // Eleven dated notes, n0 to n10, join the undated one. The ten newest are n10 down to n1, so
    // n0 and the undated note fall out.
    for (int day = 0; day < 11; ++day)
        notes.append(note(QStringLiteral("n%1.md").arg(day), base.addDays(day)));
    const QStringList suggested = ids(TovelNoteEntityQuery::suggestedEntities(notes));
    EXPECT_EQ(suggested.size(), 10);
    EXPECT_EQ(suggested.first(), QStringLiteral("n10.md"));
    EXPECT_EQ(suggested.last(), QStringLiteral("n1.md"));

    // With fewer than ten dated notes the undated one comes last; equal dates keep file order.
    const QList<TovelNote> few{note(QStringLiteral("undated.md")), note(QStringLiteral("x.md"), base),
                               note(QStringLiteral("y.md"), base)};
    EXPECT_EQ(ids(TovelNoteEntityQuery::suggestedEntities(few)),
              (QStringList{QStringLiteral("x.md"), QStringLiteral("y.md"), QStringLiteral("undated.md")}));
}

TEST(TovelNoteEntityQuery, EntitiesCarryTitleFolderAndSubtitle)
{
    const TovelNoteEntity root(note(QStringLiteral("Top.md")));
    // The title is the file name without its extension.
    EXPECT_EQ(root.title, QStringLiteral("Top"));
    EXPECT_EQ(root.folder, QString());
    // A note at the top of the vault has no folder, and its subtitle is empty too.
    EXPECT_EQ(root.displaySubtitle(), QString());

    const TovelNoteEntity nested(note(QStringLiteral("Projects/Plans/Q3.md"), std::nullopt, QStringLiteral("body")));
    EXPECT_EQ(nested.title, QStringLiteral("Q3"));
    EXPECT_EQ(nested.folder, QStringLiteral("Projects/Plans"));
    EXPECT_EQ(nested.displaySubtitle(), QStringLiteral("Projects/Plans"));
    EXPECT_EQ(nested.path, QStringLiteral("/v/Projects/Plans/Q3.md"));
    EXPECT_EQ(nested.contents, QStringLiteral("body"));

    VaultSearch::Hit hit;
    hit.snippet = QStringLiteral("…the word…");
    // For an entity made from a search hit, the subtitle shows the matching snippet.
    EXPECT_EQ(TovelNoteEntity(note(QStringLiteral("a.md")), hit).displaySubtitle(), hit.snippet);
}

TEST(TovelNoteEntityQuery, LookupKeepsFileOrderAndSearchKeepsItsLimit)
{
    const QList<TovelNote> notes{note(QStringLiteral("a.md"), std::nullopt, QStringLiteral("apple pie")),
                                 note(QStringLiteral("b.md"), std::nullopt, QStringLiteral("apple tart")),
                                 note(QStringLiteral("c.md"))};
    // The result follows the list of notes, not the ids asked for: b, gone, a, b gives a, b.
    // Unknown ids are skipped and a repeated id yields one entity.
    EXPECT_EQ(ids(TovelNoteEntityQuery::entitiesFor({QStringLiteral("b.md"), QStringLiteral("gone.md"), QStringLiteral("a.md"),
                                                     QStringLiteral("b.md")},
                                                    notes)),
              (QStringList{QStringLiteral("a.md"), QStringLiteral("b.md")}));
    // Two notes contain the word, so a limit of 5 returns both and a limit of 1 cuts the result to
    // one.
    EXPECT_EQ(SearchNotesIntent::perform(QStringLiteral("apple"), 5, notes).size(), 2);
    EXPECT_EQ(SearchNotesIntent::perform(QStringLiteral("apple"), 1, notes).size(), 1);
    EXPECT_FALSE(TovelNoteEntityQuery::entitiesMatching(QStringLiteral("apple"), notes).first().snippet.isEmpty());
    EXPECT_TRUE(SearchNotesIntent::perform(QStringLiteral("apple"), 10, {}).isEmpty());
    EXPECT_TRUE(TovelNoteEntityQuery::entitiesMatching(QStringLiteral("apple"), {}).isEmpty());
}

namespace {

struct CommandRun {
    IntentCommand::Outcome outcome;
    QString out;
    QString errors;
};

// Runs a command in this process with its two outputs caught as strings. The working folder
// matters to tests that pass a relative path; the others take the default.
CommandRun runCommand(const QStringList &arguments, const Preferences &preferences, const QString &workingFolder = QDir::tempPath())
{
    CommandRun run;
    QTextStream out(&run.out), errors(&run.errors);
    run.outcome = IntentCommand::run(arguments, preferences, workingFolder, out, errors);
    return run;
}

// Text that does not parse as a JSON object gives an empty object.
QJsonObject object(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

TEST(IntentCommand, ExitStatusesAndJsonOfEachOutcome)
{
    IntentFixture f;
    CommandRun run = runCommand({QStringLiteral("create-note"), QStringLiteral("--title"), QStringLiteral("T")}, f.preferences);
    // The exit status is the code of the IntentError, and the same number appears in the JSON on
    // standard output.
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_EQ(object(run.out), (QJsonObject{{QStringLiteral("domain"), QStringLiteral("app.tovel")},
                                           {QStringLiteral("code"), 1},
                                           {QStringLiteral("message"), QStringLiteral("Tovel has no vault yet. Open one in Tovel first.")}}));

    f.setRecent(QStringList{f.first});
    run = runCommand({QStringLiteral("create-note"), QStringLiteral("--title"), QStringLiteral("T"), QStringLiteral("--contents"), QStringLiteral("carrot")},
                     f.preferences);
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(object(run.out), QJsonObject());
    // The searches further down depend on this note, as it is the one in the vault that contains
    // "carrot".
    EXPECT_EQ(read(f.first + QStringLiteral("/T.md")), "carrot");

    run = runCommand({QStringLiteral("append-to-daily-note"), QStringLiteral("--text"), QStringLiteral("  ")}, f.preferences);
    // A blank text raises DailyNote's own error, which has no intent code. It gets a status of its
    // own, with the message still in the JSON.
    EXPECT_EQ(run.outcome.status, IntentCommand::passedThroughStatus);
    EXPECT_FALSE(object(run.out).value(QStringLiteral("message")).toString().isEmpty());

    run = runCommand({QStringLiteral("search-notes"), QStringLiteral("--query"), QStringLiteral("carrot"), QStringLiteral("--limit"), QStringLiteral("1")},
                     f.preferences);
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(QJsonDocument::fromJson(run.out.toUtf8()).array().size(), 1);

    // Misuse of the command line: limits of 0 and 201 lie outside the range, a required --query is
    // missing, texts are too long, an option is misspelled, the intent is unknown or there are no
    // arguments. The vault is set by now, so these cannot fail for want of one.
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("search-notes"), QStringLiteral("--query"), QStringLiteral("c"), QStringLiteral("--limit"), QStringLiteral("0")},
          QStringList{QStringLiteral("search-notes"), QStringLiteral("--query"), QStringLiteral("c"), QStringLiteral("--limit"), QStringLiteral("201")},
          QStringList{QStringLiteral("search-notes"), QStringLiteral("--limit"), QStringLiteral("5")},
          // Queries past the stated limit are refused, not matched for as long as they are long.
          QStringList{QStringLiteral("search-notes"), QStringLiteral("--query"), QString(90000, QLatin1Char('c'))},
          QStringList{QStringLiteral("note-matching"), QStringLiteral("--text"), QString(1001, QLatin1Char('c'))},
          QStringList{QStringLiteral("append-to-daily-note"), QStringLiteral("--text"), QString(400000, QLatin1Char('c'))},
          QStringList{QStringLiteral("create-note"), QStringLiteral("--titel"), QStringLiteral("T")}, QStringList{QStringLiteral("no-such-intent")},
          QStringList{}}) {
        run = runCommand(arguments, f.preferences);
        // The arguments are cut to 80 characters in a failure report, as some of them run to
        // hundreds of thousands.
        EXPECT_EQ(run.outcome.status, IntentCommand::usageStatus) << arguments.join(u' ').left(80).toStdString();
        // Usage errors go to the error stream, so a caller parsing standard output is not handed
        // something that is not a result.
        EXPECT_TRUE(run.out.isEmpty());
    }
    run = runCommand({QStringLiteral("search-notes"), QStringLiteral("--query"), QString(90000, QLatin1Char('c'))}, f.preferences);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("--query takes at most 1000 characters"))) << run.errors.toStdString();
    // At the limit the query is searched.
    run = runCommand({QStringLiteral("search-notes"), QStringLiteral("--query"), QString(1000, QLatin1Char('c'))}, f.preferences);
    EXPECT_EQ(run.outcome.status, 0) << run.errors.toStdString();

    // The open intents hand their request on; a relative folder is taken from the working folder.
    run = runCommand({QStringLiteral("open-vault"), QStringLiteral("--folder"), QStringLiteral("Second")}, f.preferences, f.folder.path());
    ASSERT_EQ(run.outcome.handOver.size(), 1);
    // "Second" joined to the working folder gives the fixture's second vault. The command returns
    // the message in its outcome and leaves the sending to its caller.
    EXPECT_EQ(run.outcome.handOver.first().items, QStringList{QUrl::fromLocalFile(f.second).toString()});
    run = runCommand({QStringLiteral("open-vault"), QStringLiteral("--folder"), QStringLiteral("First/T.md")}, f.preferences, f.folder.path());
    // T.md exists from the run above but is a file, so the folder check fails with code 3 and
    // there is no request to hand over.
    EXPECT_EQ(run.outcome.status, 3);
    EXPECT_TRUE(run.outcome.handOver.isEmpty());
}

#ifdef TOVEL_EXECUTABLE
// The subcommand as automation runs it: a process of its own, without a window or the instance
// lock, reading the preferences the application wrote.
TEST(IntentCommand, RunsAsAProcessOfItsOwn)
{
    IntentFixture f;
    const QString config = f.folder.filePath(QStringLiteral("config"));
    {
        // The inner scope ends this object before the program starts, so the two do not work on
        // the preferences file at the same time.
        Preferences written(config + QStringLiteral("/preferences.json"));
        written.setValue(QStringLiteral("TovelRecentVaultBookmarks"), QVariantList{*VaultBookmarkAccess::makeBookmark(f.first)});
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the program at the preferences written above, and so at the first vault, instead of
    // the user's own settings.
    environment.insert(QStringLiteral("TOVEL_CONFIG_DIR"), config);
    // A runtime folder of its own keeps the program away from an instance running in the user's
    // session.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), f.folder.filePath(QStringLiteral("runtime")));
    // With neither display variable set, a program that tried to open a window on the desktop
    // would fail here.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TOVEL_EXECUTABLE),
                  {QStringLiteral("intent"), QStringLiteral("create-note"), QStringLiteral("--title"), QStringLiteral("From Outside")});
    // A blocking wait is enough because this program needs no answer from the test, unlike a
    // hand-over to an instance served on this thread.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(process.readAllStandardOutput()).object(), QJsonObject());
    // The title reaches the program as one argument, blank included, and the note appears in the
    // vault named by the written preferences.
    EXPECT_TRUE(QFileInfo::exists(f.first + QStringLiteral("/From Outside.md")));
}
#endif
