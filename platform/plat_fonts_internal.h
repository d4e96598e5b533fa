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

// A FreeType library for one font module, started after fontconfig; get() is
// null when either could not start. Faces opened through it must be closed
// before it goes.
class FreeTypeLibrary {
  public:
    FreeTypeLibrary()
    {
        if (!fontconfig_started() || FT_Init_FreeType(&library_) != 0)
            library_ = nullptr;
    }
    ~FreeTypeLibrary()
    {
        if (library_)
            FT_Done_FreeType(library_);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library get() const { return library_; }

  private:
    FT_Library library_ = nullptr;
};

// The metrics of a face whose size has been set, in whole pixels.
PlatFontMetrics size_metrics(FT_Face face);

} // namespace plat_fonts_internal
