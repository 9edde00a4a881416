/*
 * Keeps one content widget, made by the factory, in step with the stored theme choice and the
 * colours in force. A change of either preference that alters the identity rebuilds at once; a
 * second comparison is queued for the next event loop turn, and ThemeLook's signal leads to that
 * queued check too. m_identity and m_look describe what the content was built for, so these paths
 * update them before they rebuild.
 */
#include "Tovel/ThemedRoot.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Tovel/Theme/ThemeLook.h"
#include "TovelCore/Support/Preferences.h"

#include <QVBoxLayout>

ThemedRoot::ThemedRoot(Preferences &preferences, ContentFactory makeContent, QWidget *parent)
    : QWidget(parent), m_preferences(preferences), m_makeContent(std::move(makeContent)), m_identity(identity(preferences)),
      m_look(currentLook())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&m_preferences, &Preferences::changed, this, [this](const QString &key) {
        if (key != QLatin1String("TovelTheme") && key != QLatin1String("appearancePreference"))
            return;
        // A new choice is shown at once, as it always was; the look is checked again on the next
        // turn, in case the new colours are put in place only after this.
        const QString now = identity(m_preferences);
        if (now != m_identity) {
            m_identity = now;
            m_look = currentLook();
            rebuild();
        }
        scheduleRebuild();
    });
    connect(&ThemeLook::shared(), &ThemeLook::changed, this, &ThemedRoot::scheduleRebuild);
}

QString ThemedRoot::identity(const Preferences &preferences)
{
    return QStringLiteral("theme-") + preferences.stringValue(QStringLiteral("TovelTheme")).value_or(QStringLiteral("system"))
           + QLatin1Char('-') + preferences.stringValue(QStringLiteral("appearancePreference")).value_or(QStringLiteral("system"));
}

ThemedRoot::Look ThemedRoot::currentLook()
{
    return {ZanthTheme::paletteOverride(), ApplicationAppearance::shared().effective()};
}

void ThemedRoot::scheduleRebuild()
{
    // Several requests in one turn share a single queued check, which reads the state only when it
    // runs and so sees the last change.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_rebuildPending = false;
        const QString identityNow = identity(m_preferences);
        const Look lookNow = currentLook();
        if (identityNow == m_identity && lookNow == m_look)
            return;
        m_identity = identityNow;
        m_look = lookNow;
        rebuild();
    }, Qt::QueuedConnection);
}

void ThemedRoot::rebuild()
{
    // Deleting the widget also removes it from the layout; on the first call the pointer is null
    // and the delete does nothing.
    delete m_content;
    m_content = m_makeContent(this);
    layout()->addWidget(m_content);
}
