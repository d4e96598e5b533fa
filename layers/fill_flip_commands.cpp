// layers/fill_flip_commands.cpp: the Flip Horizontal and Flip Vertical
// commands (the current mask, the selected canvas area or the selected
// floaters), the mirror of floaters and paths, the checkerboard painter, and
// the command-table routines of Fill and the flips.
#include "layers/fill_flip.h"

#include <algorithm>

#include "brush/brushtool_services.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_groups.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "layers/operation_scope.h"
#include "layers/operation_scope_internal.h"
#include "layers/selection_floating.h"
#include "layers/selection_state.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "raster/raster_sampling.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "shapes/paths/path_record.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

int16_t flip_token(bool horizontal)
{
    return horizontal ? kTokenFlipHorizontal : kTokenFlipVertical;
}

// Floaters a flip must first turn into plain image floaters.
bool needs_commit(const FloaterRecord* floater)
{
    switch (floater->type) {
    case kFloaterPlugin:
    case kFloaterText:
    case kFloaterLiquidInk:
    case kFloaterWaterColor:
        return true;
    case kFloaterImage:
        return floater->transform_kind != kTransformNone;
    default:
        return false;
    }
}

bool current_channel_is_mask(DocumentRecord* document)
{
    const ChannelNode* channel = get_current_channel(document);
    return channel != nullptr && channel->kind >= kChannelDocumentMask && channel->kind <= kChannelLayerMask;
}

void finish_flip(DocumentRecord* document, const OktRect& redraw, bool horizontal)
{
    undo_close_step();
    picture_invalidate_rect(document, redraw);
    (void)set_picture_changed(&document->changed, &kPictureChanged);
    update_menus();
    record_token(flip_token(horizontal));
}

// A pixel step that keeps the current channel's mask values.
bool open_mask_step(DocumentRecord* document, int16_t label)
{
    if (!undo_begin_canvas(document, 1, label, get_current_channel(document)))
        return false;
    if (undo_save_canvas_area(document, nullptr, 1))
        return true;
    undo_record_free(document->undo_list.next);
    return false;
}

// Step 5: the mask or the canvas in place, as one pixel step.
void flip_in_place(DocumentRecord* document, bool mask, bool horizontal)
{
    const OktRect picture{0, 0, document->height, document->width};
    const OktRect area = document->selection_rect;
    const int16_t label = flip_token(horizontal);
    const bool opened =
        mask ? open_mask_step(document, label) : undo_begin_canvas_area(document, &area, label);
    // Without a step a cancel could not be taken back.
    if (!opened) {
        (void)alert_message(kAlertOutOfMemory);
        return;
    }
    const bool done =
        mask ? flip_mask_channel(document, area, horizontal) : flip_canvas_area(document, area, horizontal);
    if (done)
        finish_flip(document, mask ? picture : area, horizontal);
}

struct FloaterFlip {
    DocumentRecord* document;
    bool horizontal;
};

void flip_visited(FloaterRecord* floater, void* context)
{
    const auto* flip = static_cast<const FloaterFlip*>(context);
    (void)flip_floater(flip->document, floater, flip->horizontal);
}

// Step 6: the selected floaters, as one object step.
void flip_selected_floaters(DocumentRecord* document, bool horizontal)
{
    if (undo_begin_objects(flip_token(horizontal)) == nullptr) {
        (void)alert_message(kAlertOutOfMemory);
        return;
    }
    FloaterFlip flip{document, horizontal};
    FloaterRecord* current = document->current_floater;
    if (current != nullptr && (current->type == kFloaterShape || group_contains_only_shapes(current)))
        flip_visited(current, &flip);
    else
        for_each_selected_floater(flip_visited, &flip);
    // The mirrored copies stand in the list where the floaters stood.
    refresh_floater_list_rows();
    OktRect everything{0, 0, document->height, document->width};
    finish_flip(document, everything, horizontal);
}

