#include "palettes/score_card_object.h"

score_card_object::score_card_object(int16_t object_id, uint32_t object_flags, PaletteRecord* palette,
                                     const OktRect* title_strip, const uint8_t* label)
    : palette_obj(object_id, kScoreCardObject, object_flags, palette, nullptr, title_strip, label)
{
}

score_card_object::~score_card_object()
{
    for_each_in_added_order<palette_obj>(children, [](palette_obj* child) {
        child->BindState(false);
        child->unlink();
        delete child;
    });
}
