// media/watercolor_layer.cpp: the water-colour layer's tables, scratch rows,
// creation and rendering.
#include "media/watercolor_layer.h"
#include "media/watercolor_layer_internal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "layers/floater_attribute_commands.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "layers/layer_rows.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

int16_t g_watercolor_density_table[kWaterColorDensityEntries];
uint8_t g_watercolor_color_table[kWaterColorColorEntries];
WaterColorRows g_watercolor_rows;
namespace {
// The colour table widened, each channel's entry in its place in a pixel,
// for the 2047 indexes two clamped channels can sum to.
uint32_t g_watercolor_red32[2048], g_watercolor_green32[2048], g_watercolor_blue32[2048];
} // namespace

namespace {

constexpr uint32_t kWclTransparentWhite = 0xFFFFFFFFu;
constexpr int16_t kWclWaterColorNameList = 631;
constexpr int16_t kWclWaterColorNameItem = 1;
constexpr int16_t kWclWaterColorCompositeMethod = 1;
constexpr int16_t kWclUndoLabelNewWaterColorLayer = 307;

bool wcl_g_tables_built = false;

void wcl_free_rows()
{
    OktDisposePtr(g_watercolor_rows.bytes);
    OktDisposePtr(g_watercolor_rows.words);
    OktDisposePtr(g_watercolor_rows.words2);
    OktDisposePtr(g_watercolor_rows.floats);
    g_watercolor_rows = WaterColorRows{};
}

// The rectangle (0, 0, height, width) of a layer.
OktRect wcl_whole_layer_rect(const FloaterRecord* layer)
{
    return OktRect{0, 0, layer->height, layer->width};
}

// The record with the head every new pixel layer gets, its colour plane and
// its three wet planes over height x width, or null (alert 11) with nothing
// left allocated. Not linked anywhere.
WaterColorLayer* wcl_allocate_layer(int16_t height, int16_t width)
{
    if (height <= 0 || width <= 0)
        return nullptr;
    void* memory = OktNewPtrClear(int32_t(sizeof(WaterColorLayer)));
    if (memory == nullptr) {
        alert_message(kAlertOutOfMemory);
        return nullptr;
    }
    auto* layer = new (memory) WaterColorLayer{};
    layer->type = kFloaterWaterColor;
    // layer_init_image frees the record itself when the colour plane fails.
    if (layer_init_image(layer, height, width, kWclTransparentWhite) == nullptr) {
        alert_message(kAlertOutOfMemory);
        return nullptr;
    }
    const bool planes =
        tile_grid_init(&layer->third_plane, layer, width, height, 0, kElementRgb10, 1, 0.0, 0.0) &&
        tile_grid_init(&layer->fourth_plane, layer, width, height, 0, kElementRgb10, 1, 0.0, 0.0) &&
        tile_grid_init(&layer->second_plane, layer, width, height, 0, kElementFloat, 1, 0.0, 0.0);
    if (!planes) {
        free_floater(layer);
        alert_message(kAlertOutOfMemory);
        return nullptr;
    }
    layer->depth = 1;
    layer->changed = 1;
    layer->opacity = 0xFFFF;
    layer->composite_method = kWclWaterColorCompositeMethod;
    layer->mask_in_use = 1;
    layer->is_document = 0;
    // Whole tiles: the planes cover rows x 240 by columns x 240 pixels.
    layer->height = int16_t(layer->color_plane.rows * kTileSide);
    layer->width = int16_t(layer->color_plane.columns * kTileSide);
    layer->water_color_dry = 1;
    layer->water_color_wet_rect = OktRect{};
    return layer;
}

void wcl_name_layer(DocumentRecord* document, FloaterRecord* layer)
{
    uint8_t pattern[256] = {};
    OktGetIndString(pattern, kWclWaterColorNameList, kWclWaterColorNameItem);
    uint8_t name[256] = {};
    if (make_unique_floater_name(document, pattern, name) != 0)
        return;
    const uint8_t length = std::min<uint8_t>(name[0], uint8_t(sizeof layer->name - 1));
    layer->name[0] = length;
    std::copy(name + 1, name + 1 + length, layer->name + 1);
}

// Renders `part` (layer coordinates) through the scratch rows.
void wcl_render_rows(FloaterRecord* layer, const OktRect& part)
{
    const auto count = int16_t(part.right - part.left);
    uint32_t* dry = g_watercolor_rows.words;
    uint32_t* wet = g_watercolor_rows.words2;
    // The float row's memory, as 32-bit words, takes the colours.
    auto* colours = reinterpret_cast<uint32_t*>(g_watercolor_rows.floats);
    for (int16_t y = part.top; y < part.bottom; ++y) {
        (void)tile_grid_get_row(&layer->third_plane, y, part.left, count, dry);
        (void)tile_grid_get_row(&layer->fourth_plane, y, part.left, count, wet);
        watercolor_render_row(colours, dry, wet, count);
        (void)tile_grid_put_row(&layer->color_plane, y, part.left, count, colours);
    }
}

// Holds a tile's slot in memory while others are fetched.
class WclTileLock {
  public:
    explicit WclTileLock(TileSlotHandle tile)
    {
        if (tile == nullptr)
            return;
        slot_ = tile_slot_of(tile);
        was_locked_ = slot_->flags & SLOT_LOCKED;
        slot_->flags |= SLOT_LOCKED;
    }
    ~WclTileLock()
    {
        if (slot_ != nullptr)
            slot_->flags = (slot_->flags & ~SLOT_LOCKED) | was_locked_;
    }
    WclTileLock(const WclTileLock&) = delete;
    WclTileLock& operator=(const WclTileLock&) = delete;
    const uint32_t* data() const { return slot_ != nullptr ? slot_->data : nullptr; }

