// palettes/rect_flat_color_object.h: a flat colour rectangle that the
// link-key highlight can light (type 18).
//
// Lit (flag 0x00200000), the part left of the split position shows the lit
// colour; a split of -1 lights it all. It binds to no state. Stored payload:
// 138 bytes. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"

class rect_flat_color_object : public palette_obj {
  public:
    explicit rect_flat_color_object(PaletteReadCursor& cursor);
    explicit rect_flat_color_object(const PaletteLayerSource& source);

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }

    static constexpr size_t kPayloadSize = 138;
    static constexpr int16_t kLightAll = -1;

    uint32_t color = 0; // 0x00RRGGBB
    uint32_t lit_color = 0;
    int16_t split = 0;        // window x up to which the lit colour shows while lit
    CountedString63 text_1{}; // kept
    CountedString63 text_2{}; // kept
};
