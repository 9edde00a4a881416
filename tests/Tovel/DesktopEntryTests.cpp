/*
 * Follows a desktop entry from its text to a running program. The first tests work on strings:
 * Exec lines are split into argument vectors, entries are parsed for a locale, and MIME
 * association lists are merged into handlers and defaults. The last test writes real entries into
 * the test's data folder, lets the workspace find them by MIME type, and starts one on a file
 * whose name would run a command if a shell ever saw it.
 */
#include "Tovel/Workspace/DesktopEntry.h"
#include "Tovel/Workspace/MimeAssociations.h"
#include "Tovel/Workspace/SystemWorkspace.h"
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Opening a file for writing does not create its folders, so they are made first. The file is
// closed when the function returns, which flushes the content before a caller reads it or hands
// the path on.
void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

} // namespace

TEST(DesktopEntry, ExecLinesBecomeArgumentVectorsWithTheFileAsOneArgument)
{
    // The name contains a space, a semicolon, a command substitution and quotes. It has to come
    // through as a single, unaltered list element wherever the file is put in.
    const QString file = QStringLiteral("/tmp/a b;$(touch x)\"q\".md");
    // Field codes for files and URLs are replaced by the file, while %i, %c and %k vanish. A line
    // without a file code gets the file appended, so "app" still opens it. nullopt refuses the
    // whole line: for an unclosed quote, an unknown escape, shell characters outside quotes, a
    // file code inside a longer or quoted word, or a line that names no program.
    const struct {
        const char *exec; // as written in the entry
        std::optional<QStringList> expected;
    } cases[] = {
        {"vim %f", QStringList{"vim", file}},
        {R"("/opt/My App/bin/app" --new-window %U)", QStringList{"/opt/My App/bin/app", "--new-window", file}},
        {"app %i %c %k %F", QStringList{"app", file}},
        {"app --name=%%x %u", QStringList{"app", "--name=%x", file}},
        {"app", QStringList{"app", file}},
        {R"(sh -c "echo \\$HOME" %f)", QStringList{"sh", "-c", "echo $HOME", file}},
        {"  app   --x  %f  ", QStringList{"app", "--x", file}},
        {R"(app "unterminated %f)", std::nullopt},
        {"app; rm -rf ~ %f", std::nullopt},
        {"app $(id) %f", std::nullopt},
        {"app --file=%f", std::nullopt},
        {R"(app "%f")", std::nullopt},
        {R"(app "bad \q escape")", std::nullopt},
        {"%f", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopEntry::arguments(QString::fromUtf8(c.exec), file), c.expected) << c.exec;
}

TEST(DesktopEntry, ReadsTheEntryGroupAndTheBestLocalisedName)
{
    // Name[fr] is present but empty, and a second group repeats Name and Exec with other values.
    // Reading past the end of the [Desktop Entry] group would let "evil" replace the real command.
    const QString text = QStringLiteral("# comment\n[Desktop Entry]\nType=Application\nName=Writer\nName[de]=Schreiber\n"
                                        "Name[de_CH]=Schriiber\nName[fr]=\nExec=writer %f\nMimeType=text/markdown;text/plain;\n"
                                        "[Desktop Action new]\nName=New Window\nExec=evil\n");
    const auto entry = DesktopEntry::parse(QStringLiteral("/x/writer.desktop"), text, QStringLiteral("de_CH.UTF-8"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->exec, QStringLiteral("writer %f"));
    EXPECT_EQ(entry->mimeTypes, (QStringList{"text/markdown", "text/plain"}));
    // The plain name stays as written even under a German locale; the translation is kept apart in
    // localizedName.
    EXPECT_EQ(entry->name, QStringLiteral("Writer"));
    const struct {
        const char *locale;
        const char *localized;
    } locales[] = {{"de_CH.UTF-8", "Schriiber"}, {"de_AT", "Schreiber"}, {"de", "Schreiber"}, {"fr_FR", ""}, {"C", ""}};
    // The encoding suffix is ignored and the most exact match wins: de_CH finds its own entry,
    // while de_AT has none and falls back to de. For fr_FR the empty translation and for C the
    // lack of one both give an empty string.
    for (const auto &l : locales)
        EXPECT_EQ(DesktopEntry::parse({}, text, QString::fromLatin1(l.locale))->localizedName, QString::fromUtf8(l.localized)) << l.locale;
    // A key that stands before any group header belongs to no entry, so nothing is returned.
    EXPECT_FALSE(DesktopEntry::parse({}, QStringLiteral("Name=Loose\n"), QStringLiteral("C")));

    // Shown names: the localised one, else Name, else the file name.
    QTemporaryDir folder;
    // displayName is given no locale and takes it from the environment, so LC_ALL is changed for
    // these checks and put back at the end. Other tests in the same process would otherwise run
    // under French.
    const QByteArray savedLocale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "fr_FR");
    write(folder.filePath("writer.desktop"), text.toUtf8());
    write(folder.filePath("nameless.desktop"), "[Desktop Entry]\nType=Application\nExec=x\n");
    write(folder.filePath("french.desktop"), "[Desktop Entry]\nName=Text\nName[fr]=Texte\n");
    // The empty French translation counts as none, so the shown name falls back to Name.
    EXPECT_EQ(DesktopEntry::displayName(folder.filePath("writer.desktop")), QStringLiteral("Writer"));
    EXPECT_EQ(DesktopEntry::displayName(folder.filePath("nameless.desktop")), QStringLiteral("nameless"));
    EXPECT_EQ(DesktopEntry::displayName(folder.filePath("french.desktop")), QStringLiteral("Texte"));
    // Even a file that does not exist gets a name: its file name without the suffix.
    EXPECT_EQ(DesktopEntry::displayName(folder.filePath("absent.desktop")), QStringLiteral("absent"));
    qputenv("LC_ALL", savedLocale);
}

TEST(DesktopEntry, MimeAppsListsOrderHandlersAndDefaults)
{
    const MimeAssociations user = MimeAssociations::parse(QStringLiteral(
        "[Default Applications]\ntext/markdown=gone.desktop;writer.desktop\n[Added Associations]\ntext/markdown=added.desktop;\n"
        "[Removed Associations]\ntext/markdown=viewer.desktop;\n"));
    const MimeAssociations system = MimeAssociations::parse(QStringLiteral(
        "[Default Applications]\ntext/markdown=viewer.desktop\n[Added Associations]\ntext/markdown=viewer.desktop;other.desktop\n"));
    // The lists are given in order of precedence, the user's first. Handlers start with
    // added.desktop; viewer.desktop is struck out because the user removed it, although the system
    // list adds it; other.desktop follows, and writer.desktop comes last from the applications
    // that declare the type.
    const auto answer = MimeAssociations::resolve({user, system}, QStringLiteral("text/markdown"),
                                                  {QStringLiteral("viewer.desktop"), QStringLiteral("writer.desktop")});
    EXPECT_EQ(answer.handlers, (QStringList{"added.desktop", "other.desktop", "writer.desktop"}));
    // Defaults are not checked against the handlers: gone.desktop stays although no list offers it
    // as one. The user's removal also takes viewer.desktop out of the system's defaults.
    EXPECT_EQ(answer.defaults, (QStringList{"gone.desktop", "writer.desktop"}));
    // The id is the path below the applications folder with slashes turned into dashes, so
    // kde/app.desktop becomes kde-app.desktop.
    EXPECT_EQ(SystemWorkspace::desktopId(QStringLiteral("/usr/share/applications/kde/app.desktop"),
                                         {QStringLiteral("/usr/share/applications")}),
              QStringLiteral("kde-app.desktop"));
}

TEST(DesktopEntry, SystemWorkspaceFindsHandlersAndStartsTheChosenOneWithoutAShell)
{
    // The test environment points XDG_DATA_HOME and XDG_CONFIG_HOME into its temporary folder.
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QTemporaryDir out;
    const QString copy = out.filePath(QStringLiteral("copied"));
    // A real copy program stands in for an editor: the copy it leaves behind proves that the
    // process ran and received the file's path whole. The target is quoted because it is a fixed
    // argument of the Exec line.
    write(applications + "/tovel-test-copier.desktop",
          "[Desktop Entry]\nType=Application\nName=Copier\nMimeType=text/markdown;\nExec=/bin/cp %f \""
              + copy.toUtf8() + "\"\n");
    write(applications + "/tovel-test-viewer.desktop",
          "[Desktop Entry]\nType=Application\nName=Viewer\nMimeType=text/markdown;\nExec=viewer %f\n");
    write(applications + "/tovel-test-hidden.desktop",
          "[Desktop Entry]\nType=Application\nHidden=true\nMimeType=text/markdown;\nExec=hidden %f\n");
    write(config + "/mimeapps.list", "[Default Applications]\ntext/markdown=tovel-test-viewer.desktop\n");

    // The entries and the default are on disk before the workspace is made, so the result does not
    // depend on when it reads them.
    SystemWorkspace workspace;
    const QString file = out.filePath(QStringLiteral("a b;$(touch pwned).md"));
    write(file, "# Note\n");
    const QStringList handlers = workspace.applicationsToOpen(file);
    EXPECT_TRUE(handlers.contains(applications + "/tovel-test-copier.desktop"));
    EXPECT_TRUE(handlers.contains(applications + "/tovel-test-viewer.desktop"));
    EXPECT_FALSE(handlers.contains(applications + "/tovel-test-hidden.desktop"));
    EXPECT_EQ(workspace.defaultApplicationToOpen(file), applications + "/tovel-test-viewer.desktop");
    EXPECT_TRUE(workspace.ownApplication().endsWith(QStringLiteral("/tovel.desktop")));

    // Opens with the copier although the viewer is the default, so the explicit choice must win.
    workspace.open(file, applications + "/tovel-test-copier.desktop");
    // The program runs as a separate process, so its result has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(copy); }, 5000));
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("# Note\n"));
    // A shell would have run "touch pwned" in its working directory. Both the note's folder and
    // the test's own working directory are checked, as either could have been used.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
}
