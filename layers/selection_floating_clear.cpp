// layers/selection_floating_clear.cpp: clearing the selected pixels of the
// canvas or of a floater, and colouring or making opaque the current
// floater's pixels. Every routine clips its rectangle to the layer first and
// works a row at a time.
#include "layers/selection_floating.h"

#include <algorithm>
#include <bit>

#include "brush/stroke_driver_services.h"
#include "layers/channel_list.h"
#include "layers/floater_lifecycle.h"
#include "layers/mask_records.h"
#include "layers/selection_floating_internal.h"
#include "media/liquid_ink_layer.h"
#include "media/watercolor_layer.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/loop_services.h"
#include "shell/progress.h"

using namespace selection_floating;

namespace {

constexpr uint32_t kMaskBits = 0xFF000000u;
constexpr uint32_t kColourBits = 0x00FFFFFFu;

uint32_t mask_of(uint32_t pixel)
{
    return pixel >> 24;
}

uint32_t with_mask(uint32_t pixel, uint32_t mask)
{
    return (pixel & kColourBits) | (mask << 24);
}

// The watch cursor, and with `with_progress` a report titled by string 47
// that the row loop advances; a cancel request does not stop a clearing.
class ClearProgress {
  public:
    ClearProgress(uint8_t with_progress, int32_t rows) : shown_(with_progress != 0), rows_(rows)
    {
        OktSetCursor(OktGetCursor(kOktWatchCursor));
        if (!shown_)
            return;
        uint8_t title[256];
        OktGetIndString(title, 1, kClearProgressTitle);
        progress_begin(title);
    }
    ~ClearProgress()
    {
        if (shown_)
            progress_end();
    }
    ClearProgress(const ClearProgress&) = delete;
    ClearProgress& operator=(const ClearProgress&) = delete;

    void row_done(int32_t index) const
    {
        if (shown_)
            (void)progress_update(uint16_t(std::min<int32_t>(((index + 1) << 16) / rows_, 0xFFFF)), 0);
    }

