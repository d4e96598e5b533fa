// palettes/check_box_object.h: a check box: a themed 13-pixel box and the
// object's name beside it, holding an on/off value bound to a state.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"

class check_box_object : public palette_obj {
  public:
    // Reads the 202-byte payload, widens the draw rect to take in the label,
    // binds to the state name and turns hot tracking on.
    explicit check_box_object(PaletteReadCursor& cursor);
    explicit check_box_object(const PaletteLayerSource& source);
    ~check_box_object() override = default;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    // False when disabled or released outside, so that the host offers the
    // click to the objects behind; otherwise toggles and sends the command.
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void FitToContent() override;
    bool HasOnOffValue() override { return true; }
    bool GetOnOffValue() override { return checked != 0; }
    void BindState(bool bind) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetOnOff(bool on, bool mode) override;
    // Non-zero is on.
    void SetIndexValue(int16_t value, bool mode) override;

    static constexpr size_t kPayloadSize = 202;

    uint8_t checked = 0;
    uint8_t disabled = 0;
    uint8_t pressed = 0;
    uint8_t reserved_3 = 0;
    int16_t words[3]{}; // carried
    CountedString63 label_text{};
    CountedString63 command_name{};
    CountedString63 state_name{};
};
