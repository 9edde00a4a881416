#include "Tovel/Window/DrawnTitleBar.h"

#include "Shared/UIComponents/ClientDecorations.h"
#include "Shared/UIComponents/WindowControls.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

// The menu row is the title bar here, and a title bar draws no line under it: the row's last line
// of pixels is painted in the window's colour over whatever the style ruled there.
class SeamlessMenuBarStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_MenuBarEmptyArea && element != CE_MenuBarItem)
            return;
        const QRect &r = option->rect;
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), option->palette.window());
    }
};

} // namespace

void drawTitleBar(QMainWindow *window)
{
    auto *bar = window ? qobject_cast<QMenuBar *>(window->menuWidget()) : nullptr;
    if (!bar)
        return;
    ClientDecorations *decorations = ClientDecorations::install(window);
    if (!decorations)
        return;
    // A menu bar exported to the desktop's own panel would take the window buttons with it.
    bar->setNativeMenuBar(false);
    auto *style = new SeamlessMenuBarStyle;
    style->setParent(bar);
    bar->setStyle(style);
    using Button = WindowControls::Button;
    auto *controls = new WindowControls(window, Button::minimise | Button::maximise | Button::close, true, bar);
    bar->setCornerWidget(controls, Qt::TopRightCorner);
    // The bar lays its corner out only when the corner is set, so a longer title sets it again.
    QObject::connect(controls, &WindowControls::titleChanged, bar, [bar, controls] { bar->setCornerWidget(controls, Qt::TopRightCorner); });
    decorations->addMoveArea(bar, [bar](QPoint position) { return bar->actionAt(position) == nullptr; });
    decorations->addMoveArea(controls);
}

namespace {

// Keeps the buttons in the window's top-right corner and above content added after them.
class CornerKeeper final : public QObject {
public:
    CornerKeeper(QWidget *window, WindowControls *controls) : QObject(controls), m_window(window), m_controls(controls)
    {
        window->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded || event->type() == QEvent::Show
            || event->type() == QEvent::LayoutRequest)
            place();
        return false;
    }

private:
    void place()
    {
        const QSize size = m_controls->sizeHint();
        m_controls->setGeometry(m_window->width() - size.width() - inset, inset, size.width(), size.height());
        m_controls->raise();
    }

    static constexpr int inset = 6;
    QWidget *m_window;
    WindowControls *m_controls;
};

} // namespace

void drawTitleBarOver(QWidget *window, WindowControls::Buttons buttons, int barHeight)
{
    ClientDecorations *decorations = ClientDecorations::install(window);
    if (!decorations)
        return;
    auto *controls = new WindowControls(window, buttons, false, window);
    controls->setObjectName(QStringLiteral("windowControls"));
    new CornerKeeper(window, controls);
    // Presses that no control takes travel up to the window: those near the top move it.
    decorations->addMoveArea(window, [barHeight](QPoint position) { return barHeight <= 0 || position.y() < barHeight; });
    decorations->addMoveArea(controls);
}
