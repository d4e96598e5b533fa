// Picking floaters under a point: the layer adjuster's pick, its context
// menu of every floater there, and the pick by name that menu leads to.
#include "layers/floater_picking.h"

#include <cstring>

#include "layers/floater_tree.h"
#include "layers/floater_tree_internal.h"
#include "layers/selection_state.h"
#include "platform/okt_events.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"

namespace {

// A pixel's top byte at these values is fully transparent.
constexpr uint32_t kTransparentTopByte = 0xFF;
constexpr uint32_t kTransparentPixelAbove = 0xFEFFFFFF;

bool point_in_bounds(const FloaterRecord& floater, OktPoint point)
{
    const OktRect& b = floater.bounds;
    return point.h >= b.left && point.h < b.right && point.v >= b.top && point.v < b.bottom;
}

// The floater's colour element under the picture point; false when it cannot be read.
bool floater_pixel_at(FloaterRecord* floater, OktPoint point, uint32_t* pixel)
{
    const int32_t x = point.h - floater->h, y = point.v - floater->v;
    if (x < 0 || y < 0 || x >= floater->width || y >= floater->height)
        return false;
    return tile_grid_get_row(&floater->color_plane, int16_t(y), int16_t(x), 1, pixel);
}

// Whether an image-like floater that uses its transparency shows a pixel
// there: its top byte is not the fully transparent value of its masking.
bool image_pixel_shown(FloaterRecord* floater, OktPoint point)
{
    uint32_t pixel = 0;
    if (!floater_pixel_at(floater, point, &pixel))
        return false;
    const uint32_t top = pixel >> 24;
    return top != (floater->mask_inverted ? 0u : kTransparentTopByte);
}

// Locked itself or, inside a collapsed group, by its row in the layers list.
bool floater_locked_in_walk(FloaterRecord* floater)
{
    if ((floater->flags & kFloaterLocked) != 0)
        return true;
    return g_floater_walk.in_collapsed_group &&
           (floater_walk_list_item(floater)->flags & kFloaterLocked) != 0;
}

// The hit rules of one floater met by the front-to-back walk.
bool floater_hit(FloaterRecord* floater, OktPoint point)
{
    if ((floater->flags & kFloaterHidden) != 0 || floater_locked_in_walk(floater) ||
        floater->type == kFloaterGroup || !point_in_bounds(*floater, point))
        return false;
    switch (floater->type) {
    case kFloaterShape:
    case kFloaterText:
        // Their outlines and hit tests belong to the shape and text code,
        // which make no such floater yet: nothing of theirs is hit.
        return false;
    case kFloaterPlugin: {
        if (floater->opacity == 0)
            return false;
        if (!floater->mask_in_use)
            return true;
        uint32_t pixel = 0;
        return floater_pixel_at(floater, point, &pixel) && pixel <= kTransparentPixelAbove;
    }
    default:
        if (floater->opacity == 0)
            return false;
        if (floater->row_blender_set)
            return true;
        if (!floater->mask_in_use && list_is_empty(&floater->paths))
            return true;
        return image_pixel_shown(floater, point);
    }
}

OktPoint event_picture_point(const OktEventRecord* event, const DocumentRecord& document)
{
    return picture_window_to_picture_point(document, event->where);
}

// The front document's walk from the front, calling fn for each floater hit
// until it answers false.
template <typename Fn> void walk_hits(DocumentRecord* document, OktPoint point, Fn fn)
{
    NestedFloaterWalk nested;
    floater_walk_begin_back(&document->floaters, 0);
    while (FloaterRecord* floater = floater_walk_prev())
        if (floater_hit(floater, point) && !fn(floater))
            return;
}

bool names_equal(const uint8_t* a, const uint8_t* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

} // namespace

FloaterRecord* floater_under_point(const OktEventRecord* event, DocumentRecord* document, uint8_t* text_hit)
{
    *text_hit = 0;
    if (document == nullptr)
        return nullptr;
    // With auto-select off the current floater keeps the adjuster, whatever
    // lies under the point.
    if (document->current_floater != nullptr && !general_prefs().auto_select_layer)
        return document->current_floater;
    FloaterRecord* picked = nullptr;
    walk_hits(document, event_picture_point(event, *document), [&picked](FloaterRecord* floater) {
        picked = floater;
        return false;
    });
    return picked;
}

FloaterRecord* select_floater_by_name(const uint8_t* name)
{
    DocumentRecord* document = front_document();
    if (document == nullptr || name == nullptr)
        return nullptr;
    NestedFloaterWalk nested;
    floater_walk_begin_back(&document->floaters, 0);
    while (FloaterRecord* floater = floater_walk_prev()) {
        if ((floater->flags & kFloaterHidden) != 0 || floater_locked_in_walk(floater) ||
            floater->type == kFloaterGroup)
            continue;
        if (names_equal(floater->name, name))
            return floater;
    }
    return nullptr;
}

OktMenuHandle list_floaters_under_point(const OktEventRecord* event, OktMenuHandle menu, int16_t first_item)
{
    DocumentRecord* document = front_document();
    if (menu == nullptr)
        return menu;
    static const uint8_t kPlaceholder[] = {1, 'x'};
    int16_t item = first_item;
    if (document != nullptr) {
        walk_hits(document, event_picture_point(event, *document), [&](FloaterRecord* floater) {
            // Appended under a placeholder and named after, so that no
            // character of the name is read as a menu metacharacter.
            OktAppendMenu(menu, kPlaceholder);
            OktSetMenuItemText(menu, ++item, floater->name);
            return true;
        });
    }
    uint8_t canvas[256] = {};
    OktGetIndString(canvas, kStringListAdjusterMenu, kStringAdjusterCanvasItem);
    OktAppendMenu(menu, kPlaceholder);
    OktSetMenuItemText(menu, ++item, canvas);
    OktInsertMenu(menu, kOktHierMenu);
    return menu;
}
