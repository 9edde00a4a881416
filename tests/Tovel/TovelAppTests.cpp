/*
 * Runs a whole TovelApp on fake services and checks its start-up, its handling of messages from
 * other instances, its theming and the settings command. A test builds an AppFixture, prepares
 * vault folders or preferences, calls launch() and then settle() to carry out deferred work.
 * Messages handed over before launch() are held until start-up has chosen and opened a vault, so
 * the order of handle(), launch() and settle() is part of what is tested. Results are read from
 * the store, the windows, the hot key's counter and the URLs that the replaced router recorded.
 */
#include "Tovel/ContentView.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/QuickCapturePanel.h"
#include "Tovel/TovelCommands.h"
#include "Tovel/SettingsOpener.h"
#include "Tovel/ThemedRoot.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelAppDelegate.h"
#include "Tovel/TovelMainWindow.h"
#include "Tovel/TovelSettingsWindow.h"
#include "Tovel/TovelWelcomeWindow.h"

#include "ShellTestSupport.h"
#include "common/StoreTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The application on a store harness, its windows listed as the platform would list them.
struct AppFixture {
    StoreHarness harness;
    NoVaultPanels panels;
    ListedWindows windows;
    CountingHotKey hotKey;
    struct Routed {
        QUrl url;
        // Root of the vault that was open when the router was called, empty if there was none. It
        // shows whether a link waited for the vault.
        QString vaultAtRouting;
    };
    QList<Routed> routed;
    std::unique_ptr<TovelApp> app;

    // The environment keeps pointers to the fixture's members and lambdas that capture `this`, so
    // the fixture has to stay where it was built.
    AppFixture()
    {
        TovelApp::Environment env;
        env.services = harness.services();
        env.services.panels = &panels;
        env.windows = &windows;
        env.hotKey = &hotKey;
        env.now = [this] { return harness.clock.now(); };
        env.router = [this](const QUrl &url, VaultStore &store) { routed.append({url, store.vault() ? store.vault()->rootUrl() : QString()}); };
        app = std::make_unique<TovelApp>(env);
        // Evaluated at each call, because the welcome window may not exist yet and is listed only
        // once it does.
        windows.list = [this] {
            QList<QWidget *> list{&app->mainWindow()};
            if (app->welcome().window())
                list.append(app->welcome().window());
            return list;
        };
    }
    // The application goes first, while the harness, panels, window list and hot key it was given
    // still exist.
    ~AppFixture() { app.reset(); }

    // A vault folder with one note.
    QString makeVault(const QString &name) const
    {
        const QString root = harness.folder.filePath(name);
        writeVaultFile(root, QStringLiteral("Note.md"), QStringLiteral("# Note\n"));
        return root;
    }
    // Makes `root` the most recent vault, as an earlier session would have.
    void rememberVault(const QString &root)
    {
        // A second store on the same harness services: it is gone when this returns, but the
        // bookmark it left is what launch() finds. Call this before launch().
        VaultStore earlier(harness.services());
        earlier.openAndBookmark(root);
    }
    // Makes one pass: queued events first, since they may hand work to the executor, then that
    // work, then the timers that are due.
    void settle()
    {
        runQueued();
        harness.executor.runAll();
        harness.scheduler.runDue();
    }
    QString vaultRoot() const { return app->store().vault() ? app->store().vault()->rootUrl() : QString(); }
};

QUrl fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST(TovelApp, AFolderHandedOverBeforeTheWindowOpensInsteadOfTheRecentVault)
{
    AppFixture f;
    const QString recent = f.makeVault(QStringLiteral("Recent"));
    const QString first = f.makeVault(QStringLiteral("First"));
    const QString second = f.makeVault(QStringLiteral("Second"));
    f.rememberVault(recent);
    QStringList installed;
    // Connected before the first message, so that a vault installed even briefly is noted. Changes
    // that leave no vault open are not counted.
    QObject::connect(&f.app->store(), &VaultStore::changed, [&](VaultStore::Prop prop) {
        if (prop == VaultStore::Prop::vault && f.app->store().vault())
            installed.append(f.app->store().vault()->rootUrl());
    });
    f.app->handle({InstanceMessage::open, {fileUrl(first).toString()}, {}});
    f.app->handle({InstanceMessage::open, {fileUrl(second).toString()}, {}});
    f.app->launch();
    f.settle();
    // Neither the recent vault nor the first folder was opened on the way: of two folders handed
    // over early, the later one wins.
    EXPECT_EQ(installed, QStringList{second});
    EXPECT_EQ(f.vaultRoot(), second);
}

