// media/watercolor_layer_ops.cpp: the whole-layer operations of a water-colour
// layer (dry, wet again, lift the canvas), its conversion into an image
// layer, the saving of its planes for undo and its layers-palette icon.
#include <algorithm>

#include "brush/stroke_state.h"
#include "brush/tile_driver.h"
#include "brush/variant_record.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/layers_list.h"
#include "layers/selection_state.h"
#include "materials/paper_grain.h"
#include "media/watercolor_layer.h"
#include "palettes/palette_obj.h"
#include "palettes/thumbnail.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture_changed.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

constexpr uint32_t kWclopsPreserveTransparencyFlag = 0x40000;
constexpr int16_t kWclopsUndoLabelWaterColorStep = 1;
constexpr int16_t kWclopsUndoLabelLiftCanvas = 41;
constexpr uint32_t kWclopsCanvasWhite = 0x00FFFFFFu;
constexpr float kWclopsWetGrainUnit = 0.003921569f;

// Set while one of the whole-layer commands has its own undo step open: the
// plane saver then saves into it as a stroke's saver saves into the stroke's.
uint8_t wclops_g_watercolor_step_open = 0;
// The icon drawn last in the layers palette; -1 before the first.
int16_t wclops_g_watercolor_icon_drawn = -1;

struct wclops_CommandStep {
    explicit wclops_CommandStep(bool opened) : opened_(opened)
    {
        wclops_g_watercolor_step_open = opened ? 1 : 0;
    }
    ~wclops_CommandStep()
    {
        wclops_g_watercolor_step_open = 0;
        if (opened_)
            undo_close_step();
    }
    wclops_CommandStep(const wclops_CommandStep&) = delete;
    wclops_CommandStep& operator=(const wclops_CommandStep&) = delete;

  private:
    bool opened_;
};

OktRect wclops_layer_rect(const FloaterRecord* layer)
{
    return OktRect{0, 0, layer->height, layer->width};
}

// The front document's current layer when it is a water-colour layer that
// may be painted (not carrying the preserve-transparency flag), else null.
FloaterRecord* wclops_paintable_current_layer(DocumentRecord* document)
{
    if (document == nullptr)
        return nullptr;
    FloaterRecord* layer = document->current_floater;
    if (!is_watercolor_layer(layer) || (layer->flags & kWclopsPreserveTransparencyFlag) != 0)
        return nullptr;
    return layer;
}

// The save flag of a tile: set while a stroke's or one of these commands'
// undo step is open, unless the front document keeps no undo.
uint8_t wclops_step_save_flag()
{
    const DocumentRecord* front = front_document();
    if (front != nullptr && front->undo_off != 0)
        return 0;
    return stroke_undo_snapshot != 0 || wclops_g_watercolor_step_open != 0 ? 1 : 0;
}

TileGrid* wclops_plane_grid(FloaterRecord* layer, int16_t plane)
{
    switch (plane) {
    case kWaterColorSaveColor:
        return &layer->color_plane;
    case kWaterColorSaveWater:
        return &layer->second_plane;
    case kWaterColorSaveWetPigment:
        return &layer->fourth_plane;
    case kWaterColorSaveDryPigment:
        return &layer->third_plane;
    default:
        return nullptr;
    }
}

// The document area (0, 0) to (height, width) of the layer's own size, in
// layer coordinates: the rectangle the whole-layer commands cover.
OktRect wclops_document_area_of(const FloaterRecord* layer)
{
    return OktRect{int16_t(-layer->v), int16_t(-layer->h), int16_t(layer->height - layer->v),
                   int16_t(layer->width - layer->h)};
}

} // namespace

// ---- undo ------------------------------------------------------------------------

void watercolor_save_plane_for_undo(const TileVisitRequest& request, const TileVisit& visit)
{
    if (request.user == nullptr || visit.main_grid == nullptr)
        return;
    const int16_t plane = *static_cast<const int16_t*>(request.user);
    UndoRecord* record = undo_newest_record();
    // A newest step about another picture is not this tile's to save into.
    const bool ours = record != nullptr && record->target == request.picture;
    const uint8_t flag = ours ? wclops_step_save_flag() : 0;
    switch (plane) {
    case kWaterColorSaveColor:
        undo_save_tile_before_write(visit.main_grid, visit.column, visit.row, flag, nullptr);
        return;
    case kWaterColorSaveWater:
        if (record != nullptr && undo_keeps_plane2(record))
            undo_save_tile_before_write(visit.main_grid, visit.column, visit.row, flag,
                                        &record->plane2_snapshot);
        return;
    case kWaterColorSaveWetPigment:
        if (flag != 0 && undo_keeps_plane4(record))
            undo_save_tile_before_write(visit.main_grid, visit.column, visit.row, 1,
                                        &record->plane4_snapshot);
        return;
    case kWaterColorSaveDryPigment:
        if (flag != 0 && undo_keeps_plane3(record))
            undo_save_tile_before_write(visit.main_grid, visit.column, visit.row, 1,
                                        &record->plane3_snapshot);
        return;
    default:
        return;
    }
}

