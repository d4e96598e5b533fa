// palettes/rect_picture_menu_object.h: a picture on a tool-bar face that
// pops up a menu; the chosen item runs the object's command.
#pragma once
#include <cstdint>

#include "palettes/button_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_obj.h"
#include "shell/popup_binding.h"

class rect_picture_menu_object : public palette_obj {
  public:
    // Reads the 132-byte payload, fetches the picture, binds the menu over
    // the bounds and binds to the state name.
    explicit rect_picture_menu_object(PaletteReadCursor& cursor);
    explicit rect_picture_menu_object(const PaletteLayerSource& source);
    // Frees the menu it loaded.
    ~rect_picture_menu_object() override;

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void MoveContentBy(int16_t dh, int16_t dv) override;
    void Resize(int16_t dh, int16_t dv) override;
    bool HasIndexValue() override { return true; }
    bool HasTextValue() override { return true; }
    // The current item less one: -1 before any item.
    int16_t GetIndexValue() override { return static_cast<int16_t>(current_item - 1); }
    // The current item's text; empty without one or past the menu's end.
    void GetText(uint8_t* out) override;
    void BindState(bool bind) override;
    void SetIndexValue(int16_t value, bool mode) override;

    static constexpr size_t kPayloadSize = 132;

    int16_t picture_id = -1;
    int16_t menu_id = 0;
    CountedString63 command_name{};
    CountedString63 state_name{};
    int16_t current_item = 0; // 1-based; 0 none
    PopupBinding binding{};
    OwnedPicture picture;
    CompiledPicture compiled_picture; // the picture taken from a layer

  private:
    void load_menu();
    // The check mark on the current item alone.
    void sync_check_mark();
};
