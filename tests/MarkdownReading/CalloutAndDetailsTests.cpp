/*
 * Drives the callout card and the details disclosure as real widgets, clicking their headers and
 * reading back state, height and visibility. Callouts get a factory for the body's view, which the
 * tests use to count how often a body is built. The Reduce Motion setting, shared by the whole
 * process, decides whether a fold lands at once or runs as an animation, so the tests control it
 * where the outcome must be immediate. One test paints a card and compares single pixels with the
 * kind's colours.
 */
#include "Themes/FakeSettingsPortal.h"
#include "Shared/MarkdownReading/CalloutBlockView.h"
#include "Shared/MarkdownReading/ReferenceDetailsDisclosure.h"

#include "Shared/Themes/SettingsPortal.h"
#include "Shared/Themes/SystemSettings.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace MarkdownRenderer;

namespace {

// Answers Reduce Motion as told, so that folding is immediate or animated on purpose.

struct ReducedMotion {
    // Holds for the scope it is declared in: the destructor installs a portal that answers 0, so
    // later tests in the same process see motion as not reduced.
    ReducedMotion() { SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u)); }
    ~ReducedMotion() { SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 0u)); }
};

Callout callout(const QString &body, std::optional<bool> openByDefault)
{
    return Callout{CalloutKind::tip, QStringLiteral("Title"), AttributedString(body), openByDefault};
}

struct BodyCounter {
    int made = 0;
    // The returned function keeps a pointer to this counter, so the counter has to outlive the
    // view. The tests declare it before the view for that reason.
    CalloutBlockView::BodyView factory()
    {
        return [this](const AttributedString &body) {
            ++made;
            return new QLabel(body.string());
        };
    }
};

} // namespace

TEST(CalloutBlockView, FoldMarksDecideTheStartTheChevronAndTheClick)
{
    // With motion reduced a fold finishes at once, so the angle and height can be read straight
    // after the click.
    ReducedMotion reduced;
    ASSERT_TRUE(SystemSettings::shared().reduceMotion());
    struct Case {
        const char *name;
        QString body;
        std::optional<bool> openByDefault;
        bool startsExpanded;
        bool foldable;
    };
    // A fold mark makes a callout foldable only if there is a body to fold. With "-" and no body
    // the callout counts as collapsed, yet a click cannot open it.
    const QList<Case> cases{
        {"no body, fold mark", QString(), false, false, false},
        {"no body, no fold mark", QString(), std::nullopt, true, false},
        {"\"-\" with a body", QStringLiteral("Hidden at first"), false, false, true},
        {"\"+\" with a body", QStringLiteral("Shown at first"), true, true, true},
        {"no fold mark with a body", QStringLiteral("Always shown"), std::nullopt, true, false},
    };
    for (const Case &c : cases) {
        BodyCounter bodies;
        CalloutBlockView view(callout(c.body, c.openByDefault), bodies.factory());
        view.resize(360, view.heightForWidth(360));
        view.show();
        const bool hasBody = !c.body.isEmpty();
        EXPECT_EQ(view.isExpanded(), c.startsExpanded) << c.name;
        EXPECT_EQ(view.isFoldable(), c.foldable) << c.name;
        EXPECT_EQ(view.chevronAngle(), c.startsExpanded ? 0 : -90) << c.name;
        // The body's view is made when it first shows.
        EXPECT_EQ(bodies.made, hasBody && c.startsExpanded ? 1 : 0) << c.name;
        // Taken before the click, to tell whether the card grew, shrank or stayed the same.
        const int before = view.heightForWidth(360);

        QTest::mouseClick(view.header(), Qt::LeftButton, {}, view.header()->rect().center());
        // A click flips a foldable callout and must leave the others as they were.
        const bool expandedAfter = c.foldable ? !c.startsExpanded : c.startsExpanded;
        EXPECT_EQ(view.isExpanded(), expandedAfter) << c.name;
        // The body's view may not exist yet, so the pointer is tested before it is asked about
        // visibility.
        EXPECT_EQ(view.bodyView() && view.bodyView()->isVisibleTo(&view), hasBody && expandedAfter) << c.name;
        if (c.foldable) {
            EXPECT_EQ(view.chevronAngle(), expandedAfter ? 0 : -90) << c.name;
            EXPECT_EQ(view.heightForWidth(360) > before, expandedAfter) << c.name;
        } else {
            EXPECT_EQ(view.heightForWidth(360), before) << c.name;
        }
        // A body is built at most once. With "-" the click builds it, and with "+" the one built
        // at the start still counts after it is hidden.
        EXPECT_EQ(bodies.made, hasBody && (c.startsExpanded || expandedAfter) ? 1 : 0) << c.name;
    }
}

