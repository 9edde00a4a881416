#pragma once

#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QString>

#include <optional>

// Small colour and font utilities beside the design tokens: the hex colour parser, calibrated and
// sRGB constructors, and component readings in sRGB.

struct RgbComponents {
    qreal red = 0, green = 0, blue = 0, alpha = 1;
    friend bool operator==(const RgbComponents &, const RgbComponents &) = default;
};

struct HsbComponents {
    qreal hue = 0, saturation = 0, brightness = 0, alpha = 1;
    friend bool operator==(const HsbComponents &, const HsbComponents &) = default;
};

// "#RRGGBB", "RRGGBB", "AARRGGBB" (a leading "00" of eight digits reads as opaque); nothing when
// the text has another length or no hexadecimal digit where the value starts.
std::optional<Color> colorFromHexString(const QString &text);

// A grey of the given white level on a gamma 2.2 scale, converted to sRGB.
Color zanthWhite(qreal white, qreal alpha);
// An sRGB colour from components in 0 to 1.
Color zanthSRGB(qreal red, qreal green, qreal blue, qreal alpha);

// Components of the colour resolved for the current drawing appearance, in sRGB; (0, 0, 0, 1) for
// a colour without sRGB value. A grey's hue reads as 0.
RgbComponents zanthRGB(const Color &color);
HsbComponents zanthHSB(const Color &color);

// The italic member of the font's family, or what the font system makes of the request.
Font italicised(const Font &font);