  private:
    bool shown_;
    int32_t rows_;
};

// The canvas mask bytes under row y (layer coordinates) of the layer: the
// canvas's own top bytes for the document, those under the floater otherwise.
bool canvas_under_row(FloaterRecord* layer, int16_t y, int16_t left, int16_t count, const uint32_t* own,
                      uint32_t* out)
{
    if (layer->is_document) {
        std::copy_n(own, count, out);
        return true;
    }
    return read_canvas_under(g_front_document, int16_t(y + layer->v), int16_t(left + layer->h), count, out);
}

// Through the canvas mask on a floater: unselected pixels stay, fully
// selected or fully transparent ones become the fill, partly selected ones
// take a transparency between their own and the fill's.
void clear_floater_row_through_mask(uint32_t* row, const uint32_t* canvas, int16_t count, uint32_t fill)
{
    const int32_t fill_mask = int32_t(mask_of(fill));
    for (int16_t i = 0; i < count; ++i) {
        const uint32_t m = mask_of(canvas[i]);
        if (m == 0 || mask_of(row[i]) == 255)
            row[i] = fill;
        else if (m != 255)
            row[i] = with_mask(
                row[i],
                uint32_t(fill_mask + (((int32_t(mask_of(row[i])) - fill_mask) * int32_t(m) + 0x80) >> 8)));
    }
}

// Through the canvas's own mask bytes: selected pixels become the fill,
// partly selected ones are mixed toward it.
void clear_canvas_row_through_mask(uint32_t* row, int16_t count, uint32_t fill)
{
    for (int16_t i = 0; i < count; ++i) {
        const uint32_t m = mask_of(row[i]);
        if (m == 0)
            row[i] = fill;
        else if (m != 255)
            row[i] = mix_pixels_dithered(row[i], fill, 0xFFFFu - m * 257u);
    }
}

// The depth plane follows the colour: selected values become the plane's
// fill, partly selected ones move toward it.
void clear_depth_row(FloaterRecord* layer, int16_t y, int16_t left, int16_t count, const uint32_t* canvas,
                     uint32_t* depths)
{
    TileGrid* plane = &layer->third_plane;
    if (!tile_grid_get_row(plane, y, left, count, depths))
        return;
    for (int16_t i = 0; i < count; ++i) {
        const uint32_t m = mask_of(canvas[i]);
        if (m == 0)
            depths[i] = plane->fill;
        else if (m != 255)
            depths[i] = move_depth(depths[i], plane->fill, depths[i], m);
    }
    (void)tile_grid_put_row(plane, y, left, count, depths);
}

// The wet planes of water-colour and liquid-ink layers follow the canvas
// mask byte m by their element type: each 10-bit colour value is scaled by
// m / 256; a water-colour layer's floats by m / 255, a liquid-ink layer's
// move toward -0.5 (no ink) as far as they are selected.
uint32_t cleared_rgb10(uint32_t value, uint32_t m)
{
    if (m == 0)
        return 0;
    uint32_t out = 0;
    for (int shift = 0; shift <= 20; shift += 10)
        out |= ((((value >> shift) & 0x3FFu) * m) >> 8) << shift;
    return out;
}

uint32_t cleared_float(uint32_t value, uint32_t m, bool liquid_ink)
{
    const float v = std::bit_cast<float>(value);
    if (liquid_ink)
        return std::bit_cast<uint32_t>(m == 0 ? -0.5f : v + (1.0f - float(m) / 255.0f) * (-0.5f - v));
    return std::bit_cast<uint32_t>(m == 0 ? 0.0f : v * (float(m) * (1.0f / 255.0f)));
}

void clear_wet_row(FloaterRecord* layer, int16_t y, int16_t left, int16_t count, const uint32_t* canvas,
                   uint32_t* values)
{
    const bool liquid_ink = layer->type == kFloaterLiquidInk;
    for (TileGrid* plane : {&layer->second_plane, &layer->third_plane, &layer->fourth_plane}) {
        const bool rgb10 = plane->element_type == kElementRgb10;
        if (!plane->valid || (!rgb10 && plane->element_type != kElementFloat) ||
            !tile_grid_get_row(plane, y, left, count, values))
            continue;
        for (int16_t i = 0; i < count; ++i) {
            const uint32_t m = mask_of(canvas[i]);
            if (m != 255)
                values[i] = rgb10 ? cleared_rgb10(values[i], m) : cleared_float(values[i], m, liquid_ink);
        }
        (void)tile_grid_put_row(plane, y, left, count, values);
    }
}

bool is_wet_layer(const FloaterRecord* layer)
{
    return layer->type == kFloaterWaterColor || layer->type == kFloaterLiquidInk;
}

// Where the canvas mask byte m selects a pixel (m below 255) that is not
// already fully empty (h below 255): m = 0 empties it, else it is at least
// as empty as the pixel is selected.
uint32_t emptied(uint32_t h, uint32_t m)
{
    if (m == 255 || h == 255)
        return h;
    return m == 0 ? 255 : std::max(h, 255 - m);
}

// Runs `edit` over the rows of `rect` (the current floater's coordinates; its
// bounds when null) of the current floater's colour plane.
template <class Edit> void edit_current_floater_rows(DocumentRecord* document, const OktRect* rect, Edit edit)
{
    FloaterRecord* floater = document != nullptr ? document->current_floater : nullptr;
    if (floater == nullptr)
        return;
    OktRect area = rect != nullptr ? *rect : floater->bounds;
    if (rect == nullptr)
        OktOffsetRect(&area, int16_t(-floater->h), int16_t(-floater->v));
    if (!clip_to_layer(floater, &area))
        return;
    const int16_t count = int16_t(area.right - area.left);
    RowBuffer<uint32_t> row(count);
    if (!row) {
        (void)alert_message(kAlertOutOfMemory);
        return;
    }
    for (int16_t y = area.top; y < area.bottom; ++y) {
        if (!tile_grid_get_row(&floater->color_plane, y, area.left, count, row.get()))
            continue;
        for (int16_t i = 0; i < count; ++i)
            row.get()[i] = edit(row.get()[i]);
        (void)tile_grid_put_row(&floater->color_plane, y, area.left, count, row.get());
    }
}

} // namespace

namespace selection_floating {

bool clip_to_layer(const FloaterRecord* layer, OktRect* rect)
{
    const OktRect whole{0, 0, layer->height, layer->width};
    return OktSectRect(rect, &whole, rect);
}

bool read_canvas_under(DocumentRecord* document, int16_t y, int16_t x, int16_t count, uint32_t* out)
{
    std::fill_n(out, count, kMaskBits);
    if (document == nullptr || y < 0 || y >= document->height)
        return true;
    const int32_t from = std::max<int32_t>(x, 0);
    const int32_t to = std::min<int32_t>(int32_t(x) + count, document->width);
    if (from >= to)
        return true;
    return tile_grid_get_row(&document->color_plane, y, int16_t(from), int16_t(to - from), out + (from - x));
}

} // namespace selection_floating

