#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Puts the keyboard focus back into an overlay's field when something else takes it before the
// person has touched the keyboard or the mouse: at most 8 times per showing, never once a mouse
// button or key went down, and never when the focus went to a text control (that counts as
// settled). It lies behind the field row, takes no clicks and draws nothing.
class OverlayFocusProbeView : public QWidget {
    Q_OBJECT
public:
    explicit OverlayFocusProbeView(QWidget *parent = nullptr);
    ~OverlayFocusProbeView() override;

    static constexpr int maximumRecoveries = 8;

    void setFocusAction(std::function<void(bool)> focus) { m_focus = std::move(focus); }
    int recoveries() const { return m_recoveries; }
    bool personHasActed() const { return m_personHasActed; }
    bool isWatching() const { return m_watching; }

    // A text control of Qt's or of our text system.
    static bool isTextObject(const QWidget *widget);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Monitor;
    void startWatching();
    void stopWatching();
    void responderChanged(QWidget *responder);
    void queueAttempt();

    std::function<void(bool)> m_focus;
    int m_recoveries = 0;
    bool m_personHasActed = false;
    bool m_watching = false;
    QMetaObject::Connection m_observation;
    Monitor *m_monitor = nullptr;
};

// What an overlay carries behind its field row: its focus action, handed to the probe it makes
// and refreshed on every update.
struct OverlayFieldFocus {
    std::function<void(bool)> focus;

    OverlayFocusProbeView *makeView(QWidget *parent) const;
    void updateView(OverlayFocusProbeView &probe) const { probe.setFocusAction(focus); }
};