  private:
    TileSlot* slot_ = nullptr;
    uint32_t was_locked_ = 0;
};

// A pigment tile's elements, or null with `*value` its one value when the
// cell is uniform (no slot is taken for it); false when it cannot be had.
bool wcl_pigment_source(TileGrid* grid, int16_t column, int16_t row, TileSlotHandle* tile, uint32_t* value)
{
    const TileCell& cell = grid->cells[int32_t(row) * grid->columns + column];
    *tile = nullptr;
    if ((cell.flags & (CELL_UNIFORM | CELL_SHARED)) == CELL_UNIFORM) {
        *value = cell.value;
        return true;
    }
    *tile = tile_grid_get_tile(grid, column, row, 0, 0);
    return *tile != nullptr;
}

// Renders `part` of tile (column, row) in the tiles themselves; false when
// a tile cannot be had (nothing written then).
bool wcl_render_tile(FloaterRecord* layer, int16_t column, int16_t row, const OktRect& part)
{
    TileGrid* planes[] = {&layer->third_plane, &layer->fourth_plane, &layer->color_plane};
    for (const TileGrid* grid : planes)
        if (column >= grid->columns || row >= grid->rows)
            return false;
    TileSlotHandle dry_tile = nullptr, wet_tile = nullptr;
    uint32_t dry_value = 0, wet_value = 0;
    if (!wcl_pigment_source(&layer->third_plane, column, row, &dry_tile, &dry_value))
        return false;
    const WclTileLock dry_lock(dry_tile);
    if (!wcl_pigment_source(&layer->fourth_plane, column, row, &wet_tile, &wet_value))
        return false;
    const WclTileLock wet_lock(wet_tile);
    const bool whole = part.top == row * kTileSide && part.left == column * kTileSide &&
                       part.bottom == (row + 1) * kTileSide && part.right == (column + 1) * kTileSide;
    const TileSlotHandle colour_tile = tile_grid_get_tile(&layer->color_plane, column, row, 1, whole ? 1 : 0);
    if (colour_tile == nullptr)
        return false;
    uint32_t* out = tile_slot_of(colour_tile)->data;
    const uint32_t* dry = dry_lock.data();
    const uint32_t* wet = wet_lock.data();
    // A uniform pigment plane reads as a row of its one value.
    uint32_t dry_row[kTileSide], wet_row[kTileSide];
    if (dry == nullptr)
        std::fill(std::begin(dry_row), std::end(dry_row), dry_value);
    if (wet == nullptr)
        std::fill(std::begin(wet_row), std::end(wet_row), wet_value);
    const int32_t x0 = part.left - column * kTileSide, n = part.right - part.left;
    for (int32_t y = part.top - row * kTileSide; y < part.bottom - row * kTileSide; ++y) {
        const int32_t line = y * kTileSide + x0;
        watercolor_render_row(out + line, dry != nullptr ? dry + line : dry_row + x0,
                              wet != nullptr ? wet + line : wet_row + x0, n);
    }
    return true;
}

} // namespace

