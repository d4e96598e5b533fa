// Content bounds, bounds updates and trimming of the picture record (raster/picture.h).
#include "raster/picture.h"

#include <algorithm>
#include <iterator>

#include "effects/annotations.h"
#include "layers/floater_attribute_commands.h"
#include "layers/layer_services.h"
#include "layers/mask_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "raster/tile_rows.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shell/front_document.h"

namespace {

// On the colour plane only the top byte decides what counts as content. An element 0x00FFFFFF over
// a fill of 0 is no content, because the XOR with the fill leaves nothing under this mask. The
// third plane is compared under all 32 bits instead.
constexpr uint32_t kTransparencyMask = 0xFF000000;
constexpr uint32_t kWholeElementMask = 0xFFFFFFFF;
// Overhang limits of layer_trim: below the first, tiles are added; from the second, removed.
constexpr int32_t kTrimAddBelow = 50;
constexpr int32_t kTrimRemoveFrom = 290;

// Both ends are inclusive, so the defaults, with each last index at -1 below its first, describe
// an empty range.
struct TileRange {
    int16_t first_row = 0, first_column = 0, last_row = -1, last_column = -1;
};

// Groups, shapes, plug-in floaters and text layers fail this test, so both the bounds update and
// the trim return for them without touching anything.
bool is_raster_layer_type(int16_t type)
{
    return type == kFloaterImage || type == kFloaterWaterColor || type == kFloaterLiquidInk;
}

// An image layer under a transform keeps its planes and bounds as they are.
bool under_transform(const FloaterRecord* layer)
{
    return layer->type == kFloaterImage && layer->has_margin && layer->transform_kind > 0;
}

// A cell not flagged uniform counts as content without its elements being read. The tile range can
// therefore be too large but does not miss content, and tile_grid_content_rect has to look at the
// elements for the exact answer.
bool cell_has_content(const TileGrid* grid, const TileCell& cell, uint32_t mask)
{
    return (cell.flags & CELL_UNIFORM) == 0 || ((cell.value ^ grid->fill) & mask) != 0;
}

bool row_has_content(const TileGrid* grid, int16_t row, uint32_t mask)
{
    // Cells are stored row after row, so a row is one contiguous run, while column_has_content has
    // to step by `columns`.
    const TileCell* cells = grid->cells + row * grid->columns;
    return std::any_of(cells, cells + grid->columns,
                       [&](const TileCell& cell) { return cell_has_content(grid, cell, mask); });
}

bool column_has_content(const TileGrid* grid, int16_t column, int16_t first_row, int16_t last_row,
                        uint32_t mask)
{
    for (int16_t row = first_row; row <= last_row; ++row) {
        if (cell_has_content(grid, grid->cells[row * grid->columns + column], mask))
            return true;
    }
    return false;
}

bool element_differs(const uint32_t* elements, int32_t count, uint32_t fill, uint32_t mask)
{
    return std::any_of(elements, elements + count, [&](uint32_t e) { return ((e ^ fill) & mask) != 0; });
}

// The document's bounds in the layer's coordinates, clipped to the layer.
OktRect clip_to_layer(OktRect r, const FloaterRecord* layer)
{
    // Expects r already in layer coordinates, so callers apply moved() first. Each edge is clamped
    // by itself: a rectangle that misses the layer can come out with bottom above top, not as
    // zeros.
    r.top = std::max<int16_t>(r.top, 0);
    r.left = std::max<int16_t>(r.left, 0);
    r.bottom = std::min(r.bottom, layer->height);
    r.right = std::min(r.right, layer->width);
    return r;
}

OktRect moved(OktRect r, int32_t dh, int32_t dv)
{
    OktOffsetRect(&r, int16_t(dh), int16_t(dv));
    return r;
}

// Tiles to add (positive) or remove (negative) on one side with an overhang of d pixels.
int16_t trim_change(int32_t d, int32_t removable)
{
    // Rounds up to the fewest tiles that bring the overhang to at least 50: d = 49 gives 0 /
    // kTileSide + 1 = 1, and d = 49 - kTileSide gives 2. A negative d, where the layer stops short
    // of the document edge, goes the same way.
    if (d < kTrimAddBelow)
        return int16_t((kTrimAddBelow - 1 - d) / kTileSide + 1);
    if (d < kTrimRemoveFrom)
        return 0;
    // Rounding down keeps at least 50 pixels of overhang after the removal. `removable` is the
    // number of tile rows or columns outside the content on that side, so content tiles stay even
    // when the overhang remains large.
    return int16_t(-std::min((d - kTrimAddBelow) / kTileSide, removable));
}

// Counts are in tiles, positive to add and negative to remove, one for each side. The inverse
// turns additions into removals and the reverse, which is what the rollback in extend_all_planes
// passes on.
struct TrimChange {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    bool none() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    TrimChange inverse() const { return {int16_t(-top), int16_t(-left), int16_t(-bottom), int16_t(-right)}; }
};

// The position in this table matters to extend_all_planes: when one plane fails, exactly the
// entries before it have been extended and need taking back.
TileGrid FloaterRecord::*const kTrimOrder[] = {&FloaterRecord::color_plane, &FloaterRecord::second_plane,
                                               &FloaterRecord::fourth_plane, &FloaterRecord::third_plane};

// Room for every plane's new cell array, asked for before any plane changes:
// each extension allocates its new array before freeing the old one.
bool room_for_extension(const FloaterRecord* layer, const TrimChange& c)
{
    // The colour plane's tile counts stand for all planes. A change that would leave no row or no
    // column is refused here, which can happen for a layer without content, where every tile is
    // removable from either side.
    const int32_t rows = layer->color_plane.rows + c.top + c.bottom;
    const int32_t columns = layer->color_plane.columns + c.left + c.right;
    if (rows < 1 || columns < 1)
        return false;
    int32_t planes = 0;
    for (TileGrid FloaterRecord::*plane : kTrimOrder)
        planes += (layer->*plane).valid != 0 ? 1 : 0;
    // The product is formed in 64 bits and checked against INT32_MAX before the cast below, so the
    // cache is not asked for a wrapped size.
    const int64_t bytes = int64_t(rows) * columns * int64_t(sizeof(TileCell)) * planes;
    if (bytes > INT32_MAX)
        return false;
    tile_cache_make_room(int32_t(bytes));
    return OktFreeMem() >= bytes;
}

// Extends every valid plane, or none: a failure takes back the planes already extended.
bool extend_all_planes(FloaterRecord* layer, const TrimChange& c)
{
    if (!room_for_extension(layer, c))
        return false;
    for (size_t i = 0; i < std::size(kTrimOrder); ++i) {
        TileGrid* grid = &(layer->*kTrimOrder[i]);
        if (grid->valid == 0 || tile_grid_extend(grid, c.top, c.left, c.bottom, c.right))
            continue;
        // Only planes before index i are taken back; the one that failed is not touched again. The
        // planes must end with equal tile counts, since one height, width and origin describe them
        // all.
        const TrimChange back = c.inverse();
        for (size_t j = 0; j < i; ++j) {
            TileGrid* done = &(layer->*kTrimOrder[j]);
            if (done->valid != 0)
                (void)tile_grid_extend(done, back.top, back.left, back.bottom, back.right);
        }
        return false;
    }
    return true;
}

} // namespace

