#pragma once

#include "Shared/Themes/Animation.h"
#include "Shared/UIComponents/CommandResponder.h"

#include <QMainWindow>
#include <QPointer>
#include <QRectF>
#include <QSplitter>

#include <functional>

class WelcomeWindowLayout;
class WelcomeSplitViewController;
class WelcomeWindow;

// A two-column welcome window: a sidebar of fixed width beside a content column, in a window of
// fixed size with a hidden title, a transparent title bar and an empty toolbar that stays.
namespace WelcomeSplitWindow {

// The margin between the window's edges and the sidebar's card.
inline constexpr qreal sidebarInset = 8;
// Titled, closable and minimisable; never resizable.
inline constexpr Qt::WindowFlags styleMask = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                             | Qt::WindowMinimizeButtonHint;

// The width of the sidebar's card inside a column: the column less both insets, never below 0.
qreal cardWidth(qreal columnWidth);

// Wraps `content` so that its size hints never size the window; the wrapper owns it.
QWidget *hosting(QWidget *content);

// Builds the window around `controller` (which it takes); the caller shows it.
WelcomeWindow *makeWindow(const QString &title, QSize contentSize, WelcomeSplitViewController *controller);

} // namespace WelcomeSplitWindow

// The window itself: its toolbar cannot be hidden, and dragging its background moves it.
class WelcomeWindow final : public QMainWindow, public CommandResponder, public CommandValidator {
    Q_OBJECT
public:
    static inline const QString toolbarName = QStringLiteral("WelcomeWindowToolbar");
    static inline const QString toggleToolbarCommand = QStringLiteral("toggleToolbarShown:");

    explicit WelcomeWindow(QWidget *parent = nullptr);

    // The toolbar toggle is taken and does nothing; every other command goes on up the chain.
    bool respondToCommand(const QString &command, const QVariant &payload) override;
    // False for the toolbar toggle, so its menu item shows disabled.
    std::optional<bool> validateCommand(const QString &command) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// Runs `change` with `animation`, or with no animation at all under Reduce Motion.
void withWelcomeMotionSafe(const Animation &animation, const std::function<void(const Animation &)> &change);

// The split of the welcome window: the sidebar at its card's width, neither column collapsible,
// a divider that does not move. Keeps `layout` current after every layout and every change of a
// column's geometry.
class WelcomeSplitViewController final : public QSplitter {
    Q_OBJECT
public:
    WelcomeSplitViewController(QWidget *sidebar, QWidget *content, qreal columnWidth, WelcomeWindowLayout *layout,
                               QWidget *parent = nullptr);

    QWidget *sidebar() const { return m_sidebar; }
    QWidget *content() const { return m_content; }
    WelcomeWindowLayout *layout() const { return m_layout; }

    // `view`'s rectangle in the top-left coordinates of `container`.
    static QRectF frame(const QWidget *view, const QWidget *container);
    // The same from a rectangle already in the container's coordinates; an unflipped container
    // counts y upwards from its bottom edge.
    static QRectF frame(const QRectF &mapped, QSizeF containerSize, bool containerFlipped);

    void measureColumns();

protected:
    QSplitterHandle *createHandle() override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_sidebar;
    QPointer<QWidget> m_content;
    QPointer<WelcomeWindowLayout> m_layout;
};