void watercolor_save_plane_under(FloaterRecord* layer, const OktRect& rect, int16_t plane)
{
    if (layer == nullptr)
        return;
    TileGrid* grid = wclops_plane_grid(layer, plane);
    OktRect area = rect;
    const OktRect whole = wclops_layer_rect(layer);
    if (grid == nullptr || !grid->valid || !OktSectRect(&area, &whole, &area))
        return;
    const TileVisitRequest request{layer, kTileModeColor, &area, nullptr, const_cast<int16_t*>(&plane)};
    const int16_t last_row =
        std::min<int16_t>(int16_t((area.bottom - 1) / kTileSide), int16_t(grid->rows - 1));
    const int16_t last_column =
        std::min<int16_t>(int16_t((area.right - 1) / kTileSide), int16_t(grid->columns - 1));
    for (int16_t row = int16_t(area.top / kTileSide); row <= last_row; ++row)
        for (int16_t column = int16_t(area.left / kTileSide); column <= last_column; ++column) {
            TileVisit visit;
            visit.main_grid = grid;
            visit.main_cell = &grid->cells[row * grid->columns + column];
            visit.column = column;
            visit.row = row;
            visit.tile_left = int16_t(column * kTileSide);
            visit.tile_top = int16_t(row * kTileSide);
            visit.tile_width = kTileSide;
            visit.tile_height = kTileSide;
            watercolor_save_plane_for_undo(request, visit);
        }
}

// ---- dry, wet, lift ------------------------------------------------------------------

void watercolor_dry_layer()
{
    DocumentRecord* document = front_document();
    FloaterRecord* layer = wclops_paintable_current_layer(document);
    if (layer == nullptr || !watercolor_rows_alloc(layer->width))
        return;
    const int16_t width = layer->width;
    std::fill_n(g_watercolor_rows.words, size_t(g_watercolor_rows.capacity), 0u);
    // The whole layer, margin included: no water may stay behind anywhere
    // once the layer is marked dry.
    const OktRect all = wclops_layer_rect(layer);
    {
        const wclops_CommandStep step(
            undo_begin_layer(document, layer, 0, kWclopsUndoLabelWaterColorStep, nullptr));
        watercolor_save_plane_under(layer, all, kWaterColorSaveWetPigment);
        watercolor_save_plane_under(layer, all, kWaterColorSaveDryPigment);
        watercolor_save_plane_under(layer, all, kWaterColorSaveWater);
        uint32_t* dry = g_watercolor_rows.words;
        uint32_t* wet = g_watercolor_rows.words2;
        float* water = g_watercolor_rows.floats;
        auto* water_words = reinterpret_cast<uint32_t*>(water);
        for (int16_t y = 0; y < layer->height; ++y) {
            (void)tile_grid_get_row(&layer->second_plane, y, 0, width, water_words);
            (void)tile_grid_get_row(&layer->third_plane, y, 0, width, dry);
            (void)tile_grid_get_row(&layer->fourth_plane, y, 0, width, wet);
            bool changed = false;
            for (int16_t i = 0; i < width; ++i) {
                if (water[i] == 0.0f)
                    continue;
                dry[i] = pigment_add(dry[i], wet[i]);
                wet[i] = 0;
                water[i] = 0.0f;
                changed = true;
            }
            if (!changed)
                continue;
            (void)tile_grid_put_row(&layer->second_plane, y, 0, width, water_words);
            (void)tile_grid_put_row(&layer->third_plane, y, 0, width, dry);
            (void)tile_grid_put_row(&layer->fourth_plane, y, 0, width, wet);
        }
        layer->water_color_wet_rect = all;
        layer->water_color_dry = 0;
        (void)watercolor_render_rect(layer, &all, 1);
    }
    layer->water_color_dry = 1;
    update_dynamic_floaters_above(document, layer);
    // The picture is not as it was saved, and the layer's thumbnail is stale.
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    record_token(kTokenDryWaterColorLayer);
}

