// Filling, copying and edge padding of the picture record's planes (raster/picture.h).
#include "raster/picture.h"

#include <algorithm>

#include "fileio/transfer_clip.h"
#include "palettes/palette_startup_services.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"
#include "shell/progress.h"

namespace {

constexpr int16_t kMessagesList = 1;
constexpr int16_t kFillProgressTitle = 47;
constexpr uint32_t kTopByte = 0xFF000000;
constexpr uint32_t kLowBytes = 0x00FFFFFF;
constexpr uint32_t kFloatMinusHalf = 0xBF000000; // -0.5f

// What layer_fill_rect writes into the planes other than the colour plane.
struct PlaneFill {
    // A pointer to member, so the table is built from the layer type alone and fill_row applies it
    // to the layer at hand.
    TileGrid FloaterRecord::*plane;
    uint32_t value;
    bool own_fill; // the plane's own fill instead of `value`
};

struct PlaneFills {
    // Sized for the longest case, three planes. Entries past `count` hold null member pointers and
    // must not be applied.
    PlaneFill entries[3];
    int count;
};

PlaneFills plane_fills_for(int16_t type)
{
    switch (type) {
    case kFloaterWaterColor:
        return {{{&FloaterRecord::third_plane, 0, false},
                 {&FloaterRecord::fourth_plane, 0, false},
                 {&FloaterRecord::second_plane, 0, false}},
                3};
    case kFloaterLiquidInk:
        return {{{&FloaterRecord::third_plane, kFloatMinusHalf, false},
                 {&FloaterRecord::second_plane, kTopByte, false}},
                2};
    // These types, like one not listed, leave the switch for the shared return below: just the
    // third plane, reset to its own fill value.
    case kFloaterImage:
    case kFloaterGroup:
    case kFloaterShape:
    case kFloaterPlugin:
    case kFloaterText:
        break;
    }
    return {{{&FloaterRecord::third_plane, 0, true}}, 1};
}

// Room for `elements` 32-bit words. The result can be null, so callers test it, and they release
// it with OktDisposePtr.
uint32_t* new_row(int32_t elements)
{
    return reinterpret_cast<uint32_t*>(OktNewPtr(elements * 4));
}

// The rectangle cut to the tiles a grid covers; rows are only written inside it.
OktRect clip_to_grid(OktRect r, const TileGrid& grid)
{
    // Measured in whole tiles, so it can reach past the picture's width and height. Each side must
    // fit in an int16_t.
    const OktRect extent{0, 0, int16_t(grid.rows * kTileSide), int16_t(grid.columns * kTileSide)};
    OktRect clipped;
    OktSectRect(&r, &extent, &clipped);
    return clipped;
}

// Fills row y of `r` in the colour plane, then in the planes listed in `fills`. `r` must already
// be clipped to the grid, and `row` must hold its width; its contents are overwritten.
void fill_row(FloaterRecord* layer, const OktRect& r, int16_t y, uint32_t color, bool whole_pixel,
              const PlaneFills& fills, uint32_t* row)
{
    const int16_t width = int16_t(r.right - r.left);
    if (whole_pixel) {
        std::fill(row, row + width, color);
    } else {
        // The old pixels are read first because their top bytes survive: 0x80112233 filled with
        // 0xFF445566 becomes 0x80445566.
        tile_grid_get_row(&layer->color_plane, y, r.left, width, row);
        for (int16_t i = 0; i < width; ++i)
            row[i] = (row[i] & kTopByte) | (color & kLowBytes);
    }
    // Must come before the loop below, which reuses `row` for the other planes' values.
    tile_grid_put_row(&layer->color_plane, y, r.left, width, row);
    for (int i = 0; i < fills.count; ++i) {
        TileGrid& plane = layer->*fills.entries[i].plane;
        if (plane.valid == 0)
            continue;
        std::fill(row, row + width, fills.entries[i].own_fill ? plane.fill : fills.entries[i].value);
        tile_grid_put_row(&plane, y, r.left, width, row);
    }
}

bool overlap(const OktRect& a, const OktRect& b)
{
    OktRect both;
    return OktSectRect(&a, &b, &both);
}

} // namespace

