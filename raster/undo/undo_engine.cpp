// Opening undo steps: the common part, the pixel openers on the canvas and on
// layers, the object step and the full layer copy.
#include "raster/undo/undo_engine.h"

#include <cstring>
#include <initializer_list>

#include "brush/stroke_state.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/swap_file.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kKindPixels = 1;
constexpr int16_t kKindObjects = 30;

// Gives up a step whose opening failed.
void abandon(UndoRecord* record)
{
    undo_record_free(&record->link);
}

// Steps 1 to 4 of every opener: the newest step of the document's undo list,
// holding the redo list set aside, or null when undo is off or no record can
// be had.
UndoRecord* open_record(DocumentRecord* document, int16_t kind, int16_t label)
{
    undo_close_step();
    if (document == nullptr || document->undo_off)
        return nullptr;
    if (!list_is_empty(&document->undo_list))
        undo_record_keep(undo_record_of(document->undo_list.next));
    // The redo steps go only once this step is kept; with the pool full the
    // farthest of them makes room, not the oldest step to undo.
    if (undo_pool_free_count() == 0 && !list_is_empty(&document->redo_list))
        redo_record_free(document->redo_list.previous);
    UndoRecord* record = undo_record_alloc();
    if (record == nullptr)
        return nullptr;
    record->kind = kind;
    record->label = label;
    undo_record_stamp(record);
    record->document = document;
    list_insert_after(&document->undo_list, &record->link);
    undo_record_set_aside_redo(record, document);
    for (CircularList* list : {&record->kept_layers, &record->order_entries, &record->layer_entries,
                               &record->object_entries, &record->shape_entries, &record->attribute_entries,
                               &record->tile_entries, &record->tile_colour_entries})
        list_init(list);
    return record;
}

// Snapshot grids of the source's planes for a pixel step (colour always;
// with `mask` only the colour grid, which then stands for the mask plane).
bool make_snapshots(UndoRecord* record, FloaterRecord* source, int16_t height, int16_t width, uint8_t mask)
{
    record->building = 1;
    // A mask channel's step keeps the mask's plane, in its own elements.
    const TileGrid* mask_plane = mask ? mask_record_plane(record->mask_record) : nullptr;
    bool made =
        mask_plane != nullptr
            ? tile_grid_init_like(&record->colour_snapshot, record, int16_t(mask_plane->columns * kTileSide),
                                  int16_t(mask_plane->rows * kTileSide), mask_plane)
            : tile_grid_init_like(&record->colour_snapshot, record, width, height, &source->color_plane);
    const struct {
        bool wanted;
        const TileGrid* live;
        TileGrid* snapshot;
        uint8_t* keeps;
    } planes[] = {
        {!mask, &source->second_plane, &record->plane2_snapshot, &record->keeps_plane2},
        {!mask, &source->third_plane, &record->plane3_snapshot, &record->keeps_plane3},
        {!mask && record->mask_record == nullptr, &source->fourth_plane, &record->plane4_snapshot,
         &record->keeps_plane4},
    };
    for (const auto& plane : planes) {
        if (!made || !plane.wanted || !plane.live->valid)
            continue;
        made = tile_grid_init_like(plane.snapshot, record, width, height, plane.live);
        *plane.keeps = made ? 1 : 0;
    }
    record->building = 0;
    return made;
}

// The step keeps the channel's mask instead of its target's planes; a
// layer mask with the place of its values in its grid.
void keep_channel_mask(UndoRecord* record, const ChannelNode* node)
{
    record->mask_record = node->mask;
    if (node->kind != kChannelKindLayerMask)
        return;
    const auto* mask = static_cast<const LayerMaskRecord*>(node->mask);
    record->keeps_layer_mask = 1;
    record->mask_shift_h = mask->grid_shift_h;
    record->mask_shift_v = mask->grid_shift_v;
}

void finish_pixel_step(UndoRecord* record, DocumentRecord* document, FloaterRecord* target, uint8_t mask)
{
    record->copy_on_write = swap_file_is_open() ? 1 : 0;
    record->document = document;
    record->target = target;
    record->saved_bounds = target->bounds;
    record->selection_step = mask;
    record->stroke_point[0] = g_last_stroke_point[0];
    record->stroke_point[1] = g_last_stroke_point[1];
}

