/*
 * Tests the choice of a window to bring forward from a list. A visible document window comes
 * first, then a minimised one, which is restored; with neither, the caller's fallback runs. Tool
 * panels, popups, frameless windows and child widgets do not count as document windows.
 */
#include "Shared/UIComponents/MainWindowChoice.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(MainWindowChoice, DocumentShapedWindowsAreTitledTopLevelWindows)
{
    QWidget plain;
    QWidget dialog(nullptr, Qt::Dialog);
    QWidget panel(nullptr, Qt::Tool);
    QWidget popup(nullptr, Qt::Popup);
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    QWidget child(&plain);
    // None of these has been shown: the answer rests on the window's type, flags and parent, not
    // on whether it is visible.
    EXPECT_TRUE(MainWindowChoice::isDocumentShaped(&plain));
    EXPECT_TRUE(MainWindowChoice::isDocumentShaped(&dialog));
    EXPECT_FALSE(MainWindowChoice::isDocumentShaped(&panel));
    EXPECT_FALSE(MainWindowChoice::isDocumentShaped(&popup));
    EXPECT_FALSE(MainWindowChoice::isDocumentShaped(&frameless));
    EXPECT_FALSE(MainWindowChoice::isDocumentShaped(&child));
    EXPECT_FALSE(MainWindowChoice::isDocumentShaped(nullptr));
}

TEST(MainWindowChoice, RestoresAMinimisedDocumentWindowRatherThanAPanel)
{
    QWidget panel(nullptr, Qt::Tool);
    panel.show();
    QWidget document;
    // The window has not been shown, and the minimised state alone makes it a candidate.
    document.setWindowState(Qt::WindowMinimized);
    int fallbacks = 0;
    MainWindowChoice::showMainWindow({&panel, &document}, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 0);
    EXPECT_TRUE(document.isVisible());
    EXPECT_FALSE(document.isMinimized());
}

TEST(MainWindowChoice, PrefersAVisibleWindowInListOrder)
{
    QWidget minimised;
    minimised.setWindowState(Qt::WindowMinimized);
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    frameless.show();
    QWidget first;
    first.show();
    QWidget second;
    second.show();
    const QList<QWidget *> windows{&minimised, &frameless, &first, &second};
    // The frameless window is visible and listed earlier, yet is passed over. Of the two that
    // qualify, the one listed first wins.
    EXPECT_EQ(MainWindowChoice::onScreen(windows), &first);
    EXPECT_EQ(MainWindowChoice::miniaturised(windows), &minimised);
    int fallbacks = 0;
    MainWindowChoice::showMainWindow(windows, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 0);
    EXPECT_TRUE(minimised.isMinimized()) << "a visible window comes first";
}

TEST(MainWindowChoice, FallsBackWhenNoDocumentWindowCanBeShown)
{
    QWidget hidden;
    QWidget frameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    frameless.show();
    QWidget minimisedFrameless(nullptr, Qt::Window | Qt::FramelessWindowHint);
    minimisedFrameless.setWindowState(Qt::WindowMinimized);
    QWidget panel(nullptr, Qt::Tool);
    panel.setWindowState(Qt::WindowMinimized);
    int fallbacks = 0;
    // Neither visible nor minimised, so this window is no candidate, and the call leaves it
    // hidden.
    MainWindowChoice::showMainWindow({&hidden}, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 1);
    EXPECT_FALSE(hidden.isVisible());
    // One is visible and two are minimised, but none is document shaped, so the fallback runs
    // again and the count goes from 1 to 2.
    MainWindowChoice::showMainWindow({&frameless, &minimisedFrameless, &panel}, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 2);
    EXPECT_TRUE(minimisedFrameless.isMinimized());
    MainWindowChoice::showMainWindow({}, nullptr); // no fallback given: nothing to do
}
