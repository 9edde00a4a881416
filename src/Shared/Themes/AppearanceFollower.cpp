/*
 * Hands the application's appearance to a layout manager, once directly and then by signal.
 */
#include "Shared/Themes/AppearanceFollower.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "TovelText/LayoutManager.h"

#include <QPointer>
#include <QWidget>

void followApplicationAppearance(LayoutManager &manager, QWidget *view)
{
    manager.setDarkAppearance(ApplicationAppearance::shared().effective() == Appearance::dark);
    QPointer<LayoutManager> guarded(&manager);
    // The view as context ends the connection when it is destroyed; the guarded pointer covers a
    // manager that goes first.
    QObject::connect(&ApplicationAppearance::shared(), &ApplicationAppearance::changed, view, [guarded, view](Appearance effective) {
        if (!guarded)
            return;
        guarded->setDarkAppearance(effective == Appearance::dark);
        view->update();
    });
}
