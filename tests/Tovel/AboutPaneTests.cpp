/*
 * Checks what the About pane shows for given build facts and which addresses its rows and buttons
 * open. A recording workspace is installed as the desktop's workspace for each test, so a click
 * travels through the pane to openUrl() and ends in a list instead of a browser. The last test
 * goes through the settings window and switches panes by changing the stored pane name.
 */
#include "SettingsFixture.h"

#include "Tovel/Settings/AboutPane.h"
#include "Tovel/Settings/CapturePane.h"
#include "Tovel/Settings/TovelSettingsView.h"
#include "Tovel/Settings/VaultPane.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Url/TovelLinks.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

// Keeps the addresses it is asked to open.
struct OpeningWorkspace final : Workspace {
    // Kept in call order and never cleared, so a test can compare the whole list and catch extra
    // or repeated openings.
    QList<QUrl> opened;
    // The overrides from here to the two open() calls give neutral answers, as only openUrl()
    // matters to these tests.
    bool isReadable(const QString &) override { return true; }
    QStringList applicationsToOpen(const QString &) override { return {}; }
    std::optional<QString> defaultApplicationToOpen(const QString &) override { return std::nullopt; }
    QString ownApplication() override { return {}; }
    void open(const QString &) override {}
    void open(const QString &, const QString &) override {}
    void openUrl(const QUrl &url) override { opened.append(url); }
};

class AboutPane_ : public SettingsTest {
protected:
    // Declared before the desktop that holds a pointer to it. Members are destroyed in reverse
    // order, so the workspace outlives that pointer.
    OpeningWorkspace workspace;
    Desktop::Scoped desktop{{&workspace, nullptr, nullptr}};
};

// Version and build are fixed, so only the two flags, which decide the review row and the support
// card, vary between tests.
AboutPane::Facts facts(bool onStore, bool donate)
{
    return {QStringLiteral("1.2"), QStringLiteral("45"), onStore, donate};
}

// The links card's rows and dividers, top to bottom, as "row:<title>" and "divider".
QStringList cardParts(const AboutPane &pane)
{
    QStringList parts;
    QLayout *layout = pane.linksCard()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // Null for a layout item that is a spacer or a nested layout, and such items are left out
        // of the list.
        QWidget *widget = layout->itemAt(i)->widget();
        // Rows are tested first: QLabel is a QFrame too, so a row containing a label would
        // otherwise be able to pass as a divider.
        if (auto *row = qobject_cast<AboutLinkRow *>(widget))
            parts << "row:" + row->text();
        else if (widget && widget->findChild<QFrame *>())
            parts << "divider";
    }
    return parts;
}

