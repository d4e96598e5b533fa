// palettes/narrow_slider_object.h: a vertical thumb that steps between a
// fixed number of positions (type 22) and, while dragged, lights the
// palette objects keyed to the position under it.
//
// The thumb is the palette widget picture 'P3BB' 4; its height and width
// give the steps. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"
#include "toolkit/counted_string.h"

// The steps of a track `track_height` pixels high for a thumb `thumb_height`
// high and `count` positions. Fewer than two positions, or a track no taller
// than the thumb, give one position and steps of 0: no division by zero.
struct NarrowSliderSteps {
    int16_t step = 0;      // pixels between two positions
    int16_t positions = 1; // how many positions the thumb can take

    static NarrowSliderSteps Of(int16_t track_height, int16_t thumb_height, int16_t count);
    // The thumb's offset from the top at `position` moved by `drag`, held to the track.
    int16_t OffsetAt(int16_t position, int16_t drag) const;
    // The position nearest to an offset.
    int16_t PositionAt(int16_t offset) const;
};

class narrow_slider_object : public palette_obj {
  public:
    explicit narrow_slider_object(PaletteReadCursor& cursor);
    explicit narrow_slider_object(const PaletteLayerSource& source);

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return 208; }
    bool HasIndexValue() override { return true; }
    int16_t GetIndexValue() override { return position; }
    void BindState(bool bind) override;
    void SetIndexValue(int16_t value, bool mode) override;

    // The thumb's rectangle now: at the position, or where the drag has it.
    OktRect ThumbRect() const;

    int16_t kept_word_0 = -1;
    int16_t position = 0;
    int16_t count = 0;
    int16_t drag_offset = 0;
    int16_t tracked_position = 0;
    int16_t group_key = 0;
    int16_t position_key_base = 0;
    uint8_t dragging = 0;
    uint8_t reserved_15 = 0;
    CountedString63 label_text{};
    CountedString63 command_name{};
    CountedString63 state_name{};

  private:
    NarrowSliderSteps Steps() const;
    // Lights or unlights the objects keyed `key`, drawn at once.
    void Light(int16_t key, bool on) const;
};