bool tile_grid_content_tiles(const TileGrid* grid, int16_t* first_row, int16_t* first_column,
                             int16_t* last_row, int16_t* last_column, uint32_t mask)
{
    if (grid == nullptr || grid->valid == 0)
        return false;
    int16_t top = 0;
    while (top < grid->rows && !row_has_content(grid, top, mask))
        ++top;
    if (top == grid->rows)
        return false;
    // No lower limit is needed: row `top` is known to have content, so the scan stops there at the
    // latest. The column scans end for the same reason, as some cell between `top` and `bottom`
    // has content.
    int16_t bottom = int16_t(grid->rows - 1);
    while (!row_has_content(grid, bottom, mask))
        --bottom;
    int16_t left = 0;
    while (!column_has_content(grid, left, top, bottom, mask))
        ++left;
    int16_t right = int16_t(grid->columns - 1);
    while (!column_has_content(grid, right, top, bottom, mask))
        --right;
    *first_row = top;
    *first_column = left;
    *last_row = bottom;
    *last_column = right;
    return true;
}

bool layer_content_bounds(const FloaterRecord* layer, int16_t* first_row, int16_t* first_column,
                          int16_t* last_row, int16_t* last_column)
{
    TileRange color, third;
    const bool has_color = tile_grid_content_tiles(&layer->color_plane, &color.first_row, &color.first_column,
                                                   &color.last_row, &color.last_column, kTransparencyMask);
    const bool has_third = tile_grid_content_tiles(&layer->third_plane, &third.first_row, &third.first_column,
                                                   &third.last_row, &third.last_column, kWholeElementMask);
    if (!has_color && !has_third)
        return false;
    // With just one plane holding content, its range is taken alone. Merging in the other's
    // default range would pull the first indexes to 0.
    TileRange r = has_color ? color : third;
    if (has_color && has_third) {
        r.first_row = std::min(color.first_row, third.first_row);
        r.first_column = std::min(color.first_column, third.first_column);
        r.last_row = std::max(color.last_row, third.last_row);
        r.last_column = std::max(color.last_column, third.last_column);
    }
    *first_row = r.first_row;
    *first_column = r.first_column;
    *last_row = r.last_row;
    *last_column = r.last_column;
    return true;
}

