// palettes/horizontal_rail_object.h: a four-pixel raised horizontal rail
// (type 25). No payload. User-interface thread only.
#pragma once

#include "palettes/palette_obj.h"

class horizontal_rail_object : public palette_obj {
  public:
    explicit horizontal_rail_object(PaletteReadCursor& cursor) : palette_obj(cursor) {}
    explicit horizontal_rail_object(const PaletteLayerSource& source) : palette_obj(source) {}

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
};
