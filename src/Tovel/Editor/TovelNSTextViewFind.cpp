// The editor text view's find: its session and the find actions that reach it.
#include "Tovel/Editor/TovelFindCapsule.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelEditorKit/FindReplaceBar.h"
#include "TovelEditorKit/FindReplaceSession.h"

FindReplaceSession &TovelNSTextView::findSession()
{
    if (!m_findSession) {
        m_findSession = new FindReplaceSession(this);
        m_findSession->setTextView(this);
        m_findSession->highlightColour = TovelThemeManager::accentNSColor();
    }
    return *m_findSession;
}

void TovelNSTextView::installFindBar()
{
    if (findBarHostedByEditor)
        return;
    FindBarHost *host = FindBarHost::install(this, &findSession(), TovelFindCapsule::themePalette(), FindReplaceBar::Chrome::capsule);
    // Above the viewport, which the scroll area keeps raised over its other children.
    host->raise();
}

void TovelNSTextView::performTextFinderAction(const QVariant &sender)
{
    const std::optional<FindReplaceSession::Action> action = FindReplaceSession::action(sender);
    if (!action)
        return;
    if (*action == FindReplaceSession::Action::showFindInterface || *action == FindReplaceSession::Action::showReplaceInterface)
        installFindBar();
    findSession().perform(*action);
}
