/*
 * Builds a placeholder pane whose only content is a caption saying the settings are not available
 * yet; the title serves just as its accessible name.
 */
#include "Tovel/Settings/SettingsStandIn.h"

#include "Tovel/Settings/SettingsCaption.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget *settingsStandIn(const QString &title, QWidget *parent)
{
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("settingsStandIn"));
    pane->setAccessibleName(title);
    auto *stack = new QVBoxLayout(pane);
    stack->setContentsMargins(20, 12, 20, 20);
    stack->addWidget(settingsCaption(QStringLiteral("These settings are not available yet."), pane));
    // Takes up the spare height, so the caption stays at the top.
    stack->addStretch(1);
    return pane;
}
