// fileio/eps_services.h: what the EPS writer asks of the colour plug-ins,
// which are not built yet, by their final names.
//
// No colour-management plug-in exists, so none is ever chosen for a
// conversion and none offers hexachrome separations: the writer makes the
// four CMYK plates through the separations model. User-interface thread only.
#pragma once
#include <cstdint>

// Conversion kinds of the colour plug-in choice.
constexpr int16_t kSeparationsConversion = 3;

// Chooses the colour plug-in for a conversion kind and makes it
// active_color_conversion_plugin (fileio/separations.h): none exists, so the
// choice is none (false).
bool choose_color_conversion_plugin(int16_t kind);
// Whether the chosen plug-in offers hexachrome for the kind: never yet.
bool color_plugin_offers_hexachrome(int16_t kind);
