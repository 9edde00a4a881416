/*
 * Builds a picker's pop-up button inside its owner: the chrome styles it, then a layout without
 * margins makes it fill the owner, which passes its focus on.
 */
#include "Shared/UIComponents/ToolbarPickerButton.h"
#include "Shared/UIComponents/FittedPopUpButton.h"

#include <QHBoxLayout>

#include <cmath>

PopUpButton *makeToolbarPickerButton(const std::optional<qreal> &width, ToolbarPopUpChrome chrome, QWidget *owner)
{
    PopUpButton *button = width ? new PopUpButton(false, owner) : new FittedPopUpButton(false, owner);
    chrome.apply(*button);
    // Rounded to whole pixels: 72.5 becomes 73.
    if (width)
        button->setFixedWidth(int(std::lround(*width)));
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(button);
    owner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    owner->setFocusProxy(button);
    return button;
}