TEST(CalloutBlockView, AHeaderOnlyCalloutIsTheHeaderInItsInsets)
{
    // With no body there is nothing to build, so the factory can be empty.
    CalloutBlockView bare(callout(QString(), false), {});
    // The header gets the width left between the side insets, and its height at that width may
    // depend on wrapping. The card then adds the top and bottom insets.
    const int header = bare.header()->heightForWidth(360 - 2 * int(CalloutBlockView::horizontalInset));
    EXPECT_EQ(bare.heightForWidth(360), header + 2 * int(CalloutBlockView::verticalInset));
}

TEST(CalloutBlockView, FoldingAnimatesUnlessMotionIsReduced)
{
    BodyCounter bodies;
    CalloutBlockView view(callout(QStringLiteral("Body"), false), bodies.factory());
    view.resize(360, 120);
    view.show();
    // No ReducedMotion here, so the fold is animated: isExpanded changes at once while the chevron
    // starts from -90 and lags behind.
    view.setExpanded(true);
    // Under way, not yet there: the chevron turns over the fold's course.
    EXPECT_TRUE(view.isExpanded());
    EXPECT_LT(view.chevronAngle(), 0);
    // Keeps the event loop running so the animation can advance, for up to two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view.chevronAngle(), 0.0, 2000);
    EXPECT_TRUE(view.bodyView()->isVisibleTo(&view));
}

TEST(CalloutBlockView, TheCardIsTheKindsFillWithItsTintBarOnTheLeadingEdge)
{
    QWidget page;
    QPalette palette = page.palette();
    // A known white backdrop is needed because the card's colours are partly transparent and its
    // corners let the page through.
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    page.setAutoFillBackground(true);
    auto *view = new CalloutBlockView(callout(QStringLiteral("Body text"), std::nullopt),
                                      [](const AttributedString &body) { return new QLabel(body.string()); }, &page);
    view->setGeometry(0, 0, 300, view->heightForWidth(300));
    page.resize(300, view->height());
    const QImage card = page.grab().toImage();
    const int middle = card.height() / 2;
    // Blends a colour onto white, channel by channel. At an opacity of 0.12, a channel of 0 comes
    // out as 0.88 and a channel of 1 stays 1.
    const auto overWhite = [](QColor colour) {
        const qreal a = colour.alphaF();
        return QColor::fromRgbF(colour.redF() * a + (1 - a), colour.greenF() * a + (1 - a), colour.blueF() * a + (1 - a));
    };
    // Allows 3 steps out of 255 per channel, to absorb rounding in the blend and the painting.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
    };
    const QColor tint = overWhite(CalloutKind(CalloutKind::tip).tint().resolved());
    const QColor wash = overWhite(CalloutKind(CalloutKind::tip).fill().resolved());
    // One pixel in from the left lies on the tint bar, and half height keeps clear of the rounded
    // corners.
    EXPECT_TRUE(near(card.pixelColor(1, middle), tint)) << card.pixelColor(1, middle).name().toStdString();
    // Inside the right inset, clear of any text: the card's wash.
    EXPECT_TRUE(near(card.pixelColor(card.width() - 5, middle), wash)) << card.pixelColor(card.width() - 5, middle).name().toStdString();
    // The rounded corners leave the page showing at the very corners.
    EXPECT_TRUE(near(card.pixelColor(0, 0), QColor(Qt::white)));
    EXPECT_TRUE(near(card.pixelColor(card.width() - 1, card.height() - 1), QColor(Qt::white)));
}

TEST(ReferenceDetailsDisclosure, TheHeaderOpensAndClosesTheContent)
{
    // Runs from both starting states, so each click is tried as an opening and as a closing one.
    for (const bool open : {false, true}) {
        auto *label = new QLabel(QStringLiteral("Summary"));
        auto *content = new QLabel(QStringLiteral("Hidden text"));
        ReferenceDetailsDisclosure details(open, label, content);
        details.resize(300, 200);
        details.show();
        EXPECT_EQ(details.isExpanded(), open);
        EXPECT_EQ(content->isVisibleTo(&details), open);
        const int before = details.heightForWidth(300);
        // A click on the summary's text toggles, as one on the triangle does.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        EXPECT_EQ(details.isExpanded(), !open);
        EXPECT_EQ(content->isVisibleTo(&details), !open);
        // Opening must make it taller; closing must not.
        EXPECT_EQ(details.heightForWidth(300) > before, !open) << open << " " << before << " " << details.heightForWidth(300);
        // This click lands 4 pixels from the left edge, away from the label's centre, and must
        // bring back the starting state.
        QTest::mouseClick(details.header(), Qt::LeftButton, {}, QPoint(4, details.header()->height() / 2));
        EXPECT_EQ(details.isExpanded(), open);
    }
}