OktRect whole(const FloaterRecord* record)
{
    return OktRect{0, 0, record->height, record->width};
}

bool is_raster_layer(const FloaterRecord* layer)
{
    return layer->type == kFloaterImage || layer->type == kFloaterWaterColor ||
           layer->type == kFloaterLiquidInk;
}

} // namespace

bool undo_begin(DocumentRecord* document, int16_t kind, int16_t label)
{
    UndoRecord* record = open_record(document, kind, label);
    if (record == nullptr)
        return false;
    if (undo_kind_has_pixels(record)) {
        record->building = 1;
        const bool made = tile_grid_init_like(&record->colour_snapshot, record, document->width,
                                              document->height, &document->color_plane);
        record->building = 0;
        if (!made) {
            abandon(record);
            return false;
        }
    }
    record->copy_on_write = swap_file_is_open() ? 1 : 0;
    record->target = document;
    record->saved_bounds = document->bounds;
    undo_text_hook(record, 0);
    return true;
}

bool undo_begin_canvas(DocumentRecord* document, uint8_t mask, int16_t label, void* channel)
{
    UndoRecord* record = open_record(document, kKindPixels, label);
    if (record == nullptr)
        return false;
    // A mask step keeps the tiles of the channel's mask (the one given, else
    // the current one): a document mask, or a layer mask on its own rectangle.
    const auto* node =
        static_cast<const ChannelNode*>(channel != nullptr ? channel : get_current_channel(document));
    if (mask && node != nullptr && node->mask != nullptr &&
        (node->kind == kChannelKindDocumentMask || node->kind == kChannelKindLayerMask))
        keep_channel_mask(record, node);
    if (!make_snapshots(record, document, document->height, document->width, mask)) {
        abandon(record);
        return false;
    }
    finish_pixel_step(record, document, document, mask);
    return true;
}

bool undo_begin_layer(DocumentRecord* document, FloaterRecord* layer, uint8_t mask, int16_t label,
                      void* channel)
{
    if (layer == nullptr) {
        undo_close_step();
        return false;
    }
    UndoRecord* record = open_record(document, kKindPixels, label);
    if (record == nullptr)
        return false;
    layer->changed = 0;
    // A mask channel of this layer (its own mask or its layer mask) is kept
    // in the step instead of the colour plane.
    const auto* node =
        static_cast<const ChannelNode*>(channel != nullptr ? channel : get_current_channel(document));
    if (mask && node != nullptr && node->mask != nullptr && node->owner == layer &&
        (node->kind == kChannelKindFloaterMask ||
         (node->kind == kChannelKindLayerMask && node->mask == layer->layer_mask)))
        keep_channel_mask(record, node);
    if (!make_snapshots(record, layer, layer->height, layer->width, mask)) {
        abandon(record);
        return false;
    }
    finish_pixel_step(record, document, layer, mask);
    record->saved_height = layer->height;
    record->saved_width = layer->width;
    record->saved_content_h = layer->content_h;
    record->saved_content_v = layer->content_v;
    record->saved_origin_h = layer->h;
    record->saved_origin_v = layer->v;
    record->is_layer = 1;
    return true;
}

bool undo_keep_mask_view(FloaterRecord* layer)
{
    UndoRecord* record = undo_newest_record();
    if (record == nullptr || record->kind != kKindPixels || record->target != layer ||
        layer == record->document)
        return false;
    record->keeps_mask_view = 1;
    record->saved_view_2 = layer->mask_in_use;
    record->saved_view_1 = layer->mask_inverted;
    return true;
}

bool undo_save_canvas_area(DocumentRecord* document, const OktRect* rect, uint8_t mask)
{
    return undo_save_area(document, document, rect ? *rect : whole(document), mask);
}

bool undo_begin_canvas_area(DocumentRecord* document, const OktRect* rect, int16_t label)
{
    return undo_begin_canvas_area_ex(document, rect, 0, label);
}

bool undo_begin_canvas_area_ex(DocumentRecord* document, const OktRect* rect, uint8_t mask, int16_t label)
{
    if (!undo_begin_canvas(document, mask, label, nullptr))
        return false;
    if (undo_save_canvas_area(document, rect, mask))
        return true;
    // A range that could not be saved leaves no half step behind.
    abandon(undo_record_of(document->undo_list.next));
    return false;
}