// A null layer means the front document's own record. The extra planes are filled over the same
// rectangle, which is clipped to the colour plane's grid only.
void layer_fill_rect(FloaterRecord* layer, OktRect rect, uint32_t color, uint8_t whole_pixel,
                     uint8_t show_progress)
{
    if (layer == nullptr)
        layer = front_document();
    if (layer == nullptr)
        return;
    const OktRect r = clip_to_grid(rect, layer->color_plane);
    if (OktEmptyRect(&r))
        return;
    uint32_t* row = new_row(r.right - r.left);
    if (row == nullptr)
        return;
    if (show_progress) {
        uint8_t title[256];
        OktGetIndString(title, kMessagesList, kFillProgressTitle);
        progress_begin(title);
    }
    const PlaneFills fills = plane_fills_for(layer->type);
    const int32_t rows = r.bottom - r.top;
    for (int16_t y = r.top; y < r.bottom; ++y) {
        fill_row(layer, r, y, color, whole_pixel != 0, fills, row);
        if (show_progress) {
            // Counting the finished row makes the last one report the full 65535. With 4 rows the
            // first gives 0.25, sent as 16384.
            const double done = std::clamp(double(y - r.top + 1) / rows, 0.0, 1.0);
            (void)progress_update(uint16_t(done * 65535.0 + 0.5), 0); // a cancel does not stop the fill
        }
    }
    if (show_progress)
        progress_end();
    OktDisposePtr(row);
}

// Copies colour plane pixels only. `mask` picks the bits taken from the source: 0x00FFFFFF copies
// the colour and keeps each destination top byte.
void copy_layer_rect(OktRect source_rect, int16_t dest_left, int16_t dest_top, uint32_t mask,
                     FloaterRecord* source, FloaterRecord* dest)
{
    if (source == nullptr || dest == nullptr)
        return;
    int16_t top = source_rect.top, left = source_rect.left;
    int16_t width = int16_t(source_rect.right - source_rect.left);
    int16_t height = int16_t(source_rect.bottom - source_rect.top);
    // Adjusts the origins and the size in place, so the rectangles below must be built after it.
    // The limits are the pictures' sizes, not their tile grids.
    clip_transfer_rects(&top, &left, &width, &height, &dest_left, &dest_top, source->width, source->height,
                        dest->width, dest->height);
    if (width <= 0 || height <= 0)
        return;
    uint32_t* source_row = new_row(width);
    uint32_t* dest_row = new_row(width);
    if (source_row != nullptr && dest_row != nullptr) {
        const OktRect from{top, left, int16_t(top + height), int16_t(left + width)};
        const OktRect to{dest_top, dest_left, int16_t(dest_top + height), int16_t(dest_left + width)};
        // Moving down within one layer: copy from the bottom up so no row is read after it was written.
        const bool bottom_up = source == dest && dest_top > top && overlap(from, to);
        for (int16_t i = 0; i < height; ++i) {
            // With height 3, bottom-up visits rows 2, 1, 0.
            const int16_t k = bottom_up ? int16_t(height - 1 - i) : i;
            // The whole row is buffered before any of it is written, so a sideways overlap within
            // one layer needs no special order.
            tile_grid_get_row(&source->color_plane, int16_t(top + k), left, width, source_row);
            // A full mask replaces every bit, so the destination row need not be read.
            if (mask != 0xFFFFFFFF) {
                tile_grid_get_row(&dest->color_plane, int16_t(dest_top + k), dest_left, width, dest_row);
                for (int16_t x = 0; x < width; ++x)
                    source_row[x] = (source_row[x] & mask) | (dest_row[x] & ~mask);
            }
            tile_grid_put_row(&dest->color_plane, int16_t(dest_top + k), dest_left, width, source_row);
        }
    }
    OktDisposePtr(source_row);
    OktDisposePtr(dest_row);
}

// Paints the part of the edge tiles that lies beyond the document's width and height in the
// interface background colour, with top byte 0xFF. Pixels inside the picture are untouched.
void picture_pad_edge_tiles(DocumentRecord* document)
{
    TileGrid& plane = document->color_plane;
    const int16_t padded_width = int16_t(plane.columns * kTileSide);
    const int16_t padded_height = int16_t(plane.rows * kTileSide);
    if (padded_width == document->width && padded_height == document->height)
        return;
    // One buffer of a single colour serves both the columns and the rows, so it takes the longer
    // side.
    const int16_t side = std::max(padded_width, padded_height);
    uint32_t* buffer = new_row(side);
    if (buffer == nullptr)
        return;
    std::fill(buffer, buffer + side, interface_background_color() | kTopByte);
    // Columns run the full padded height and the rows below the full padded width. The corner is
    // written twice with the same colour, so the order does not matter.
    for (int16_t x = document->width; x < padded_width; ++x)
        tile_grid_put_column(&plane, 0, x, padded_height, buffer);
    for (int16_t y = document->height; y < padded_height; ++y)
        tile_grid_put_row(&plane, y, 0, padded_width, buffer);
    OktDisposePtr(buffer);
}
