#include "Tovel/ThemedRoot.h"

#include "TovelCore/Support/Preferences.h"

#include <QVBoxLayout>

ThemedRoot::ThemedRoot(Preferences &preferences, ContentFactory makeContent, QWidget *parent)
    : QWidget(parent), m_preferences(preferences), m_makeContent(std::move(makeContent)), m_identity(identity(preferences))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&m_preferences, &Preferences::changed, this, [this](const QString &key) {
        if (key != QLatin1String("TovelTheme") && key != QLatin1String("appearancePreference"))
            return;
        const QString now = identity(m_preferences);
        if (now == m_identity)
            return;
        m_identity = now;
        rebuild();
    });
}

QString ThemedRoot::identity(const Preferences &preferences)
{
    return QStringLiteral("theme-") + preferences.stringValue(QStringLiteral("TovelTheme")).value_or(QStringLiteral("system"))
           + QLatin1Char('-') + preferences.stringValue(QStringLiteral("appearancePreference")).value_or(QStringLiteral("system"));
}

void ThemedRoot::rebuild()
{
    delete m_content;
    m_content = m_makeContent(this);
    layout()->addWidget(m_content);
}