TEST(TovelApp, EarlyLinksAreRoutedInOrderOnceTheReopenedVaultIsOpen)
{
    AppFixture f;
    const QString recent = f.makeVault(QStringLiteral("Recent"));
    f.rememberVault(recent);
    f.app->handle({InstanceMessage::getUrl, {QStringLiteral("tovel://open?title=One")}, {}});
    f.app->handle({InstanceMessage::getUrl, {QStringLiteral("tovel://open?title=Two")}, {}});
    f.app->launch();
    EXPECT_TRUE(f.routed.isEmpty()); // each is a task of its own, after the start-up returned
    // The window is up at once; the folder is walked in the background and the links wait for it.
    EXPECT_TRUE(f.app->mainWindow().isVisible());
    EXPECT_FALSE(f.app->store().vault());
    EXPECT_EQ(f.app->store().vaultOpeningStatus(), QStringLiteral("Opening \"Recent\"..."));
    // Queued events alone do not release the links, because the walk of the folder still sits in
    // the executor until settle() runs it.
    runQueued();
    EXPECT_TRUE(f.routed.isEmpty());
    f.settle();
    ASSERT_EQ(f.routed.size(), 2);
    EXPECT_EQ(f.routed[0].url, QUrl(QStringLiteral("tovel://open?title=One")));
    EXPECT_EQ(f.routed[1].url, QUrl(QStringLiteral("tovel://open?title=Two")));
    // The first link already saw the reopened vault, so the links were held until the opening had
    // finished.
    EXPECT_EQ(f.routed[0].vaultAtRouting, recent);
}

TEST(TovelApp, ThemeChangesRebuildTheContentWithoutRerunningTheStartUp)
{
    AppFixture f;
    f.rememberVault(f.makeVault(QStringLiteral("Recent")));
    QSignalSpy vaults(&f.app->store(), &VaultStore::changed);
    // Counts only changes of the vault among the store's signals. A start-up that ran again would
    // reopen the vault and raise the count.
    const auto reopenings = [&] {
        return std::count_if(vaults.begin(), vaults.end(), [](const QList<QVariant> &call) {
            return call.at(0).value<VaultStore::Prop>() == VaultStore::Prop::vault;
        });
    };
    f.app->launch();
    f.settle();
    // Without this, Qt would end the application when the main window is closed further down.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_EQ(reopenings(), 1);
    EXPECT_EQ(f.hotKey.registrations, 1);
    // The identity joins the theme and the appearance. Both are "system" here; after "paper" and
    // "dark" are stored it becomes "theme-paper-dark".
    EXPECT_EQ(f.app->themedRoot().identity(), QStringLiteral("theme-system-system"));
    // Watched, not compared by address: the new content may be allocated where the old one was.
    const QPointer<QWidget> before = f.app->themedRoot().content();

    f.harness.preferences.setValue(QStringLiteral("TovelTheme"), QStringLiteral("paper"));
    f.harness.preferences.setValue(QStringLiteral("appearancePreference"), QStringLiteral("dark"));
    f.settle();
    EXPECT_EQ(f.app->themedRoot().identity(), QStringLiteral("theme-paper-dark"));
    // A QPointer turns null when its widget is destroyed, so the old content was really replaced
    // and not just restyled.
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(qobject_cast<ContentView *>(f.app->themedRoot().content()), nullptr);
    EXPECT_EQ(reopenings(), 1);
    EXPECT_EQ(f.hotKey.registrations, 1);

    // Closing hides the window and keeps the application; showing it again reruns the start-up.
    f.app->mainWindow().close();
    EXPECT_FALSE(f.app->mainWindow().isVisible());
    f.app->handle({InstanceMessage::reopen, {}, {}});
    f.settle();
    EXPECT_TRUE(f.app->mainWindow().isVisible());
    // Reopening runs the start-up again, which takes the count from 1 to 2, while the hot key
    // keeps its single registration.
    EXPECT_EQ(reopenings(), 2);
    EXPECT_EQ(f.hotKey.registrations, 1);
}

TEST(TovelApp, ServiceCapturesWaitForTheWindowAndNeedAVault)
{
    AppFixture f;
    const QString root = f.makeVault(QStringLiteral("Recent"));
    f.rememberVault(root);
    // An empty answer means no error: the text is kept until the window and the vault are there.
    EXPECT_EQ(f.app->handle({InstanceMessage::addToDailyNote, {}, QStringLiteral("early thought")}), QString());
    f.app->launch();
    f.settle();
    QStringList dailyNotes = QDir(root + QStringLiteral("/Daily")).entryList(QDir::Files);
    // The file's name depends on the date, so it is taken from the listing, which must hold
    // exactly one note.
    ASSERT_EQ(dailyNotes.size(), 1);
    QFile daily(root + QStringLiteral("/Daily/") + dailyNotes.first());
    ASSERT_TRUE(daily.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(daily.readAll()).contains(QStringLiteral("early thought")));

    // With the window up and no vault, requests are no longer held but answered at once with a
    // message for the user.
    f.app->store().setVault(nullptr);
    EXPECT_EQ(f.app->handle({InstanceMessage::addToDailyNote, {}, QStringLiteral("late")}),
              QStringLiteral("Tovel could not add that to today's daily note. Open a vault first."));
    EXPECT_EQ(f.app->handle({InstanceMessage::openVault, {}, {}}), QStringLiteral("Choose a folder to open it in Tovel."));
    EXPECT_EQ(f.app->handle({QStringLiteral("format-disk"), {QStringLiteral("/")}, {}}), QString()); // unknown: ignored
}

