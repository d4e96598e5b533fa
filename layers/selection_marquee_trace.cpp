// Tracing the selection mask into the marquee's outline segments.
#include "layers/selection_marquee.h"

#include <algorithm>
#include <climits>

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

// One row of selection bits as its edges: the positions p (1 to width + 1)
// at which bit p of the row differs from bit p - 1, counting a clear bit
// before and after the rectangle (pixels outside it are unselected). Pixel i
// of the rectangle is bit i + 1.
struct RowEdges {
    int32_t* at = nullptr;
    int32_t count = 0;
};

// The tracing's scratch: the edges of the row above and of the row below
// the corner cells being traced, each with room for every position.
struct TraceRows {
    char* block = nullptr; // both rows' positions
    RowEdges above, below;
};

bool alloc_trace_rows(int32_t width, TraceRows* rows)
{
    const int32_t positions = width + 2;
    char* block = OktNewPtr(2 * positions * int32_t(sizeof(int32_t)));
    if (block == nullptr)
        return false;
    rows->block = block;
    rows->above.at = reinterpret_cast<int32_t*>(block);
    rows->below.at = rows->above.at + positions;
    return true;
}

// The pixels whose mask byte is not 255, as inclusive extremes.
struct FoundBounds {
    bool any = false;
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

void extend_bounds(int16_t first, int16_t last, int16_t y, FoundBounds* found)
{
    if (!found->any) {
        *found = FoundBounds{true, y, first, y, last};
        return;
    }
    found->bottom = y;
    found->left = std::min(found->left, first);
    found->right = std::max(found->right, last);
}

bool selected(uint32_t pixel)
{
    return (pixel >> 24) < 0x80;
}

bool bounded(uint32_t pixel)
{
    return (pixel >> 24) != 0xFF;
}

// Reads row y of the rectangle into its edges, and the row's pixels that
// are not 255 into the bounds. A tile that holds one value everywhere gives
// its run without a pixel being read, so a large plain mask costs a look
// per tile, not per pixel. False when a tile cannot be had.
bool read_row_edges(TileGrid* plane, const OktRect& area, int16_t y, RowEdges* edges, FoundBounds* found)
{
    uint32_t pixels[kTileSide];
    const TileCell* band = plane->cells + (y / kTileSide) * plane->columns;
    bool bit = false;
    int32_t first = -1, last = -1; // pixels of the rectangle that bound
    edges->count = 0;
    const auto edge_at = [&](bool next, int32_t position) {
        if (next != bit)
            edges->at[edges->count++] = position;
        bit = next;
    };
    for (int32_t x = area.left; x < area.right;) {
        const TileCell& cell = band[x / kTileSide];
        const int32_t n = std::min<int32_t>(kTileSide - x % kTileSide, area.right - x);
        const int32_t i0 = x - area.left;
        if ((cell.flags & CELL_UNIFORM) != 0) {
            edge_at(selected(cell.value), i0 + 1);
            if (bounded(cell.value)) {
                first = first < 0 ? i0 : first;
                last = i0 + n - 1;
            }
        } else {
            if (!tile_grid_get_row(plane, y, int16_t(x), int16_t(n), pixels))
                return false;
            for (int32_t i = 0; i < n; ++i) {
                edge_at(selected(pixels[i]), i0 + i + 1);
                if (bounded(pixels[i])) {
                    first = first < 0 ? i0 + i : first;
                    last = i0 + i;
                }
            }
        }
        x += n;
    }
    edge_at(false, area.right - area.left + 1);
    if (first >= 0)
        extend_bounds(int16_t(area.left + first), int16_t(area.left + last), y, found);
    return true;
}

// Emits the corner cells between two rows, left to right, from their edges
// alone: a cell where neither row has an edge emits nothing when both rows
// agree, and a horizontal piece when they differ; consecutive such pieces
// make one segment, as the cells' halves would once joined. Cell c lies at
// the corner x = left + c, between bits c and c + 1. False when a node could
// not be had.
bool emit_row_cells(DocumentRecord* document, CircularList* list, const RowEdges& above,
                    const RowEdges& below, int16_t left, int16_t y)
{
    constexpr int32_t kNone = INT32_MAX;
    const int32_t fy = int32_t(y) * 0x10000;
    int32_t a = 0, b = 0; // the above and below bits left of the next cell
    int32_t cell = 0;     // the first cell not emitted yet
    for (int32_t ia = 0, ib = 0;;) {
        const int32_t next_above = ia < above.count ? above.at[ia] : kNone;
        const int32_t next_below = ib < below.count ? below.at[ib] : kNone;
        const int32_t edge = std::min(next_above, next_below);
        const int32_t until = edge == kNone ? cell : edge - 1; // the cell of the next edge
        if (a != b && until > cell &&
            !append_segment(document, list, (left + cell) * 0x10000 - kHalfPixel, fy,
                            (left + until - 1) * 0x10000 + kHalfPixel, fy))
            return false;
        if (edge == kNone)
            return true;
        const int32_t a_after = next_above == edge ? a ^ 1 : a;
        const int32_t b_after = next_below == edge ? b ^ 1 : b;
        ia += next_above == edge ? 1 : 0;
        ib += next_below == edge ? 1 : 0;
        if (!emit_marquee_cell(document, list, int16_t(a << 3 | a_after << 2 | b << 1 | b_after),
                               int16_t(left + until), y))
            return false;
        a = a_after;
        b = b_after;
        cell = until + 1;
    }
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

OktRect build_marquee_outline(DocumentRecord* document, TileGrid* plane, const OktRect& rect,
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
    rows.below.count = 0; // the clear row above the rectangle
    double done = 0.0;
    for (int16_t y = area.top; y <= area.bottom; ++y) {
        std::swap(rows.above, rows.below);
        if (y == area.bottom)
            rows.below.count = 0;
        else if (!read_row_edges(plane, area, y, &rows.below, &found))
            break; // a tile that cannot be had ends the tracing as a node shortage does
        if (!emit_row_cells(document, list, rows.above, rows.below, area.left, y))
            break;
        done = std::clamp(done + 1.0 / height, 0.0, 1.0);
        // The tracing runs to its end whatever the answer: the outline must
        // describe the whole mask.
        (void)progress_update(uint16_t(done * 0xFFFF + 0.5), 1);
    }
    progress_end();
    mark_marquee_erased();
    OktDisposePtr(rows.block);
    if (!found.any)
        return OktRect{};
    return OktRect{found.top, found.left, int16_t(found.bottom + 1), int16_t(found.right + 1)};
}
