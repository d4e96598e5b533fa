// palettes/radio_btn_object.h: a radio button (type 24): a themed dot and
// the object's name beside it, one member of a radio group; it sends its
// group's command, not one of its own.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"
#include "palettes/radio_member.h"

class radio_btn_object : public palette_obj {
  public:
    // Reads the 138-byte payload and joins the group of the cursor's list
    // whose ids take in its own: it then binds to its state name and turns
    // hot tracking on. A button outside every group stays unbound.
    explicit radio_btn_object(PaletteReadCursor& cursor);
    explicit radio_btn_object(const PaletteLayerSource& source);
    // In code: clickable, in no group.
    radio_btn_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                     const OktRect* rect, const uint8_t* label);

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    // False when disabled or released outside. A button that already is
    // its group's current one sends nothing.
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void FitToContent() override;
    bool HasIndexValue() override { return true; }
    int16_t GetIndexValue() override { return radio.index; }
    void BindState(bool bind) override;
    // Enables or disables the whole group (the button alone without one).
    void SetEnabled(bool enabled, bool mode) override;
    // Selects the group's member with that index.
    void SetIndexValue(int16_t value, bool mode) override;

    static constexpr size_t kPayloadSize = 138;

    // Selected, disabled, pressed, index and the group (of the palette or
    // state, which outlives the button).
    radio_member radio;
    uint8_t reserved_0 = 0;
    int16_t words[2]{-1, 9}; // carried
    CountedString63 label_text{};
    CountedString63 state_name{};
};
