// palettes/push_btn_object.h: a themed push button with its name centred,
// which sends its command; also the button of custom palettes.
#pragma once
#include <cstdint>

#include "palettes/palette_obj.h"

class push_btn_object : public palette_obj {
  public:
    // Reads the 206-byte payload and registers with the command-to-UI
    // binding under the command name.
    explicit push_btn_object(PaletteReadCursor& cursor);
    explicit push_btn_object(const PaletteLayerSource& source);
    // In code (custom palettes): no registration.
    push_btn_object(int16_t id, uint32_t flags, PaletteRecord* owner, PaletteStateRecord* state,
                    const OktRect* rect, const uint8_t* name, const uint8_t* command);
    // Leaves the command-to-UI binding.
    ~push_btn_object() override;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    // True in every case.
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void FitToContent() override;
    void SetEnabled(bool enabled, bool mode) override;

    static constexpr size_t kPayloadSize = 206;

    uint8_t disabled = 0;
    uint8_t pressed = 0;
    int16_t words[3]{-1, -1, 9}; // carried
    CountedString63 label_text{};
    CountedString63 command_name{};
    CountedString63 third_name{}; // carried
    bool registered = false;      // with the command-to-UI binding
};
