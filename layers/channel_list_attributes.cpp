// layers/channel_list_attributes.cpp: a mask's display attributes (name,
// colour, overlay opacity, polarity) changed as one undo step, for the
// attribute dialogs and the mask_attributes script command.
#include "layers/channel_list_internal.h"

#include <algorithm>

#include "layers/layers_list_internal.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"

namespace {

// The step that keeps the mask's attributes as they are before the change;
// for a layer mask also its enabled byte. Null when no step could be opened
// (undo is off): the change is made all the same.
UndoRecord* open_attributes_step(DocumentRecord* document, MaskRecord* mask, LayerMaskRecord* layer_mask)
{
    if (!undo_begin(document, UNDO_MASK_ATTRIBUTES, kTokenMaskAttributes))
        return nullptr;
    UndoRecord* record = undo_newest_record();
    if (record == nullptr || record->document != document)
        return nullptr;
    record->attr_mask = mask;
    record->attr_layer_mask = layer_mask;
    record->saved_mask_polarity = mask->viewMasked;
    record->saved_mask_display = int16_t(mask->mask_opacity);
    record->saved_mask_colour = mask->mask_color;
    std::copy(mask->mask_name, mask->mask_name + kMaskNameBytes, record->saved_mask_name);
    if (layer_mask != nullptr)
        record->saved_mask_flag = layer_mask->layer_mask_enabled;
    return record;
}

} // namespace

namespace channel_list {

MaskAttributes attributes_of(const MaskRecord* mask)
{
    MaskAttributes attributes;
    attributes.color = mask->mask_color;
    attributes.opacity = mask->mask_opacity;
    attributes.view_masked = mask->viewMasked;
    std::copy(mask->mask_name, mask->mask_name + kMaskNameBytes, attributes.name);
    return attributes;
}

void apply_mask_attributes(DocumentRecord* document, MaskRecord* mask, const MaskAttributes& attributes)
{
    (void)open_attributes_step(document, mask, nullptr);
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
    (void)open_attributes_step(document, mask, mask);
    mask->mask_color = color;
    mask->mask_opacity = opacity;
    set_picture_changed(&document->changed, &kPictureChanged);
}

} // namespace channel_list