// ---- the row kernel ---------------------------------------------------------------

void watercolor_render_row(uint32_t* __restrict out, const uint32_t* __restrict dry,
                           const uint32_t* __restrict wet, int32_t n)
{
    // The channels' colours already in their places: one load and an or each.
    const uint32_t* red = g_watercolor_red32;
    const uint32_t* green = g_watercolor_green32;
    const uint32_t* blue = g_watercolor_blue32;
    constexpr uint32_t kOuter = 0x3FF003FFu; // the red and the blue channel
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t d = dry[i], w = wet[i];
        // Red and blue summed in one add: each sum (at most 2046) keeps to
        // its 11 bits, red's from bit 20 and blue's from bit 0.
        const uint32_t outer = (d & kOuter) + (w & kOuter);
        const uint32_t pixel =
            red[outer >> 20] | green[pigment_green(d) + pigment_green(w)] | blue[outer & 0x7FF];
        // Pure white (and only it) carries into bit 24: it becomes transparent.
        out[i] = pixel | (0u - ((pixel + 1) >> 24)) << 24;
    }
}

// ---- tables and rows -------------------------------------------------------------

bool watercolor_tables_init()
{
    if (wcl_g_tables_built)
        return true;
    g_watercolor_density_table[0] = 1024;
    for (int v = 1; v < kWaterColorDensityEntries; ++v)
        g_watercolor_density_table[v] =
            int16_t(std::trunc(-std::log10(double(v) * 0.00392156862745098) * 341.3333333333333 + 0.5));
    for (int i = 0; i < kWaterColorColorEntries; ++i) {
        const double light = 255.0 * std::pow(10.0, -double(i) * 0.0029296875);
        g_watercolor_color_table[i] = uint8_t(std::trunc(std::clamp(light, 0.0, 255.0) + 0.5));
    }
    for (int i = 0; i < 2048; ++i) {
        g_watercolor_blue32[i] = g_watercolor_color_table[i];
        g_watercolor_green32[i] = uint32_t(g_watercolor_color_table[i]) << 8;
        g_watercolor_red32[i] = uint32_t(g_watercolor_color_table[i]) << 16;
    }
    wcl_g_tables_built = true;
    return true;
}

bool watercolor_rows_alloc(int16_t width)
{
    if (g_watercolor_rows.capacity >= width)
        return true;
    wcl_free_rows();
    const auto bytes = int32_t(width);
    const auto words = int32_t(width) * 4;
    WaterColorRows rows;
    rows.bytes = reinterpret_cast<uint8_t*>(OktNewPtr(bytes));
    rows.words = reinterpret_cast<uint32_t*>(OktNewPtr(words));
    rows.words2 = reinterpret_cast<uint32_t*>(OktNewPtr(words));
    rows.floats = reinterpret_cast<float*>(OktNewPtr(words));
    g_watercolor_rows = rows;
    if (rows.bytes == nullptr || rows.words == nullptr || rows.words2 == nullptr || rows.floats == nullptr) {
        wcl_free_rows();
        alert_message(kAlertOutOfMemory);
        return false;
    }
    g_watercolor_rows.capacity = width;
    return true;
}

bool watercolor_rows_reset(const FloaterRecord* layer)
{
    if (layer == nullptr || !watercolor_rows_alloc(layer->width) || !watercolor_tables_init())
        return false;
    const auto n = size_t(g_watercolor_rows.capacity);
    std::fill_n(g_watercolor_rows.floats, n, 0.0f);
    std::fill_n(g_watercolor_rows.words, n, 0u);
    std::fill_n(g_watercolor_rows.words2, n, 0xFFFFFFFFu);
    return true;
}

// ---- layers --------------------------------------------------------------------

bool watercolor_layer_is_wet(const FloaterRecord* layer)
{
    return is_watercolor_layer(layer) && layer->water_color_dry == 0;
}

