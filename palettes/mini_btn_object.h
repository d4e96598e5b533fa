// palettes/mini_btn_object.h: a small picture button drawn into the
// palette's off-screen picture, which sends its command.
#pragma once
#include <cstdint>

#include "palettes/button_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_obj.h"

class mini_btn_object : public palette_obj {
  public:
    // Reads the 198-byte payload, fetches the picture and binds to the state
    // name when the binding word is -1.
    explicit mini_btn_object(PaletteReadCursor& cursor);
    explicit mini_btn_object(const PaletteLayerSource& source);
    ~mini_btn_object() override = default;

    // Pass 2 only.
    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    // False when disabled, true when released inside or outside.
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    // Binds only a button whose binding word is -1: any other stays deaf to
    // the broadcasts.
    void BindState(bool bind) override;
    void SetEnabled(bool enabled, bool mode) override;

    static constexpr size_t kPayloadSize = 198;
    static constexpr int16_t kBindsToState = -1;

    int16_t picture_id = -1;
    uint8_t disabled = 0;
    uint8_t pressed = 0;
    int16_t binding_word = kBindsToState;
    CountedString63 label_text{};
    CountedString63 command_name{};
    CountedString63 state_name{};
    OwnedPicture picture;
    CompiledPicture compiled_picture; // the picture taken from a layer
};
