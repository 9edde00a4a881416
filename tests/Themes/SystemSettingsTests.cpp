/*
 * Shows how SystemSettings turns the portal's raw answers into three yes-or-no values, follows the
 * change signal, and announces a value only when it differs from the one held. A fake portal
 * supplies the answers and counts the reads; the last test uses a real DesktopPortal on a bus that
 * cannot be reached. A portal is moved into the settings, so a test that goes on steering one
 * keeps a raw pointer taken beforehand.
 */
#include "FakeSettingsPortal.h"
#include "Shared/Themes/DesktopPortal.h"
#include "Shared/Themes/SystemSettings.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Copied during static initialisation, which works because the inline variable is defined earlier
// in this translation unit.
const QString kAppearance = FakeSettingsPortal::appearance;
using FakePortal = FakeSettingsPortal;

std::unique_ptr<FakePortal> portalWith(const QString &key, std::optional<QVariant> value)
{
    return FakeSettingsPortal::with(key, std::move(value));
}

TEST(SystemSettings, ReadsReduceMotionAndColourScheme)
{
    // Of the values here only the number 1 switches a setting on. For color-scheme, 2 is light and
    // 0 is not dark either; a missing answer or a text that is no number gives false.
    const struct {
        const char *key;
        std::optional<QVariant> value;
        bool expected;
    } cases[] = {
        {"reduced-motion", QVariant(1u), true},  {"reduced-motion", QVariant(0u), false},
        {"reduced-motion", std::nullopt, false}, {"reduced-motion", QVariant(QStringLiteral("x")), false},
        {"color-scheme", QVariant(1u), true},    {"color-scheme", QVariant(2u), false},
        {"color-scheme", QVariant(0u), false},   {"color-scheme", std::nullopt, false},
        {"contrast", QVariant(1u), true},        {"contrast", QVariant(0u), false},
        {"contrast", std::nullopt, false},       {"contrast", QVariant(QStringLiteral("high")), false},
    };
    for (const auto &c : cases) {
        SystemSettings settings(portalWith(QString::fromLatin1(c.key), c.value));
        const QString key = QString::fromLatin1(c.key);
        // Any key other than the two named falls through to prefersDark(), so a new key in the
        // table needs a branch of its own.
        const bool got = key == u"reduced-motion" ? settings.reduceMotion()
                         : key == u"contrast"     ? settings.increaseContrast()
                                                  : settings.prefersDark();
        EXPECT_EQ(got, c.expected) << c.key;
    }
}

TEST(SystemSettings, FollowsTheChangeSignalAndReadsOnce)
{
    auto owned = std::make_unique<FakePortal>();
    FakePortal *portal = owned.get();
    SystemSettings settings(std::move(owned));
    QSignalSpy motion(&settings, &SystemSettings::reduceMotionChanged);
    QSignalSpy dark(&settings, &SystemSettings::prefersDarkChanged);
    EXPECT_FALSE(settings.reduceMotion());
    EXPECT_FALSE(settings.prefersDark());
    // Taken after the getters have run, so that first reads are included. From here the count must
    // stay put, because changes bring their value with the signal.
    const int reads = portal->reads;

    portal->change(QStringLiteral("reduced-motion"), 1u);
    EXPECT_TRUE(settings.reduceMotion());
    ASSERT_EQ(motion.size(), 1);
    EXPECT_EQ(motion.at(0).at(0).toBool(), true);

    // The second, identical change must not signal again, hence one emission.
    portal->change(QStringLiteral("color-scheme"), 1u);
    portal->change(QStringLiteral("color-scheme"), 1u);
    EXPECT_TRUE(settings.prefersDark());
    EXPECT_EQ(dark.size(), 1);
    portal->change(QStringLiteral("color-scheme"), 2u);
    EXPECT_FALSE(settings.prefersDark());
    EXPECT_EQ(dark.size(), 2);

    QSignalSpy contrast(&settings, &SystemSettings::increaseContrastChanged);
    portal->change(QStringLiteral("contrast"), 1u);
    EXPECT_TRUE(settings.increaseContrast());
    portal->change(QStringLiteral("contrast"), 0u);
    EXPECT_FALSE(settings.increaseContrast());
    EXPECT_EQ(contrast.size(), 2);

    // Other namespaces and keys are none of its business.
    emit portal->settingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"), 1u);
    // The scheme was last set to 2, so a listener that ignored the namespace would turn dark here.
    EXPECT_FALSE(settings.prefersDark());
    EXPECT_EQ(portal->reads, reads);

    // A new source is taken at once, with signals for what differs.
    settings.setPortal(portalWith(QStringLiteral("color-scheme"), QVariant(1u)));
    EXPECT_TRUE(settings.prefersDark());
    EXPECT_FALSE(settings.reduceMotion());
    // The new portal knows only color-scheme. Dark goes from false to true, its third signal,
    // while reduced motion goes from true back to its default, its second.
    EXPECT_EQ(dark.size(), 3);
    EXPECT_EQ(motion.size(), 2);
}

TEST(SystemSettings, MissingPortalGivesTheDefaults)
{
    const QDBusConnection nowhere =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/tovel-test-bus"), QStringLiteral("tovel-test-nowhere"));
    // The rest proves something only if the connection really failed, so the test stops here
    // otherwise.
    ASSERT_FALSE(nowhere.isConnected());
    auto portal = std::make_unique<DesktopPortal>(nowhere, 100);
    EXPECT_FALSE(portal->read(kAppearance, QStringLiteral("color-scheme")).has_value());
    SystemSettings settings(std::move(portal));
    EXPECT_FALSE(settings.reduceMotion());
    EXPECT_FALSE(settings.prefersDark());
    EXPECT_FALSE(settings.increaseContrast());
    // Qt registers connections by name for the whole process, so the name is given up at the end.
    QDBusConnection::disconnectFromBus(QStringLiteral("tovel-test-nowhere"));
}

} // namespace
