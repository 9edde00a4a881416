#pragma once

#include "TovelText/Color.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The colours a card or edge value stands for. A value is a preset "1" to "6" or a custom colour,
// "#" and six hexadecimal digits; anything else (and no value) means no colour, never a default.
//
// Two forms: display colours that resolve the appearance each time they are drawn (swatches,
// menus, the sidebar's folder colours), and fixed sRGB colours for one appearance (the board's
// drawing). Preset "4" is the theme's accent in the display form only, so that a palette override
// shows on swatches while boards keep one colour per value.
namespace CanvasColor {

struct Preset {
    QString value;
    QString name;
};

// The six presets in the order pickers offer them.
const QList<Preset> &presets();

std::optional<Color> color(const std::optional<QString> &value);
// The custom branch of `color`: the parsed colour, with its dark form in the dark appearance.
std::optional<Color> hexColor(const QString &value);
std::optional<QColor> resolved(const std::optional<QString> &value, bool dark);
// "#RRGGBB" or "RRGGBB" in either letter case, spaces and tabs trimmed; sRGB.
std::optional<QColor> platformHexColor(const QString &value);
// The colour the dark appearance draws for a custom colour: less saturated, brightness kept in
// 0.7 to 0.92 so that it reads on a dark board.
QColor darkForm(const QColor &color);

// The wheel of twelve custom hues offered by the pickers.
namespace Custom {
inline constexpr double saturation = 0.74;
inline constexpr double brightness = 0.82;
inline constexpr int steps = 12;
const QList<QString> &names();

// Every integer is a step: steps wrap around the wheel in both directions.
double hue(int step);
QString hex(int step);
QString hexForHue(double hue);
QString name(int step);
bool isCustom(const std::optional<QString> &value);
} // namespace Custom

} // namespace CanvasColor
