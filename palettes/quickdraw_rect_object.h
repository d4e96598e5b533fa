// palettes/quickdraw_rect_object.h: an area that hosts a list or selector
// control, or is drawn straight into the window by its state's procedure
// (type 20). Its bottom two rows are the palette's size handle. Stored
// payload: 258 bytes. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"

class CPalettedBuddy;

class quickdraw_rect_object : public palette_obj {
  public:
    explicit quickdraw_rect_object(PaletteReadCursor& cursor);
    explicit quickdraw_rect_object(const PaletteLayerSource& source);
    ~quickdraw_rect_object() override;
    quickdraw_rect_object(const quickdraw_rect_object&) = delete;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void Resize(int16_t dh, int16_t dv) override;
    void BindState(bool bind) override;

    static constexpr size_t kPayloadSize = 258;
    // Handler word -1: the state's click procedure takes the clicks.
    static constexpr int16_t kStateClicks = -1;
    // Clicks this close to the bottom edge resize the palette.
    static constexpr int16_t kSizeHandleRows = 2;

    int16_t handler_word = 0;
    CountedString63 text{};       // kept
    CountedString63 click_name{}; // the click procedure's key
    CountedString63 state_name{};
    CountedString63 draw_name{}; // the draw procedure's key

    CPalettedBuddy* buddy = nullptr; // owned; made by the buddy factory, or none
};
