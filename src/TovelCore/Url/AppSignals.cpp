#include "TovelCore/Url/AppSignals.h"

AppSignals &AppSignals::instance()
{
    static AppSignals shared;
    return shared;
}

bool AppSignals::post(const QString &name, const QVariant &object)
{
    if (name == showCanvasShortcutsName) {
        emit tovelShowCanvasShortcuts();
        return true;
    }
    if (name == goToDateName) {
        emit tovelGoToDate();
        return true;
    }
    if (name == canvasZoomName) {
        if (object.typeId() == QMetaType::QString)
            emit tovelCanvasZoom(object.toString());
        return true;
    }
    return false;
}
