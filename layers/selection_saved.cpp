// The selection Deselect keeps for Reselect.
#include "layers/selection_commands.h"

#include <algorithm>

#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"

namespace {

// The mask is the top byte of a pixel, and 0xFF there means not selected at all; the colour bits
// are zero.
constexpr uint32_t kUnselected = 0xFF000000u;

// A rectangle wholly off the canvas comes out inverted: left -20 and right -5 become 0 and -5.
// Callers must test the result for emptiness.
OktRect clamped_to_canvas(const OktRect& r, const DocumentRecord& document)
{
    return OktRect{std::max<int16_t>(r.top, 0), std::max<int16_t>(r.left, 0),
                   std::min<int16_t>(r.bottom, document.height), std::min<int16_t>(r.right, document.width)};
}

// A null next pointer marks a list that was never set up. The list is left initialised and empty,
// so it can be filled or freed again.
void free_paths(CircularList* paths)
{
    if (paths->next != nullptr && !list_is_empty(paths))
        free_path_list(paths);
    list_init(paths);
}

// Copies the mask bytes of `rows` rows of `width` pixels from one grid
// position to the other, keeping the colours at the destination.
void copy_mask_rows(TileGrid* from, OktPoint from_at, TileGrid* to, OktPoint to_at, int16_t rows,
                    int16_t width)
{
    // Without memory for the row nothing is copied. Further down, a row that cannot be read is
    // skipped and the rest go on.
    RowBuffer<uint32_t> row(width);
    if (!row)
        return;
    for (int16_t y = 0; y < rows; ++y) {
        if (tile_grid_get_row(from, int16_t(from_at.v + y), from_at.h, width, row.get()))
            (void)tile_grid_put_row_mask(to, int16_t(to_at.v + y), to_at.h, width, row.get());
    }
}

} // namespace

SavedSelection::SavedSelection(DocumentRecord* owner)
    : selection_from_paths(owner->selection_from_paths), marquee_traced(owner->marquee_traced),
      rect_selection(owner->rect_selection), bounds(owner->marquee_bounds), document(owner)
{
    list_init(&paths);
    copy_path_list(&paths, &owner->paths);
    // The bounds are also kept unclamped, because Restore hands them back as they were; grid_rect
    // records which canvas area the grid stands for.
    grid_rect = clamped_to_canvas(bounds, *owner);
    if (OktEmptyRect(&grid_rect))
        return;
    const auto height = int16_t(grid_rect.bottom - grid_rect.top);
    const auto width = int16_t(grid_rect.right - grid_rect.left);
    if (!tile_grid_init(&grid, this, width, height, kUnselected, kElementPacked, 1, 0.0, 0.0))
        return;
    copy_mask_rows(&owner->color_plane, OktPoint{grid_rect.top, grid_rect.left}, &grid, OktPoint{0, 0},
                   height, width);
}

SavedSelection::~SavedSelection()
{
    Free();
}

void SavedSelection::Free()
{
    tile_grid_free(&grid);
    free_paths(&paths);
}

// Copies the paths rather than moving them, so the saved selection survives and can be restored
// again. Mask bytes outside the saved area are left as they are.
void SavedSelection::Restore()
{
    document->selection_from_paths = selection_from_paths;
    document->marquee_traced = marquee_traced;
    document->rect_selection = rect_selection;
    document->marquee_bounds = bounds;
    free_paths(&document->paths);
    copy_path_list(&document->paths, &paths);
    if (!grid.valid)
        return;
    // The canvas may have changed size since: only what both the grid and
    // today's canvas hold is written.
    OktRect area;
    // If columns 100 to 500 were saved and the canvas is now 300 wide, only 100 to 300 are
    // written.
    const OktRect now = clamped_to_canvas(bounds, *document);
    if (!OktSectRect(&now, &grid_rect, &area))
        return;
    // Grid positions count from grid_rect's corner, canvas positions from the canvas origin.
    copy_mask_rows(&grid, OktPoint{int16_t(area.top - grid_rect.top), int16_t(area.left - grid_rect.left)},
                   &document->color_plane, OktPoint{area.top, area.left}, int16_t(area.bottom - area.top),
                   int16_t(area.right - area.left));
}

bool SavedSelection::HasSelection() const
{
    return !list_is_empty(&paths) || marquee_traced != 0;
}

void free_saved_selection(DocumentRecord* document)
{
    if (document == nullptr)
        return;
    // Clearing the pointer makes a second call harmless, since deleting null does nothing.
    delete document->reselect_state;
    document->reselect_state = nullptr;
}
