/*
 * Tests the list of applications offered for opening a file, the names they are shown under, and
 * the opening itself. Entry files are created in a temporary folder, so the paths handed to the
 * code exist on disk. The first test feeds lists of such paths straight to the choosing function
 * and compares names and default marks. The last one goes through a fake workspace, which supplies
 * the handlers and records what was opened with what.
 */
#include "Tovel/Workspace/OpenWith.h"
#include "WorkspaceFakes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Application entries by name in a temporary folder; an entry's shown name is its file name.
struct Apps {
    QTemporaryDir folder;
    QString operator()(const QString &name) const
    {
        const QString path = folder.filePath(name + QStringLiteral(".desktop"));
        // Asking again for a name returns the same path and leaves the file as it is, so tests can
        // write app("Writer") wherever they need that path.
        if (!QFile::exists(path)) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
        return path;
    }
    // Only the last suffix goes: "Editor 1.desktop" gives "Editor 1". The folder plays no part, so
    // copy/Writer.desktop is also "Writer", while the link shows as "WriterLink", which tells
    // which of two paths was kept.
    static QString name(const QString &path) { return QFileInfo(path).completeBaseName(); }
};

struct Expected {
    const char *name;
    bool isDefault;
};

} // namespace

TEST(OpenWith, ChoicesFilterMarkSortAndCap)
{
    Apps app;
    const QString tovel = app(QStringLiteral("Tovel"));
    QFile::link(app(QStringLiteral("Writer")), app.folder.filePath(QStringLiteral("WriterLink.desktop")));
    QDir().mkpath(app.folder.filePath(QStringLiteral("copy")));
    const QString writerCopy = app.folder.filePath(QStringLiteral("copy/Writer.desktop"));
    // Unlike the link, this is a second file of its own, so it must stay a separate entry despite
    // the equal name.
    QFile::copy(app(QStringLiteral("Writer")), writerCopy);

    QStringList fifteen;
    // Created from 15 down to 1, so a result left in input order would fail. With Editor 9 as
    // default, 1 to 8 and 10 to 12 fill the other eleven places and 13 to 15 drop out.
    for (int i = 15; i >= 1; --i)
        fifteen.append(app(QStringLiteral("Editor %1").arg(i)));

    const struct {
        const char *what;
        QStringList handlers;
        std::optional<QString> defaultHandler;
        QList<Expected> expected;
    } cases[] = {
        {"this app is never listed, even as default",
         {app("Zed"), tovel, app("Ant")}, tovel, {{"Ant", false}, {"Zed", false}}},
        {"one app through a link is listed once",
         {app("Writer"), app.folder.filePath("WriterLink.desktop"), app("Ant")}, app("Ant"),
         {{"Ant", true}, {"Writer", false}}},
        {"two copies are two entries of one name",
         {app("Writer"), writerCopy}, std::nullopt, {{"Writer", false}, {"Writer", false}}},
        {"numbers by value; no default, all by name",
         {app("Editor 10"), app("Editor 2"), app("editor 1")}, std::nullopt,
         {{"editor 1", false}, {"Editor 2", false}, {"Editor 10", false}}},
        {"the default first, then eleven others by name",
         fifteen, app("Editor 9"),
         {{"Editor 9", true}, {"Editor 1", false}, {"Editor 2", false}, {"Editor 3", false}, {"Editor 4", false},
          {"Editor 5", false}, {"Editor 6", false}, {"Editor 7", false}, {"Editor 8", false}, {"Editor 10", false},
          {"Editor 11", false}, {"Editor 12", false}}},
        {"the default through a link is still the default",
         {app("Writer"), app("Ant")}, app.folder.filePath("WriterLink.desktop"), {{"Writer", true}, {"Ant", false}}},
    };
    for (const auto &c : cases) {
        const QList<OpenWith::App> apps = OpenWith::choices(c.handlers, c.defaultHandler, tovel, Apps::name);
        QList<std::pair<QString, bool>> got;
        for (const OpenWith::App &a : apps)
            got.append({a.name, a.isDefault});
        QList<std::pair<QString, bool>> want;
        for (const Expected &e : c.expected)
            want.append({QString::fromUtf8(e.name), e.isDefault});
        EXPECT_EQ(got, want) << c.what;
    }
    // The entry keeps the path it was reported under.
    const auto linked = OpenWith::choices({app.folder.filePath("WriterLink.desktop")}, std::nullopt, tovel, Apps::name);
    EXPECT_EQ(linked.first().url, app.folder.filePath("WriterLink.desktop"));
}

TEST(OpenWith, NamesLoseEveryDotApp)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("x.desktop"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Removing only the last ".app" would leave "My.app Writer".
    file.write("[Desktop Entry]\nType=Application\nName=My.app Writer.app\nExec=w %f\n");
    // Closing flushes the buffered text, which must be on disk before the name is read.
    file.close();
    EXPECT_EQ(OpenWith::name(path), QStringLiteral("My Writer"));
}

TEST(OpenWith, AppsComeFromTheDesktopAndOpenWithTheOneChosen)
{
    Apps app;
    FakeWorkspace workspace;
    // Declared after the workspace it points to, so it is destroyed first.
    Desktop::Scoped scoped{{&workspace, nullptr, nullptr}};
    workspace.own = app(QStringLiteral("Tovel"));
    workspace.handlers = {app("Writer"), workspace.own};
    workspace.defaultApp = app("Writer");
    const QString note = app.folder.filePath(QStringLiteral("Note.md"));
    QFile(note).open(QIODevice::WriteOnly);

    const QList<OpenWith::App> apps = OpenWith::apps(note);
    // Stops the test here on a wrong count, since first() below needs an element.
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps.first(), (OpenWith::App{app("Writer"), QStringLiteral("Writer"), true}));
    EXPECT_TRUE(OpenWith::open(note, apps.first()));
    EXPECT_EQ(workspace.openedWith, (QList<std::pair<QString, QString>>{{note, app("Writer")}}));

    // A desktop entry is refused: opening it could run it.
    EXPECT_FALSE(OpenWith::open(app("Writer"), apps.first()));
    // Still one record: the refused call never reached the workspace.
    EXPECT_EQ(workspace.openedWith.size(), 1);
}
