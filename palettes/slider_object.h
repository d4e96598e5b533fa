// palettes/slider_object.h: a labelled horizontal slider (type 8) bound to a
// 16.16 program variable, with a value box the number can be typed into.
#pragma once
#include "palettes/palette_obj.h"

class slider_object : public palette_obj {
  public:
    slider_object(int16_t object_id, PaletteRecord* palette, PaletteStateRecord* palette_state,
                  const OktRect* rect, const uint8_t* label);

    // Replaces the label its slider control shows.
    virtual void SetLabel(const uint8_t* text);

    // The stored texts: the label text (what set_state_objects_text
    // replaces), the command sent and the state bound.
    CountedString63 label_text{};
    CountedString63 command_name{};
    CountedString63 state_name{};
};
