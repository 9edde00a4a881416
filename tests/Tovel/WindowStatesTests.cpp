/*
 * Checks how live Qt widgets are turned into window states, and when a scheduled modal panel runs.
 * The first test builds seven windows that differ in type, modality and visibility and compares
 * the state read from each. The second records the order of two events around a queued call.
 */
#include "Tovel/AppWindows.h"
#include "Tovel/ModalPresentation.h"
#include "Tovel/TovelAppDelegate.h"

#include "ShellTestSupport.h"

#include <QDialog>
#include <QMainWindow>
#include <gtest/gtest.h>

namespace {
// Q_OBJECT gives this class a meta-object of its own, whose code comes from the .moc include at
// the end. It is a Qt::Window like the launcher and yet must count as a panel, so the window type
// alone cannot decide that.
class NotePanel : public QWidget {
    Q_OBJECT
public:
    NotePanel() : QWidget(nullptr, Qt::Window) {}
};
} // namespace

TEST(WindowStates, AreReadFromTheWidgets)
{
    QMainWindow editor;
    WindowOps::setIdentifier(&editor, QStringLiteral("tovel.editor"));
    editor.resize(1000, 700);
    QMainWindow empty; // no central widget: no content
    empty.resize(800, 600);
    editor.setCentralWidget(new QWidget);
    QWidget launcher(nullptr, Qt::Window);
    WindowOps::setIdentifier(&launcher, QStringLiteral("tovel-welcome"));
    launcher.setFixedSize(900, 632);
    launcher.show();
    QWidget tool(nullptr, Qt::Tool);
    NotePanel named;
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QWidget minimised(nullptr, Qt::Window);
    minimised.showMinimized();

    const auto states = TovelAppDelegate::windowStates({&editor, &empty, &launcher, &tool, &named, &modal, &minimised});
    ASSERT_EQ(states.size(), 7);
    EXPECT_TRUE(states[0].isEditorScene);
    EXPECT_TRUE(states[0].hasContentView && states[0].canBecomeMain && states[0].isResizable);
    EXPECT_FALSE(states[0].isVisible);
    EXPECT_EQ(states[0].width, editor.frameGeometry().width());
    EXPECT_FALSE(states[1].hasContentView);
    EXPECT_TRUE(states[2].isWelcome && states[2].isVisible);
    EXPECT_FALSE(states[2].isResizable || states[2].isEditorScene);
    EXPECT_TRUE(states[3].isPanel);
    EXPECT_FALSE(states[3].canBecomeMain);
    EXPECT_TRUE(states[4].isPanel);
    EXPECT_TRUE(states[5].isPanel);
    EXPECT_TRUE(states[6].isMiniaturized);
    // QWidget::isVisible() stays true for a minimised window, so the state cannot simply copy it.
    EXPECT_FALSE(states[6].isVisible);
    EXPECT_FALSE(states[0].isPanel || states[1].isPanel || states[2].isPanel);
}

TEST(ModalPresentation, PresentsAfterTheAskingActionReturned)
{
    QStringList order;
    const auto action = [&] {
        ModalPresentation::scheduler([&] { order.append(QStringLiteral("panel")); });
        order.append(QStringLiteral("action returns"));
    };
    action();
    // The scheduler call itself must not run the panel; its entry appears once runQueued() has
    // run.
    EXPECT_EQ(order, QStringList{QStringLiteral("action returns")});
    runQueued();
    EXPECT_EQ(order, (QStringList{QStringLiteral("action returns"), QStringLiteral("panel")}));
}

#include "WindowStatesTests.moc"
