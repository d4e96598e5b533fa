// Trimming floaters to their non-transparent pixels through the plane rebuild.
#include "layers/canvas_size.h"

#include <algorithm>
#include <memory>
#include <new>

#include "layers/floater_transform.h"
#include "layers/floater_tree.h"
#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"

namespace {

// The top byte holds transparency, not opacity: 0xFF is fully transparent, while 0xFE already
// counts as content. The low 24 bits are ignored.
constexpr uint32_t kTrimTransparent = 0xFF000000u;

bool trim_row_transparent(const uint32_t* row, int32_t width)
{
    for (int32_t x = 0; x < width; ++x)
        if ((row[x] & kTrimTransparent) != kTrimTransparent)
            return false;
    return true;
}

// Planes made to cover the document for a pending transform keep their size.
bool trim_planes_document_aligned(const FloaterRecord& floater)
{
    return floater.transform_kind != kTransformNone;
}

void trim_update_plugins_above(FloaterRecord* floater)
{
    if (DocumentRecord* front = front_document())
        update_dynamic_floaters_above(front, floater);
}

} // namespace

// Finds the top and bottom margins by whole rows, then the side margins within the rows left. In a
// plane 10 wide and 8 high with content in rows 2 to 5 and columns 3 to 6, the margins are top 2,
// left 3, bottom 2, right 3. `margins` is written only on success.
bool count_transparent_margins(FloaterRecord* floater, CanvasAmounts* margins)
{
    if (floater == nullptr || margins == nullptr || floater->height <= 0 || floater->width <= 0)
        return false;
    const int32_t height = floater->height, width = floater->width;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (row == nullptr)
        return false;
    TileGrid* plane = &floater->color_plane;
    const auto read = [&](int32_t y) {
        return tile_grid_get_row(plane, int16_t(y), 0, int16_t(width), row.get());
    };
    int32_t top = 0;
    // A failed read ends this loop just as content does; the column pass reads the same row again
    // and gives up if it still fails.
    while (top < height && read(top) && trim_row_transparent(row.get(), width))
        ++top;
    // A wholly transparent plane has no content to trim to, so it is refused rather than cut to
    // nothing.
    if (top == height)
        return false;
    int32_t bottom = height - 1;
    while (bottom > top && read(bottom) && trim_row_transparent(row.get(), width))
        --bottom;
    // An empty span to start with. Each row is scanned only outside the span found so far, so
    // `first` can only fall and `last` only rise.
    int32_t first = width, last = -1;
    for (int32_t y = top; y <= bottom; ++y) {
        if (!read(y))
            return false;
        for (int32_t x = 0; x < std::min(first, width); ++x)
            if ((row[x] & kTrimTransparent) != kTrimTransparent) {
                first = x;
                break;
            }
        for (int32_t x = width - 1; x > last; --x)
            if ((row[x] & kTrimTransparent) != kTrimTransparent) {
                last = x;
                break;
            }
    }
    *margins =
        CanvasAmounts{int16_t(top), int16_t(first), int16_t(height - 1 - bottom), int16_t(width - 1 - last)};
    return true;
}

bool trim_floater_to_content(FloaterRecord* floater)
{
    if (floater == nullptr || floater->type != kFloaterImage || floater->is_document ||
        trim_planes_document_aligned(*floater))
        return false;
    trim_update_plugins_above(floater);
    CanvasAmounts margins;
    if (!count_transparent_margins(floater, &margins))
        return false;
    // The content already touches all four sides, so the planes are not rebuilt.
    if (margins == CanvasAmounts{})
        return false;
    // Negative amounts remove rows and columns: margins of 2, 3, 2, 3 bring the 10 by 8 plane down
    // to 4 by 4.
    return resize_image_layer_planes(floater, int16_t(-margins.top), int16_t(-margins.left),
                                     int16_t(-margins.bottom), int16_t(-margins.right));
}

// Recurses through nested groups, children first, because a group's bounds are computed from
// trimmed children. True when at least one image below was trimmed.
bool trim_floater_tree(FloaterRecord* floater)
{
    if (floater == nullptr)
        return false;
    if (floater->type != kFloaterGroup)
        return trim_floater_to_content(floater);
    DocumentRecord* front = front_document();
    const bool current = front != nullptr && front->current_floater == floater;
    if (current)
        trim_update_plugins_above(floater);
    bool trimmed = false;
    // A null `next` is a ring that was never linked; the walk would run into null instead of
    // coming back to the head.
    if (floater->floaters.next != nullptr)
        for (CircularList* node = floater->floaters.next; node != &floater->floaters; node = node->next)
            trimmed |= trim_floater_tree(static_cast<FloaterRecord*>(node));
    compute_group_bounds(floater);
    // The second update has to follow compute_group_bounds to see the group's new bounds; the
    // first ran with the old ones.
    if (current)
        trim_update_plugins_above(floater);
    return trimmed;
}
