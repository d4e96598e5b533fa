// layers/magic_wand_apply.cpp: laying a pending wand selection into the
// canvas mask: marking the pixels with the seed fill engine (the colour-cube
// test) or by sweeping the rows, writing their weights into the mask bytes
// and softening the edges.
#include "layers/magic_wand.h"

#include <algorithm>
#include <cstring>

#include "layers/channel_list.h"
#include "layers/color_cube.h"
#include "layers/fill_engine.h"
#include "layers/magic_wand_internal.h"
#include "layers/marquee_services.h"
#include "layers/selection_commands.h"
#include "layers/selection_marquee.h"
#include "platform/okt_cursors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/raster_sampling.h"
#include "raster/selection_services.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/vector/selection_display.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"

namespace {

constexpr int16_t kWandBusyCursor = 4;
constexpr int32_t kWandSmoothRadius = 3;
constexpr uint32_t kMaskBits = 0xFF000000u;

void set_apply_cursor(int16_t id)
{
    if (const OktCursor* cursor = OktGetCursor(id))
        OktSetCursor(cursor);
}

OktRect whole_of(const FloaterRecord* record)
{
    return OktRect{0, 0, record->height, record->width};
}

OktRect clipped(const OktRect& rect, const OktRect& within)
{
    OktRect inside{};
    if (!OktSectRect(&rect, &within, &inside))
        return OktRect{};
    return inside;
}

bool is_layer_target()
{
    return fill_state.fill_target != fill_state.fill_document;
}

uint8_t top_of(uint32_t pixel)
{
    return uint8_t(pixel >> 24);
}

uint32_t with_top(uint32_t pixel, uint8_t top)
{
    return (pixel & 0x00FFFFFFu) | (uint32_t(top) << 24);
}

// A colour as the wand weighs it: a layer's over white, the canvas as it is.
uint32_t as_tested(uint32_t pixel, bool layer)
{
    return layer && fill_state.over_white_mode ? pixel_over_white(pixel) : pixel;
}

// The mask byte a weighed pixel leaves: a new or added selection keeps what
// was selected already, a subtraction keeps what was unselected already.
uint8_t combined_mask_byte(int16_t mode, uint8_t old_byte, uint8_t weight)
{
    if (mode == kWandModeSubtract)
        return std::max(old_byte, weight);
    return std::min(old_byte, uint8_t(255 - weight));
}

uint8_t weight_of(uint32_t pixel)
{
    return top_of(wand_pixel_weight(pixel, kWandModeSubtract));
}

bool mask_bit(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// The next run of marked bits of the row at or after x, before `end`:
// false when there is none.
bool next_marked_run(const uint8_t* row, int32_t end, int32_t* x, int32_t* run_end)
{
    int32_t at = *x;
    while (at < end && !mask_bit(row, at)) {
        if ((at & 7) == 0 && row[at >> 3] == 0)
            at += 8;
        else
            ++at;
    }
    if (at >= end)
        return false;
    int32_t stop = at;
    while (stop < end && mask_bit(row, stop))
        ++stop;
    *x = at;
    *run_end = stop;
    return true;
}

// Every mask byte of the canvas unselected: a new selection replaces what
// an earlier one left, also outside the pixels it marks.
void drop_old_mask_bytes(DocumentRecord* document)
{
    const int32_t width = document->width;
    auto* row = reinterpret_cast<uint32_t*>(OktNewPtr(width * int32_t(sizeof(uint32_t))));
    if (row == nullptr)
        return;
    std::fill(row, row + width, kMaskBits);
    for (int16_t y = 0; y < document->height; ++y)
        (void)tile_grid_put_row_mask(&document->color_plane, y, 0, int16_t(width), row);
    OktDisposePtr(row);
}

// Writes the weights of one marked run of the canvas (document coordinates):
// `colors` holds the run's colours as the wand weighs them.
void write_run(DocumentRecord* document, int16_t y, int16_t x, int16_t count, const uint32_t* colors,
               uint32_t* canvas)
{
    if (!tile_grid_get_row(&document->color_plane, y, x, count, canvas))
        return;
    for (int16_t i = 0; i < count; ++i)
        canvas[i] =
            with_top(canvas[i], combined_mask_byte(magic_wand.mode, top_of(canvas[i]), weight_of(colors[i])));
    (void)tile_grid_put_row_mask(&document->color_plane, y, x, count, canvas);
}

// The pixel whose colour the smoothing re-weighs at document (x, y): the
// target's, as the wand weighed it.
uint32_t smoothing_color(DocumentRecord* document, uint32_t canvas_pixel, int32_t x, int32_t y)
{
    FloaterRecord* target = fill_state.fill_target;
    if (target == nullptr || target == document)
        return canvas_pixel;
    const int32_t lx = x - target->h, ly = y - target->v;
    if (!wand_point_in(target, lx, ly))
        return canvas_pixel;
    return as_tested(layer_get_color_pixel(target, int16_t(lx), int16_t(ly)), true);
}

// Reads canvas row y of [left, left + width) into row[1 .. width], the end
// pixels repeated at 0 and width + 1.
bool read_padded_row(DocumentRecord* document, int16_t y, int16_t left, int16_t width, uint32_t* row)
{
    if (!tile_grid_get_row(&document->color_plane, y, left, width, row + 1))
        return false;
    row[0] = row[1];
    row[width + 1] = row[width];
    return true;
}

} // namespace

uint8_t wand_smoothed_byte(const uint8_t diagonal[4], const uint8_t side[4], uint8_t recomputed)
{
    int32_t diagonal_sum = 0, side_sum = 0;
    for (int i = 0; i < 4; ++i) {
        diagonal_sum += diagonal[i];
        side_sum += side[i];
    }
    return uint8_t((11 * diagonal_sum + 15 * side_sum + 24 * int32_t(recomputed)) / 128);
}

void wand_mark_matching()
{
    FloaterRecord* target = fill_state.fill_target;
    const OktRect bounds = fill_state.fill_bounds;
    const int32_t width = bounds.right - bounds.left;
    if (target == nullptr || fill_state.fill_mask == nullptr || width <= 0 || bounds.bottom <= bounds.top)
        return;
    auto* row = reinterpret_cast<uint32_t*>(OktNewPtr(width * int32_t(sizeof(uint32_t))));
    if (row == nullptr)
        return;
    const bool layer = is_layer_target();
    for (int16_t y = bounds.top; y < bounds.bottom; ++y) {
        if (!tile_grid_get_row(&target->color_plane, y, bounds.left, int16_t(width), row))
            continue;
        uint8_t* mask = fill_state.fill_mask + size_t(y) * size_t(fill_state.fill_mask_row_bytes);
        for (int32_t i = 0; i < width; ++i) {
            if (!wand_color_in_cube(as_tested(row[i], layer)))
                continue;
            const int32_t x = bounds.left + i;
            mask[x >> 3] = uint8_t(mask[x >> 3] | (0x80 >> (x & 7)));
        }
    }
    OktDisposePtr(row);
}

void wand_write_selection()
{
    DocumentRecord* document = fill_state.fill_document;
    FloaterRecord* target = fill_state.fill_target;
    if (document == nullptr || target == nullptr || fill_state.fill_mask == nullptr)
        return;
    const int32_t width = document->width;
    auto* rows = reinterpret_cast<uint32_t*>(OktNewPtr(2 * width * int32_t(sizeof(uint32_t))));
    if (rows == nullptr)
        return;
    uint32_t* colors = rows;
    uint32_t* canvas = rows + width;
    const bool layer = is_layer_target();
    const OktRect bounds = fill_state.fill_bounds;
    for (int16_t y = bounds.top; y < bounds.bottom; ++y) {
        const int32_t doc_y = layer ? y + target->v : y;
        if (doc_y < 0 || doc_y >= document->height)
            continue;
        const uint8_t* mask = fill_state.fill_mask + size_t(y) * size_t(fill_state.fill_mask_row_bytes);
        int32_t x = bounds.left, end = 0;
        while (next_marked_run(mask, bounds.right, &x, &end)) {
            // The run in document coordinates, cut to the canvas.
            const int32_t offset = layer ? target->h : 0;
            const int32_t first = std::max<int32_t>(x + offset, 0);
            const int32_t last = std::min<int32_t>(end + offset, width);
            if (first < last) {
                const auto count = int16_t(last - first);
                const bool read = tile_grid_get_row(layer ? &target->color_plane : &document->color_plane, y,
                                                    int16_t(first - offset), count, colors);
                if (read) {
                    for (int16_t i = 0; i < count; ++i)
                        colors[i] = as_tested(colors[i], layer);
                    write_run(document, int16_t(doc_y), int16_t(first), count, colors, canvas);
                }
            }
            x = end;
        }
    }
    OktDisposePtr(rows);
}

void wand_smooth_edges(OktRect rect)
{
    DocumentRecord* document = fill_state.fill_document;
    if (document == nullptr)
        return;
    set_apply_cursor(kWandBusyCursor);
    wand_build_weight_cube();
    rect = clipped(rect, whole_of(document));
    const int32_t width = rect.right - rect.left;
    if (!wand_cube_valid || wand_weight_cube == nullptr || width <= 0 || rect.bottom <= rect.top) {
        OktInitCursor();
        return;
    }
    color_cube_blur(wand_weight_cube, kWandSmoothRadius);
    const int32_t padded = width + 2;
    auto* block = reinterpret_cast<uint32_t*>(OktNewPtr(4 * padded * int32_t(sizeof(uint32_t))));
    if (block == nullptr) {
        wand_cube_valid = 0;
        OktInitCursor();
        return;
    }
    uint32_t* above = block;
    uint32_t* current = block + padded;
    uint32_t* below = block + 2 * padded;
    uint32_t* out = block + 3 * padded;
    const auto w16 = int16_t(width);
    bool ok = read_padded_row(document, rect.top, rect.left, w16, current);
    if (ok)
        std::memcpy(above, current, size_t(padded) * sizeof(uint32_t));
    for (int16_t y = rect.top; ok && y < rect.bottom; ++y) {
        // Neighbours come from the rows as they were before this pass.
        if (y + 1 < rect.bottom)
            ok = read_padded_row(document, int16_t(y + 1), rect.left, w16, below);
        else
            std::memcpy(below, current, size_t(padded) * sizeof(uint32_t));
        if (!ok)
            break;
        for (int32_t i = 1; i <= width; ++i) {
            out[i] = current[i];
            const uint8_t top = top_of(current[i]);
            const uint8_t diagonal[4] = {top_of(above[i - 1]), top_of(above[i + 1]), top_of(below[i - 1]),
                                         top_of(below[i + 1])};
            const uint8_t side[4] = {top_of(above[i]), top_of(below[i]), top_of(current[i - 1]),
                                     top_of(current[i + 1])};
            const bool next_to_unselected =
                std::find(std::begin(diagonal), std::end(diagonal), 255) != std::end(diagonal) ||
                std::find(std::begin(side), std::end(side), 255) != std::end(side);
            if (top == 255 || !next_to_unselected)
                continue;
            const uint32_t color = smoothing_color(document, current[i], rect.left + i - 1, y);
            const uint8_t recomputed = top_of(wand_pixel_weight(color, magic_wand.mode));
            out[i] = with_top(current[i], wand_smoothed_byte(diagonal, side, recomputed));
        }
        (void)tile_grid_put_row_mask(&document->color_plane, y, rect.left, w16, out + 1);
        std::swap(above, current);
        std::swap(current, below);
    }
    OktDisposePtr(block);
    picture_invalidate_rect(document, rect);
    // The blur changed the cube: the next test builds it again.
    wand_cube_valid = 0;
    OktInitCursor();
}

void wand_apply(bool force_contiguous)
{
    if (!magic_wand.selection_pending)
        return;
    DocumentRecord* document = front_document();
    FloaterRecord* target = wand_apply_target(document);
    if (document == nullptr || target == nullptr)
        return;
    const uint8_t saved_contiguous = magic_wand.contiguous;
    if (force_contiguous)
        magic_wand.contiguous = 1;

    fill_state.fill_document = document;
    fill_state.fill_target = target;
    fill_state.over_white_mode = 1;
    fill_state.transparency_table_mode = 0;
    // The wand weighs colours: a mask channel left current by a fill is not
    // what it tests, and the selection always goes into the canvas mask.
    fill_state.channel_target = 0;
    fill_state.channel = nullptr;
    fill_state.test_mode = kFillTestColorCube;
    fill_state.fill_limit = magic_wand.drag_limit ? magic_wand.drag_rect : whole_of(target);
    wand_build_weight_cube();

    OktPort* saved_port = nullptr;
    OktGetPort(&saved_port);
    if (document->window != nullptr)
        OktSetPort(document->window);
    if (magic_wand.mode == kWandModeNew) {
        clear_marquee();
        drop_old_mask_bytes(document);
    }
    picture_invalidate_rect(document, whole_of(document));

    const OktPoint seed = magic_wand.seed;
    const bool seed_in_document =
        seed.h >= 0 && seed.v >= 0 && seed.h < document->width && seed.v < document->height;
    // The seed of a drag is the earlier click's: the target may have changed
    // since, and the flood fill may only start inside it.
    if (!seed_in_document || !wand_point_in(target, seed.h, seed.v)) {
        wand_abandon_step();
        OktSetPort(saved_port);
        magic_wand.contiguous = saved_contiguous;
        return;
    }
    set_apply_cursor(kWandBusyCursor);
    if (!fill_mask_alloc()) {
        OktInitCursor();
        wand_abandon_step();
        alert_message(kWandMemoryMessage);
        OktSetPort(saved_port);
        magic_wand.contiguous = saved_contiguous;
        return;
    }

    const OktRect& limit = fill_state.fill_limit;
    if (magic_wand.contiguous) {
        // A seed beside the limit has no region inside it to grow from.
        if (seed.h >= limit.left && seed.h < limit.right)
            flood_fill_spans(seed.h, seed.v);
        else
            fill_state.fill_bounds = OktRect{seed.v, seed.h, seed.v, seed.h};
    } else {
        fill_state.fill_bounds = limit;
        wand_mark_matching();
    }
    wand_write_selection();

    OktRect bounds = fill_state.fill_bounds;
    if (is_layer_target())
        OktOffsetRect(&bounds, target->h, target->v);
    bounds = clipped(bounds, whole_of(document));
    if (magic_wand.anti_alias)
        wand_smooth_edges(bounds);

    fill_mask_free();
    if (document->window != nullptr)
        OktSetPort(document->window);
    picture_invalidate_rect(document, bounds);
    update_selection_marquee(&bounds);
    rebuild_channel_list();
    (void)set_marquee_visible(1);
    // The mask mode's own redraw is the path display's (not there yet): the
    // invalidations above redraw what changed.
    set_mask_mode(kMaskModeOutside);
    clear_paths(document);
    document->has_selection = 1;
    undo_close_step();
    set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    OktInitCursor();
    OktSetPort(saved_port);
    magic_wand.contiguous = saved_contiguous;
}
