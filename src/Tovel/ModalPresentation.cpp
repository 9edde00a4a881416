/*
 * Queues work on the application object, so it runs on the main thread after the current handler
 * has returned.
 */
#include "Tovel/ModalPresentation.h"

#include <QCoreApplication>

namespace ModalPresentation {

void scheduler(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace ModalPresentation
