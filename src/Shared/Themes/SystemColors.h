#pragma once

#include "TovelText/Color.h"

// The platform's named colours, as light and dark pairs. The values are those of the desktop
// platform the design was drawn on, so that tokens built from them keep their contrast; each entry
// notes where its pair comes from.
namespace SystemColors {

Color label();
Color secondaryLabel();
Color tertiaryLabel();
Color quaternaryLabel();
Color text();
Color separator();
Color link();
Color controlAccent();
// The face of a push button or a stepper.
Color control();
Color windowBackground();
Color textBackground();
Color systemGreen();
Color systemOrange();
Color systemPurple();
Color systemTeal();
Color systemRed();
// The neutral grey of hover plates and quiet fills.
Color systemGray();
// The text of a disabled control.
Color disabledControlText();
Color systemBlue();
Color systemIndigo();
Color systemPink();
// The face of text fields, lists and small floating cards.
Color controlBackground();

} // namespace SystemColors
