#pragma once

#include "Tovel/CommandRouter.h"
#include "TovelEditorKit/FindReplaceBar.h"
#include "TovelEditorKit/FindReplaceSession.h"

#include <QPointer>
#include <QWidget>

// The find bar in capsule form over the editor pane, for the session the pane's text view handed
// over. It covers the pane but takes the pointer only where the bar is, and it shows only while
// the session does. Find commands sent from the bar's fields reach the session through it.
class TovelFindCapsule : public QWidget, public CommandResponder {
    Q_OBJECT
public:
    TovelFindCapsule(FindReplaceSession *session, QWidget *pane);

    FindReplaceSession *session() const { return m_session; }
    FindBarHost *host() const { return m_host; }

    // The bar's colours from the theme: primary and secondary text, the page (the canvas of the
    // installed palette override, else the base canvas) and the accent.
    static FindReplaceBar::Palette themePalette();

    bool respondToCommand(const QString &command, const QVariant &payload) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QPointer<FindReplaceSession> m_session;
    FindBarHost *m_host = nullptr;
};