void watercolor_wet_entire_layer()
{
    DocumentRecord* document = front_document();
    FloaterRecord* layer = wclops_paintable_current_layer(document);
    if (layer == nullptr || !watercolor_rows_alloc(layer->width))
        return;
    auto* grain = reinterpret_cast<uint8_t*>(OktNewPtrClear(layer->width));
    if (grain == nullptr) {
        alert_message(kAlertOutOfMemory);
        return;
    }
    std::fill_n(g_watercolor_rows.words, size_t(g_watercolor_rows.capacity), 0u);
    OktRect area = wclops_document_area_of(layer);
    const OktRect whole = wclops_layer_rect(layer);
    const bool any = OktSectRect(&area, &whole, &area);
    {
        const wclops_CommandStep step(
            undo_begin_layer(document, layer, 0, kWclopsUndoLabelWaterColorStep, nullptr));
        if (any) {
            watercolor_save_plane_under(layer, area, kWaterColorSaveWetPigment);
            watercolor_save_plane_under(layer, area, kWaterColorSaveDryPigment);
            watercolor_save_plane_under(layer, area, kWaterColorSaveWater);
            const uint32_t* zero = g_watercolor_rows.words;
            uint32_t* dry = g_watercolor_rows.words2;
            float* water = g_watercolor_rows.floats;
            const auto count = int16_t(area.right - area.left);
            const float wetness = current_variant.wetness;
            for (int16_t y = area.top; y < area.bottom; ++y) {
                (void)tile_grid_get_row(&layer->third_plane, y, area.left, count, dry);
                (void)tile_grid_put_row(&layer->fourth_plane, y, area.left, count, dry);
                // The grain of the document pixel under each layer pixel.
                get_paper_grain_row(int16_t(y + layer->v), int16_t(area.left + layer->h), count, grain);
                for (int16_t i = 0; i < count; ++i)
                    water[i] = dry[i] != 0 ? float(grain[i]) * kWclopsWetGrainUnit * wetness : 0.0f;
                (void)tile_grid_put_row(&layer->second_plane, y, area.left, count,
                                        reinterpret_cast<const uint32_t*>(water));
                (void)tile_grid_put_row(&layer->third_plane, y, area.left, count, zero);
            }
        }
        OktDisposePtr(grain);
        layer->water_color_wet_rect = any ? area : OktRect{};
        layer->water_color_dry = 0;
        (void)watercolor_render_rect(layer, any ? &area : nullptr, 1);
    }
    update_dynamic_floaters_above(document, layer);
    // The picture is not as it was saved, and the layer's thumbnail is stale.
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    record_token(kTokenWetEntireWaterColorLayer);
}

