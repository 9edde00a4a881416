/*
 * Checks how the application delegate handles requests that come from outside: links, folders to
 * open, text or folders sent by services, and clicks on the application's icon. Such a request can
 * come before the hooks that carry it out are installed, so the tests send some early and some
 * late. Early links and texts are kept in order, whereas a later folder replaces an earlier one.
 * The fixture's hooks only record what reaches them, and the window list counts activations.
 */
#include "Tovel/Intents/OpenIntents.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/TovelAppDelegate.h"
#include "TovelCore/Support/Preferences.h"

#include "ShellTestSupport.h"

#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A delegate over one editor window that tests can miniaturise.
struct DelegateFixture {
    Preferences preferences{QString()};
    CountingHotKey hotKey;
    QuickCaptureController capture{preferences, hotKey};
    ListedWindows windows;
    QMainWindow editor;
    // The delegate is given the preferences, the windows and the capture controller, so it is
    // declared after them: members are built in this order and destroyed in the reverse one.
    TovelAppDelegate delegate{preferences, windows, capture};
    QList<QUrl> routed;
    QList<QUrl> opened;
    QTemporaryDir folder;

    DelegateFixture()
    {
        WindowOps::setIdentifier(&editor, QStringLiteral("tovel.editor"));
        editor.setCentralWidget(new QWidget);
        editor.resize(1000, 700);
        // The delegate finds its windows through this function, so a test can take the editor away
        // by putting in one that returns an empty list.
        windows.list = [this] { return QList<QWidget *>{&editor}; };
    }
    // The folder is really created, since the delegate has to tell folders from files and from
    // paths that do not exist.
    QUrl makeFolder(const QString &name) const
    {
        QDir().mkpath(folder.filePath(name));
        return QUrl::fromLocalFile(folder.filePath(name));
    }
    QUrl makeFile(const QString &name) const
    {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        return QUrl::fromLocalFile(folder.filePath(name));
    }
    // Kept out of the constructor so that a test can send requests first. Installing a hook
    // delivers at once what has been waiting for it.
    void installHooks()
    {
        delegate.setRoute([this](const QUrl &url) { routed.append(url); });
        delegate.setOpenFolder([this](const QUrl &url) { opened.append(url); });
    }
};

} // namespace

TEST(TovelAppDelegate, RegistersOnlyTheDailyNoteFolderDefault)
{
    DelegateFixture f;
    f.delegate.willFinishLaunching();
    EXPECT_EQ(f.preferences.value(QStringLiteral("TovelDailyNoteFolder")), QStringLiteral("Daily"));
    EXPECT_FALSE(f.preferences.value(QStringLiteral("TovelReopenLastVault")).isValid());
    // A registered default can be read through value() but is not a stored entry, so the list of
    // keys stays empty although the folder reads as "Daily".
    EXPECT_TRUE(f.preferences.keys().isEmpty());
}

TEST(TovelAppDelegate, LinksWaitInOrderWithoutRaisingThenRaiseTheEditorFirst)
{
    DelegateFixture f;
    // Minimised from the start, so that any raising of the window can be seen.
    f.editor.showMinimized();
    f.delegate.handleGetUrl(QStringLiteral("tovel://open?title=A"));
    f.delegate.handleGetUrl(QStringLiteral("tovel://open?title=B"));
    f.delegate.handleGetUrl(QString()); // no link at all: dropped
    f.installHooks();
    EXPECT_EQ(f.routed, (QList<QUrl>{QUrl(QStringLiteral("tovel://open?title=A")), QUrl(QStringLiteral("tovel://open?title=B"))}));
    EXPECT_TRUE(f.editor.isMinimized()); // the queued links raised nothing
    EXPECT_EQ(f.windows.activations, 0);

    bool editorUpWhenRouted = false;
    // The window's state is taken inside the hook, at the moment of routing. A look at it
    // afterwards could not tell whether the editor came up before or after the link was handled.
    f.delegate.setRoute([&](const QUrl &) { editorUpWhenRouted = !f.editor.isMinimized() && f.editor.isVisible(); });
    f.delegate.handleGetUrl(QStringLiteral("tovel://daily"));
    EXPECT_TRUE(editorUpWhenRouted);
    EXPECT_EQ(f.windows.activations, 1);
}

