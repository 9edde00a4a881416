/*
 * Builds a fixed-size column of icon buttons whose clicks call undo and redo on the canvas
 * controller or run the caller's shortcuts function. The constructor puts everything together, and
 * a click goes straight from a button's lambda to the controller. The rail keeps no copy of the
 * undo state, so it needs no refresh when that changes.
 */
#include "Tovel/Canvas/CanvasViewRail.h"

#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Tovel/Canvas/CanvasChromeDivider.h"
#include "Tovel/Canvas/CanvasKeyText.h"
#include "Tovel/Canvas/ChromeIconButton.h"

#include <QVBoxLayout>

CanvasViewRail::CanvasViewRail(CanvasController &controller, std::function<void()> showShortcuts, QWidget *parent)
    : CanvasChromeSurface(Outline::roundedRectangle, 14, false, parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("canvasViewRailSurface"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 5, 4, 5);
    column->setSpacing(2);
    // The rail is held at the layout's size hint, so a resize from outside doesn't last.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // The lambdas copy this guarded pointer, which turns null when the controller is destroyed; a
    // later click then does nothing.
    const QPointer<CanvasController> c = m_controller;
    column->addWidget(new ChromeIconButton(QStringLiteral("arrow.uturn.backward"),
                                           CanvasKeyText::named(QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z)),
                                           {},
                                           [c] {
                                               if (c)
                                                   c->undo();
                                           }),
                      0, Qt::AlignHCenter);
    column->addWidget(new ChromeIconButton(QStringLiteral("arrow.uturn.forward"),
                                           CanvasKeyText::named(QStringLiteral("Redo"),
                                                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)),
                                           {},
                                           [c] {
                                               if (c)
                                                   c->redo();
                                           }),
                      0, Qt::AlignHCenter);
    m_divider = new CanvasChromeDivider(QStringLiteral("canvasRailDivider"), QSize(18, 1));
    column->addWidget(m_divider, 0, Qt::AlignHCenter);
    // With an empty function the button shows but a click does nothing, as ChromeIconButton
    // connects only an action that is set.
    column->addWidget(new ChromeIconButton(QStringLiteral("questionmark.circle"), QStringLiteral("Keyboard shortcuts"),
                                           {}, std::move(showShortcuts)),
                      0, Qt::AlignHCenter);
}

QList<ChromeIconButton *> CanvasViewRail::buttons() const
{
    // The layout made the buttons direct children of the rail, so they come back in the order
    // added: undo, redo, shortcuts.
    return findChildren<ChromeIconButton *>(QString(), Qt::FindDirectChildrenOnly);
}
