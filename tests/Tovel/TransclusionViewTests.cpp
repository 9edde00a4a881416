#include "Tovel/Reading/TransclusionView.h"

#include "common/VaultOnDisk.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

VaultOnDisk embedVault()
{
    return VaultOnDisk({
        {QStringLiteral("Note.md"), "# Heading\n\nFirst block line\nstill the block ^abc\n\nAnother block\n"},
        {QStringLiteral("Outer.md"), "Before\n\n![[Inner]]\n\nAfter ^loop\n"},
        {QStringLiteral("Inner.md"), "Inner text ![[Outer#^loop]]\n"},
        {QStringLiteral("Self.md"), "Me again: ![[Self]]\n"},
    });
}

} // namespace

TEST(TransclusionView, EmbedsResolveToTextOrTheirSentence)
{
    VaultOnDisk vault = embedVault();
    vault.store->rebuildDerivedIndexes();
    struct Case {
        const char *target;
        const char *anchor;
        QString shown;
        QString label;
        bool found;
    };
    const QList<Case> cases{
        {"Note", "", QStringLiteral("# Heading\n\nFirst block line\nstill the block ^abc\n\nAnother block\n"), QStringLiteral("Note"), true},
        {"Note", "^abc", QStringLiteral("First block line\nstill the block"), QStringLiteral("Note › ^abc"), true},
        {"Note", "Heading", QStringLiteral("# Heading\n\nFirst block line\nstill the block ^abc\n\nAnother block\n"),
         QStringLiteral("Note › Heading"), true},
        {"Note", "^zzz", QStringLiteral("“Note” has no ^zzz to point at."), QStringLiteral("Note › ^zzz"), false},
        {"Missing", "", QStringLiteral("There is no note called “Missing”."), QStringLiteral("Missing"), false},
        {"Missing", "^abc", QStringLiteral("There is no note called “Missing”."), QStringLiteral("Missing › ^abc"), false},
        // An embed inside the embedded note stays its source text: embeds never nest or loop.
        {"Inner", "", QStringLiteral("Inner text ![[Outer#^loop]]\n"), QStringLiteral("Inner"), true},
        {"Self", "", QStringLiteral("Me again: ![[Self]]\n"), QStringLiteral("Self"), true},
    };
    for (const Case &c : cases) {
        TransclusionView view(*vault.store, QString::fromUtf8(c.target), QString::fromUtf8(c.anchor));
        EXPECT_EQ(view.contentLabel()->text(), c.shown) << c.target << c.anchor;
        EXPECT_EQ(view.contentLabel()->textFormat(), Qt::PlainText) << c.target << c.anchor;
        EXPECT_EQ(view.sourceButton()->text(), c.label) << c.target << c.anchor;
        EXPECT_EQ(view.resolved().kind == TransclusionView::Resolved::found, c.found) << c.target << c.anchor;
        // Only found text can be selected.
        EXPECT_EQ(bool(view.contentLabel()->textInteractionFlags() & Qt::TextSelectableByMouse), c.found) << c.target << c.anchor;
    }
}

TEST(TransclusionView, TheSourceLinkSelectsAndPinsTheNoteOrDoesNothing)
{
    VaultOnDisk vault = embedVault();
    vault.store->rebuildDerivedIndexes();
    VaultStore &store = *vault.store;
    store.setSelectedNoteID(QStringLiteral("Outer.md"));
    const QStringList tabsBefore = store.openTabs();

    TransclusionView missing(store, QStringLiteral("Missing"), QString());
    missing.show();
    QTest::mouseClick(missing.sourceButton(), Qt::LeftButton);
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Outer.md"));
    EXPECT_EQ(store.openTabs(), tabsBefore);

    TransclusionView found(store, QStringLiteral("Note"), QStringLiteral("^abc"));
    found.show();
    QTest::mouseClick(found.sourceButton(), Qt::LeftButton);
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("Note.md"));
    EXPECT_TRUE(store.openTabs().contains(QStringLiteral("Note.md")));
    EXPECT_NE(store.previewTabID(), QStringLiteral("Note.md"));
}

TEST(TransclusionView, HeightFollowsTheWidthOfItsText)
{
    VaultOnDisk vault({{QStringLiteral("Long.md"), QByteArray("word ").repeated(200)}});
    vault.store->rebuildDerivedIndexes();
    TransclusionView view(*vault.store, QStringLiteral("Long"), QString());
    EXPECT_TRUE(view.hasHeightForWidth());
    EXPECT_GT(view.heightForWidth(200), view.heightForWidth(800));
}
