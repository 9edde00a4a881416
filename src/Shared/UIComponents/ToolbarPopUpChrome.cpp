/*
 * Gives a pop-up button one of two looks and measures the width its selected title needs. The
 * borderless look stops the button following its menu item, so syncTitle copies the title over,
 * and fittedWidth does that before it measures.
 */
#include "Shared/UIComponents/ToolbarPopUpChrome.h"
#include "Shared/UIComponents/FittedPopUpButton.h"
#include "Shared/UIComponents/ToolbarPopUpFace.h"

#include <cmath>

namespace {
constexpr qreal plainArrowRoom = 20;
constexpr qreal borderedPointSize = 11;
} // namespace

void ToolbarPopUpChrome::apply(PopUpButton &button) const
{
    if (m_case == bordered) {
        button.setControlSize(PopUpButton::ControlSize::small);
        button.setButtonFont(Font::systemFont(borderedPointSize));
        button.setBordered(true);
        return;
    }
    button.setControlSize(PopUpButton::ControlSize::regular);
    button.setButtonFont(Font::systemFont(Font::systemFontSize()));
    button.setBordered(false);
    // Hands the title over to syncTitle, which returns early while this setting is on.
    button.setUsesItemFromMenu(false);
    if (auto *fitted = qobject_cast<FittedPopUpButton *>(&button)) {
        fitted->setArrowPosition(PopUpButton::ArrowPosition::none);
        fitted->setDrawsMockFace(true);
        fitted->updateGeometry();
        fitted->update();
    }
}

void ToolbarPopUpChrome::syncTitle(PopUpButton &button)
{
    if (button.usesItemFromMenu())
        return;
    const QString title = button.titleOfSelectedItem().value_or(QString());
    // An equal title is not set again, so repeated calls leave the button alone.
    if (button.titleItem() && *button.titleItem() == title)
        return;
    button.setTitleItem(title);
}

qreal ToolbarPopUpChrome::fittedWidth(PopUpButton &button)
{
    syncTitle(button);
    const QString title = button.titleOfSelectedItem().value_or(QString());
    auto *fitted = qobject_cast<FittedPopUpButton *>(&button);
    if (fitted && fitted->drawsMockFace())
        return ToolbarPopUpFace::width(title, fitted->titleFont(title));
    // A title 40.2 wide needs 41 + 20 = 61.
    return std::ceil(button.buttonFont().width(title)) + plainArrowRoom;
}