TEST(TovelApp, SpotlightResultsRouteLikeTheirLink)
{
    AppFixture f;
    f.app->launch();
    f.settle();
    // An empty identifier, text that is no URL, and a note path under a foreign scheme must all be
    // dropped before the router.
    for (const QString &identifier : {QString(), QStringLiteral("not a url at all \x01"), QStringLiteral("https://example.org/noteid/a")})
        f.app->continueSpotlight(identifier);
    EXPECT_TRUE(f.routed.isEmpty());
    f.app->handle({InstanceMessage::continueSpotlight, {}, QStringLiteral("tovel://noteid/Inbox%2Fa.md")});
    ASSERT_EQ(f.routed.size(), 1); // at once, not queued
    // No vault is open in this test, and the link reaches the router all the same.
    EXPECT_EQ(f.routed[0].url, QUrl(QStringLiteral("tovel://noteid/Inbox%2Fa.md")));
}

TEST(SettingsOpener, OpensTheSettingsWindowWithOrWithoutTheMenuItem)
{
    AppFixture f;
    f.app->launch();
    // A custom application menu without a Ctrl+, item: the settings command still runs.
    QMainWindow custom;
    // This menu bar is searched for an item with the Ctrl+, shortcut; "About Tovel" has none, so
    // the opener falls back to the command.
    auto *appMenu = custom.menuBar()->addMenu(QStringLiteral("Tovel"));
    appMenu->addAction(QStringLiteral("About Tovel"));
    SettingsOpener::setMainWindow(&custom);
    SettingsOpener::open();
    EXPECT_TRUE(f.app->settingsWindow().isVisible());

    f.app->settingsWindow().hide();
    int menuItemRuns = 0;
    QAction *settings = appMenu->addAction(QStringLiteral("Settings..."));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(settings, &QAction::triggered, [&] { ++menuItemRuns; });
    SettingsOpener::open();
    EXPECT_EQ(menuItemRuns, 1);
    // The item found by its shortcut replaces the fallback: it only counts here, so the settings
    // window stays hidden.
    EXPECT_FALSE(f.app->settingsWindow().isVisible());

    // The application's own menu has the item, which runs the settings command.
    SettingsOpener::setMainWindow(&f.app->mainWindow());
    SettingsOpener::open();
    EXPECT_TRUE(f.app->settingsWindow().isVisible());
}

TEST(TovelApp, WithGlobalCaptureOffTheMenuStillShowsThePanel)
{
    AppFixture f;
    // Stored before launch(), because the start-up is where the hot key would be registered.
    f.harness.preferences.setValue(QStringLiteral("TovelGlobalCapture"), false);
    f.rememberVault(f.makeVault(QStringLiteral("Recent")));
    f.app->launch();
    f.settle();
    EXPECT_EQ(f.hotKey.registrations, 0);
    EXPECT_EQ(f.app->capture().hotKey(), std::nullopt);
    f.app->commands().action(QStringLiteral("quickCapture"))->trigger();
    ASSERT_NE(f.app->capture().panel(), nullptr);
    EXPECT_TRUE(f.app->capture().panel()->isVisible());
    // A desktop shortcut's `tovel --quick-capture` does the same.
    f.app->capture().panel()->hide();
    // The panel was hidden first, so its being visible again is the work of this message.
    f.app->handle({InstanceMessage::quickCapture, {}, {}});
    EXPECT_TRUE(f.app->capture().panel()->isVisible());
}

TEST(TovelApp, TheLauncherAnswersTheShortcutsThatNeedNoVault)
{
    AppFixture f;
    // No vault was remembered, so the start-up shows the launcher.
    f.app->launch();
    f.settle();
    QWidget *launcher = f.app->welcome().window();
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(launcher->isVisible());
    // Qt matches a window's shortcuts against the active window, so the launcher must be active
    // before the keys are sent.
    QApplication::setActiveWindow(launcher);
    (void)QTest::qWaitForWindowActive(launcher);
    QTest::keySequence(launcher, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(f.app->settingsWindow().isVisible());
}
