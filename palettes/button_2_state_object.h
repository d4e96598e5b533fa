// palettes/button_2_state_object.h: a two-state button: a themed push-button
// face with one of two pictures over it, toggled on and off by clicks.
#pragma once
#include <cstdint>

#include "palettes/button_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_obj.h"

class button_2_state_object : public palette_obj {
  public:
    // Reads the 214-byte payload, fetches its six pictures and binds to the
    // state name.
    explicit button_2_state_object(PaletteReadCursor& cursor);
    explicit button_2_state_object(const PaletteLayerSource& source);
    ~button_2_state_object() override = default;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    // True in every case, also when disabled or released outside.
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    bool HasOnOffValue() override { return true; }
    bool GetOnOffValue() override { return on != 0; }
    void BindState(bool bind) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetOnOff(bool value, bool mode) override;

    static constexpr size_t kPayloadSize = 214;
    // Pictures A to F; C is the face when off, D when on.
    enum : int { kPictureOff = 2, kPictureOn = 3, kPictureF = 5, kPictureCount = 6 };

    int16_t picture_ids[kPictureCount]{};
    uint8_t on = 0;
    uint8_t off_mirror = 0;
    uint8_t on_mirror = 0;
    uint8_t disabled = 0;
    uint8_t pressed = 0;
    uint8_t reserved_17 = 0;
    int16_t words[2]{}; // carried
    CountedString63 label_text{};
    CountedString63 command_name{};
    CountedString63 state_name{};
    OwnedPicture pictures[kPictureCount];
    CompiledPicture compiled_picture; // the picture taken from a layer
};
