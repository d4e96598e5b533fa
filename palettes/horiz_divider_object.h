// palettes/horiz_divider_object.h: a two-pixel engraved horizontal rule
// (type 5). No payload. User-interface thread only.
#pragma once

#include "palettes/palette_obj.h"

class horiz_divider_object : public palette_obj {
  public:
    explicit horiz_divider_object(PaletteReadCursor& cursor) : palette_obj(cursor) {}
    explicit horiz_divider_object(const PaletteLayerSource& source) : palette_obj(source) {}

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
};