bool tile_grid_content_rect(TileGrid* grid, OktRect* rect, uint32_t mask)
{
    const int16_t width = int16_t(rect->right - rect->left);
    const int16_t height = int16_t(rect->bottom - rect->top);
    if (grid == nullptr || grid->valid == 0 || width <= 0 || height <= 0)
        return false;
    // One buffer serves both scans, so it is sized for the longer side, at four bytes an element.
    uint32_t* buffer = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(std::max(width, height)) * 4));
    if (buffer == nullptr)
        return false;
    const auto row_differs = [&](int16_t y) {
        tile_grid_get_row(grid, y, rect->left, width, buffer);
        return element_differs(buffer, width, grid->fill, mask);
    };
    int16_t top = rect->top;
    while (top < rect->bottom && !row_differs(top))
        ++top;
    if (top == rect->bottom) {
        OktDisposePtr(buffer);
        return false;
    }
    int16_t bottom = int16_t(rect->bottom - 1);
    while (!row_differs(bottom))
        --bottom;
    ++bottom;
    // Columns are read only between the first and last differing rows, which shortens each read
    // and loses nothing, since rows outside that span match the fill.
    const int16_t rows = int16_t(bottom - top);
    const auto column_differs = [&](int16_t x) {
        tile_grid_get_column(grid, top, x, rows, buffer);
        return element_differs(buffer, rows, grid->fill, mask);
    };
    int16_t left = rect->left;
    while (!column_differs(left))
        ++left;
    int16_t right = int16_t(rect->right - 1);
    while (!column_differs(right))
        --right;
    OktDisposePtr(buffer);
    *rect = {top, left, bottom, int16_t(right + 1)};
    return true;
}

void layer_update_bounds(FloaterRecord* layer, uint8_t skip_mask_fit)
{
    // These early returns leave `bounds_dirty` as it was; it is cleared only after the bounds have
    // been recomputed.
    if (layer == nullptr || layer->is_document || !is_raster_layer_type(layer->type) ||
        under_transform(layer))
        return;
    DocumentRecord* document = front_document();
    const OktRect document_bounds = document != nullptr ? document->bounds : OktRect{0, 0, 0, 0};
    // `skip_mask_fit` holds back only this first fit, made against the old bounds. The fit after
    // the new bounds are stored runs either way.
    if (!skip_mask_fit)
        fit_layer_mask_to_bounds(layer, document_bounds);

    TileRange tiles;
    OktRect content{};
    bool has_content = false;
    if (layer_content_bounds(layer, &tiles.first_row, &tiles.first_column, &tiles.last_row,
                             &tiles.last_column)) {
        // Turns inclusive tile indexes into a rectangle with exclusive bottom and right: rows 1 to
        // 2 give top kTileSide and bottom 3 * kTileSide.
        const OktRect tile_rect{int16_t(tiles.first_row * kTileSide), int16_t(tiles.first_column * kTileSide),
                                int16_t((tiles.last_row + 1) * kTileSide),
                                int16_t((tiles.last_column + 1) * kTileSide)};
        // Both searches start from the combined tile range. One that finds nothing leaves its copy
        // at the full tile rectangle, so the flags, not the rectangles, decide which result is
        // used.
        OktRect color = tile_rect, third = tile_rect;
        const bool has_color = tile_grid_content_rect(&layer->color_plane, &color, kTransparencyMask);
        const bool has_third = layer->third_plane.valid != 0 &&
                               tile_grid_content_rect(&layer->third_plane, &third, kWholeElementMask);
        has_content = has_color || has_third;
        if (has_color && has_third)
            OktUnionRect(&color, &third, &content);
        else
            content = has_color ? color : third;
    }
    // An empty layer gets the part of the document it covers. With h = v = -50 and a document 100
    // high and 200 wide, the rectangle is top 50, left 50, bottom 150, right 250 in a layer large
    // enough, and moving it back gives the whole document.
    if (!has_content)
        content = clip_to_layer(moved(document_bounds, -layer->h, -layer->v), layer);

    const OktRect old_bounds = layer->bounds;
    layer->bounds = moved(content, layer->h, layer->v);
    // Old and new rectangles are invalidated together, so the area the bounds have left is redrawn
    // as well as the area they now take.
    if (!(layer->bounds == old_bounds) && g_show_floater_marquee && document != nullptr) {
        OktRect both;
        OktUnionRect(&old_bounds, &layer->bounds, &both);
        picture_invalidate_rect(document, both);
    }
    fit_layer_mask_to_bounds(layer, document_bounds);
    layer->bounds_dirty = 0;
}

