/*
 * Lays the find bar over an editor pane and keeps it in step with the session. The capsule is as
 * large as the pane, and a mask cut to the bar's rectangle lets clicks elsewhere reach the pane.
 * Session changes and pane resizes go through follow(); a move or resize of the visible bar only
 * renews the mask.
 */
#include "Tovel/Editor/TovelFindCapsule.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelEditorKit/FindReplaceSession.h"

#include <QEvent>
#include <QRegion>

TovelFindCapsule::TovelFindCapsule(FindReplaceSession *session, QWidget *pane) : QWidget(pane), m_session(session)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_host = FindBarHost::install(this, session, themePalette(), FindReplaceBar::Chrome::capsule);
    m_host->installEventFilter(this);
    if (pane)
        pane->installEventFilter(this);
    if (session)
        connect(session, &FindReplaceSession::isShowingChanged, this, &TovelFindCapsule::follow);
    // The session may already be showing, in which case no signal would come.
    follow();
}

FindReplaceBar::Palette TovelFindCapsule::themePalette()
{
    const auto &override = ZanthTheme::paletteOverride();
    return {ZanthTheme::textPrimary().resolved(), ZanthTheme::textSecondary().resolved(),
            (override ? override->canvasBg : ZanthTheme::baseCanvasBg()).resolved(), TovelThemeManager::accentNSColor().resolved()};
}

void TovelFindCapsule::follow()
{
    const bool showing = m_session && m_session->isShowing();
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    if (showing) {
        // The order matters: the capsule takes the pane's size first, then the bar is placed, and
        // only then is its geometry right for the mask.
        m_host->place();
        setMask(QRegion(m_host->geometry()));
        raise();
    }
    setVisible(showing);
}

bool TovelFindCapsule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        follow();
    else if (watched == m_host && (event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_host->isVisible())
        setMask(QRegion(m_host->geometry()));
    // The events are only observed here, so they still reach their widgets.
    return QWidget::eventFilter(watched, event);
}

bool TovelFindCapsule::respondToCommand(const QString &command, const QVariant &payload)
{
    if (command != CommandRouter::textFinderCommand && command != u"performFindPanelAction:")
        return false;
    m_host->performTextFinderAction(payload);
    return true;
}
