// platform/plat_fonts_internal.h: what the font modules of this folder share.
#pragma once
#include <memory>

#include "platform/plat_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace plat_fonts_internal {

using PatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// Starts fontconfig on first use and finishes it at the end of the process,
// after every font module that started through here is gone: false when it
// cannot start. Each module calls it before its first use of fontconfig.
bool fontconfig_started();

// The metrics of a face whose size has been set, in whole pixels.
PlatFontMetrics size_metrics(FT_Face face);

} // namespace plat_fonts_internal
