/*
 * Stands in for the desktop's settings service: reads look in a table keyed by namespace and key,
 * and change() updates the table before it emits, so a listener that reads back gets the new
 * value. The read counter lets a test show that a value was kept and not asked for again.
 */
#pragma once

#include "Shared/Themes/SettingsPortal.h"

#include <QHash>

#include <memory>

// A settings portal that answers from a table and signals changes on request.
class FakeSettingsPortal : public SettingsPortal {
public:
    static inline const QString appearance = QStringLiteral("org.freedesktop.appearance");

    QHash<QString, QVariant> values;
    int reads = 0;

    std::optional<QVariant> read(const QString &nameSpace, const QString &key) override
    {
        ++reads;
        const QString id = nameSpace + u'/' + key;
        // An absent entry gives nullopt, which is distinct from an entry that holds an invalid
        // QVariant.
        if (!values.contains(id))
            return std::nullopt;
        return values.value(id);
    }

    void change(const QString &key, const QVariant &value)
    {
        values.insert(appearance + u'/' + key, value);
        emit settingChanged(appearance, key, value);
    }

    // The desktop's colour scheme: 1 is dark, 2 light.
    void prefersDark(bool dark) { change(QStringLiteral("color-scheme"), dark ? 1u : 2u); }

    static std::unique_ptr<FakeSettingsPortal> with(const QString &key, std::optional<QVariant> value)
    {
        auto portal = std::make_unique<FakeSettingsPortal>();
        if (value)
            portal->values.insert(appearance + u'/' + key, *value);
        return portal;
    }
};
