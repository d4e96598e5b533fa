// Kinds 33 to 39: user masks added and deleted, mask attributes, layer masks
// added and deleted, and a layer mask made from a floater's transparency.
//
// Kinds 33 and 34 are one another's opposite: the record keeps the owner
// (target), the mask (mask_record) and the neighbour it follows in the
// owner's list (mask_neighbour); while the mask is out of the list the record
// owns it (kept_mask). Kinds 36 and 37 likewise exchange the floater's
// layer_mask with saved_layer_mask, which the record owns while set. Kind 39
// also keeps the floater's previous layer mask; the transparency it took is
// the new mask's values, so undoing gives each pixel t = 255 - m back and
// redoing makes the floater opaque again.
#include "raster/undo/undo_kinds_internal.h"

#include <utility>
#include <vector>

#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/group_collapse.h"
#include "layers/mask_records.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"

namespace {

void after_mask_change(UndoRecord& record)
{
    if (record.document != nullptr)
        set_picture_changed(&record.document->changed, &kPictureChanged);
    rebuild_channel_list();
    set_mask_view_flags();
}

void after_layer_mask_change(UndoRecord& record, FloaterRecord* layer)
{
    discard_floater_rendering(layer);
    if (record.document != nullptr)
        picture_invalidate_rect(record.document, layer->bounds);
    after_mask_change(record);
    update_ui_for_current_floater(1);
}

// Kind 33 (the mask is in its owner's list) and 34 (the record holds it).
UndoSwapResult swap_mask_membership(UndoRecord& record)
{
    auto* mask = static_cast<MaskRecord*>(record.mask_record);
    if (mask == nullptr)
        return kUndoSwapDone;
    if (record.kept_mask == nullptr) {
        record.mask_neighbour = mask->previous;
        list_unlink(mask);
        record.kept_mask = mask;
    } else {
        list_insert_after(static_cast<CircularList*>(record.mask_neighbour), mask);
        record.kept_mask = nullptr;
    }
    after_mask_change(record);
    return kUndoSwapDone;
}

// Kind 35: the attributes the dialog or the script changed.
UndoSwapResult swap_mask_attributes(UndoRecord& record)
{
    if (auto* layer_mask = static_cast<LayerMaskRecord*>(record.attr_layer_mask)) {
        std::swap(layer_mask->mask_opacity, reinterpret_cast<uint16_t&>(record.saved_mask_display));
        std::swap(layer_mask->mask_color, record.saved_mask_colour);
        std::swap(layer_mask->layer_mask_enabled, record.saved_mask_flag);
    } else if (auto* mask = static_cast<MaskRecord*>(record.attr_mask)) {
        std::swap(mask->viewMasked, record.saved_mask_polarity);
        std::swap(mask->mask_opacity, reinterpret_cast<uint16_t&>(record.saved_mask_display));
        std::swap(mask->mask_color, record.saved_mask_colour);
        std::swap(mask->mask_name, record.saved_mask_name);
    }
    after_mask_change(record);
    return kUndoSwapDone;
}

// Kinds 36 and 37.
UndoSwapResult swap_layer_mask(UndoRecord& record)
{
    FloaterRecord* layer = record.layer;
    if (layer == nullptr)
        return kUndoSwapDone;
    std::swap(layer->layer_mask, record.saved_layer_mask);
    after_layer_mask_change(record, layer);
    return kUndoSwapDone;
}

// The floater's transparency over its bounds: from its layer mask (t = 255 - m,
// `restore`) or made opaque wherever it is not clear.
bool rewrite_transparency(FloaterRecord& layer, bool restore)
{
    auto* mask = static_cast<LayerMaskRecord*>(layer.layer_mask);
    const OktRect bounds = layer.bounds;
    const int32_t width = int32_t(bounds.right) - bounds.left;
    if (mask == nullptr || width <= 0)
        return true;
    const OktRect mask_bounds = mask->GetBounds();
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    std::vector<uint8_t> values(static_cast<size_t>(width));
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
        const auto ly = int16_t(y - layer.v), lx = int16_t(bounds.left - layer.h);
        if (!tile_grid_get_row_clipped(&layer.color_plane, ly, lx, int16_t(width), pixels.data()))
            return false;
        if (restore && !tile_grid_get_byte_row(&mask->mask_pixels, int16_t(y - mask_bounds.top),
                                               int16_t(bounds.left - mask_bounds.left), int16_t(width),
                                               values.data(), 0))
            return false;
        for (int32_t i = 0; i < width; ++i) {
            uint32_t& pixel = pixels[size_t(i)];
            if (restore)
                pixel = (pixel & 0x00FFFFFFu) | (uint32_t(255 - values[size_t(i)]) << 24);
            else if ((pixel >> 24) != 255)
                pixel &= 0x00FFFFFFu;
        }
        if (!tile_grid_put_row(&layer.color_plane, ly, lx, int16_t(width), pixels.data()))
            return false;
    }
    return true;
}