void flip_command(bool horizontal)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    uint8_t rect_only = 0, on_floater = 0;
    if (current_channel_is_mask(document)) {
        // The mask flips over the selection's rectangle, or the whole picture.
        (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 1);
        flip_in_place(document, true, horizontal);
        return;
    }
    FloaterRecord* current = document->current_floater;
    if (current != nullptr && needs_commit(current) && !confirm_commit_layer(current))
        return;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    if (!on_floater && rect_only) {
        flip_in_place(document, false, horizontal);
        return;
    }
    if (!on_floater) {
        // A selection of any shape flips as the floater it lifts into.
        const uint8_t saved = suppress_recording();
        const bool floated = float_selection(document, document, 0, 0);
        set_recording_suppressed(saved);
        if (!floated)
            return;
    }
    flip_selected_floaters(document, horizontal);
}

// Row y of the source (document coordinates) reversed whole into row
// `to_y` of the copy.
void mirror_row_into(FloaterRecord* source, FloaterRecord* copy, TileGrid FloaterRecord::*plane, int16_t y,
                     int16_t to_y, const OktRect& bounds, uint32_t* row, bool reverse)
{
    const int16_t count = int16_t(bounds.right - bounds.left);
    if (!tile_grid_get_row(&(source->*plane), int16_t(y - source->v), int16_t(bounds.left - source->h), count,
                           row))
        return;
    if (reverse)
        std::reverse(row, row + count);
    (void)tile_grid_put_row(&(copy->*plane), int16_t(to_y - copy->v), int16_t(bounds.left - copy->h), count,
                            row);
}

// The source's plane over its bounds, mirrored into the copy's.
void mirror_plane_into(FloaterRecord* source, FloaterRecord* copy, TileGrid FloaterRecord::*plane,
                       const OktRect& bounds, uint32_t* row, bool horizontal)
{
    for (int16_t y = bounds.top; y < bounds.bottom; ++y)
        mirror_row_into(source, copy, plane, y, horizontal ? y : int16_t(bounds.top + bounds.bottom - 1 - y),
                        bounds, row, horizontal);
}

// An image floater is replaced by a mirrored copy of itself, noted in the
// open object step (the copy added, the floater deleted).
bool flip_image_floater(DocumentRecord* document, FloaterRecord* floater, bool horizontal)
{
    const OktRect bounds = floater->bounds;
    RowBuffer<uint32_t> row(std::max<int32_t>(bounds.right - bounds.left, 1));
    if (!row) {
        (void)alert_message(kAlertOutOfMemory);
        return false;
    }
    FloaterRecord* copy = duplicate_floater(floater, nullptr);
    if (copy == nullptr)
        return false;
    copy->selected = floater->selected;
    list_insert_after(floater->previous, copy);
    (void)undo_note_object_added(copy, nullptr);
    (void)undo_note_object_deleted(floater, nullptr);
    if (!OktEmptyRect(&bounds)) {
        mirror_plane_into(floater, copy, &FloaterRecord::color_plane, bounds, row.get(), horizontal);
        if (floater->third_plane.valid && copy->third_plane.valid)
            mirror_plane_into(floater, copy, &FloaterRecord::third_plane, bounds, row.get(), horizontal);
    }
    OktRect own = bounds;
    OktOffsetRect(&own, int16_t(-copy->h), int16_t(-copy->v));
    mirror_paths(&copy->paths, own, horizontal);
    set_current_floater(document, copy);
    update_dynamic_floaters_above(document, copy);
    return true;
}

void flip_group_child(FloaterRecord* child, void* context)
{
    const auto* flip = static_cast<const FloaterFlip*>(context);
    (void)flip_floater(flip->document, child, flip->horizontal);
}