WaterColorLayer* watercolor_layer_new(DocumentRecord* document)
{
    if (document == nullptr)
        return nullptr;
    if (document->brush_creator_canvas != 0)
        if (FloaterRecord* found = find_first_wet_layer(document, kFloaterWaterColor))
            return static_cast<WaterColorLayer*>(found);
    OktRect bounds{0, 0, document->height, document->width};
    bounds.top = int16_t(bounds.top - kWaterColorMargin);
    bounds.left = int16_t(bounds.left - kWaterColorMargin);
    bounds.bottom = int16_t(bounds.bottom + kWaterColorMargin);
    bounds.right = int16_t(bounds.right + kWaterColorMargin);
    WaterColorLayer* layer =
        wcl_allocate_layer(int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left));
    if (layer == nullptr)
        return nullptr;
    layer->bounds = bounds;
    layer->h = int16_t(-kWaterColorMargin);
    layer->v = int16_t(-kWaterColorMargin);
    layer->content_h = kWaterColorMargin;
    layer->content_v = kWaterColorMargin;
    layer->has_margin = 1;
    if (!watercolor_rows_reset(layer)) {
        free_floater(layer);
        return nullptr;
    }
    // Linked and noted for undo only now that every plane exists, so a
    // failure above leaves neither the tree nor the undo list holding it.
    wcl_name_layer(document, layer);
    list_insert_after(document->floaters.previous, layer);
    if (undo_begin_objects(kWclUndoLabelNewWaterColorLayer) != nullptr) {
        (void)undo_note_object_added(layer, nullptr);
        undo_close_step();
    }
    return layer;
}

WaterColorLayer* watercolor_layer_new_for_rect(DocumentRecord* document, const OktRect* rect)
{
    OktRect bounds;
    if (rect != nullptr)
        bounds = *rect;
    else if (document != nullptr)
        bounds = document->bounds;
    else
        return nullptr;
    WaterColorLayer* layer =
        wcl_allocate_layer(int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left));
    if (layer == nullptr)
        return nullptr;
    layer->bounds = bounds;
    layer->h = bounds.left;
    layer->v = bounds.top;
    layer->content_h = 0;
    layer->content_v = 0;
    return layer;
}

void watercolor_layer_create(int16_t flag)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    WaterColorLayer* layer = watercolor_layer_new(document);
    if (layer == nullptr)
        return;
    if (document->window != nullptr)
        OktSetPort(document->window);
    update_ui_for_current_floater(1);
    select_floater(document, layer, 1, 0, flag == 0 ? 1 : 0);
    update_dynamic_floaters_above(document, layer);
    document->changed = 1;
    update_menus();
    record_token(kTokenCreateNewWaterColorLayer);
}

// ---- rendering -------------------------------------------------------------------

bool watercolor_render_rect(FloaterRecord* layer, const OktRect* rect, uint8_t save_undo)
{
    if (layer == nullptr || !watercolor_rows_alloc(layer->width) || !watercolor_tables_init())
        return false;
    const OktRect whole = wcl_whole_layer_rect(layer);
    if (save_undo != 0) {
        OktRect wet = layer->water_color_wet_rect;
        if (OktSectRect(&wet, &whole, &wet))
            watercolor_save_plane_under(layer, wet, kWaterColorSaveColor);
    }
    OktRect area = layer->bounds;
    if (rect != nullptr) {
        area = *rect;
    } else {
        area.top = int16_t(area.top - layer->v);
        area.bottom = int16_t(area.bottom - layer->v);
        area.left = int16_t(area.left - layer->h);
        area.right = int16_t(area.right - layer->h);
    }
    if (!OktSectRect(&area, &whole, &area))
        return true;
    // A tile at a time, straight in the tiles' memory; a tile that cannot be
    // had goes through the rows instead.
    for (int16_t row = int16_t(area.top / kTileSide); row * kTileSide < area.bottom; ++row)
        for (int16_t column = int16_t(area.left / kTileSide); column * kTileSide < area.right; ++column) {
            OktRect part{int16_t(row * kTileSide), int16_t(column * kTileSide),
                         int16_t((row + 1) * kTileSide), int16_t((column + 1) * kTileSide)};
            if (!OktSectRect(&part, &area, &part))
                continue;
            if (!wcl_render_tile(layer, column, row, part))
                wcl_render_rows(layer, part);
        }
    // Paint that flowed beyond the layer's bounds must show: the bounds take
    // the area in, to be narrowed to the content when next recomputed.
    OktOffsetRect(&area, layer->h, layer->v);
    if (OktEmptyRect(&layer->bounds))
        layer->bounds = area;
    else
        OktUnionRect(&layer->bounds, &area, &layer->bounds);
    layer->bounds_dirty = 1;
    return true;
}
