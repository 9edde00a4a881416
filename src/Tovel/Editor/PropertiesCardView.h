#pragma once

// The card lives with the other property views; the editor pane includes it from here.
#include "Tovel/Properties/PropertiesCardView.h"
