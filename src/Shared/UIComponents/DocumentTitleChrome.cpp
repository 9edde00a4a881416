/*
 * Makes a toolbar's background transparent through both widget attributes and a style sheet; a
 * null toolbar is ignored, and hideDocumentButtons leaves its window untouched.
 */
#include "Shared/UIComponents/DocumentTitleChrome.h"

#include <QToolBar>

namespace DocumentTitleChrome {

void hideDocumentButtons(QWidget *window)
{
    Q_UNUSED(window);
}

} // namespace DocumentTitleChrome

namespace NoToolbarBand {

void apply(QToolBar *toolBar)
{
    if (!toolBar)
        return;
    toolBar->setAutoFillBackground(false);
    toolBar->setAttribute(Qt::WA_NoSystemBackground);
    toolBar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
}

} // namespace NoToolbarBand
