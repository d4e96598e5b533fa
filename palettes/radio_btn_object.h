// palettes/radio_btn_object.h: a radio button (type 24), drawn as a themed
// dot beside its name; it sends its group's command, not one of its own.
#pragma once
#include "palettes/palette_obj.h"
#include "palettes/radio_member.h"

class radio_btn_object : public palette_obj {
  public:
    radio_btn_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                     const OktRect* rect, const uint8_t* label);

    // Selects the group's member with that index.
    void SetIndexValue(int16_t value, bool mode) override;
    // Enables or disables the whole group (the button alone without one).
    void SetEnabled(bool enabled, bool mode) override;

    radio_member radio;
    CountedString63 state_name{};
};
