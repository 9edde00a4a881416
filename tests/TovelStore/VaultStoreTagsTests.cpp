#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using Prop = VaultStore::Prop;

namespace {
// A vault folder on disk whose notes the store has loaded.
struct VaultFixture {
    StoreHarness harness;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    std::unique_ptr<VaultStore> store = harness.makeStore();

    explicit VaultFixture(const QList<std::pair<QString, QByteArray>> &files)
    {
        for (const auto &[name, bytes] : files)
            write(name, bytes);
        store->setVault(std::make_shared<Vault>(root));
        load();
    }

    void load() { store->setNotes(store->sorted(store->vault()->loadAllNotes()), true); }

    QString path(const QString &name) const { return root + QLatin1Char('/') + name; }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QHash<QString, QString> frontmatter(const QString &id) const { return store->notesByID().value(id).frontmatter; }
};
} // namespace

TEST(VaultStoreTags, BrowsingATagInSearchOrInTheSidebar)
{
    VaultFixture f({{QStringLiteral("a.md"), "#errands"}});
    VaultStore &store = *f.store;
    store.setOverlayStartsDeep(true);
    store.setOverlay(VaultStore::Overlay::palette);
    store.browseTag(QStringLiteral("#errands"), true);
    EXPECT_FALSE(store.overlayStartsDeep());
    EXPECT_EQ(store.overlay(), VaultStore::Overlay::switcher);
    EXPECT_EQ(store.overlayQuery(), QStringLiteral("tag:errands"));

    store.setIsExploring(true);
    store.browseTag(QStringLiteral(" #errands "), false);
    EXPECT_FALSE(store.isExploring());
    EXPECT_EQ(store.sidebarTagFilter(), QStringLiteral("errands"));

    store.browseTag(QStringLiteral(" # "), false);
    EXPECT_EQ(store.sidebarTagFilter(), QStringLiteral("errands"));
}

TEST(VaultStoreTags, TagListFollowsTheInstalledIndex)
{
    VaultFixture f({{QStringLiteral("a.md"), "#tag10 #Tag2 #beta"}, {QStringLiteral("b.md"), "#alpha"}});
    VaultStore &store = *f.store;
    store.rebuildDerivedIndexes();
    EXPECT_EQ(store.allTags(), (QStringList{"alpha", "beta", "Tag2", "tag10"}));
    f.write(QStringLiteral("b.md"), "#gamma");
    f.load();
    EXPECT_EQ(store.allTags().size(), 4);
    store.rebuildDerivedIndexes();
    EXPECT_EQ(store.allTags(), (QStringList{"beta", "gamma", "Tag2", "tag10"}));
}

TEST(VaultStoreTags, SettingAPropertyUsesTheNotesSpellingAndSkipsEqualValues)
{
    VaultFixture f({{QStringLiteral("a.md"), "---\nStatus: open\ntitle: Plan\n---\nbody\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("a.md");
    EXPECT_TRUE(store.setProperty(QStringLiteral(" done "), QStringLiteral("  status "), id));
    EXPECT_EQ(f.read(id), "---\nStatus: done\ntitle: Plan\n---\nbody\n");
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("Status")), QStringLiteral("done"));

    // An equal value writes nothing: what another program put there stays.
    f.write(id, "---\nStatus: done\ntitle: changed elsewhere\n---\nbody\n");
    EXPECT_TRUE(store.setProperty(QStringLiteral("done"), QStringLiteral("status"), id));
    EXPECT_EQ(f.read(id), "---\nStatus: done\ntitle: changed elsewhere\n---\nbody\n");

    EXPECT_FALSE(store.setProperty(QStringLiteral("x"), QStringLiteral(" \t"), id));
    EXPECT_FALSE(store.setProperty(QStringLiteral("x"), QStringLiteral("key"), QStringLiteral("gone.md")));
}

TEST(VaultStoreTags, AddingAndRemovingProperties)
{
    VaultFixture f({{QStringLiteral("a.md"), "---\nstatus: open\n---\nbody\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("a.md");
    for (const QString &refused : {QStringLiteral("Status"), QStringLiteral("a:b"), QStringLiteral("  "), QStringLiteral("a\nb")})
        EXPECT_FALSE(store.addProperty(refused, QStringLiteral("x"), id)) << refused.toStdString();
    EXPECT_TRUE(store.addProperty(QStringLiteral(" due "), QStringLiteral("tomorrow"), id));
    EXPECT_EQ(f.read(id), "---\nstatus: open\ndue: tomorrow\n---\nbody\n");

    EXPECT_TRUE(store.removeProperty(QStringLiteral("STATUS"), id));
    EXPECT_EQ(f.read(id), "---\ndue: tomorrow\n---\nbody\n");
    EXPECT_FALSE(f.frontmatter(id).contains(QStringLiteral("status")));
    EXPECT_FALSE(store.removeProperty(QStringLiteral("status"), id));
    EXPECT_FALSE(store.removeProperty(QStringLiteral(" due"), id)); // the key is taken as given
}

TEST(VaultStoreTags, AFailedPropertyWriteReportsAndKeepsTheStoresCopy)
{
    VaultFixture f({{QStringLiteral("Trip/Plan.md"), "---\nstatus: open\n---\nbody\n"}});
    VaultStore &store = *f.store;
    const QString id = QStringLiteral("Trip/Plan.md");
    ASSERT_TRUE(QDir(f.path(QStringLiteral("Trip"))).removeRecursively());
    EXPECT_FALSE(store.setProperty(QStringLiteral("done"), QStringLiteral("status"), id));
    ASSERT_TRUE(store.errorMessage());
    EXPECT_TRUE(store.errorMessage()->startsWith(QStringLiteral("Couldn't update status in Plan: "))) << store.errorMessage()->toStdString();
    EXPECT_EQ(f.frontmatter(id).value(QStringLiteral("status")), QStringLiteral("open"));
    EXPECT_FALSE(store.removeProperty(QStringLiteral("Status"), id));
    EXPECT_TRUE(store.errorMessage()->startsWith(QStringLiteral("Couldn't remove status from Plan: ")));
}