// Calls fn for each child of the group; the next child is read first, as a
// flip replaces the child it is given.
void each_child(FloaterRecord* group, void (*fn)(FloaterRecord*, void*), void* context)
{
    CircularList* head = &group->floaters;
    for (CircularList* node = head->next; node != head;) {
        CircularList* following = node->next;
        fn(static_cast<FloaterRecord*>(node), context);
        node = following;
    }
}

bool bound_flip(bool horizontal)
{
    if (horizontal)
        flip_horizontal();
    else
        flip_vertical();
    return true;
}

bool flip_horizontal_routine(const CommandCall&)
{
    return bound_flip(true);
}

bool flip_vertical_routine(const CommandCall&)
{
    return bound_flip(false);
}

bool fill_routine(const CommandCall&)
{
    fill_command(kFillAskWithDialog, 1);
    return true;
}

} // namespace

void flip_horizontal()
{
    flip_command(true);
}

void flip_vertical()
{
    flip_command(false);
}

bool flip_floater(DocumentRecord* document, FloaterRecord* floater, bool horizontal)
{
    if (document == nullptr || floater == nullptr)
        return false;
    if (floater->type == kFloaterImage)
        return flip_image_floater(document, floater, horizontal);
    if (floater->type == kFloaterGroup && group_contains_only_image_floaters(floater)) {
        (void)undo_note_group(floater);
        FloaterFlip flip{document, horizontal};
        each_child(floater, flip_group_child, &flip);
        compute_group_bounds(floater);
        return true;
    }
    // Shapes keep no outline yet, so there are no points to mirror; other
    // image-like types are committed to image floaters before a flip.
    return floater_is_image_like(floater);
}

void mirror_paths(CircularList* paths, OktRect rect, bool horizontal)
{
    if (paths == nullptr || paths->next == nullptr)
        return;
    const int32_t centre_x = (int32_t(rect.left) + rect.right) * 32768;
    const int32_t centre_y = (int32_t(rect.top) + rect.bottom) * 32768;
    for (CircularList* path = paths->next; path != paths; path = path->next)
        mirror_path_points(path, centre_x, centre_y, horizontal);
}

void mirror_path_points(CircularList* path, int32_t centre_x, int32_t centre_y, bool horizontal)
{
    // Twice a centre is past 16.16's reach on the largest pictures: mirrored in 64 bits.
    const int64_t twice = 2 * int64_t(horizontal ? centre_x : centre_y);
    const auto mirror = [twice](int32_t v) {
        return int32_t(std::clamp<int64_t>(twice - v, INT32_MIN, INT32_MAX));
    };
    PathRecord* record = as_path(path);
    walk_path_points(record, [&](FixedPoint& point) {
        if (horizontal)
            point.x = mirror(point.x);
        else
            point.y = mirror(point.y);
    });
    compute_path_bounds(record);
}

void fill_checkerboard(FloaterRecord* picture, int16_t plane, uint32_t color_a, uint32_t color_b,
                       int16_t size)
{
    if (picture == nullptr || size < 1 || picture->width <= 0)
        return;
    TileGrid* grid = picture_plane(picture, plane);
    if (grid == nullptr || !grid->valid)
        return;
    RowBuffer<uint32_t> rows(2 * int32_t(picture->width));
    if (!rows)
        return;
    // The two rows the board is made of: A first, and B first.
    uint32_t* even = rows.get();
    uint32_t* odd = even + picture->width;
    for (int32_t x = 0; x < picture->width; ++x) {
        const bool a = ((x + 1) / size) % 2 == 0;
        even[x] = a ? color_a : color_b;
        odd[x] = a ? color_b : color_a;
    }
    for (int16_t y = 0; y < picture->height; ++y)
        (void)tile_grid_put_row(grid, y, 0, picture->width, ((y + 1) / size) % 2 == 0 ? even : odd);
}

void bind_fill_flip_commands()
{
    bind_command_routine("fill_command", fill_routine);
    bind_command_routine("flip_horizontal", flip_horizontal_routine);
    bind_command_routine("flip_vertical", flip_vertical_routine);
}
