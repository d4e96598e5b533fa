/*
 * Supplies layer, channel, mask and selection services, with most of the work in the floater tree.
 * Each record's `floaters` heads a circular list of its children, and each child is itself a node
 * in such a list, so loops stop on returning to the head. The forward walk keeps its place in one
 * file-wide state that floater_walk_begin sets and floater_walk_next advances, so only one walk
 * can be under way at a time.
 */
#include "raster/layer_services.h"

#include "platform/okt_geometry.h"
#include "raster/path_services.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"

#include <utility>

// ---- Layers

uint8_t set_floater_marquee_visible = 0;

void free_floater(FloaterRecord* layer)
{
    // Raster layers, documents and shapes with their rendered layers are the
    // only records that can exist so far.
    if (layer->type == kFloaterShape) {
        auto* shape = static_cast<ShapeFloaterRecord*>(layer);
        picture_release(shape->cached_fill_layer);
        picture_release(shape->cached_stroke_layer);
        // Cleared before the shape itself is released, so the record handed to picture_release no
        // longer names layers already given up.
        shape->cached_fill_layer = shape->cached_stroke_layer = nullptr;
    }
    picture_release(layer);
}

void free_transform_data(TransformData*) {}

// Clears the flag depth first through all nested children, but not on the container itself. Child
// lists must be initialised: an empty list points back to its own head, which ends the loop at
// once.
void deselect_all_floaters(FloaterRecord* container)
{
    for (CircularList* node = container->floaters.next; node != &container->floaters; node = node->next) {
        auto* floater = static_cast<FloaterRecord*>(node);
        floater->selected = 0;
        deselect_all_floaters(floater);
    }
}

void set_current_floater(DocumentRecord* document, FloaterRecord* layer)
{
    document->current_floater = layer;
}

// Unites the stored bounds of the direct children only, so nested groups must be computed first,
// from the innermost outwards. Empty children are skipped, and a group with nothing else gets the
// zero rectangle.
void compute_group_bounds(FloaterRecord* group)
{
    OktRect bounds{};
    bool any = false;
    for (CircularList* node = group->floaters.next; node != &group->floaters; node = node->next) {
        const OktRect& child = static_cast<FloaterRecord*>(node)->bounds;
        if (OktEmptyRect(&child))
            continue;
        if (any)
            OktUnionRect(&bounds, &child, &bounds);
        else
            bounds = child;
        // The first non-empty child is copied, not united with the zero start, so the result does
        // not depend on how a union treats that rectangle.
        any = true;
    }
    group->bounds = bounds;
}

void extend_floater_planes(FloaterRecord*, int16_t, int16_t, uint8_t) {}

void update_ui_for_current_floater(int16_t) {}

// ---- The forward floater walk

namespace {

constexpr int16_t kWalkLevels = 16;

// At each depth `heads` holds the list being walked and `cursors` the next node to visit there. A
// null heads[0] means that no walk has begun.
struct FloaterWalk {
    int16_t depth = 0;
    CircularList* heads[kWalkLevels] = {};
    CircularList* cursors[kWalkLevels] = {};
    uint8_t include_groups = 0;
};
FloaterWalk g_floater_walk;

bool walk_has_children(const FloaterRecord* floater)
{
    // A record made outside the picture constructors may leave its child list zeroed.
    return floater->floaters.next != nullptr && !list_is_empty(&floater->floaters);
}

} // namespace

// Reads head->next at once, so the list must already be initialised. Any walk still in progress is
// dropped.
void floater_walk_begin(CircularList* head, uint8_t include_groups)
{
    g_floater_walk = FloaterWalk{};
    g_floater_walk.heads[0] = head;
    g_floater_walk.cursors[0] = head->next;
    g_floater_walk.include_groups = include_groups;
}

