#pragma once

#include "TovelText/Font.h"

// The platform's named text styles that views use by name, at their standard sizes in the system
// face, regular weight.
namespace TextStyles {

// 17 points: the headline of a placeholder or a sheet.
Font title2();
// 13 points: ordinary running text of the interface.
Font body();

} // namespace TextStyles
