// layers/channel_list_attributes.cpp: a mask's display attributes (name,
// colour, overlay opacity, polarity) changed as one undo step, for the
// attribute dialogs and the mask_attributes script command.
#include "layers/channel_list_internal.h"

#include "layers/layers_list_internal.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"

namespace channel_list {

void apply_mask_attributes(DocumentRecord* document, MaskRecord* mask, const MaskAttributes& attributes)
{
    // Undo off or no room for a step: the change is made all the same.
    (void)undo_begin_mask_attributes(document, mask, kTokenMaskAttributes);
    const bool polarity_changed = mask->viewMasked != attributes.view_masked;
    mask->viewMasked = attributes.view_masked;
    mask->mask_color = attributes.color;
    mask->mask_opacity = attributes.opacity;
    copy_counted_cut(attributes.name, mask->mask_name, kMaskNameBytes);
    if (polarity_changed)
        invalidate_document_window(document);
    set_picture_changed(&document->changed, &kPictureChanged);
}

void apply_layer_mask_attributes(DocumentRecord* document, LayerMaskRecord* mask, uint32_t color,
                                 uint16_t opacity)
{
    (void)undo_begin_layer_mask_attributes(document, mask, kTokenMaskAttributes);
    mask->mask_color = color;
    mask->mask_opacity = opacity;
    set_picture_changed(&document->changed, &kPictureChanged);
}

} // namespace channel_list
