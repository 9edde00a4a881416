#include "Tovel/SidebarSplitBridge.h"

#include "common/StoreTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A window whose split view holds a sidebar column and the content, over a real store.
struct SplitWindow {
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    QWidget window;
    QSplitter *split = new QSplitter;
    QWidget *sidebar = new QWidget;
    QWidget *content = new QWidget;
    SidebarSplitBridge *bridge = nullptr;
    QList<double> saved;

    SplitWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(split);
        split->addWidget(sidebar);
        split->addWidget(content);
        window.resize(1000, 400);
        window.show();
        settle();
        setSidebar(248);
    }

    void openVault(const QString &relative)
    {
        const QString root = harness.folder.filePath(relative);
        QDir().mkpath(root);
        store->setVault(std::make_shared<Vault>(root));
        store->loadSidebarWidth();
    }
    QString key() const { return store->vault() ? store->vault()->rootUrl() : QStringLiteral("none"); }
    SidebarSplitBridge::Save save()
    {
        return [this, toStore = SidebarSplitBridge::savingTo(*store)](double width) {
            saved.append(width);
            toStore(width);
        };
    }
    // What the main window does on every update of its content.
    void place()
    {
        bridge = new SidebarSplitBridge(key(), store->sidebarWidth(), save(), sidebar);
        settle();
    }
    void update()
    {
        bridge->update(key(), store->sidebarWidth(), save());
        settle();
    }
    int sidebarWidth() const { return split->sizes().value(0); }
    // The program moving the divider: no drag, so nothing is reported.
    void setSidebar(int width)
    {
        const QList<int> sizes = split->sizes();
        split->setSizes({width, sizes[0] + sizes[1] - width});
        settle();
    }

    // The user dragging the divider by `dx` points.
    void dragDivider(int dx)
    {
        QWidget *handle = split->handle(1);
        const QPoint start(handle->width() / 2, handle->height() / 2);
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, handle->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
        settle();
    }
    double stored(const QString &name) const
    {
        return harness.preferences.doubleValue(QStringLiteral("TovelSidebarWidth-") + name).value_or(-1);
    }
};

} // namespace

TEST(SidebarSplitBridge, AppliesEachVaultsWidthOnceAndKeepsTheUsersDrag)
{
    SplitWindow w;
    w.harness.preferences.setValue(QStringLiteral("TovelSidebarWidth-Second"), 320.0);
    w.openVault(QStringLiteral("First"));
    w.place();
    EXPECT_TRUE(w.bridge->isHooked());
    EXPECT_EQ(w.sidebarWidth(), 248);

    w.dragDivider(60);
    EXPECT_EQ(w.sidebarWidth(), 308);
    EXPECT_EQ(w.saved, QList<double>{308});
    EXPECT_EQ(w.store->sidebarWidth(), 308);
    EXPECT_EQ(w.stored(QStringLiteral("First")), 308);

    // Later updates for the same vault (the store's new width among them) leave the divider alone.
    w.setSidebar(280);
    w.update();
    EXPECT_EQ(w.sidebarWidth(), 280);

    // A second vault moves the divider to its stored width, once.
    w.openVault(QStringLiteral("Second"));
    w.update();
    EXPECT_EQ(w.sidebarWidth(), 320);
    w.dragDivider(-40);
    EXPECT_EQ(w.stored(QStringLiteral("Second")), 280);
    w.update();
    EXPECT_EQ(w.sidebarWidth(), 280);

    // A drag past the limits is clamped in the store, not in the divider.
    w.dragDivider(500);
    EXPECT_EQ(w.store->sidebarWidth(), 520);
}

TEST(SidebarSplitBridge, CollapsedSidebarNeitherAppliesNorSaves)
{
    SplitWindow w;
    w.harness.preferences.setValue(QStringLiteral("TovelSidebarWidth-Second"), 360.0);
    w.openVault(QStringLiteral("First"));
    w.place();

    // The user drags the sidebar closed: nothing is saved.
    w.dragDivider(-400);
    ASSERT_EQ(w.sidebarWidth(), 0);
    EXPECT_TRUE(w.saved.isEmpty());

    w.openVault(QStringLiteral("Second"));
    w.update();
    EXPECT_EQ(w.sidebarWidth(), 0);

    // Expanded again, the next update applies the waiting width.
    w.setSidebar(200);
    w.update();
    EXPECT_EQ(w.sidebarWidth(), 360);
    EXPECT_TRUE(w.saved.isEmpty());
}

TEST(SidebarSplitBridge, WindowResizeNeverSaves)
{
    SplitWindow w;
    w.openVault(QStringLiteral("First"));
    w.place();
    w.window.resize(1400, 500);
    settle();
    w.window.resize(700, 300);
    settle();
    EXPECT_TRUE(w.saved.isEmpty());
    EXPECT_FALSE(w.harness.preferences.contains(QStringLiteral("TovelSidebarWidth-First")));
}

TEST(SidebarSplitBridge, OutsideASplitViewDoesNothing)
{
    SplitWindow w;
    w.openVault(QStringLiteral("First"));
    QWidget loose;
    auto *bridge = new SidebarSplitBridge(w.key(), 400, w.save(), &loose);
    loose.show();
    settle();
    bridge->update(w.key(), 400, w.save());
    settle();
    EXPECT_FALSE(bridge->isHooked());
    // Dragging a split view elsewhere reaches no bridge.
    w.dragDivider(30);
    EXPECT_TRUE(w.saved.isEmpty());
}

TEST(SidebarSplitBridge, VaultsOfTheSameFolderNameShareAWidthButEachIsApplied)
{
    SplitWindow w;
    w.openVault(QStringLiteral("a/Notes"));
    w.place();
    w.dragDivider(52);
    EXPECT_EQ(w.stored(QStringLiteral("Notes")), 300);

    // Moved by the program (no drag), so nothing is saved; the other vault's width comes back.
    w.setSidebar(400);
    w.openVault(QStringLiteral("b/Notes"));
    EXPECT_EQ(w.store->sidebarWidth(), 300);
    w.update();
    EXPECT_EQ(w.sidebarWidth(), 300);
}
