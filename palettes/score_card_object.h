// palettes/score_card_object.h: a palette card (type 28): a title strip with
// a disclosure triangle and, when open, a content area holding its children.
#pragma once
#include "palettes/palette_obj.h"

class score_card_object : public palette_obj {
  public:
    score_card_object(int16_t object_id, uint32_t object_flags, PaletteRecord* palette,
                      const OktRect* title_strip, const uint8_t* label);
    // Unbinds and deletes the children.
    ~score_card_object() override;

    // The child objects, in the order they were added.
    TQueue children;
};
