#include "TovelEditorKit/FocusPointerMonitor.h"

#include <QApplication>
#include <QEvent>

FocusPointerMonitor::FocusPointerMonitor(std::function<void()> onPointerMoved, QWidget *parent)
    : QWidget(parent), m_onPointerMoved(std::move(onPointerMoved))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    qApp->installEventFilter(this);
}

FocusPointerMonitor::~FocusPointerMonitor()
{
    qApp->removeEventFilter(this);
}

bool FocusPointerMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // Every move reaches its window before any widget, whether or not the widget under it tracks
    // the mouse; counting at the window reports each move exactly once.
    if (event->type() == QEvent::MouseMove && watched->isWindowType() && m_onPointerMoved)
        m_onPointerMoved();
    return false;
}
