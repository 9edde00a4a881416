/*
 * Connects a callback to the store's change signal and runs it only when the changed key is in the
 * list.
 */
#include "Tovel/Settings/PreferenceFollower.h"

#include "TovelCore/Support/Preferences.h"

void followPreferences(QObject *context, Preferences &defaults, const QStringList &keys, std::function<void()> refresh)
{
    QObject::connect(&defaults, &Preferences::changed, context, [keys, refresh = std::move(refresh)](const QString &key) {
        if (keys.contains(key))
            refresh();
    });
}