// Kind 39 (undo: the pixels take their transparency back from the mask, then
// the previous mask returns) and 38 (redo: the mask returns, then the
// floater is made opaque).
UndoSwapResult swap_mask_from_transparency(UndoRecord& record)
{
    FloaterRecord* layer = record.layer;
    if (layer == nullptr)
        return kUndoSwapDone;
    const bool undoing = record.kind == UNDO_MASK_FROM_ALPHA;
    if (undoing && !rewrite_transparency(*layer, true))
        return kUndoSwapFailed;
    std::swap(layer->layer_mask, record.saved_layer_mask);
    if (!undoing && !rewrite_transparency(*layer, false)) {
        std::swap(layer->layer_mask, record.saved_layer_mask);
        return kUndoSwapFailed;
    }
    after_layer_mask_change(record, layer);
    return kUndoSwapDone;
}

} // namespace

UndoSwapResult undo_swap_mask_step(UndoRecord& record)
{
    switch (record.kind) {
    case UNDO_MASK_ADDED:
    case UNDO_MASK_REMOVED:
        return swap_mask_membership(record);
    case UNDO_MASK_ATTRIBUTES:
        return swap_mask_attributes(record);
    case UNDO_LAYER_MASK_ADDED:
    case UNDO_LAYER_MASK_REMOVED:
        return swap_layer_mask(record);
    default:
        return swap_mask_from_transparency(record);
    }
}

namespace {

UndoRecord* open_mask_step(DocumentRecord* document, int16_t kind, int16_t label)
{
    if (document == nullptr || !undo_begin(document, kind, label))
        return nullptr;
    return undo_record_of(document->undo_list.next);
}

} // namespace

bool undo_begin_mask_added(DocumentRecord* document, FloaterRecord* owner, MaskRecord* mask, int16_t label)
{
    UndoRecord* record = open_mask_step(document, UNDO_MASK_ADDED, label);
    if (record == nullptr)
        return false;
    record->target = owner;
    record->mask_record = mask;
    return true;
}

bool undo_begin_mask_removed(DocumentRecord* document, FloaterRecord* owner, MaskRecord* mask, int16_t label)
{
    UndoRecord* record = open_mask_step(document, UNDO_MASK_REMOVED, label);
    if (record == nullptr)
        return false;
    record->target = owner;
    record->mask_record = mask;
    record->mask_neighbour = mask->previous;
    list_unlink(mask);
    record->kept_mask = mask;
    return true;
}

bool undo_begin_layer_mask_step(DocumentRecord* document, int16_t kind, FloaterRecord* floater,
                                LayerMaskRecord* kept, int16_t label)
{
    UndoRecord* record = open_mask_step(document, kind, label);
    if (record == nullptr)
        return false;
    record->layer = floater;
    record->saved_layer_mask = kept;
    return true;
}
