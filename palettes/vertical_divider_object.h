// palettes/vertical_divider_object.h: a two-pixel engraved vertical rule
// (type 4). No payload. User-interface thread only.
#pragma once

#include "palettes/palette_obj.h"

class vertical_divider_object : public palette_obj {
  public:
    explicit vertical_divider_object(PaletteReadCursor& cursor) : palette_obj(cursor) {}
    explicit vertical_divider_object(const PaletteLayerSource& source) : palette_obj(source) {}
    // In code (the property bar's row); FitToContent gives it its size.
    vertical_divider_object(int16_t id, uint32_t flags, PaletteRecord* owner, PaletteStateRecord* state)
        : palette_obj(id, kVerticalDividerObject, flags, owner, state, nullptr, nullptr)
    {
    }

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    // 2 wide and 28 high, the draw rect the same.
    void FitToContent() override;
};