// Returns a parent before its children: for A, a group G holding B and C, then D, the order is A,
// G, B, C, D, or A, B, C, D without groups. After the end, further calls keep answering null.
FloaterRecord* floater_walk_next()
{
    FloaterWalk& walk = g_floater_walk;
    if (walk.heads[0] == nullptr)
        return nullptr;
    for (;;) {
        CircularList* node = walk.cursors[walk.depth];
        if (node == walk.heads[walk.depth]) {
            if (walk.depth == 0)
                return nullptr;
            // The parent's cursor was moved past it before the descent, so going up a level
            // resumes at its next sibling.
            --walk.depth;
            continue;
        }
        // Advancing before the floater is returned means that unlinking a returned leaf does not
        // lose the place. Its next sibling and the lists still being walked must stay intact.
        walk.cursors[walk.depth] = node->next;
        FloaterRecord* floater = static_cast<FloaterRecord*>(node);
        const bool group = floater->type == kFloaterGroup;
        // Only groups and images can be descended into; any other type is returned without a look
        // at its child list.
        if (!group && !(floater->type == kFloaterImage && walk_has_children(floater)))
            return floater;
        // On the last level an image is returned without its children, while a group, even an
        // empty one, ends the whole walk.
        if (walk.depth == kWalkLevels - 1) {
            if (!group)
                return floater;
            walk.cursors[0] = walk.heads[0]; // too deep: the walk ends here
            walk.depth = 0;
            return nullptr;
        }
        // An empty group opens no level; unless groups are wanted, the loop simply goes on to the
        // next node.
        if (walk_has_children(floater)) {
            ++walk.depth;
            walk.heads[walk.depth] = &floater->floaters;
            walk.cursors[walk.depth] = floater->floaters.next;
        }
        if (walk.include_groups || !group)
            return floater;
    }
}

// ---- Channels

void init_channel_lists(DocumentRecord* document)
{
    list_init(&document->channels);
}

ChannelNode* add_channel_node(DocumentRecord*, FloaterRecord*, int16_t, const uint8_t*, void*)
{
    return nullptr;
}

void select_channel(DocumentRecord*, ChannelNode*) {}

ChannelNode* get_current_channel(DocumentRecord*)
{
    return nullptr;
}

void free_channels_and_masks(FloaterRecord*) {}

void rebuild_channel_list() {}

// ---- Masks

void free_layer_mask(FloaterRecord* layer)
{
    free_mask_record(layer->layer_mask);
    layer->layer_mask = nullptr;
}

void fit_layer_mask_to_bounds(FloaterRecord*, const OktRect&) {}

void free_user_mask_record(void*) {}

void free_mask_record(void*) {}

TileGrid* mask_record_plane(void*)
{
    return nullptr;
}

void swap_layer_mask_position(void*, UndoLayerEntry&) {}

// Only the pointers change places, so a second call with the same `saved` restores the first
// state.
void swap_layer_mask(FloaterRecord* layer, void*& saved)
{
    std::swap(layer->layer_mask, saved);
}

uint32_t read_mask_value_wrapped(FloaterRecord* picture, void* mask, int16_t x, int16_t y)
{
    TileGrid* plane = mask_record_plane(mask);
    // The picture's size is tested before the wrap, which needs a non-empty area to bring the
    // position into.
    if (plane == nullptr || !plane->valid || picture->width <= 0 || picture->height <= 0)
        return 0;
    wrap_pixel_position(picture, &x, &y);
    uint8_t value = 0;
    if (!tile_grid_get_byte_row(plane, y, x, 1, &value, 0))
        return 0;
    // Widened before the shift so that a value of 128 becomes 0x80000000 without passing through a
    // signed int.
    return uint32_t(value) << 24;
}

// ---- Selections

void wand_release_document(DocumentRecord*) {}

void free_marquee_pools(DocumentRecord*) {}

void mark_marquee_erased() {}

void update_selection_marquee(const OktRect*) {}

void make_selection_from_paths(DocumentRecord*) {}
