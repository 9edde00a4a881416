/*
 * Caches three desktop preferences and tells listeners when one flips. The portal is not asked
 * until a getter or a change signal calls ensureRead, which takes all three values in one go;
 * after that, apply updates them and emits. Replacing the portal sends the new answers through
 * apply too, so listeners hear only real differences.
 */
#include "Shared/Themes/SystemSettings.h"

#include "Shared/Themes/DesktopPortal.h"

namespace {
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kReducedMotion = QStringLiteral("reduced-motion");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kContrast = QStringLiteral("contrast");

// Every key is small unsigned numbers; anything else reads as the default.
std::optional<uint> number(const std::optional<QVariant> &value)
{
    if (!value)
        return std::nullopt;
    bool ok = false;
    const uint result = value->toUInt(&ok);
    return ok ? std::optional<uint>(result) : std::nullopt;
}
} // namespace

SystemSettings::SystemSettings(std::unique_ptr<SettingsPortal> portal, QObject *parent)
    : QObject(parent), m_portal(std::move(portal))
{
    connectPortal();
}

SystemSettings::~SystemSettings() = default;

SystemSettings &SystemSettings::shared()
{
    // Allocated once and never deleted, so it stays valid while other statics are destroyed at
    // exit.
    static SystemSettings *settings = new SystemSettings(std::make_unique<DesktopPortal>());
    return *settings;
}

void SystemSettings::setPortal(std::unique_ptr<SettingsPortal> portal)
{
    // Destroying the old portal also drops its connection, so only the new one's changes arrive.
    m_portal = std::move(portal);
    connectPortal();
    // Until the first read the new portal is left unasked; the next getter call reads it.
    if (!m_read)
        return;
    // Already read: take the new source's answers now, so that listeners hear what changed.
    apply(kAppearance, kReducedMotion, m_portal ? m_portal->read(kAppearance, kReducedMotion) : std::nullopt);
    apply(kAppearance, kColorScheme, m_portal ? m_portal->read(kAppearance, kColorScheme) : std::nullopt);
    apply(kAppearance, kContrast, m_portal ? m_portal->read(kAppearance, kContrast) : std::nullopt);
}

bool SystemSettings::reduceMotion()
{
    ensureRead();
    return m_reduceMotion;
}

bool SystemSettings::prefersDark()
{
    ensureRead();
    return m_prefersDark;
}

bool SystemSettings::increaseContrast()
{
    ensureRead();
    return m_increaseContrast;
}

void SystemSettings::connectPortal()
{
    if (!m_portal)
        return;
    connect(m_portal.get(), &SettingsPortal::settingChanged, this,
            [this](const QString &nameSpace, const QString &key, const QVariant &value) {
                // A change may come before any getter call. Loading all three values first gives
                // apply a state to compare with; if that read already returns the new value, no
                // signal follows.
                ensureRead();
                apply(nameSpace, key, value);
            });
}

void SystemSettings::ensureRead()
{
    // Without a portal m_read stays false, so one set later is still read on demand.
    if (m_read || !m_portal)
        return;
    // Set before the reads, so a change signalled during one of them does not start this again.
    m_read = true;
    // Only 1 turns a flag on; no answer, 0 or 2 all give false. The members are set directly, so
    // the first read emits nothing.
    m_reduceMotion = number(m_portal->read(kAppearance, kReducedMotion)) == 1u;
    m_prefersDark = number(m_portal->read(kAppearance, kColorScheme)) == 1u;
    m_increaseContrast = number(m_portal->read(kAppearance, kContrast)) == 1u;
}

void SystemSettings::apply(const QString &nameSpace, const QString &key, const std::optional<QVariant> &value)
{
    if (nameSpace != kAppearance)
        return;
    if (key == kReducedMotion) {
        const bool reduce = number(value) == 1u;
        if (reduce != m_reduceMotion) {
            // Stored before the signal, so a listener that calls the getter sees the new value.
            m_reduceMotion = reduce;
            emit reduceMotionChanged(reduce);
        }
    } else if (key == kColorScheme) {
        const bool dark = number(value) == 1u;
        if (dark != m_prefersDark) {
            m_prefersDark = dark;
            emit prefersDarkChanged(dark);
        }
    } else if (key == kContrast) {
        const bool high = number(value) == 1u;
        if (high != m_increaseContrast) {
            m_increaseContrast = high;
            emit increaseContrastChanged(high);
        }
    }
}