TEST(TovelAppDelegate, OpenRequestsTakeTheFirstFolderOnly)
{
    DelegateFixture f;
    f.installHooks();
    const QUrl a = f.makeFolder(QStringLiteral("A")), b = f.makeFolder(QStringLiteral("B"));
    const QUrl note = f.makeFile(QStringLiteral("note.md"));
    // Only a local folder that exists counts. Files are passed over until a folder is found,
    // folders after the first are ignored, and a request without any opens nothing.
    const struct {
        const char *name;
        QList<QUrl> urls;
        QList<QUrl> opened;
    } cases[] = {
        {"two folders", {a, b}, {a}},
        {"a file and a folder", {note, b}, {b}},
        {"only files", {note, note}, {}},
        {"missing path and a web link", {QUrl::fromLocalFile(f.folder.filePath(QStringLiteral("gone"))), QUrl(QStringLiteral("https://x.org/"))}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so what the case before has opened must be cleared.
        f.opened.clear();
        f.delegate.handleIncoming(c.urls);
        EXPECT_EQ(f.opened, c.opened);
    }
}

TEST(TovelAppDelegate, TheLaterOfTwoEarlyFoldersIsDeliveredOnce)
{
    DelegateFixture f;
    const QUrl a = f.makeFolder(QStringLiteral("A")), b = f.makeFolder(QStringLiteral("B"));
    f.delegate.handleIncoming({a});
    f.delegate.handleIncoming({b});
    EXPECT_TRUE(f.delegate.hasPendingFolderRequest());
    f.installHooks();
    EXPECT_EQ(f.opened, QList<QUrl>{b});
    EXPECT_FALSE(f.delegate.hasPendingFolderRequest());
    // Installs the hook a second time. The request was used up by the first delivery, so the list
    // stays at one entry; a repeated delivery would make it two.
    f.delegate.setOpenFolder([&](const QUrl &url) { f.opened.append(url); });
    EXPECT_EQ(f.opened.size(), 1);
}

TEST(TovelAppDelegate, ServicesAnswerWithTheirMessages)
{
    DelegateFixture f;
    // A service answers with an error text, or with nullopt when it accepts. Text made up of white
    // space alone counts as no selection.
    EXPECT_EQ(f.delegate.addToDailyNoteService(QStringLiteral(" \n\t \r\n")), QStringLiteral("Select some text to add it to today's daily note."));
    EXPECT_EQ(f.delegate.openVaultService({f.makeFile(QStringLiteral("a.md"))}), QStringLiteral("Choose a folder to open it in Tovel."));
    EXPECT_EQ(f.delegate.openVaultService({}), QStringLiteral("Choose a folder to open it in Tovel."));

    // Before the hook: no error, captured in order when the start-up flushes.
    EXPECT_EQ(f.delegate.addToDailyNoteService(QStringLiteral("  first ")), std::nullopt);
    EXPECT_EQ(f.delegate.addToDailyNoteService(QStringLiteral("second\n")), std::nullopt);
    QStringList captured;
    bool vaultOpen = false;
    f.capture.onCapture = [&](const QString &text) {
        captured.append(text);
        return vaultOpen;
    };
    // The hook returns false at this point, yet each waiting text is handed over once, in order
    // and with its white space.
    f.delegate.flushPendingCaptures();
    EXPECT_EQ(captured, (QStringList{QStringLiteral("  first "), QStringLiteral("second\n")}));

    // Now the hook is called directly, and its false becomes the message to the user. The text is
    // still recorded, as the hook appends before it returns.
    EXPECT_EQ(f.delegate.addToDailyNoteService(QStringLiteral(" third")),
              QStringLiteral("Tovel could not add that to today's daily note. Open a vault first."));
    vaultOpen = true;
    EXPECT_EQ(f.delegate.addToDailyNoteService(QStringLiteral("\tfourth ")), std::nullopt);
    EXPECT_EQ(captured.last(), QStringLiteral("\tfourth ")); // white space kept
    EXPECT_EQ(f.windows.activations, 0);                      // the service raises nothing

    // The open-vault service hands its folder over like an open request.
    f.installHooks();
    const QUrl folder = f.makeFolder(QStringLiteral("V"));
    EXPECT_EQ(f.delegate.openVaultService({folder}), std::nullopt);
    EXPECT_EQ(f.opened, QList<QUrl>{folder});
}

TEST(TovelAppDelegate, ClickOnTheIconBringsAMiniaturisedEditorBack)
{
    DelegateFixture f;
    f.editor.showMinimized();
    // False means that the delegate has brought a window up itself and the caller has nothing more
    // to do.
    EXPECT_FALSE(f.delegate.shouldHandleReopen());
    EXPECT_FALSE(f.editor.isMinimized());
    EXPECT_TRUE(f.editor.isVisible());

    f.windows.list = [] { return QList<QWidget *>(); };
    EXPECT_TRUE(f.delegate.shouldHandleReopen()); // nothing to raise: the caller shows the main window
}

TEST(TovelAppDelegate, OpenVaultIntentsBeforeTheWindowLeaveOnlyTheLaterFolder)
{
    DelegateFixture f;
    const QUrl a = f.makeFolder(QStringLiteral("A")), b = f.makeFolder(QStringLiteral("B"));
    for (const QUrl &folder : {a, b}) {
        const InstanceMessage request = OpenIntents::openVault(folder);
        // The folder travels as text in the message's first item and is turned back into a URL
        // here, so the check also covers that round trip. Both requests are accepted, though the
        // second then replaces the first.
        EXPECT_EQ(f.delegate.openVaultService({QUrl(request.items.first())}), std::nullopt);
    }
    f.installHooks();
    EXPECT_EQ(f.opened, QList<QUrl>{b});
}
