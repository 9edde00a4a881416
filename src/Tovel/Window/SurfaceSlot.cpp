#include "Tovel/Window/SurfaceSlot.h"

#include <QVBoxLayout>

SurfaceSlot::SurfaceSlot(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setVisible(false);
}

void SurfaceSlot::show(const QString &identity, const Make &make)
{
    if (m_hasIdentity && identity == m_identity)
        return;
    dropView();
    m_identity = identity;
    m_hasIdentity = true;
    m_view = make ? make(this) : nullptr;
    if (m_view) {
        layout()->addWidget(m_view);
        m_view->show();
    }
    setVisible(m_view != nullptr);
}

void SurfaceSlot::clear()
{
    dropView();
    m_identity.clear();
    m_hasIdentity = false;
    setVisible(false);
}

void SurfaceSlot::rename(const QString &identity)
{
    if (m_hasIdentity)
        m_identity = identity;
}

void SurfaceSlot::dropView()
{
    if (!m_view)
        return;
    // Deleted on a later turn: the change that retires a view may come from inside that view.
    // It is out of sight and out of the layout at once, and is never shown again.
    QWidget *old = m_view;
    m_view = nullptr;
    layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
}
