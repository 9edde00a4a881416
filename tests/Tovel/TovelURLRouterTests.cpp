#include "Tovel/SettingsOpener.h"
#include "Tovel/TovelURLRouter.h"
#include "TovelCore/Url/TovelURL.h"

#include "common/StoreTestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Exports go to a Downloads folder of the test's own.
struct DownloadsOnly final : NoteExportServices {
    // Has to be set before an export runs; the tests list this folder to see what was written.
    QString folder;
    QString html(const TovelNote &, const std::optional<QString> &) override { return QStringLiteral("<p>html</p>"); }
    QByteArray pdf(const TovelNote &, const std::optional<QString> &) override { return "%PDF"; }
    std::optional<QString> chooseExportFile(const QString &, const QString &) override { return std::nullopt; }
    void print(const TovelNote &, const std::optional<QString> &, const QString &, std::function<void(bool)> finished) override
    {
        // Answers at once that nothing was printed, so a caller waiting for the callback is not
        // left waiting.
        finished(false);
    }
    std::optional<QString> downloadsFolder() override { return folder; }
    ExternalEditor::Target openExternally(const QString &) override { return ExternalEditor::Target::systemDefault(); }
};

// A loaded vault with an index: "Plan.md" and "Projects/Roadmap.md".
struct RoutedVault {
    // The order of the members matters. The root path is computed from the harness's folder, and
    // destruction runs backwards, so the store goes first, while the harness and the export
    // services it was given by address still exist.
    StoreHarness harness;
    DownloadsOnly exporting;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    std::unique_ptr<VaultStore> store;

