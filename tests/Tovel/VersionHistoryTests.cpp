/*
 * Opens a version list for one note over a vault on disk and checks clicks on its rows and buttons
 * against the preview, the note's file and a count of dismissals. The tests keep their versions
 * first and build the sheet afterwards. The vault's snapshot store runs on the harness clock, so
 * version dates are set by the test. Restoring goes back through the vault's store, which is why
 * the file, the loaded note and the kept versions are all read again.
 */
#include "Tovel/Inspector/VersionHistoryView.h"

#include "Shared/UIComponents/EmptyStateView.h"
#include "TovelCore/Vault/SnapshotStore.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

struct HistoryVault : DiskVault {
    std::shared_ptr<SnapshotStore> versions;
    int dismissed = 0;

    explicit HistoryVault(const QByteArray &text) : DiskVault({{"N.md", text}})
    {
        // The random part gives each vault a store name of its own, so versions kept for "N.md" in
        // one test can't turn up in another.
        versions = std::make_shared<SnapshotStore>(QStringLiteral("history-") + QUuid::createUuid().toString(QUuid::Id128),
                                                   harness.preferences, harness.clock);
        store->setSnapshots(versions);
    }
    // Keeps each text as a version, a minute apart, oldest first.
    void keep(const QStringList &texts)
    {
        for (const QString &text : texts) {
            versions->snapshot(QStringLiteral("N.md"), text);
            // Moving the clock after the snapshot, not before, leaves it a minute past the last
            // version, so a text kept later by a restore still sorts as the newest.
            harness.clock.advance(60'000);
        }
    }
    std::unique_ptr<VersionHistoryView> sheet()
    {
        // The callback holds this vault's address, so the sheet must not outlive the vault. The
        // tests declare the vault first, which destroys the sheet first.
        auto view = std::make_unique<VersionHistoryView>(*store, note(QStringLiteral("N.md")), [this] { ++dismissed; });
        view->show();
        QCoreApplication::processEvents();
        return view;
    }
};

// The click lands where the widget lies in its window, so pending layouts are done first.
void click(QWidget *w)
{
    QCoreApplication::processEvents();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
    QCoreApplication::processEvents();
}

} // namespace

TEST(VersionHistoryView, WithoutVersionsShowsTheEmptyState)
{
    HistoryVault v("now");
    const auto sheet = v.sheet();
    ASSERT_TRUE(sheet->emptyState());
    EXPECT_EQ(sheet->emptyState()->titleLabel()->text(), QStringLiteral("No Earlier Versions"));
    EXPECT_EQ(sheet->emptyState()->subtitleLabel()->text(),
              QStringLiteral("Tovel saves a version each time this note changes. Edit it and they'll appear here."));
    EXPECT_FALSE(sheet->restoreButton()->isEnabled());
    EXPECT_EQ(sheet->width(), 700);
    // A disabled button ignores the click, so the sheet must not report a dismissal.
    click(sheet->restoreButton());
    EXPECT_EQ(v.dismissed, 0);
}

TEST(VersionHistoryView, NewestFirstPreviewedAndClickingPreviewsAnother)
{
    HistoryVault v("now");
    v.keep({"first", "---\ntitle: Second\n---\nsecond", "third"});
    const auto sheet = v.sheet();
    ASSERT_EQ(sheet->rows().size(), 3);
    // Strictly falling dates put "third" in row 0 and "first" in row 2, the reverse of the order
    // they were kept in.
    EXPECT_GT(sheet->rows().at(0)->version().date, sheet->rows().at(1)->version().date);
    EXPECT_GT(sheet->rows().at(1)->version().date, sheet->rows().at(2)->version().date);
    EXPECT_TRUE(sheet->rows().at(0)->isChosen());
    EXPECT_EQ(sheet->preview()->toPlainText(), QStringLiteral("third"));
    EXPECT_TRUE(sheet->restoreButton()->isEnabled());

    click(sheet->rows().at(2));
    EXPECT_TRUE(sheet->rows().at(2)->isChosen());
    EXPECT_FALSE(sheet->rows().at(0)->isChosen());
    EXPECT_EQ(sheet->preview()->toPlainText(), QStringLiteral("first"));

    // Frontmatter shows as plain text that can be selected and copied.
    click(sheet->rows().at(1));
    EXPECT_EQ(sheet->preview()->toPlainText(), QStringLiteral("---\ntitle: Second\n---\nsecond"));
    EXPECT_TRUE(sheet->preview()->isReadOnly());
    EXPECT_TRUE(sheet->preview()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    sheet->preview()->selectAll();
    sheet->preview()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("---\ntitle: Second\n---\nsecond"));

    click(sheet->closeButton());
    EXPECT_EQ(v.dismissed, 1);
    // Looking at versions and closing leaves the note's file as it was.
    EXPECT_EQ(v.read(QStringLiteral("N.md")), QByteArray("now"));
}

TEST(VersionHistoryView, RestoringClosesAndKeepsTheReplacedText)
{
    HistoryVault v("now");
    v.keep({"first", "second"});
    const auto sheet = v.sheet();
    click(sheet->rows().at(1));
    click(sheet->restoreButton());
    EXPECT_EQ(v.dismissed, 1);
    EXPECT_EQ(v.read(QStringLiteral("N.md")), QByteArray("first"));
    const QList<SnapshotStore::Snapshot> after = v.versions->snapshots(QStringLiteral("N.md"));
    // Two versions were kept and the restore adds the replaced text, "now", as the third, at the
    // head of the list.
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(v.versions->contents(after.first()), QStringLiteral("now"));
    EXPECT_EQ(v.note(QStringLiteral("N.md")).body, QStringLiteral("first"));
}

TEST(VersionHistoryView, AnUnreadableVersionPreviewsNothingAndRestoresNothing)
{
    HistoryVault v("now");
    v.keep({"first"});
    const SnapshotStore::Snapshot version = v.versions->snapshots(QStringLiteral("N.md")).first();
    QFile file(version.url);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes ff and fe can't occur in UTF-8, so the version is still listed but its text can't
    // be decoded.
    file.write("\xff\xfe\xfa bad");
    file.close();

    const auto sheet = v.sheet();
    EXPECT_EQ(sheet->preview()->toPlainText(), QStringLiteral("Select a version to preview it."));
    click(sheet->restoreButton());
    // The click still closes the sheet, but the file keeps "now".
    EXPECT_EQ(v.dismissed, 1);
    EXPECT_EQ(v.read(QStringLiteral("N.md")), QByteArray("now"));
}
