/*
 * Maps notification names to signals on one shared object, so a sender needs only a name and a
 * QVariant.
 */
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
        // The name is known, so the result is true even when the object's type keeps the signal
        // from being sent.
        if (object.typeId() == QMetaType::QString)
            emit tovelCanvasZoom(object.toString());
        return true;
    }
    // From here on each signal carries a map; sender stays null because post() has none to pass.
    const QVariantMap userInfo = object.typeId() == QMetaType::QVariantMap ? object.toMap() : QVariantMap();
    if (name == blockFormatChangedName) {
        emit tovelBlockFormatChanged(userInfo);
        return true;
    }
    if (name == selectionCountChangedName) {
        emit tovelSelectionCountChanged(userInfo);
        return true;
    }
    if (name == vimModeChangedName) {
        emit tovelVimModeChanged(userInfo);
        return true;
    }
    if (name == writingAidsReadabilityName) {
        emit tovelWritingAidsReadability(userInfo);
        return true;
    }
    return false;
}
