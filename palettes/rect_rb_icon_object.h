// palettes/rect_rb_icon_object.h: the icons of an icon group (the tool box
// and the other icon strips), which works as a radio group; icons can also
// form a switch group, of which only the current member shows and whose
// flyout offers the others. rect_rb_icon_X_object is a member reached only
// through the flyout: it never draws.
#pragma once
#include <cstdint>

#include "palettes/button_internal.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_obj.h"
#include "palettes/radio_member.h"

// The last click on any icon (global point, ticks): a click within 15 ticks
// and less than 3 pixels of it in both directions is a double click.
struct IconClick {
    OktPoint where{};
    uint32_t when = 0;
};
IconClick& last_icon_click();

class rect_rb_icon_object : public palette_obj {
  public:
    // Reads the 140-byte payload, fetches the picture and joins the groups of
    // the cursor's list whose ids take in its own.
    explicit rect_rb_icon_object(PaletteReadCursor& cursor);
    explicit rect_rb_icon_object(const PaletteLayerSource& source);
    // In code: clickable, in no group.
    rect_rb_icon_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                        const OktRect* rect, const uint8_t* label);

    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    bool TrackClick(const OktEventRecord& event) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }
    void MoveContentBy(int16_t dh, int16_t dv) override;
    // Null for a switch-group member that is not the current one.
    palette_obj* FindObjectAt(OktPoint point) override;
    bool HasIndexValue() override { return true; }
    int16_t GetIndexValue() override { return radio.index; }
    void BindState(bool bind) override;
    void SetEnabled(bool enabled, bool mode) override;
    // Selects that index in the icon group, then value + 1 in the switch group.
    void SetIndexValue(int16_t value, bool mode) override;

    static constexpr size_t kPayloadSize = 140;

    // Selected, disabled (bit 0; negative: hidden), pressed, index, the icon
    // group and the switch group (of the palette or state, which outlive the
    // icon).
    radio_member radio;
    int16_t picture_id = -1;
    int16_t word_8 = 0;     // carried
    CountedString63 text{}; // carried (tool tips)
    CountedString63 state_name{};
    OktPoint corner{}; // the draw rect's top-left at construction, moved with it
    OwnedPicture picture;
    CompiledPicture compiled_picture; // the picture taken from a layer

  protected:
    rect_rb_icon_object(int16_t object_id, int16_t object_type, PaletteRecord* palette,
                        PaletteStateRecord* palette_state, const OktRect* rect, const uint8_t* label);

  private:
    // A switch-group member other than the current one neither draws nor takes clicks.
    bool hidden_by_switch_group() const;
    // Follows the press until the release (true, with its local point) or,
    // on a switch group, until it was held inside past the double-click
    // time (false).
    bool track_icon_press(OktPoint* release);
    // A release inside: the group's double-click procedure, or selecting
    // the icon and sending the group's command.
    void take_click(bool double_click, uint16_t modifiers);
};

class rect_rb_icon_X_object : public rect_rb_icon_object {
  public:
    // The 140 bytes of the icon, then a second picture id.
    explicit rect_rb_icon_X_object(PaletteReadCursor& cursor);
    explicit rect_rb_icon_X_object(const PaletteLayerSource& source);
    rect_rb_icon_X_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                          const OktRect* rect, const uint8_t* label);

    // Draws nothing.
    bool Draw(PixelMapHandle offscreen, const OktRect& clip, int16_t pass) override;
    void WritePayload(PaletteWriteCursor& out) const override;
    size_t PayloadSize() const override { return kPayloadSize; }

    static constexpr size_t kPayloadSize = 142;

    int16_t second_picture_id = -1;
};
