/*
 * Reads desktop settings over D-Bus and passes on their changes. One connection serves both: read
 * makes a blocking call and turns the reply into an optional, while the subscription made in the
 * constructor feeds onSettingChanged. Both paths strip the variant wrapping, so callers and
 * listeners see the same plain values.
 */
#include "Shared/Themes/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusMetaType>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Read answers with the value wrapped in one variant, or in two on older portals.
QVariant unwrapped(QVariant value)
{
    // Unwraps at most four levels, so a deeply nested value cannot hold the loop; a value that is
    // not wrapped comes back unchanged.
    for (int depth = 0; depth < 4 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

DesktopPortal::DesktopPortal(QObject *parent) : DesktopPortal(QDBusConnection::sessionBus(), 250, parent) {}

DesktopPortal::DesktopPortal(const QDBusConnection &bus, int timeoutMs, QObject *parent)
    : SettingsPortal(parent), m_bus(bus), m_timeoutMs(timeoutMs)
{
    // The signatures are matched as text at run time, so a renamed or retyped slot still compiles
    // but no longer receives the signal.
    if (m_bus.isConnected())
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

std::optional<QVariant> DesktopPortal::read(const QString &nameSpace, const QString &key)
{
    if (!m_bus.isConnected())
        return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    message << nameSpace << key;
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, m_timeoutMs);
    // An error covers every way of not answering: no portal, an unknown key, a timeout.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrapped(reply.arguments().constFirst());
}

void DesktopPortal::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    emit settingChanged(nameSpace, key, unwrapped(value.variant()));
}
