// Tracing the selection mask into the marquee's outline segments.
#include "layers/selection_marquee.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/progress.h"

namespace {

constexpr int16_t kMarqueeTitleList = 1;
constexpr int32_t kHalfPixel = 0x8000;

// The points of a corner cell: its corner and the four half-pixel points
// around it.
enum MarqueeCellPoint : uint8_t { kCellCorner, kCellAbove, kCellBelow, kCellLeft, kCellRight };

struct MarqueeCellPiece {
    MarqueeCellPoint from, to;
};

// The pieces each cell code emits (a code and its complement alike). A piece
// that arrives from the left comes first and one that leaves to the right
// last, so that consecutive cells of a row join their horizontal pieces.
struct MarqueeCellPieces {
    uint8_t count;
    MarqueeCellPiece pieces[2];
};
constexpr MarqueeCellPieces kCellPieces[8] = {
    {0, {}},                                                     // 0, 15
    {2, {{kCellCorner, kCellBelow}, {kCellCorner, kCellRight}}}, // 1, 14
    {2, {{kCellLeft, kCellCorner}, {kCellCorner, kCellBelow}}},  // 2, 13
    {1, {{kCellLeft, kCellRight}}},                              // 3, 12
    {2, {{kCellAbove, kCellCorner}, {kCellCorner, kCellRight}}}, // 4, 11
    {1, {{kCellAbove, kCellBelow}}},                             // 5, 10
    {2, {{kCellAbove, kCellBelow}, {kCellLeft, kCellRight}}},    // 6, 9
    {2, {{kCellLeft, kCellCorner}, {kCellAbove, kCellCorner}}},  // 7, 8
};

void cell_point(MarqueeCellPoint point, int32_t x, int32_t y, int32_t* px, int32_t* py)
{
    *px = x + (point == kCellLeft ? -kHalfPixel : point == kCellRight ? kHalfPixel : 0);
    *py = y + (point == kCellAbove ? -kHalfPixel : point == kCellBelow ? kHalfPixel : 0);
}

// The tracing's scratch: a pixel row and two rows of selection bits with a
// clear cell at each end (pixels outside the rectangle are unselected).
struct TraceRows {
    uint32_t* pixels = nullptr;
    uint8_t* above = nullptr;
    uint8_t* below = nullptr;
};

bool alloc_trace_rows(int32_t width, TraceRows* rows)
{
    const int32_t bit_row = width + 2;
    char* block = OktNewPtr(width * 4 + 2 * bit_row);
    if (block == nullptr)
        return false;
    rows->pixels = reinterpret_cast<uint32_t*>(block);
    rows->above = reinterpret_cast<uint8_t*>(block + width * 4);
    rows->below = rows->above + bit_row;
    std::memset(rows->above, 0, size_t(2 * bit_row));
    return true;
}

// The pixels whose mask byte is not 255, as inclusive extremes.
struct FoundBounds {
    bool any = false;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

void extend_bounds(const uint32_t* pixels, int16_t count, int16_t left, int16_t y, FoundBounds* found)
{
    int16_t first = -1, last = -1;
    for (int16_t i = 0; i < count; ++i)
        if ((pixels[i] >> 24) != 0xFF) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return;
    first = int16_t(left + first);
    last = int16_t(left + last);
    if (!found->any) {
        *found = FoundBounds{true, y, first, y, last};
        return;
    }
    found->bottom = y;
    found->left = std::min(found->left, first);
    found->right = std::max(found->right, last);
}

} // namespace

bool emit_marquee_cell(DocumentRecord* document, CircularList* list, int16_t code, int16_t x, int16_t y)
{
    const MarqueeCellPieces& cell = kCellPieces[code <= 7 ? code : 15 - code];
    const int32_t fx = int32_t(x) * 0x10000, fy = int32_t(y) * 0x10000;
    for (uint8_t i = 0; i < cell.count; ++i) {
        int32_t x0, y0, x1, y1;
        cell_point(cell.pieces[i].from, fx, fy, &x0, &y0);
        cell_point(cell.pieces[i].to, fx, fy, &x1, &y1);
        if (!append_segment(document, list, x0, y0, x1, y1))
            return false;
    }
    return true;
}

OktRect build_marquee_outline(DocumentRecord* document, const TileGrid* plane, const OktRect& rect,
                              CircularList* list)
{
    // Reads stay inside the plane's tiles.
    const OktRect plane_rect{0, 0, int16_t(plane->rows * kTileSide), int16_t(plane->columns * kTileSide)};
    OktRect area;
    if (plane->valid == 0 || !OktSectRect(&rect, &plane_rect, &area))
        return OktRect{};
    const int16_t width = int16_t(area.right - area.left);
    const int16_t height = int16_t(area.bottom - area.top);
    TraceRows rows;
    if (!alloc_trace_rows(width, &rows))
        return OktRect{};

    uint8_t title[256];
    OktGetIndString(title, kMarqueeTitleList, kMarqueeProgressTitle);
    progress_begin(title);
    FoundBounds found;
    double done = 0.0;
    bool traced = true;
    TileGrid* grid = const_cast<TileGrid*>(plane);
    for (int16_t y = area.top; traced && y <= area.bottom; ++y) {
        std::swap(rows.above, rows.below);
        if (y == area.bottom) {
            std::memset(rows.below, 0, size_t(width) + 2);
        } else if (tile_grid_get_row(grid, y, area.left, width, rows.pixels)) {
            for (int16_t i = 0; i < width; ++i)
                rows.below[i + 1] = (rows.pixels[i] >> 24) < 0x80 ? 1 : 0;
            extend_bounds(rows.pixels, width, area.left, y, &found);
        } else {
            break; // a tile that cannot be had ends the tracing as a node shortage does
        }
        for (int16_t i = 0; i <= width; ++i) {
            const int16_t code =
                int16_t(rows.above[i] << 3 | rows.above[i + 1] << 2 | rows.below[i] << 1 | rows.below[i + 1]);
            if (code != 0 && code != 15 &&
                !emit_marquee_cell(document, list, code, int16_t(area.left + i), y)) {
                traced = false;
                break;
            }
        }
        done = std::clamp(done + 1.0 / height, 0.0, 1.0);
        // The tracing runs to its end whatever the answer: the outline must
        // describe the whole mask.
        (void)progress_update(uint16_t(done * 0xFFFF + 0.5), 1);
    }
    progress_end();
    mark_marquee_erased();
    OktDisposePtr(rows.pixels);
    if (!found.any)
        return OktRect{};
    return OktRect{found.top, found.left, int16_t(found.bottom + 1), int16_t(found.right + 1)};
}
