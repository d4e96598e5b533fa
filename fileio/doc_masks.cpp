// fileio/doc_masks.cpp: a user mask's attributes as its 'MASK' chunk keeps them.
#include "fileio/doc_masks.h"

#include "layers/mask_records.h"
#include "toolkit/counted_string.h"

UserMaskAttributes mask_chunk_attributes(const MaskRecord& mask)
{
    UserMaskAttributes attributes;
    attributes.polarity = mask.viewMasked;
    attributes.visible = mask.mask_visible;
    attributes.opacity = mask.mask_opacity;
    attributes.color = mask.mask_color;
    // The name travels as a counted string, here and on the way back, so both directions use the
    // same bounded copy.
    pstr_copy_to_str63(attributes.name, mask.mask_name);
    return attributes;
}

// Only these five fields are written; everything else in the mask keeps its value.
void apply_mask_chunk_attributes(const UserMaskAttributes& attributes, MaskRecord* mask)
{
    mask->viewMasked = attributes.polarity;
    mask->mask_visible = attributes.visible;
    mask->mask_opacity = attributes.opacity;
    mask->mask_color = attributes.color;
    pstr_copy_to_str63(mask->mask_name, attributes.name);
}

uint16_t layer_mask_settings(const LayerMaskRecord& mask)
{
    // The fill is merged unmasked, so it must stay within 0 to 255. Fill 0x80 with only
    // layer_mask_enabled set gives 0x180.
    return uint16_t(mask.layer_mask_fill | (mask.layer_mask_enabled != 0 ? 0x100 : 0) |
                    (mask.layer_mask_flag != 0 ? 0x200 : 0));
}

void apply_layer_mask_settings(uint16_t settings, LayerMaskRecord* mask)
{
    // The cast keeps the fill clear of the flag bits: 0x0380 gives fill 0x80 and both flags 1.
    mask->layer_mask_fill = uint8_t(settings);
    mask->layer_mask_enabled = (settings & 0x100) != 0 ? 1 : 0;
    mask->layer_mask_flag = (settings & 0x200) != 0 ? 1 : 0;
}
