/*
 * Dresses the title bar of the window that a zero-sized widget sits in. Construction and each
 * update queue a pass that finds the host window and hands the settings to the coordinator, which
 * records window properties first and then works on the chrome's container, if there is one. Once
 * a centre distance has been given, observers on the chrome and on the window's events put the
 * buttons back after they move. The observers are disconnected with the coordinator, and a weak
 * pointer stops passes that are already queued.
 */
#include "Shared/UIComponents/WindowAccessor.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/UIComponents/VisualEffectBackground.h"
#include "Shared/UIComponents/WindowEvents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPalette>
#include <cmath>

namespace {

// The overlay made here follows its container's size, as the title bar's own views do.
class TitlebarOverlay final : public QWidget {
public:
    explicit TitlebarOverlay(QWidget *container) : QWidget(container)
    {
        setObjectName(WindowAccessor::overlayName);
        // The overlay covers the whole container, so without this it would take the clicks meant
        // for what lies beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
        container->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
};

QWidget *findOverlay(QWidget *container)
{
    // The lookup goes by name, so a coordinator that did not make the overlay still finds and
    // reuses it instead of adding a second one.
    return container->findChild<QWidget *>(WindowAccessor::overlayName, Qt::FindDirectChildrenOnly);
}

bool isMaterialView(QObject *child)
{
    return dynamic_cast<VisualEffectBackground *>(child) != nullptr;
}

} // namespace

WindowAccessor::Coordinator::~Coordinator()
{
    *m_alive = false;
    // The handlers capture the coordinator by raw pointer, so none may stay connected.
    // Disconnecting does not recall a pass already queued; that one finds its weak pointer
    // expired, because m_alive is released with the members.
    for (const QMetaObject::Connection &observer : std::as_const(m_lightObservers))
        QObject::disconnect(observer);
}

void WindowAccessor::Coordinator::centreTrafficLights(QWidget *window, qreal centreFromTop)
{
    // Nothing is moved in full screen; the exitedFullScreen observer centres the buttons again
    // afterwards.
    if (!window || (window->windowState() & Qt::WindowFullScreen))
        return;
    WindowChrome *chrome = WindowChrome::of(window);
    if (!chrome)
        return;
    for (WindowChrome::Button which : WindowChrome::lightTypes) {
        QWidget *button = chrome->button(which);
        if (!button || !button->parentWidget())
            continue;
        const QRectF frame = chrome->frame(which);
        // Frames count y upwards from the parent's bottom edge. In a bar 52 high, a button 14 high
        // centred 20 from the top gets y = 52 - 20 - 7 = 25, which puts its middle 32 above the
        // bottom.
        const qreal targetY = button->parentWidget()->height() - centreFromTop - frame.height() * 0.5;
        // Moving a button emits frameChanged, which leads back here through the observers. The
        // tolerance ends that loop and absorbs rounding in the arithmetic.
        if (std::abs(frame.y() - targetY) > 0.01)
            chrome->setFrameOrigin(which, QPointF(frame.x(), targetY));
    }
}

void WindowAccessor::Coordinator::recentre(const QPointer<QWidget> &window)
{
    if (window && m_keptCentre)
        centreTrafficLights(window, *m_keptCentre);
}

void WindowAccessor::Coordinator::keepTrafficLightsCentred(QWidget *window, qreal centreFromTop)
{
    m_keptCentre = centreFromTop;
    // The observers read m_keptCentre when they run, so a later call only has to change the
    // distance. Connecting again would make each event recentre several times.
    if (!m_lightObservers.isEmpty())
        return;
    WindowChrome *chrome = WindowChrome::of(window);
    if (!chrome)
        return;
    const QPointer<QWidget> weakWindow(window);
    const std::weak_ptr<bool> alive = m_alive;
    for (WindowChrome::Button which : WindowChrome::lightTypes) {
        if (!chrome->button(which))
            continue;
        m_lightObservers.append(QObject::connect(chrome, &WindowChrome::frameChanged, chrome,
                                                 [this, alive, weakWindow, which](WindowChrome::Button moved) {
                                                     // Each connection answers for one button, but the
                                                     // recentring it starts goes over the whole row.
                                                     if (moved == which && !alive.expired())
                                                         recentre(weakWindow);
                                                 }));
    }
    // A window change settles over more than one pass (the title bar lays itself out after the
    // window does), so each handler centres now and once more on the next turn.
    WindowEvents *events = WindowEvents::of(window);
    const auto again = [this, alive, weakWindow] {
        if (alive.expired() || !weakWindow)
            return;
        recentre(weakWindow);
        // The window is the context of the queued call, so Qt drops the call if the window is
        // destroyed first. The coordinator may go separately, which is why its weak pointer is
        // tested again inside.
        QMetaObject::invokeMethod(
            weakWindow.data(),
            [this, alive, weakWindow] {
                if (!alive.expired())
                    recentre(weakWindow);
            },
            Qt::QueuedConnection);
    };
    for (auto signal : {&WindowEvents::resized, &WindowEvents::liveResizeEnded, &WindowEvents::enteredFullScreen,
                        &WindowEvents::exitedFullScreen, &WindowEvents::screenChanged, &WindowEvents::becameKey,
                        &WindowEvents::deminiaturized})
        m_lightObservers.append(QObject::connect(events, signal, events, again));
}

// Works from the outside in: window properties and palette, then the buttons, the container's
// appearance and the overlay. The first group is applied even when the window has no chrome.
// Calling it again with other values is expected, so each unset option writes a default back or
// hides what an earlier call showed, except the centre distance, which stays as it was kept.
void WindowAccessor::Coordinator::apply(QWidget *window, std::optional<QColor> color,
                                        std::optional<Appearance> appearance, TitleVisibility titleVisibility,
                                        std::optional<qreal> trafficLightCenterFromTop)
{
    if (!window)
        return;
    window->setProperty("zanthTitleHidden", titleVisibility == TitleVisibility::hidden);
    window->setProperty("zanthTitlebarTransparent", true);
    window->setProperty("zanthMovableByWindowBackground", false);
    // The window follows the application's appearance; only the title bar takes the override.
    window->setProperty("zanthAppearance", QVariant());

    QPalette palette = window->palette();
    // Without an override the application's own colour is written, which replaces a colour left by
    // an earlier call.
    palette.setColor(QPalette::Window, color ? *color : QGuiApplication::palette().color(QPalette::Window));
    window->setPalette(palette);
    window->setProperty("zanthTitlebarSeparatorStyle", color ? QStringLiteral("none") : QStringLiteral("automatic"));

    WindowChrome *chrome = WindowChrome::of(window);
    QWidget *container = chrome ? chrome->titlebarContainer() : nullptr;
    if (!container)
        return;

    if (trafficLightCenterFromTop) {
        // The distance is kept first: moving a button wakes the observers, which would otherwise
        // put it back at the previous distance.
        keepTrafficLightsCentred(window, *trafficLightCenterFromTop);
        centreTrafficLights(window, *trafficLightCenterFromTop);
    }

    if (appearance) {
        container->setPalette(ApplicationAppearance::palette(*appearance));
        container->setProperty("zanthAppearance", int(*appearance));
    } else {
        // A default palette sets no roles of its own, so the container inherits its colours again.
        container->setPalette(QPalette());
        container->setProperty("zanthAppearance", QVariant());
    }

    // A hidden title gets no overlay even with a colour set; the window's palette alone carries
    // the colour then.
    if (color && titleVisibility != TitleVisibility::hidden) {
        QWidget *overlay = findOverlay(container);
        if (!overlay)
            overlay = new TitlebarOverlay(container);
        m_overlayView = overlay;
        // The overlay's event filter acts only on later resizes, so the present size has to be set
        // here.
        overlay->setGeometry(container->rect());
        QPalette fill = overlay->palette();
        fill.setColor(QPalette::Window, *color);
        overlay->setPalette(fill);
        overlay->setAutoFillBackground(true);
        overlay->setVisible(true);
        // Above the title bar's material, beneath whatever carries the title and the buttons.
        for (QObject *child : container->children()) {
            auto *sibling = qobject_cast<QWidget *>(child);
            if (sibling && sibling != overlay && !isMaterialView(sibling)) {
                // The children are listed from the bottom of the stack up, so the first one that
                // is not material is the lowest the overlay must stay beneath. Restacking reorders
                // the list being walked, so the loop has to end here.
                overlay->stackUnder(sibling);
                break;
            }
        }
        return;
    }
    QWidget *overlay = findOverlay(container);
    if (!overlay)
        overlay = m_overlayView;
    // Hidden rather than deleted, so the next call with a colour can show the same widget again.
    if (overlay)
        overlay->setVisible(false);
}

WindowAccessor::WindowAccessor(Settings settings, std::function<void(QWidget *)> onWindowAvailable, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_onWindowAvailable(std::move(onWindowAvailable)),
      m_coordinator(std::make_unique<Coordinator>())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    QPointer<WindowAccessor> self(this);
    // The pass works on a copy taken now. An update made before it runs queues a second pass
    // behind it, so the newer settings are applied last.
    const Settings first = m_settings;
    QMetaObject::invokeMethod(
        this,
        [self, first] {
            if (self)
                self->attach(true, first);
        },
        Qt::QueuedConnection);
}

void WindowAccessor::update(Settings settings)
{
    m_settings = std::move(settings);
    QPointer<WindowAccessor> self(this);
    const Settings values = m_settings;
    QMetaObject::invokeMethod(
        this,
        [self, values] {
            if (self)
                self->attach(false, values);
        },
        Qt::QueuedConnection);
}

void WindowAccessor::attach(bool first, const Settings &settings)
{
    // Without a parent the widget is a window of its own, which is no window to dress.
    QWidget *host = isWindow() ? nullptr : window();
    if (!host)
        return;
    Coordinator &c = *m_coordinator;
    if (first) {
        if (!c.m_announcedWindow) {
            // The callback runs before any dressing, so it receives the window without this pass's
            // colours, properties or button positions.
            c.m_announcedWindow = true;
            if (m_onWindowAvailable)
                m_onWindowAvailable(host);
        }
        host->setProperty("zanthFullSizeContentView", true);
    }
    c.apply(host, settings.overrideBackgroundColor, settings.overrideAppearance, settings.titleVisibility,
            settings.trafficLightCenterFromTop);

    TrafficLightDimming &dimming = c.m_dimming;
    // Compared before setDimmed is called, while isDimmed still tells the state left by the
    // previous pass.
    const bool changed = dimming.isDimmed() != settings.dimsTrafficLights;
    dimming.setDimmed(settings.dimsTrafficLights, host, changed);
}
