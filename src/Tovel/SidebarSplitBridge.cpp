/*
 * Links a splitter's first column to a stored width. The widget sits somewhere inside a QSplitter,
 * finds it by walking up its parents, applies the wanted width once per vault key, and passes
 * widths from dragged dividers to the save callback. hook() connects once; applyIfNeeded() can run
 * many times and does nothing once the key is applied.
 */
#include "Tovel/SidebarSplitBridge.h"

#include "TovelStore/VaultStore.h"

#include <QEvent>
#include <QSplitter>
#include <QTimer>

#include <algorithm>
#include <cmath>

SidebarSplitBridge::SidebarSplitBridge(const QString &vaultKey, double width, Save save, QWidget *parent)
    : QWidget(parent), m_save(std::move(save)), m_wanted(std::make_pair(vaultKey, width))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Deferred by a turn so the surrounding widgets can be put together before the search for a
    // splitter.
    if (parent)
        QTimer::singleShot(0, this, [this] { hook(); });
}

void SidebarSplitBridge::update(const QString &vaultKey, double width, Save save)
{
    m_save = std::move(save);
    // For an unchanged key the first width stands: after ("A", 220), an update with ("A", 260)
    // does not move the divider.
    if (!m_wanted || m_wanted->first != vaultKey)
        m_wanted = std::make_pair(vaultKey, width);
    QTimer::singleShot(0, this, [this] { applyIfNeeded(); });
}

bool SidebarSplitBridge::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A move into another widget tree may bring a split view above us: look again on a later turn.
    if (event->type() == QEvent::ParentChange)
        QTimer::singleShot(0, this, [this] { hook(); });
    return handled;
}

QSplitter *SidebarSplitBridge::splitView() const
{
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *split = qobject_cast<QSplitter *>(widget))
            return split;
    }
    return nullptr;
}

bool SidebarSplitBridge::isSidebarCollapsed(const QSplitter &split) const
{
    // widget(0) must exist, so callers check count() first. isHidden() is used because isVisible()
    // is also false while the window itself is not shown.
    return split.widget(0)->isHidden() || split.sizes().value(0) == 0;
}

void SidebarSplitBridge::hook()
{
    if (m_hooked)
        return;
    QSplitter *split = splitView();
    if (!split)
        return;
    m_split = split;
    m_hooked = true;
    // Only a dragged divider emits this; a window resize relays out without it.
    connect(split, &QSplitter::splitterMoved, this, [this] { dividerMoved(); });
    applyIfNeeded();
}

void SidebarSplitBridge::applyIfNeeded()
{
    if (!m_wanted || m_appliedKey == m_wanted->first)
        return;
    QSplitter *split = splitView();
    if (!split || split->count() < 2 || isSidebarCollapsed(*split))
        return; // tried again at the next update
    // Marked only after the checks above, so a collapsed sidebar leaves the key open for a later
    // try.
    m_appliedKey = m_wanted->first;
    QList<int> sizes = split->sizes();
    const int wanted = int(std::lround(m_wanted->second));
    // The neighbour gives or takes the difference, so the other columns keep their widths.
    sizes[1] = std::max(0, sizes[1] + sizes[0] - wanted);
    sizes[0] = wanted;
    split->setSizes(sizes);
}

void SidebarSplitBridge::dividerMoved()
{
    // Collapsing by drag saves nothing, so the last open width is kept.
    if (!m_split || m_split->count() < 1 || isSidebarCollapsed(*m_split) || !m_save)
        return;
    m_save(m_split->sizes().value(0));
}

SidebarSplitBridge::Save SidebarSplitBridge::savingTo(VaultStore &store)
{
    // The callback may outlive the store; the QPointer then turns null and the width is dropped.
    QPointer<VaultStore> guarded(&store);
    return [guarded](double width) {
        if (!guarded)
            return;
        // Clamping before comparing means a drag past the limit does not write the same value
        // again.
        const double clamped = VaultStore::clampSidebarWidth(width);
        if (clamped != guarded->sidebarWidth())
            guarded->setSidebarWidth(clamped);
    };
}
