// palettes/shaped_shadow_object.h: a soft shadow laid into the background
// through an 8-bit 'P3P8' mask (type 3). Drawn only in the background pass,
// which only hosts that compose a background run. Stored payload: 2 bytes.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_obj.h"

class shaped_shadow_object : public palette_obj {
  public:
    explicit shaped_shadow_object(PaletteReadCursor& cursor);
    explicit shaped_shadow_object(const PaletteLayerSource& source);
    ~shaped_shadow_object() override;
    shaped_shadow_object(const shaped_shadow_object&) = delete;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }

    static constexpr size_t kPayloadSize = 2;
    // Full weight; the shading takes 16 bits, so 1.0 is its largest value.
    static constexpr uint16_t kShadeWeight = 0xFFFF;

    int16_t mask_id = -1;
    PixelMapHandle mask = nullptr;    // 8-bit, owned; null when none or missing
    CompiledPicture compiled_picture; // the picture taken from a layer
};
