// palettes/vertical_rail_object.h: a four-pixel raised vertical rail
// (type 13). No payload. User-interface thread only.
#pragma once

#include "palettes/palette_obj.h"

class vertical_rail_object : public palette_obj {
  public:
    explicit vertical_rail_object(PaletteReadCursor& cursor) : palette_obj(cursor) {}
    explicit vertical_rail_object(const PaletteLayerSource& source) : palette_obj(source) {}

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
};
