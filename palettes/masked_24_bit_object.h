// palettes/masked_24_bit_object.h: a picture composited through its
// transparency (type 1).
//
// Picture A is drawn at the bounds, picture B in the aux rect (flag
// 0x20000000) and picture C, the overlay, at 60% over the overlay rectangle.
// Procedures of its names may draw into picture A, take its clicks and move
// the aux rect, its indicator. Stored payload: 274 bytes. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_obj.h"
#include "script/palette_callbacks.h"

class masked_24_bit_object : public palette_obj {
  public:
    explicit masked_24_bit_object(PaletteReadCursor& cursor);
    explicit masked_24_bit_object(const PaletteLayerSource& source);
    ~masked_24_bit_object() override;
    masked_24_bit_object(const masked_24_bit_object&) = delete;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void MoveContentBy(int16_t dh, int16_t dv) override;
    void Resize(int16_t dh, int16_t dv) override;
    void BindState(bool bind) override;
    void Redraw(bool mode) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetFixedValue(OktFixed value, bool mode) override;
    // Redraw with `value` as the value procedure (null: none): it may move
    // the aux rect, and then the old and the new place are redrawn.
    void RedrawWith(MaskedPictureProc value, bool mode);

    static constexpr size_t kPayloadSize = 274;
    static constexpr uint16_t kDisabledOpacity = 0x8000;
    static constexpr uint16_t kOverlayOpacity = 39321; // 0.6

    int16_t picture_a = -1;
    int16_t picture_b = -1;
    OktRect overlay_rect{};
    int16_t picture_c = -1;
    int16_t kept_word = -1;
    uint8_t draw_proc_flag = 0; // the draw procedure paints into picture A first
    uint8_t disabled = 0;
    CountedString63 text{};       // kept
    CountedString63 click_name{}; // the click and draw procedures' key
    CountedString63 state_name{};
    CountedString63 value_name{}; // the value procedure's key

    // The converted pictures (null when an id is -1 or the picture is
    // missing); owned.
    PixelMapHandle map_a = nullptr;
    PixelMapHandle map_b = nullptr;
    PixelMapHandle map_c = nullptr;
    CompiledPicture compiled_picture; // the picture taken from a layer
};
