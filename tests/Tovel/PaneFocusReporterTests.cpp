#include "Tovel/PaneFocusReporter.h"

#include "common/StoreTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A window with a toolbar field above two editor panes, each holding a text field and a reporter
// over it, reporting to a real store as the main window does.
struct TwoPanes {
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    QWidget window;
    QLineEdit *toolbarField = new QLineEdit;
    QWidget *panes[2] = {new QWidget, new QWidget};
    QLineEdit *texts[2] = {new QLineEdit, new QLineEdit};
    PaneFocusReporter *reporters[2] = {};
    QList<TovelPane> reports;

    TwoPanes()
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(toolbarField);
        auto *row = new QHBoxLayout;
        column->addLayout(row);
        for (int i = 0; i < 2; ++i) {
            const TovelPane pane = i == 0 ? TovelPane::primary : TovelPane::secondary;
            auto *inside = new QVBoxLayout(panes[i]);
            inside->addWidget(texts[i]);
            row->addWidget(panes[i]);
            reporters[i] = new PaneFocusReporter(pane, report(), panes[i]);
            reporters[i]->setGeometry(panes[i]->rect());
        }
        window.resize(600, 300);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        settle();
        for (int i = 0; i < 2; ++i) {
            reporters[i]->setGeometry(panes[i]->rect());
            reporters[i]->raise(); // above the text, so a click that reaches the text went through it
        }
    }

    PaneFocusReporter::Report report()
    {
        return [this](TovelPane pane) {
            reports.append(pane);
            if (store->focusedPane() != pane)
                store->setFocusedPane(pane);
        };
    }

    // A real click at the centre of `widget`, hit-tested by the window.
    void click(QWidget *widget)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
        settle();
    }
};

} // namespace

TEST(PaneFocusReporter, ClickingIntoAPanesTextFocusesThatPane)
{
    TwoPanes w;
    QSignalSpy changes(w.store.get(), &VaultStore::changed);

    w.click(w.texts[1]);
    EXPECT_TRUE(w.texts[1]->hasFocus()); // the click went through the reporter
    EXPECT_EQ(w.store->focusedPane(), TovelPane::secondary);

    w.click(w.texts[0]);
    EXPECT_TRUE(w.texts[0]->hasFocus());
    EXPECT_EQ(w.store->focusedPane(), TovelPane::primary);
    EXPECT_EQ(announced(changes), (QList<VaultStore::Prop>{VaultStore::Prop::focusedPane, VaultStore::Prop::focusedPane}));

    // The same pane keeping the focus reports again, but the store announces nothing new.
    w.reporters[0]->reportIfFocused();
    EXPECT_EQ(w.reports.last(), TovelPane::primary);
    EXPECT_EQ(changes.size(), 2);
}

TEST(PaneFocusReporter, FocusOutsideThePanesReportsNothing)
{
    TwoPanes w;
    w.click(w.texts[1]);
    ASSERT_EQ(w.store->focusedPane(), TovelPane::secondary);

    const auto reportsAfter = [&](const std::function<void()> &move) {
        w.reports.clear();
        move();
        settle();
        for (PaneFocusReporter *reporter : w.reporters)
            reporter->reportIfFocused();
        return w.reports;
    };

    struct Case {
        const char *name;
        std::function<void()> move;
    };
    QLineEdit *empty = new QLineEdit(w.panes[0]);
    empty->setGeometry(10, 10, 0, 0);
    empty->show();
    const Case cases[] = {
        {"toolbar field", [&] { w.click(w.toolbarField); }},
        {"window itself", [&] { w.window.setFocusPolicy(Qt::StrongFocus); w.window.setFocus(); }},
        {"empty widget in the pane", [&] { empty->setFocus(); }},
        {"no focus widget", [&] { w.window.focusWidget()->clearFocus(); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(reportsAfter(test.move).isEmpty());
        EXPECT_EQ(w.store->focusedPane(), TovelPane::secondary);
    }
}

TEST(PaneFocusReporter, ObservesOnlyWhileInsideAWindowAndReportsItsCurrentPane)
{
    TwoPanes w;
    PaneFocusReporter loose(TovelPane::primary, w.report());
    EXPECT_FALSE(loose.isObserving());
    EXPECT_TRUE(w.reporters[1]->isObserving());

    // An update swaps the pane a reporter stands for.
    w.reporters[1]->update(TovelPane::primary, w.report());
    w.reports.clear();
    w.click(w.texts[1]);
    EXPECT_EQ(w.reports, QList<TovelPane>{TovelPane::primary});

    w.reporters[1]->setParent(nullptr);
    EXPECT_FALSE(w.reporters[1]->isObserving());
    delete w.reporters[1];
}
