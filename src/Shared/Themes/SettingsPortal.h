#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// A source of desktop-wide settings by namespace and key, as the desktop portal offers them.
// Tests hand in a fake.
class SettingsPortal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The value, or nothing when the portal is missing, lacks the key or does not answer.
    virtual std::optional<QVariant> read(const QString &nameSpace, const QString &key) = 0;

signals:
    void settingChanged(const QString &nameSpace, const QString &key, const QVariant &value);
};
