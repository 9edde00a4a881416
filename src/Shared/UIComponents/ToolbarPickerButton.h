#pragma once

#include "Shared/UIComponents/ToolbarPopUpChrome.h"

#include <QtGlobal>

#include <optional>

class PopUpButton;
class QWidget;

// The button of a toolbar pop-up picker, laid out as the picker's only child: a fitted button
// when no width is given, else a plain one of that fixed width; styled in the chrome.
PopUpButton *makeToolbarPickerButton(const std::optional<qreal> &width, ToolbarPopUpChrome chrome, QWidget *owner);