    explicit RoutedVault(bool load = true)
    {
        exporting.folder = harness.folder.filePath(QStringLiteral("Downloads"));
        QDir().mkpath(exporting.folder);
        writeVaultFile(root, QStringLiteral("Plan.md"), QStringLiteral("# Plan\n"));
        writeVaultFile(root, QStringLiteral("Projects/Roadmap.md"), QStringLiteral("road\n"));
        StoreServices services = harness.services();
        services.exporting = &exporting;
        store = std::make_unique<VaultStore>(services);
        // Stopping here leaves the files on disk but the store without a vault or notes, which is
        // the state some tests start from.
        if (!load)
            return;
        // These steps build on each other: the notes are read from the vault just set, the indexes
        // are built from those notes, and runAll() completes the work left with the executor
        // before a test sends its first link.
        store->setVault(std::make_shared<Vault>(root));
        store->setNotes(store->sorted(store->vault()->loadAllNotes()), true);
        store->rebuildDerivedIndexes();
        harness.executor.runAll();
    }
    void route(const QString &link) { TovelURLRouter::route(QUrl(link), *store); }
    QStringList downloads() const { return QDir(exporting.folder).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST(TovelURLRouter, NoteLinksSelectByTitleOrIdAndPinWhenFoundAgain)
{
    RoutedVault v;
    // Ends the test if the index cannot find a title, as the failed lookups below would then pass
    // without proving anything.
    ASSERT_EQ(v.store->index().noteId(QStringLiteral("Roadmap")), QStringLiteral("Projects/Roadmap.md"));
    v.route(QStringLiteral("tovel://open/Nothing%20Here"));
    v.route(TovelURL::note(QStringLiteral("Nothing Here")).absoluteString());
    EXPECT_EQ(v.store->selectedNoteID(), std::nullopt);

    v.route(TovelURL::noteID(QStringLiteral("Plan.md")).absoluteString());
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Plan.md"));
    EXPECT_EQ(v.store->previewTabID(), QStringLiteral("Plan.md")); // not pinned

    // The id of a note that moved: found by its file name, selected and pinned.
    v.route(TovelURL::noteID(QStringLiteral("Old/Roadmap.md")).absoluteString());
    // No note has the id Old/Roadmap.md, so only the file name leads to the one in Projects.
    // Pinned shows as being among the open tabs without being the preview tab.
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Projects/Roadmap.md"));
    EXPECT_NE(v.store->previewTabID(), QStringLiteral("Projects/Roadmap.md"));
    EXPECT_TRUE(v.store->openTabs().contains(QStringLiteral("Projects/Roadmap.md")));

    v.route(TovelURL::note(QStringLiteral("Plan")).absoluteString());
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("Plan.md"));
    EXPECT_TRUE(v.store->openTabs().contains(QStringLiteral("Plan.md")));
}

TEST(TovelURLRouter, NoteLinksChangeNothingWithoutLoadedNotes)
{
    // Two states are covered. Here the store has no vault; further down it has one whose notes
    // were not loaded, although Plan.md lies on disk. In both, a link must leave the selection
    // empty.
    RoutedVault noVault(false);
    noVault.route(TovelURL::note(QStringLiteral("Plan")).absoluteString());
    noVault.route(TovelURL::noteID(QStringLiteral("Plan.md")).absoluteString());
    EXPECT_EQ(noVault.store->selectedNoteID(), std::nullopt);

    RoutedVault notLoaded(false);
    notLoaded.store->setVault(std::make_shared<Vault>(notLoaded.root));
    notLoaded.route(TovelURL::note(QStringLiteral("Plan")).absoluteString());
    notLoaded.route(TovelURL::noteID(QStringLiteral("Plan.md")).absoluteString());
    EXPECT_EQ(notLoaded.store->selectedNoteID(), std::nullopt);
    // The links are dropped quietly, without an error message for the user.
    EXPECT_EQ(notLoaded.store->errorMessage(), std::nullopt);
}

TEST(TovelURLRouter, ExportLinksTakeOnlyTheExactFormatWordsAndNeverReplace)
{
    RoutedVault v;
    // The export takes the selected note, so one has to be selected before the links can write
    // anything.
    v.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    // Case and spelling count: neither "Markdown" nor "md" passes for "markdown", and a word
    // containing a path writes nothing to the folder.
    for (const char *word : {"PDF", "Markdown", "md", "../markdown"})
        v.route(TovelURL::export_(QString::fromLatin1(word)).absoluteString());
    EXPECT_TRUE(v.downloads().isEmpty());
    v.route(QStringLiteral("tovel://export/markdown"));
    v.route(QStringLiteral("tovel://export/markdown"));
    // The first export takes the name Plan.md; the second finds it in use and becomes Plan 2.md.
    // That one is listed first because a space sorts before a full stop.
    EXPECT_EQ(v.downloads(), (QStringList{QStringLiteral("Plan 2.md"), QStringLiteral("Plan.md")}));
    QFile copy(v.exporting.folder + QStringLiteral("/Plan.md"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("# Plan\n"));
}

TEST(TovelURLRouter, TagSearchAndSettingsLinks)
{
    RoutedVault v;
    // The reader captures this variable by reference, so a later assignment changes which keys the
    // router sees without setting a new reader.
    Qt::KeyboardModifiers held = Qt::AltModifier;
    TovelURLRouter::setModifierReader([&] { return held; });
    v.route(TovelURL::tag(QStringLiteral("work")).absoluteString());
    EXPECT_EQ(v.store->overlay(), VaultStore::Overlay::switcher);
    EXPECT_EQ(v.store->overlayQuery(), QStringLiteral("tag:work"));
    // Closed by hand, so that the next check can tell whether the link without a modifier opened
    // an overlay of its own.
    v.store->setOverlay(VaultStore::Overlay::none);
    held = Qt::NoModifier;
    v.route(TovelURL::tag(QStringLiteral("home")).absoluteString());
    EXPECT_EQ(v.store->overlay(), VaultStore::Overlay::none);
    EXPECT_EQ(v.store->sidebarTagFilter(), QStringLiteral("home"));
    // The reader set above refers to a local variable and would outlive it, so it is replaced
    // before the test ends. The checks in between are EXPECTs, so a failure does not skip this
    // line.
    TovelURLRouter::setModifierReader([] { return QGuiApplication::queryKeyboardModifiers(); });

    v.route(TovelURL::search(QStringLiteral("long walk")).absoluteString());
    EXPECT_EQ(v.store->overlay(), VaultStore::Overlay::switcher);
    EXPECT_TRUE(v.store->overlayStartsDeep());
    EXPECT_EQ(v.store->overlayQuery(), QStringLiteral("long walk"));

    int settingsShown = 0;
    // With no main window set, the settings link has to arrive as exactly one call of the
    // callback.
    SettingsOpener::setMainWindow(nullptr);
    SettingsOpener::setShowSettingsWindow([&] { ++settingsShown; });
    v.route(TovelURL::settings().absoluteString());
    EXPECT_EQ(settingsShown, 1);
    // Cleared because the callback refers to the local counter.
    SettingsOpener::setShowSettingsWindow({});
}

TEST(TovelURLRouter, DailyAndVaultLinksGoToTheStore)
{
    RoutedVault v;
    // The clock is fixed, so the daily note's file name is known in advance: 15 June 2026 gives
    // 2026-06-15.md. The folder in front of it is left open by endsWith.
    v.harness.clock.setNow(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
    v.route(TovelURL::daily().absoluteString());
    v.harness.executor.runAll();
    ASSERT_TRUE(v.store->selectedNoteID().has_value());
    EXPECT_TRUE(v.store->selectedNoteID()->endsWith(QStringLiteral("2026-06-15.md"))) << qPrintable(*v.store->selectedNoteID());

    v.route(TovelURL::vault(QStringLiteral("Nowhere")).absoluteString());
    EXPECT_EQ(v.store->errorMessage(),
              QStringLiteral("No vault called \"Nowhere\" in your recent vaults. Open it once from Tovel, then the link will work."));
    // A link to an unknown vault reports the error but keeps the current vault open.
    EXPECT_EQ(v.store->vault()->rootUrl(), v.root);
}
