/*
 * Keeps one overlay panel on screen in step with the store. Clicks on the dimming only write to
 * the store; its change signal leads to refresh, which swaps the panels. A panel that goes is
 * replaced by an OverlayGhost for its fade, so an old and a new one can overlap. The place method
 * positions the panel, and hides the whole layer once neither a panel nor a ghost is left.
 */
#include "Tovel/Overlay/OverlayLayer.h"

#include "Shared/Themes/Animation.h"
#include "Shared/Themes/SystemSettings.h"
#include "Tovel/Overlay/CommandPaletteView.h"
#include "Tovel/Overlay/MoveNoteOverlay.h"
#include "Tovel/Overlay/OverlayKeys.h"
#include "Tovel/Overlay/OverlayPanelSurface.h"
#include "Tovel/Overlay/OverlayTransition.h"
#include "Tovel/Window/SlotStandIn.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace {

// Holds the quick switcher's place until it is built: a panel naming it, closed by Escape.
QWidget *switcherStandIn(VaultStore &store, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    auto *name = new SlotStandIn(QStringLiteral("Quick switcher"));
    name->setFixedSize(640, 120);
    auto *root = new QVBoxLayout(panel);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new OverlayPanelSurface(name, 16, panel));
    // Owned by the panel, so the key filter goes away with it. Up and Down have no action here,
    // but OverlayKeys swallows them all the same.
    new OverlayKeys(panel, [&store] { store.setOverlay(VaultStore::Overlay::none); }, {}, {});
    return panel;
}

} // namespace

Animation OverlayLayer::motion()
{
    return Animation::spring(0.3, 0.85, 0);
}

OverlayLayer::OverlayLayer(VaultStore &store, Scheduler &scheduler, std::function<int()> topInset, QWidget *parent)
    : QWidget(parent), m_store(store), m_scheduler(scheduler), m_topInset(std::move(topInset))
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_store, &VaultStore::changed, this, [this](VaultStore::Prop prop) {
        if (prop == VaultStore::Prop::overlay)
            refresh();
    });
    // Without this the layer would appear together with its parent, as refresh returns early when
    // no overlay is named.
    hide();
    // Picks up an overlay the store named before the connection was made.
    refresh();
}

QRect OverlayLayer::dimmedRect() const
{
    if (m_shown == VaultStore::Overlay::none)
        return {};
    // With a height of 600, an inset of 52 gives an area 548 high from y 52; an inset of 700 is
    // cut to 600 and leaves an empty area.
    const int top = std::clamp(m_topInset ? m_topInset() : 0, 0, height());
    return QRect(0, top, width(), height() - top);
}

OverlayTransitionEffect *OverlayLayer::panelEffect() const
{
    return m_panel ? dynamic_cast<OverlayTransitionEffect *>(m_panel->graphicsEffect()) : nullptr;
}

QWidget *OverlayLayer::makePanel(VaultStore::Overlay overlay)
{
    switch (overlay) {
    case VaultStore::Overlay::none: return nullptr;
    case VaultStore::Overlay::move: return new MoveNoteOverlay(m_store, this);
    case VaultStore::Overlay::palette: return new CommandPaletteView(m_store, m_scheduler, this);
    // Whatever maker is set must return a widget, parented to the layer, because refresh uses the
    // result unchecked and place moves it in the layer's coordinates.
    case VaultStore::Overlay::switcher: return m_makeSwitcher ? m_makeSwitcher(this) : switcherStandIn(m_store, this);
    }
    return nullptr;
}

void OverlayLayer::refresh()
{
    const VaultStore::Overlay wanted = m_store.overlay();
    if (wanted == m_shown)
        return;
    // Recorded only when coming from no overlay. Going from one overlay straight to another keeps
    // the first record, as the focus may by then lie in a panel about to be deleted.
    if (m_shown == VaultStore::Overlay::none) {
        QWidget *focus = QApplication::focusWidget();
        m_focusBefore = focus && focus->window() == window() ? focus : nullptr;
    }
    if (m_panel) {
        QWidget *leaving = m_panel;
        if (wanted == VaultStore::Overlay::none)
            returnFocus(leaving);
        m_panel = nullptr;
        // The ghost is made from the panel while that is still showing, and takes over the fade so
        // that the real panel can go at once.
        auto *ghost = new OverlayGhost(leaving, this);
        ghost->show();
        animate(ghost, false);
        // Later: the panel may be running the click or key that closed it.
        leaving->hide();
        leaving->deleteLater();
    }
    m_shown = wanted;
    // A press begun under the previous overlay must not close the new one on release.
    m_pressedOnDimming = false;
    // With no overlay wanted the layer may stay visible for a ghost's fade, and clicks have to
    // reach the window below meanwhile.
    setAttribute(Qt::WA_TransparentForMouseEvents, wanted == VaultStore::Overlay::none);
    if (wanted != VaultStore::Overlay::none) {
        m_panel = makePanel(wanted);
        // Sized and positioned before it is shown, so it does not flash up in the wrong spot.
        place();
        show();
        m_panel->show();
        animate(m_panel, true);
    }
    // When closing, this is the call that repaints without the dimming, or hides the layer if no
    // ghost is left.
    place();
}