TEST(AboutVersion, TheVersionLine)
{
    // The build number appears only beside a short version. A build without one falls back to the
    // development text, just as when both are absent.
    const struct {
        std::optional<QString> shortVersion;
        std::optional<QString> build;
        const char *line;
    } cases[] = {
        {"1.2", "45", "Version 1.2 (45)"},
        {"1.2", std::nullopt, "Version 1.2"},
        {std::nullopt, "45", "Version (dev build)"},
        {std::nullopt, std::nullopt, "Version (dev build)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AboutPane::versionString(c.shortVersion, c.build), c.line);
}

TEST_F(AboutPane_, TheHeaderNamesTovelItsVersionAndTagline)
{
    AboutPane pane(facts(false, true));
    pane.show();
    EXPECT_EQ(pane.name()->text(), "Tovel");
    EXPECT_EQ(pane.version()->text(), "Version 1.2 (45)");
    EXPECT_EQ(pane.tagline()->text(), "Your notes, in plain files you control.");
    EXPECT_TRUE(pane.tagline()->font().italic());
    EXPECT_EQ(pane.footerLines().size(), 2);
}

TEST_F(AboutPane_, TheLinksCardOffersTheReviewOnlyInAStoreBuild)
{
    AboutPane plain(facts(false, true));
    // Privacy Policy and Terms follow each other with no divider between them, in both kinds of
    // build.
    EXPECT_EQ(cardParts(plain), QStringList({"row:Tovel Help", "divider", "row:Privacy Policy", "row:Terms"}));
    AboutPane store(facts(true, true));
    EXPECT_EQ(cardParts(store),
              QStringList({"row:Write a Review", "divider", "row:Tovel Help", "divider", "row:Privacy Policy", "row:Terms"}));
    QStringList symbols;
    for (AboutLinkRow *row : store.linkRows())
        symbols << row->symbol();
    // Same order as the rows, with the review's star first.
    EXPECT_EQ(symbols, QStringList({"star", "questionmark.circle", "hand.raised", "text.book.closed"}));
}

TEST_F(AboutPane_, ASupportCardOnlyWithTheDonationLink)
{
    AboutPane without(facts(false, false));
    EXPECT_FALSE(without.supportCard()->supportButton());
    // Searches the whole pane, so a support button placed outside the card would also be found.
    for (QPushButton *button : without.findChildren<QPushButton *>())
        EXPECT_NE(button->text(), "Support");
    EXPECT_TRUE(without.supportCard()->findChildren<QLabel *>().isEmpty());

    AboutPane with(facts(false, true));
    with.show();
    ASSERT_TRUE(with.supportCard()->supportButton());
    click(with.supportCard()->supportButton());
    // Exactly one address, so a click that opened the page twice would fail.
    EXPECT_EQ(workspace.opened, QList<QUrl>{QUrl(TovelLinks::donate)});
}

TEST_F(AboutPane_, AClickAnywhereOnALinksRowOpensItsPage)
{
    AboutPane pane(facts(true, false));
    // Wide enough to leave each row well over 100 pixels of empty space beside its title, which
    // the assertion in the loop confirms.
    pane.resize(560, 520);
    pane.show();
    const QList<AboutLinkRow *> rows = pane.linkRows();
    // A store build has the review row besides the three permanent ones.
    ASSERT_EQ(rows.size(), 4);
    for (AboutLinkRow *row : rows) {
        // Far right of the title, in the row's empty space.
        ASSERT_GT(row->width(), row->sizeHint().width() + 100);
        // Four pixels from the right edge and halfway down, so it is the row itself that has to
        // react and not just its text.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
    }
    EXPECT_EQ(workspace.opened, (QList<QUrl>{QUrl(TovelLinks::review), QUrl(TovelLinks::help), QUrl(TovelLinks::privacy),
                                             QUrl(TovelLinks::terms)}));
}

TEST_F(AboutPane_, AnAddressThatIsNoUrlOpensNothing)
{
    // An empty address, plain words and a host with a space in it. None of them may reach
    // openUrl().
    for (const char *address : {"", "not a url", "http://exa mple.com/"})
        AboutPane::openAddress(QString::fromLatin1(address));
    EXPECT_TRUE(workspace.opened.isEmpty());
}

TEST_F(AboutPane_, TheSettingsWindowHoldsTheVaultCaptureAndAboutPanes)
{
    TovelSettingsView view(defaults());
    view.show();
    // The view stays open while the stored name changes, so each round also proves that the detail
    // follows the setting.
    for (const char *pane : {"vault", "capture", "about"}) {
        set("TovelSettingsPane", pane);
        SCOPED_TRACE(pane);
        // The three casts together show that the expected pane is present and the other two are
        // not.
        EXPECT_EQ(qobject_cast<VaultPane *>(view.detail()) != nullptr, QByteArray(pane) == "vault");
        EXPECT_EQ(qobject_cast<CapturePane *>(view.detail()) != nullptr, QByteArray(pane) == "capture");
        EXPECT_EQ(qobject_cast<AboutPane *>(view.detail()) != nullptr, QByteArray(pane) == "about");
    }
    // This build is not a store build and has no receipt: no review row, a support card.
    auto *about = qobject_cast<AboutPane *>(view.detail());
    // The loop ended on "about", so this pane is the current detail. The assertion guards the
    // dereferences below.
    ASSERT_TRUE(about);
    EXPECT_EQ(about->linkRows().first()->text(), "Tovel Help");
    EXPECT_TRUE(about->supportCard()->supportButton());
}

} // namespace
