// palettes/palette_loading_internal.h: what the palette loader and the
// palette start-up share.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"
#include "platform/okt_types.h"

struct PaletteRecord;

constexpr OktResType kPaletteResType = OktFourCC("P3PA");

// Puts the current resource file back when the scope ends.
class CurrentResFileScope {
  public:
    CurrentResFileScope() : saved_(OktCurResFile()) {}
    ~CurrentResFileScope() { OktUseResFile(saved_); }
    CurrentResFileScope(const CurrentResFileScope&) = delete;
    CurrentResFileScope& operator=(const CurrentResFileScope&) = delete;

  private:
    int16_t saved_;
};

// The palette's window rectangle (global): at its saved location when the
// saved locations have one (`*saved` true), else at (0, 0); the header's
// size either way.
OktRect palette_window_rect(const PaletteRecord& palette, bool* saved);
// Places a palette the saved locations do not know, frame and all, on the
// desktop: the Controls bar across the top, the Tools palette below its
// left end, the Brushes palette below its right end, any other below the
// middle of the bar.
void place_palette_by_default(const PaletteRecord& palette);