void watercolor_load_background(uint8_t with_undo)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    FloaterRecord* layer = wclops_paintable_current_layer(document);
    if (layer == nullptr) {
        watercolor_layer_create(0);
        layer = wclops_paintable_current_layer(document);
        if (layer == nullptr)
            return;
    }
    if (!watercolor_rows_alloc(std::max(document->width, layer->width)) || !watercolor_tables_init())
        return;
    // The canvas pixels the layer covers, in document coordinates.
    OktRect lifted{layer->v, layer->h, int16_t(layer->v + layer->height), int16_t(layer->h + layer->width)};
    const OktRect canvas_rect{0, 0, document->height, document->width};
    if (OktSectRect(&lifted, &canvas_rect, &lifted)) {
        const OktRect in_layer{int16_t(lifted.top - layer->v), int16_t(lifted.left - layer->h),
                               int16_t(lifted.bottom - layer->v), int16_t(lifted.right - layer->h)};
        const auto count = int16_t(lifted.right - lifted.left);
        uint32_t* canvas = g_watercolor_rows.words;
        uint32_t* dry = g_watercolor_rows.words2;
        {
            // The layer's pigment gets a step of its own, so that undo
            // gives back the layer as well as the canvas.
            const wclops_CommandStep step(
                with_undo != 0 && undo_begin_layer(document, layer, 0, kWclopsUndoLabelLiftCanvas, nullptr));
            if (with_undo != 0) {
                watercolor_save_plane_under(layer, in_layer, kWaterColorSaveDryPigment);
                watercolor_save_plane_under(layer, wclops_layer_rect(layer), kWaterColorSaveColor);
            }
            const int16_t* density = g_watercolor_density_table;
            for (int16_t y = lifted.top; y < lifted.bottom; ++y) {
                (void)tile_grid_get_row(&document->color_plane, y, lifted.left, count, canvas);
                const auto ly = int16_t(y - layer->v);
                (void)tile_grid_get_row(&layer->third_plane, ly, in_layer.left, count, dry);
                for (int16_t i = 0; i < count; ++i) {
                    const uint32_t c = canvas[i], d = dry[i];
                    dry[i] = pack_pigment10(int32_t(pigment_red(d)) + density[(c >> 16) & 0xFF],
                                            int32_t(pigment_green(d)) + density[(c >> 8) & 0xFF],
                                            int32_t(pigment_blue(d)) + density[c & 0xFF]);
                }
                (void)tile_grid_put_row(&layer->third_plane, ly, in_layer.left, count, dry);
            }
        }
        // Only the canvas the layer took its colours from turns white, so
        // nothing outside the layer is lost.
        const bool canvas_step =
            with_undo != 0 && undo_begin_canvas_area(document, &lifted, kWclopsUndoLabelLiftCanvas);
        for (int16_t y = lifted.top; y < lifted.bottom; ++y) {
            (void)tile_grid_get_row(&document->color_plane, y, lifted.left, count, canvas);
            for (int16_t i = 0; i < count; ++i)
                canvas[i] = (canvas[i] & 0xFF000000u) | kWclopsCanvasWhite;
            (void)tile_grid_put_row(&document->color_plane, y, lifted.left, count, canvas);
        }
        if (canvas_step)
            undo_close_step();
        // The layer is current, so marking the picture changed leaves the
        // canvas row's thumbnail as it was: it is stale now.
        if (document->thumbnail_cache != nullptr)
            document->thumbnail_cache->Invalidate(document);
    }
    layer_update_bounds(layer, 0);
    layer_trim_current(layer);
    (void)watercolor_render_rect(layer, nullptr, 0);
    update_dynamic_floaters_above(document, layer);
    // The picture is not as it was saved, and the layer's thumbnail is stale.
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    if (with_undo != 0)
        record_token(kTokenLoadBackgroundIntoWaterColorLayer);
}

// ---- conversion ----------------------------------------------------------------------

bool watercolor_layer_convert(FloaterRecord* layer)
{
    if (!is_watercolor_layer(layer))
        return false;
    DocumentRecord* document = front_document();
    // For a moment the record reads as an image layer with only its colour
    // plane, which is what the copy takes.
    const uint8_t water = layer->second_plane.valid, dry = layer->third_plane.valid,
                  wet = layer->fourth_plane.valid;
    layer->type = kFloaterImage;
    layer->second_plane.valid = layer->third_plane.valid = layer->fourth_plane.valid = 0;
    FloaterRecord* copy = duplicate_floater(layer, nullptr);
    layer->type = kFloaterWaterColor;
    layer->second_plane.valid = water;
    layer->third_plane.valid = dry;
    layer->fourth_plane.valid = wet;
    if (copy == nullptr)
        return false;
    layer->selected = 0;
    CircularList* predecessor = layer->previous;
    const bool was_current = document != nullptr && document->current_floater == layer;
    const bool kept = undo_note_object_deleted(layer, nullptr);
    if (!kept)
        list_unlink(layer);
    list_insert_after(predecessor, copy);
    (void)undo_note_object_added(copy, nullptr);
    if (document != nullptr) {
        update_dynamic_floaters_above(document, copy);
        if (was_current)
            set_current_floater(document, copy);
    }
    // Without an undo record nothing else holds the layer.
    if (!kept)
        free_floater(layer);
    rebuild_channel_list();
    refresh_layers_palette();
    update_menus();
    return true;
}

// ---- layers palette icon --------------------------------------------------------------

void watercolor_layer_update_icon(FloaterRecord* layer)
{
    if (!is_watercolor_layer(layer))
        return;
    palette_obj* area = find_bound_object_kind20(kLayersListState);
    if (area == nullptr || layers_list_control() == nullptr)
        return;
    OktWindowRecord* window = area->OwnerWindow();
    if (window == nullptr || !window->visible)
        return;
    const int16_t icon =
        layer->water_color_dry != 0
            ? kWaterColorIconDry
            : int16_t(kWaterColorIconWetFirst + int16_t(OktTickCount() % kWaterColorIconWetCount));
    if (icon == wclops_g_watercolor_icon_drawn)
        return;
    const int16_t row = row_of_floater(layer);
    if (row < 0)
        return;
    OktRect rect = area->bounds;
    --rect.right;
    --rect.bottom;
    draw_layer_row_thumbnail(window, rect, icon, row);
    wclops_g_watercolor_icon_drawn = icon;
}
