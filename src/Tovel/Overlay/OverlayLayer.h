#pragma once

#include "TovelStore/VaultStore.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class Animation;
class OverlayTransitionEffect;
class Scheduler;

// The top layer of the working window: while the store names an overlay, the window below the
// toolbar row is dimmed and the overlay's panel lies 26 points below the dimmed area's top edge,
// centred. A click on the dimmed area closes the overlay; the toolbar row is neither dimmed nor
// blocked. Panels come in and go out with a fade and, unless Reduce Motion is on, a scale from
// 0.97 about their top centre. Another overlay replaces the panel, so each opening starts afresh.
// Closing the overlay hands the keys back to the widget that held them before it opened.
class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    // Makes the panel of one overlay.
    using PanelMaker = std::function<QWidget *(QWidget *parent)>;

    static constexpr double dimmingOpacity = 0.12;
    static constexpr int panelInset = 26;
    static constexpr double entryScale = 0.97;
    // The layer's own spring, keyed to the store's overlay.
    static Animation motion();

    // `topInset` tells how far down from the layer's top the dimmed area begins.
    OverlayLayer(VaultStore &store, Scheduler &scheduler, std::function<int()> topInset, QWidget *parent = nullptr);

    // The quick switcher's panel; a stand-in naming it until it is given.
    void setSwitcherMaker(PanelMaker maker) { m_makeSwitcher = std::move(maker); }
    // Gives the keys to the note in front; run when an overlay closes and the widget that held
    // them before it opened is gone or out of sight (the note it showed was replaced).
    void setFocusFallback(std::function<void()> fallback) { m_focusFallback = std::move(fallback); }

    // The panel on screen; null while no overlay is shown.
    QWidget *panel() const { return m_panel; }
    // The dimmed area, in the layer's coordinates; empty while no overlay is shown.
    QRect dimmedRect() const;
    // The coming in of the current panel, while it runs.
    QVariantAnimation *entry() const { return m_entry; }
    // How the current panel is drawn now; null once it has settled.
    OverlayTransitionEffect *panelEffect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    void place();
    QWidget *makePanel(VaultStore::Overlay overlay);
    void animate(QWidget *widget, bool entering);
    bool onPanel(const QPoint &position) const;
    void returnFocus(QWidget *leaving);

    VaultStore &m_store;
    Scheduler &m_scheduler;
    std::function<int()> m_topInset;
    PanelMaker m_makeSwitcher;
    std::function<void()> m_focusFallback;
    // The widget that held the keys when the first overlay of a run opened.
    QPointer<QWidget> m_focusBefore;
    VaultStore::Overlay m_shown = VaultStore::Overlay::none;
    QPointer<QWidget> m_panel;
    QPointer<QVariantAnimation> m_entry;
    bool m_pressedOnDimming = false;
};
