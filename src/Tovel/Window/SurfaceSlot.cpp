#include "Tovel/Window/SurfaceSlot.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool holdsFocus(const QWidget *view)
{
    const QWidget *focus = QApplication::focusWidget();
    return view && focus && (focus == view || view->isAncestorOf(focus));
}

} // namespace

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
    // The keys the old view held go to its successor (a change of view mode, another note opened
    // from the note's own text); left to Qt, they would move on to whatever comes next in the
    // window's tab order, such as the note's name, or to nothing at all.
    const bool carryFocus = holdsFocus(m_view);
    if (carryFocus)
        QApplication::focusWidget()->clearFocus();
    dropView();
    m_identity = identity;
    m_hasIdentity = true;
    m_view = make ? make(this) : nullptr;
    if (m_view) {
        layout()->addWidget(m_view);
        m_view->show();
    }
    setVisible(m_view != nullptr);
    if (carryFocus && m_view)
        focusView();
}

void SurfaceSlot::focusView()
{
    if (!m_view)
        return;
    if (m_view->focusProxy() || m_view->focusPolicy() != Qt::NoFocus) {
        m_view->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QList<QWidget *> parts = m_view->findChildren<QWidget *>();
    const auto first = std::find_if(parts.begin(), parts.end(), [this](const QWidget *part) {
        return (part->focusPolicy() & Qt::TabFocus) && part->isEnabled() && part->isVisibleTo(m_view);
    });
    if (first != parts.end())
        (*first)->setFocus(Qt::OtherFocusReason);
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