void layer_trim(FloaterRecord* layer, int16_t document_height, int16_t document_width)
{
    if (layer == nullptr || !is_raster_layer_type(layer->type) || !layer->has_margin ||
        under_transform(layer))
        return;
    // Stored before the early return below, so these offsets are refreshed even when no tile
    // changes.
    layer->content_h = int16_t(layer->bounds.left - layer->h);
    layer->content_v = int16_t(layer->bounds.top - layer->v);

    const TileGrid& color = layer->color_plane;
    // Without content every tile row and column may go.
    TileRange tiles{color.rows, color.columns, -1, -1};
    layer_content_bounds(layer, &tiles.first_row, &tiles.first_column, &tiles.last_row, &tiles.last_column);
    TrimChange change;
    // An overhang is how far the layer reaches past a document edge: -v at the top, and at the
    // bottom the layer's lower edge minus the document height. A layer 600 high at v = -100 over a
    // document 400 high has 100 on both, so neither side changes.
    change.top = trim_change(-layer->v, tiles.first_row);
    change.left = trim_change(-layer->h, tiles.first_column);
    change.bottom = trim_change(layer->height + layer->v - document_height, color.rows - 1 - tiles.last_row);
    change.right =
        trim_change(layer->width + layer->h - document_width, color.columns - 1 - tiles.last_column);
    if (change.none() || !extend_all_planes(layer, change))
        return;

    // Size and origin change only after every valid plane has been extended, so a refused
    // extension leaves them matching the old planes.
    layer->height = int16_t(layer->height + (change.top + change.bottom) * kTileSide);
    layer->width = int16_t(layer->width + (change.left + change.right) * kTileSide);
    // Only tiles at the top or left shift the layer's coordinate origin. The origin moves back by
    // dh and dv while everything kept in layer coordinates moves forward by the same amount, so h
    // + content_h, and with it the place in the document, is unchanged.
    if (change.top != 0 || change.left != 0) {
        const int16_t dh = int16_t(change.left * kTileSide);
        const int16_t dv = int16_t(change.top * kTileSide);
        layer->h = int16_t(layer->h - dh);
        layer->v = int16_t(layer->v - dv);
        layer->content_h = int16_t(layer->content_h + dh);
        layer->content_v = int16_t(layer->content_v + dv);
        // Paths take the shift in 16.16, hence the factor 65536, while the annotations and the
        // marked rectangle take whole pixels.
        apply_path_transforms(&layer->paths, FixedPoint{dh * 65536, dv * 65536});
        offset_annotations(layer, dh, dv);
        if (!OktEmptyRect(&layer->marked_rect))
            OktOffsetRect(&layer->marked_rect, dh, dv);
    }
    // The bounds are in document coordinates and need no shift, only clipping to the new planes.
    // They go into layer coordinates with the new origin, are clipped, and come back.
    layer->bounds =
        moved(clip_to_layer(moved(layer->bounds, -layer->h, -layer->v), layer), layer->h, layer->v);
}

// Trims against the front document's size, and does nothing when there is no front document.
void layer_trim_current(FloaterRecord* layer)
{
    const DocumentRecord* document = front_document();
    if (document != nullptr)
        layer_trim(layer, document->height, document->width);
}
