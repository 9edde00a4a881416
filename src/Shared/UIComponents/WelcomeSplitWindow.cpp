/*
 * Builds the welcome window: a fixed-size main window with a toolbar and, as its central widget, a
 * splitter with a sidebar of constant width beside the content. makeWindow() puts the parts
 * together; the splitter then follows its own events and those of its two panes and reports their
 * frames, in window coordinates, to the shared layout object. The window itself handles drags on
 * its background and answers the toolbar command.
 */
#include "Shared/UIComponents/WelcomeSplitWindow.h"

#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/WelcomeWindowLayout.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

// Neither the pointer nor the keyboard moves this divider.
class FixedSplitterHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    // Ignoring the events keeps the base handle from starting a drag and lets a press travel on to
    // the parents, where it can reach WelcomeWindow::mousePressEvent().
    void mousePressEvent(QMouseEvent *event) override { event->ignore(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->ignore(); }
};

// Wraps a view so that its size wishes do not reach the outside: the size hints are zero and the
// policy is Ignored, so the surrounding layout alone sets the size.
class HostedView final : public QWidget {
public:
    explicit HostedView(QWidget *content)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        // Without this the layout would impose the content's minimum size on this widget in spite
        // of the zero hints.
        box->setSizeConstraint(QLayout::SetNoConstraint);
        box->addWidget(content);
    }
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

} // namespace

namespace WelcomeSplitWindow {

qreal cardWidth(qreal columnWidth)
{
    // A column narrower than its two insets gives 0, not a negative width.
    return std::max<qreal>(0, columnWidth - 2 * sidebarInset);
}

QWidget *hosting(QWidget *content)
{
    return new HostedView(content);
}

WelcomeWindow *makeWindow(const QString &title, QSize contentSize, WelcomeSplitViewController *controller)
{
    auto *window = new WelcomeWindow;
    window->setWindowTitle(title);
    // These dynamic properties mean nothing to Qt itself; they act only through code that reads
    // them by exactly these names.
    window->setProperty("zanthFullSizeContentView", true);
    window->setProperty("zanthTitleHidden", true);
    window->setProperty("zanthTitlebarTransparent", true);
    window->setProperty("zanthTitlebarSeparatorStyle", QStringLiteral("none"));

    auto *toolbar = new QToolBar(window);
    toolbar->setObjectName(WelcomeWindow::toolbarName);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Keeps a right-click on the toolbar from being passed to the parent, which could show a menu
    // there.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    // Hiding the action as well as disabling it keeps menus that list toolbars from offering it.
    toolbar->toggleViewAction()->setEnabled(false);
    toolbar->toggleViewAction()->setVisible(false);
    window->addToolBar(toolbar);

    // The window takes ownership of the controller and becomes its top-level window, which
    // measureColumns() needs.
    window->setCentralWidget(controller);
    window->setFixedSize(contentSize);
    // The window is not shown yet; Qt remembers the focus widget and gives it the keyboard once
    // the window is active.
    if (controller->content())
        controller->content()->setFocus(Qt::OtherFocusReason);
    return window;
}

} // namespace WelcomeSplitWindow

WelcomeWindow::WelcomeWindow(QWidget *parent) : QMainWindow(parent, WelcomeSplitWindow::styleMask)
{
    // The owner decides when the window goes; closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The main window's own menu would offer to hide the toolbar.
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool WelcomeWindow::respondToCommand(const QString &command, const QVariant &)
{
    // Answers true for the toggle command but does nothing, so the toolbar stays as it is.
    return command == toggleToolbarCommand;
}

std::optional<bool> WelcomeWindow::validateCommand(const QString &command) const
{
    if (command == toggleToolbarCommand)
        return false;
    // No value sets a command this window does not know apart from one it refuses with false.
    return std::nullopt;
}

void WelcomeWindow::mousePressEvent(QMouseEvent *event)
{
    // Reached only by presses that no child took: the background.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void withWelcomeMotionSafe(const Animation &animation, const std::function<void(const Animation &)> &change)
{
    // The setting is read at each call, so a change applies from the next animation on. The change
    // itself runs either way, only without motion.
    change(SystemSettings::shared().reduceMotion() ? Animation::none() : animation);
}

WelcomeSplitViewController::WelcomeSplitViewController(QWidget *sidebar, QWidget *content, qreal columnWidth,
                                                       WelcomeWindowLayout *layout, QWidget *parent)
    : QSplitter(Qt::Horizontal, parent), m_sidebar(sidebar), m_content(content), m_layout(layout)
{
    setHandleWidth(1);
    setChildrenCollapsible(false);
    // The fraction is cut off, so 250.5 becomes 250. An equal minimum and maximum then hold the
    // sidebar at that width.
    const int width = int(WelcomeSplitWindow::cardWidth(columnWidth));
    sidebar->setMinimumWidth(width);
    sidebar->setMaximumWidth(width);
    // Each addWidget() asks createHandle() for a handle; from the constructor's body that already
    // reaches the override in this class. The index-based calls below need both panes in place,
    // with the sidebar at 0 and the content at 1.
    addWidget(sidebar);
    addWidget(content);
    setCollapsible(0, false);
    setCollapsible(1, false);
    setStretchFactor(0, 0);
    // The content takes up all the extra width.
    setStretchFactor(1, 1);
    // The panes can move or resize without the splitter itself changing, so their events are
    // watched too.
    sidebar->installEventFilter(this);
    content->installEventFilter(this);
}

QRectF WelcomeSplitViewController::frame(const QWidget *view, const QWidget *container)
{
    // The container must be an ancestor of the view for mapTo() to work.
    const QRectF mapped(QPointF(view->mapTo(container, QPoint(0, 0))), QSizeF(view->size()));
    return frame(mapped, QSizeF(container->size()), true);
}

QRectF WelcomeSplitViewController::frame(const QRectF &r, QSizeF containerSize, bool containerFlipped)
{
    // In a bottom-up container 600 high, a rectangle at y 20 and 100 high gets the top 600 - 120 =
    // 480; in a top-down one it stays at 20.
    const qreal top = containerFlipped ? r.top() : containerSize.height() - r.bottom();
    return QRectF(r.left(), top, r.width(), r.height());
}

void WelcomeSplitViewController::measureColumns()
{
    // While the splitter is still its own top-level widget, frames would be relative to itself and
    // not to the real window, so nothing is reported.
    if (isWindow() || !m_layout || !m_sidebar || !m_content)
        return;
    const QWidget *container = window();
    m_layout->update(frame(m_sidebar, container), frame(m_content, container), QSizeF(container->size()));
}

QSplitterHandle *WelcomeSplitViewController::createHandle()
{
    return new FixedSplitterHandle(orientation(), this);
}

bool WelcomeSplitViewController::event(QEvent *event)
{
    // The base class goes first so that the panes have their new geometry before they are
    // measured.
    const bool handled = QSplitter::event(event);
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
        measureColumns();
        break;
    default:
        break;
    }
    return handled;
}

bool WelcomeSplitViewController::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_sidebar || watched == m_content)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        measureColumns();
    return QSplitter::eventFilter(watched, event);
}