void clear_canvas_area(FloaterRecord* layer, OktRect rect, uint32_t fill, uint8_t through_canvas_mask,
                       uint8_t with_progress)
{
    if (layer == nullptr || !clip_to_layer(layer, &rect))
        return;
    const int16_t count = int16_t(rect.right - rect.left);
    RowBuffer<uint32_t> rows(3 * int32_t(count));
    if (!rows)
        return;
    uint32_t* row = rows.get();
    uint32_t* canvas = row + count;
    uint32_t* scratch = canvas + count;
    const bool wet = is_wet_layer(layer);
    const bool depth = !wet && layer->third_plane.valid != 0;
    const ClearProgress progress(with_progress, rect.bottom - rect.top);
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        if (!tile_grid_get_row(&layer->color_plane, y, rect.left, count, row) ||
            !canvas_under_row(layer, y, rect.left, count, row, canvas))
            continue;
        if (through_canvas_mask && !layer->is_document) {
            clear_floater_row_through_mask(row, canvas, count, fill);
        } else if (through_canvas_mask) {
            clear_canvas_row_through_mask(row, count, fill);
        } else {
            std::copy_n(row, count, scratch);
            std::fill_n(row, count, fill);
            (void)layer_blend_row_with_canvas(layer, y, rect.left, count, row, scratch, 0);
        }
        (void)tile_grid_put_row(&layer->color_plane, y, rect.left, count, row);
        if (wet)
            clear_wet_row(layer, y, rect.left, count, canvas, scratch);
        else if (depth)
            clear_depth_row(layer, y, rect.left, count, canvas, scratch);
        progress.row_done(y - rect.top);
    }
    if (layer->type == kFloaterWaterColor)
        (void)watercolor_render_rect(layer, &rect, 0);
    else if (layer->type == kFloaterLiquidInk)
        (void)liquid_ink_render(layer, &rect);
}

void clear_selected_area_in_floater(FloaterRecord* floater, OktRect rect, uint8_t with_progress)
{
    if (floater == nullptr || !clip_to_layer(floater, &rect))
        return;
    const int16_t count = int16_t(rect.right - rect.left);
    RowBuffer<uint32_t> rows(2 * int32_t(count));
    if (!rows) {
        (void)alert_message(kAlertOutOfMemory);
        return;
    }
    uint32_t* row = rows.get();
    uint32_t* canvas = row + count;
    const ClearProgress progress(with_progress, rect.bottom - rect.top);
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        if (!tile_grid_get_row(&floater->color_plane, y, rect.left, count, row) ||
            !canvas_under_row(floater, y, rect.left, count, row, canvas))
            continue;
        for (int16_t i = 0; i < count; ++i)
            row[i] = with_mask(row[i], emptied(mask_of(row[i]), mask_of(canvas[i])));
        (void)tile_grid_put_row(&floater->color_plane, y, rect.left, count, row);
        progress.row_done(y - rect.top);
    }
}

void delete_channel_selection(ChannelNode* channel, OktRect rect, uint8_t with_progress)
{
    DocumentRecord* document = g_front_document;
    auto* mask = channel != nullptr ? static_cast<MaskRecord*>(channel->mask) : nullptr;
    if (mask == nullptr || document == nullptr || !clip_to_layer(document, &rect))
        return;
    const int16_t count = int16_t(rect.right - rect.left);
    RowBuffer<uint32_t> rows(2 * int32_t(count));
    if (!rows)
        return;
    uint32_t* values = rows.get();
    uint32_t* canvas = values + count;
    const ClearProgress progress(with_progress, rect.bottom - rect.top);
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        if (!read_canvas_under(document, y, rect.left, count, canvas))
            continue;
        mask_read_row_to_lane(mask, y, rect.left, count, values, 0);
        for (int16_t i = 0; i < count; ++i)
            values[i] = emptied(values[i] & 0xFFu, mask_of(canvas[i]));
        mask_write_row_from_lane(mask, y, rect.left, count, values, 0);
        progress.row_done(y - rect.top);
    }
}

void fill_floater_colour(DocumentRecord* document, const OktRect* rect, uint32_t color)
{
    edit_current_floater_rows(
        document, rect, [color](uint32_t pixel) { return (pixel & kMaskBits) | (color & kColourBits); });
}

void clear_floater_mask_bytes(DocumentRecord* document, const OktRect* rect)
{
    edit_current_floater_rows(document, rect, [](uint32_t pixel) { return pixel & kColourBits; });
}