bool undo_begin_layer_area(DocumentRecord* document, const OktRect* rect, int16_t label)
{
    return undo_begin_layer_area_ex(document, rect, 0, label);
}

bool undo_begin_layer_area_ex(DocumentRecord* document, const OktRect* rect, uint8_t mask, int16_t label)
{
    FloaterRecord* layer = document ? document->current_floater : nullptr;
    if (layer == nullptr || !is_raster_layer(layer))
        return false;
    if (!undo_begin_layer(document, layer, mask, label, nullptr))
        return false;
    if (undo_save_area(document, layer, rect ? *rect : whole(layer), mask))
        return true;
    abandon(undo_record_of(document->undo_list.next));
    return false;
}

UndoRecord* undo_begin_objects(int16_t label)
{
    DocumentRecord* document = g_front_document;
    if (!undo_begin(document, kKindObjects, label))
        return nullptr;
    UndoRecord* record = undo_record_of(document->undo_list.next);
    record->document = document;
    record->neighbour = document->current_floater;
    return record;
}

bool undo_begin_floater_attributes(FloaterRecord* floater, int16_t dh, int16_t dv, int16_t label)
{
    if (floater == nullptr || !undo_begin(g_front_document, UNDO_LAYER_ATTRIBUTES, label))
        return false;
    UndoRecord* record = undo_record_of(g_front_document->undo_list.next);
    record->neighbour = floater;
    record->saved_width = dh;
    record->saved_height = dv;
    record->saved_view_2 = floater->mask_in_use;
    record->saved_view_1 = floater->mask_inverted;
    // The name and the link text go back whole; a floater without link text
    // gets an empty one back, so a link added by the change can be taken back.
    record->saved_name = reinterpret_cast<uint8_t*>(OktNewPtrClear(int32_t(sizeof floater->name)));
    record->saved_link = reinterpret_cast<uint8_t*>(OktNewPtrClear(kFloaterTextBytes));
    if (record->saved_name == nullptr || record->saved_link == nullptr) {
        abandon(record);
        return false;
    }
    std::memcpy(record->saved_name, floater->name, sizeof floater->name);
    if (floater->link_text != nullptr)
        std::memcpy(record->saved_link, floater->link_text, kFloaterTextBytes);
    return true;
}

bool undo_begin_floater_setting(FloaterRecord* floater, int16_t kind, int16_t label)
{
    if (floater == nullptr || kind < UNDO_MASK_VIEW || kind > UNDO_METHODS ||
        !undo_begin(g_front_document, kind, label))
        return false;
    UndoRecord* record = undo_record_of(g_front_document->undo_list.next);
    record->neighbour = floater;
    switch (kind) {
    case UNDO_MASK_VIEW:
        record->saved_a = floater->mask_inverted;
        record->saved_b = floater->mask_in_use;
        break;
    case UNDO_OPACITY:
        record->saved_a = int16_t(floater->opacity);
        break;
    case UNDO_FEATHER:
        record->saved_value = floater->feather_amount;
        break;
    default:
        record->saved_a = floater->composite_method;
        record->saved_b = floater->depth_method;
        break;
    }
    return true;
}

bool undo_begin_layer_copy(DocumentRecord* document, FloaterRecord* layer, int16_t label)
{
    if (layer == nullptr || !undo_begin(document, UNDO_LAYER_MASK_APPLIED, label))
        return false;
    UndoRecord* record = undo_record_of(document->undo_list.next);
    record->layer = layer;
    const TileGrid& plane = layer->color_plane;
    const int16_t width = int16_t(plane.columns * kTileSide);
    const int16_t height = int16_t(plane.rows * kTileSide);
    uint32_t* row = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(width) * 4));
    bool copied = row != nullptr && tile_grid_init_like(&record->layer_copy, record, width, height, &plane);
    for (int16_t y = 0; copied && y < height; ++y)
        copied = tile_grid_get_row(&layer->color_plane, y, 0, width, row) &&
                 tile_grid_put_row(&record->layer_copy, y, 0, width, row);
    OktDisposePtr(row);
    if (!copied) {
        abandon(record);
        return false;
    }
    // Only now: giving the step up frees the mask it holds, and the layer
    // still holds this one until the command takes it away.
    record->saved_layer_mask = layer->layer_mask;
    return true;
}
