// palettes/rect_picture_object.h: a command button showing a picture on a
// themed tool-bar face (the library button of custom palettes).
#pragma once
#include <cstdint>

#include "palettes/button_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_obj.h"

class rect_picture_object : public palette_obj {
  public:
    // Reads the 130-byte payload, fetches the picture, registers with the
    // command-to-UI binding and binds to the state of the command's name.
    explicit rect_picture_object(PaletteReadCursor& cursor);
    explicit rect_picture_object(const PaletteLayerSource& source);
    // Leaves the command-to-UI binding.
    ~rect_picture_object() override;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void BindState(bool bind) override;
    void SetEnabled(bool enabled, bool mode) override;
    void SetOnOff(bool value, bool mode) override;
    // -1 drops the picture with a message; another id fetches that picture.
    void SetPicture(int16_t id, bool mode) override;
    // The move cursor while shift is held.
    const OktCursor* GetCursor(const OktEventRecord& event) override;

    static constexpr size_t kPayloadSize = 130;

    int16_t picture_id = -1;
    CountedString63 text{}; // carried (a custom palette's command label)
    CountedString63 command_name{};
    uint8_t disabled = 0;
    uint8_t on = 0;
    OwnedPicture picture;
    CompiledPicture compiled_picture; // the picture taken from a layer
};
