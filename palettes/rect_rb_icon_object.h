// palettes/rect_rb_icon_object.h: a member of an icon group (type 2), which
// works like a radio group (the toolbox and the other icon strips), and the
// hidden member reached only through a switch group's flyout (type 30).
#pragma once
#include "palettes/palette_obj.h"
#include "palettes/radio_member.h"

class rect_rb_icon_object : public palette_obj {
  public:
    rect_rb_icon_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                        const OktRect* rect, const uint8_t* label);

    // Selects the member with that index in the icon group, then the member
    // with value + 1 in the switch group.
    void SetIndexValue(int16_t value, bool mode) override;
    void SetEnabled(bool enabled, bool mode) override;

    radio_member radio;
    int16_t picture_id = -1;
    CountedString63 state_name{};

  protected:
    rect_rb_icon_object(int16_t object_id, int16_t object_type, PaletteRecord* palette,
                        PaletteStateRecord* palette_state, const OktRect* rect, const uint8_t* label);
};

class rect_rb_icon_X_object : public rect_rb_icon_object {
  public:
    rect_rb_icon_X_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                          const OktRect* rect, const uint8_t* label);

    int16_t second_picture_id = -1;
};
