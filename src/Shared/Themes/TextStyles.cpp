#include "Shared/Themes/TextStyles.h"

#include "TovelText/SystemFonts.h"

namespace TextStyles {

// Made on every read: tests and the settings may swap the system faces.
Font title2() { return SystemFonts::font(17); }
Font body() { return SystemFonts::font(13); }

} // namespace TextStyles
