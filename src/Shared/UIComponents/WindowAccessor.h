#pragma once

#include "Shared/UIComponents/TrafficLightDimming.h"
#include "Shared/UIComponents/WindowChrome.h"
#include "TovelText/Color.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

enum class WindowTitleVisibility { visible, hidden };

// What a window accessor applies: nothing set means the system's window colour, no overlay, the
// inherited appearance, a visible title, the buttons where the title bar put them, undimmed.
struct WindowAccessorSettings {
    std::optional<QColor> overrideBackgroundColor;
    std::optional<Appearance> overrideAppearance;
    WindowTitleVisibility titleVisibility = WindowTitleVisibility::visible;
    std::optional<qreal> trafficLightCenterFromTop;
    bool dimsTrafficLights = false;
};

// An invisible widget that a view puts among its children to reach its window: it hands the
// window over once, dresses the title bar (colour, appearance, title visibility) and keeps the
// window buttons centred and, on request, dimmed. The work always runs one turn of the event loop
// after a change, when the widget is in its window.
//
// The window manager draws the title bar of most windows, so the title-bar settings are recorded
// as window properties ("zanthFullSizeContentView", "zanthTitlebarTransparent", "zanthTitleHidden",
// "zanthTitlebarSeparatorStyle", "zanthMovableByWindowBackground") for the shell to act on; the
// buttons, the overlay and the container's appearance need a `WindowChrome`, and without one that
// work ends silently.
class WindowAccessor final : public QWidget {
public:
    using TitleVisibility = WindowTitleVisibility;
    using Settings = WindowAccessorSettings;

    static inline const QString overlayName = QStringLiteral("halvo-titlebar-overlay");

    class Coordinator {
    public:
        Coordinator() = default;
        ~Coordinator();
        Coordinator(const Coordinator &) = delete;
        Coordinator &operator=(const Coordinator &) = delete;

        QWidget *overlayView() const { return m_overlayView; }
        bool announcedWindow() const { return m_announcedWindow; }
        TrafficLightDimming &dimming() { return m_dimming; }
        qsizetype observerCount() const { return m_lightObservers.size(); }
        std::optional<qreal> keptCentre() const { return m_keptCentre; }

        static void centreTrafficLights(QWidget *window, qreal centreFromTop);
        void keepTrafficLightsCentred(QWidget *window, qreal centreFromTop);
        void apply(QWidget *window, std::optional<QColor> color, std::optional<Appearance> appearance,
                   TitleVisibility titleVisibility, std::optional<qreal> trafficLightCenterFromTop);

    private:
        friend class WindowAccessor;
        void recentre(const QPointer<QWidget> &window);

        QPointer<QWidget> m_overlayView;
        bool m_announcedWindow = false;
        TrafficLightDimming m_dimming;
        QList<QMetaObject::Connection> m_lightObservers;
        std::optional<qreal> m_keptCentre;
        // Lets the observers' deferred passes see that the coordinator has gone.
        std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    };

    explicit WindowAccessor(Settings settings = {}, std::function<void(QWidget *)> onWindowAvailable = {},
                            QWidget *parent = nullptr);

    const Settings &settings() const { return m_settings; }
    // Takes new settings and applies them on the next turn of the event loop.
    void update(Settings settings);

    Coordinator &coordinator() { return *m_coordinator; }

    QSize sizeHint() const override { return QSize(0, 0); }

private:
    void attach(bool first, const Settings &settings);

    Settings m_settings;
    std::function<void(QWidget *)> m_onWindowAvailable;
    std::unique_ptr<Coordinator> m_coordinator;
};
