// palettes/rect_program_object.h: an area the program draws and clicks
// through procedures chosen by its state and command names (type 7):
// previews, wheels, pads.
//
// It owns a 32-bit pixel map of its bounds' size (blank, or a 'P3PC'
// picture) that its draw procedure paints and the off-screen pass copies.
// Stored payload: 264 bytes. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"

class rect_program_object : public palette_obj {
  public:
    explicit rect_program_object(PaletteReadCursor& cursor);
    explicit rect_program_object(const PaletteLayerSource& source);
    ~rect_program_object() override;
    rect_program_object(const rect_program_object&) = delete;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void Resize(int16_t dh, int16_t dv) override;
    void BindState(bool bind) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetOnOff(bool on, bool mode) override;
    void SetIndexValue(int16_t value, bool mode) override;
    void SetFixedValue(OktFixed value, bool mode) override;
    void SetText(const uint8_t* text, bool mode) override;

    static constexpr size_t kPayloadSize = 264;
    // Program word and picture id -1: drawn by the state's procedure over a
    // blank map, clicked through the command's procedures.
    static constexpr int16_t kProgramDrawn = -1;
    static constexpr uint16_t kDisabledWeight = 0x8000;
    // A second click within this many ticks and closer than this many pixels
    // on each axis is a double click.
    static constexpr uint32_t kDoubleClickTicks = 15;
    static constexpr int16_t kDoubleClickSlop = 3;

    int16_t picture_id = -1; // as stored; written back as -1
    int16_t program_word = -1;
    uint8_t kept_4 = 0;
    uint8_t kept_5 = 0;
    uint8_t disabled = 0;
    uint8_t kept_7 = 0;
    CountedString63 text{}; // kept
    CountedString63 command_name{};
    CountedString63 state_name{};
    CountedString63 draw_name{}; // the draw procedure's key

    PixelMapHandle map = nullptr; // owned; null when the picture could not be had
};

// Whether a program-area click at `point` at `when` completes a double click
// with the last one; it then becomes the last click. Program-wide: every
// program area shares the one record.
bool program_area_double_click(OktPoint point, uint32_t when);