void OverlayLayer::returnFocus(QWidget *leaving)
{
    // Only keys the panel holds are handed back; a click elsewhere may have placed them already.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->window() == window() && !leaving->isAncestorOf(focus))
        return;
    // Before the panel hides: left to Qt, the keys would move on to the next widget in the tab
    // order, whatever that is.
    QWidget *target = std::exchange(m_focusBefore, nullptr);
    // The record is used up by the exchange above, and a QPointer turns null if the widget was
    // deleted, so the fallback covers deleted, hidden and disabled widgets alike.
    if (target && target->isVisible() && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
    else if (m_focusFallback)
        m_focusFallback();
}

void OverlayLayer::place()
{
    const int top = std::clamp(m_topInset ? m_topInset() : 0, 0, height());
    if (m_panel) {
        m_panel->adjustSize();
        // The panel's visible surface, not its shadow margin, lies 26 points under the edge.
        int surfaceTop = 0;
        if (auto *surface = m_panel->findChild<OverlayPanelSurface *>())
            surfaceTop = surface->mapTo(m_panel, surface->panelRect().topLeft()).y();
        // With top 52 and the surface 20 below the panel's own top, the panel goes to y 58 and its
        // surface begins at 78, which is 52 + 26.
        m_panel->move((width() - m_panel->width()) / 2, top + panelInset - surfaceTop);
    }
    const bool busy = m_panel || !findChildren<OverlayGhost *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
    if (!busy) {
        hide();
        return;
    }
    // The toolbar row above `top` stays the window's: not dimmed, its clicks not taken.
    setMask(QRegion(0, top, width(), std::max(0, height() - top)));
    // Asks isHidden, not isVisible, since a layer inside a window not yet shown is invisible
    // without having been hidden.
    if (isHidden())
        show();
    update();
}

void OverlayLayer::animate(QWidget *widget, bool entering)
{
    // Read once per transition, so a change of the setting affects the next one, not the one
    // running.
    const bool reduce = SystemSettings::shared().reduceMotion();
    const auto state = [reduce](OverlayTransitionEffect &effect, double shown) {
        // Scale follows the fade: 0.97 at 0, 0.985 at one half, 1 when fully shown. Reduce Motion
        // holds it at 1 and leaves only the fade.
        effect.setState(shown, reduce ? 1 : entryScale + (1 - entryScale) * shown, 0);
    };
    QVariantAnimation *animation = makeOverlayTransition(widget, entering, motion(), state, this, [this] { place(); });
    // Only entries are kept; the QPointer clears itself when the stopped animation is deleted.
    if (entering)
        m_entry = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void OverlayLayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void OverlayLayer::paintEvent(QPaintEvent *)
{
    // The area depends on m_shown, so the shade comes and goes at once while only the panels fade.
    const QRect dimmed = dimmedRect();
    if (dimmed.isEmpty())
        return;
    QColor shade(Qt::black);
    shade.setAlphaF(float(dimmingOpacity));
    QPainter(this).fillRect(dimmed, shade);
}

bool OverlayLayer::onPanel(const QPoint &position) const
{
    if (!m_panel)
        return false;
    QRect area = m_panel->geometry();
    // Measures the visible surface, so a click on the shadow margin around it counts as one on the
    // dimming and closes the overlay.
    if (auto *surface = m_panel->findChild<OverlayPanelSurface *>())
        area = QRect(surface->mapTo(this, surface->panelRect().topLeft()), surface->panelRect().size());
    return area.contains(position);
}

void OverlayLayer::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    // Press and release must both land on the dimming: a drag that starts in the panel, such as
    // selecting text, does not close it when let go outside.
    m_pressedOnDimming = event->button() == Qt::LeftButton && dimmedRect().contains(position) && !onPanel(position);
    event->accept();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const bool click = m_pressedOnDimming && event->button() == Qt::LeftButton && dimmedRect().contains(position)
                       && !onPanel(position);
    // Cleared before the store is told, since closing runs refresh and may change the state tested
    // above.
    m_pressedOnDimming = false;
    event->accept();
    if (click)
        m_store.setOverlay(VaultStore::Overlay::none);
}
