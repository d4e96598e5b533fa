// layers/shape_floater.cpp: the default shape, shape records and their
// outlines, default names, freeing shape trees and the shape change queue.
#include "layers/shape_floater.h"

#include <cstdio>
#include <new>

#include "layers/floater_lifecycle.h"
#include "layers/floater_picking.h"
#include "layers/floater_tree.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/picture_changed.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/front_document.h"
#include "toolkit/counted_string.h"

// Source of every shape made by new_shape_floater. Its attributes are set by
// init_default_shape_attributes, which must run before new shapes can pick them up.
ShapeRecord default_shape_template;
// Holds plain pointers to shapes with pending work. note_shape_changed flushes it at two entries,
// and free_shape_floater takes a shape out before its memory goes.
ShapeChangeQueue shape_change_queue;

namespace {

// Capacity of a floater's name field: a counted string of 31 characters.
constexpr int kShapeNameCapacity = 31;

int16_t shape_name_item(int16_t kind)
{
    switch (kind) {
    case kShapeKindRectangle:
        return kShapeNameRectangle;
    case kShapeKindOval:
        return kShapeNameOval;
    case kShapeKindLine:
        return kShapeNameLine;
    default:
        return kShapeNameOther;
    }
}

// The head fields a copy of the template must not share: lists and owned
// pointers start empty in every new record.
void reset_owned_fields(ShapeRecord* shape)
{
    // A copied list head would still point into the template's list, so each one is made empty.
    // Nothing is released here: calling this on a record that owns its fields would lose them.
    for (CircularList* list : {&shape->floaters, &shape->paths, &shape->annotations, &shape->user_masks})
        list_init(list);
    // The record is itself a list node, so its own links need the same treatment.
    list_init(shape);
    shape->layer_mask = nullptr;
    shape->link_text = nullptr;
    shape->attachment = nullptr;
    shape->nozzle_grid = nullptr;
    shape->wet_paint = nullptr;
    shape->rendered_copy = nullptr;
    // Must be cleared before alloc_shape_points runs on the copy, because that disposes of
    // whatever handle it finds.
    shape->points = nullptr;
    shape->point_count = 0;
    shape->cached_fill_layer = nullptr;
    shape->cached_stroke_layer = nullptr;
    shape->color_plane = TileGrid{};
    shape->second_plane = TileGrid{};
    shape->third_plane = TileGrid{};
    shape->fourth_plane = TileGrid{};
}

// A 16.16 share of a coordinate: share / 65536 x value, truncated.
int32_t fixed_share(int32_t share, int32_t value)
{
    // The product needs 64 bits, as a 16.16 coordinate times a share overflows 32. A share of
    // 32768 is one half: 10 gives 5 and -3 gives -1, since division truncates toward zero.
    return int32_t((int64_t(share) * value) / kFixedOne);
}

// The oval's control point between a midpoint coordinate and the corner's.
int32_t toward_corner(int32_t corner, int32_t midpoint)
{
    return fixed_share(kOvalControlShare, corner) + fixed_share(kOvalMidpointShare, midpoint);
}

// The returned entry is good until the queue is flushed or an entry is removed, as both rewrite
// the slots.
ShapeChangeEntry* queue_entry_of(const ShapeRecord* shape)
{
    for (int16_t i = 0; i < shape_change_queue.count; ++i)
        if (shape_change_queue.entries[i].shape == shape)
            return &shape_change_queue.entries[i];
    return nullptr;
}

// Later entries move down one slot and keep their order. With A and B queued, forgetting A puts B
// in slot 0, clears slot 1 and leaves the count at 1. Without this a later flush would read a
// freed shape.
void forget_queued_shape(const ShapeRecord* shape)
{
    ShapeChangeEntry* entry = queue_entry_of(shape);
    if (entry == nullptr)
        return;
    ShapeChangeEntry* end = shape_change_queue.entries + shape_change_queue.count;
    for (ShapeChangeEntry* e = entry; e + 1 < end; ++e)
        *e = *(e + 1);
    --shape_change_queue.count;
    shape_change_queue.entries[shape_change_queue.count] = ShapeChangeEntry{};
}

void flush_shape_changes(uint8_t bounds_on_flush)
{
    DocumentRecord* document = front_document();
    for (int16_t i = 0; i < shape_change_queue.count; ++i) {
        ShapeChangeEntry& entry = shape_change_queue.entries[i];
        ShapeRecord* shape = entry.shape;
        if (shape == nullptr || shape->type != kFloaterShape)
            continue;
        // Done for each queued shape, whatever its marks.
        klwSetPathClosed(shape, (shape->flags & kShapeOpenPath) != 0 ? 0 : 1);
        // Bounds need both the entry's mark and the caller's consent. A mark that is passed over
        // is still cleared with the queue below.
        if (entry.bounds_mark && bounds_on_flush) {
            compute_shape_bounds(shape);
            if (document != nullptr) {
                // A shape inside a group changes the group's extent too, so the outermost group is
                // recomputed after the shape.
                FloaterRecord* top = find_top_level_floater(document, shape);
                if (top != nullptr && top != document && top->type == kFloaterGroup)
                    compute_group_bounds(top);
            }
        }
        // Comes after the bounds have been brought up to date.
        if (entry.redraw_mark)
            invalidate_shape(shape);
        if (document != nullptr)
            (void)set_picture_changed(&document->changed, &kPictureChanged);
    }
    for (ShapeChangeEntry& entry : shape_change_queue.entries)
        entry = ShapeChangeEntry{};
    shape_change_queue.count = 0;
}

struct BoundsUnion {
    OktRect bounds{};
    bool any = false;
};

void unite_floater_bounds(FloaterRecord* floater, void* context)
{
    auto* u = static_cast<BoundsUnion*>(context);
    // The first floater's bounds are taken as they are, so the initial zero rectangle does not
    // enter the union. Then 10, 10, 20, 20 with 15, 5, 30, 12 (top, left, bottom, right) gives 10,
    // 5, 30, 20.
    if (!u->any)
        u->bounds = floater->bounds;
    else
        OktUnionRect(&u->bounds, &floater->bounds, &u->bounds);
    u->any = true;
}

} // namespace

void init_default_shape_attributes()
{
    ShapeRecord& t = default_shape_template;
    t = ShapeRecord{};
    // Must follow the assignment, which overwrites the list heads and links.
    reset_owned_fields(&t);
    t.type = kFloaterShape;
    t.depth = 1;
    t.selected = 0;
    t.flags = kFloaterFillOn;
    t.shape_kind = kShapeKindDefault;
    t.stroke_ends = kDefaultStrokeEnds;
    t.stroke_width = kDefaultStrokeWidth;
    t.miter_limit = kDefaultMiterLimit;
    t.flatness = kDefaultFlatness;
    t.fill_opacity = 0xFFFF;
    t.stroke_opacity = 0xFFFF;
}

void reset_shape_owned_fields(ShapeRecord* shape)
{
    reset_owned_fields(shape);
}

ShapeRecord* alloc_shape_record()
{
    void* memory = OktNewPtrClear(int32_t(sizeof(ShapeRecord)));
    if (memory == nullptr)
        return nullptr;
    // Built in place in memory from the platform allocator, so the record must not be given to
    // delete; free_shape_floater hands it to picture_release.
    auto* shape = new (memory) ShapeRecord{};
    reset_owned_fields(shape);
    shape->type = kFloaterShape;
    return shape;
}

int16_t alloc_shape_points(ShapeRecord* shape, int16_t n)
{
    // The old points go first, so after any failure the shape has no points and a count of 0.
    OktDisposeHandle(shape->points);
    shape->points = nullptr;
    shape->point_count = 0;
    if (n < 0)
        return -1;
    // One point more than asked for: with n = 4 there is room for five, the last being the closing
    // copy of the first. The sum is widened before the multiplication so that a large n does not
    // wrap at 16 bits.
    shape->points = OktNewHandleClear((int32_t(n) + 1) * kShapePointBytes);
    if (shape->points == nullptr)
        return -1;
    // Leaves out the closing point.
    shape->point_count = n;
    return 0;
}

ShapePoint* shape_points(ShapeRecord* shape)
{
    // The pointer is taken from the handle at each call. Fetch it again after alloc_shape_points,
    // which disposes of the old handle.
    return shape->points != nullptr ? reinterpret_cast<ShapePoint*>(*shape->points) : nullptr;
}

const ShapePoint* shape_points(const ShapeRecord* shape)
{
    return shape->points != nullptr ? reinterpret_cast<const ShapePoint*>(*shape->points) : nullptr;
}

void name_from_list(uint8_t* name, int16_t list, int16_t item, int32_t number)
{
    // The list's text is plain: the number is put in here, never through a
    // format taken from the resource.
    CountedString text{};
    OktGetIndString(text, list, item);
    char digits[16];
    std::snprintf(digits, sizeof digits, " %d", int(number));
    CountedString tail{};
    cstr_to_pstr(digits, tail);
    pstr_append(text, tail);
    // The name is a length byte and up to 31 characters, so `name` needs 32 bytes. A
    // four-character item with number 12 gives 7 characters; a 30-character item would be cut
    // after the space and lose its number.
    const int length = text[0] < kShapeNameCapacity ? text[0] : kShapeNameCapacity;
    name[0] = uint8_t(length);
    for (int i = 1; i <= length; ++i)
        name[i] = text[i];
}

void name_new_shape(DocumentRecord* document, ShapeRecord* shape, int16_t kind)
{
    // One counter serves all kinds, so a rectangle numbered 1 is followed by an oval numbered 2.
    ++document->shape_counter;
    name_from_list(shape->name, kShapeNamesList, shape_name_item(kind), document->shape_counter);
}

void rectangle_points(ShapePoint* points, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const FixedPoint corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    for (int i = 0; i < 4; ++i) {
        ShapePoint& p = points[i];
        p = ShapePoint{};
        p.flags = kShapePointCorner;
        p.anchor = corners[i];
        // Each point carries both control points of the segment that leaves it. Placing them on
        // this corner and the next makes a straight side.
        p.first_control = corners[i];
        p.second_control = corners[(i + 1) % 4];
    }
    // The fifth point closes the outline, so the array must have room for five.
    points[4] = points[0];
}

void oval_points(ShapePoint* points, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // Added in 64 bits: two edges at 20000 pixels sum to 2621440000 in 16.16, past the 32-bit
    // limit.
    const int32_t mx = int32_t((int64_t(x0) + x1) / 2), my = int32_t((int64_t(y0) + y1) / 2);
    // Bottom, right, top, left, and the box corner after each.
    const FixedPoint mids[4] = {{mx, y1}, {x1, my}, {mx, y0}, {x0, my}};
    const FixedPoint corners[4] = {{x1, y1}, {x1, y0}, {x0, y0}, {x0, y1}};
    // The midpoints of even index lie on the top or bottom side, where a
    // control point moves in x; the others on a left or right side (in y).
    auto control = [&](int i, const FixedPoint& c) {
        // The wrap serves the last segment, where i + 1 is 4 and the curve returns to the bottom
        // midpoint.
        const FixedPoint& m = mids[i % 4];
        return i % 2 == 0 ? FixedPoint{toward_corner(c.x, m.x), m.y}
                          : FixedPoint{m.x, toward_corner(c.y, m.y)};
    };
    for (int i = 0; i < 4; ++i) {
        ShapePoint& p = points[i];
        p = ShapePoint{};
        p.flags = kShapePointSmooth;
        p.anchor = mids[i];
        // Both controls of a segment lean toward the corner it rounds. For i = 0, bottom to right,
        // the first lies on the bottom side at y1 and the second on the right side at x1.
        p.first_control = control(i, corners[i]);
        p.second_control = control(i + 1, corners[i]);
    }
    points[4] = points[0];
}

int16_t shape_outline_for_kind(ShapeRecord* shape, const OktRect* rect, int16_t n, int16_t kind)
{
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (rect != nullptr) {
        // The edges become 16.16 values, and any 16-bit coordinate still fits in 32 bits. A null
        // rectangle leaves all four edges at zero.
        x0 = int32_t(rect->left) * kFixedOne;
        y0 = int32_t(rect->top) * kFixedOne;
        x1 = int32_t(rect->right) * kFixedOne;
        y1 = int32_t(rect->bottom) * kFixedOne;
    }
    if (alloc_shape_points(shape, n) != 0)
        return -1;
    // The outlines have four points; fewer leave the points zero.
    if (n < 4)
        return 0;
    // Other kinds keep the cleared points from the allocation, for the caller to fill in.
    if (kind == kShapeKindRectangle)
        rectangle_points(shape_points(shape), x0, y0, x1, y1);
    else if (kind == kShapeKindOval)
        oval_points(shape_points(shape), x0, y0, x1, y1);
    return 0;
}

ShapeRecord* new_shape_floater(DocumentRecord* document, const OktRect* rect, int16_t kind,
                               int16_t point_count, int16_t flags)
{
    ShapeRecord* shape = alloc_shape_record();
    if (shape == nullptr)
        return nullptr;
    *shape = default_shape_template;
    // Needed at once after the copy: until then the new record shares the template's lists and
    // pointers, and freeing it would release them.
    reset_owned_fields(shape);
    shape->type = kFloaterShape; // whatever the template holds before start-up sets it
    if (document != nullptr)
        name_new_shape(document, shape, kind);
    shape->shape_kind = kind;
    // With -1 the template's flags stay whole.
    if (flags != -1)
        shape->flags = uint16_t(flags);
    // The template's kShapeTemplateBits are added even to flags given by the caller, so a caller
    // cannot switch them off here.
    shape->flags |= default_shape_template.flags & kShapeTemplateBits;
    // On failure the record is freed and null returned, but the number taken for its name stays
    // used. On success the shape is not yet linked into the document and belongs to the caller.
    if (shape_outline_for_kind(shape, rect, point_count, kind) != 0) {
        free_shape_floater(shape);
        return nullptr;
    }
    return shape;
}

ShapeRecord* new_shape_floater(DocumentRecord* document, const OktRect& rect, int16_t kind,
                               int16_t point_count, int16_t flags)
{
    return new_shape_floater(document, &rect, kind, point_count, flags);
}

void free_shape_floater(ShapeRecord* shape)
{
    if (shape == nullptr)
        return;
    // Comes before any release, so that the queue holds no pointer to a shape being freed.
    forget_queued_shape(shape);
    OktDisposeHandle(shape->points);
    shape->points = nullptr;
    shape->point_count = 0;
    CircularList* head = &shape->floaters;
    // The head is read again on each pass, because the child just handled no longer exists. Each
    // child is unlinked before it is freed.
    while (!list_is_empty(head)) {
        CircularList* child = head->next;
        list_unlink(child);
        auto* floater = static_cast<FloaterRecord*>(child);
        // Shapes come back through this function so that their points, cached layers and queue
        // entries go as well; nested shapes are reached by the recursion.
        if (floater->type == kFloaterShape)
            free_shape_floater(static_cast<ShapeRecord*>(floater));
        else
            free_floater(floater);
    }
    picture_release(shape->cached_fill_layer);
    picture_release(shape->cached_stroke_layer);
    // Cleared before the record itself is released below, so it does not go there with pointers to
    // released layers.
    shape->cached_fill_layer = shape->cached_stroke_layer = nullptr;
    picture_release(shape);
}

void note_shape_changed(ShapeRecord* shape, uint8_t mark_bounds, uint8_t mark_redraw, uint8_t flush,
                        uint8_t bounds_on_flush)
{
    // The flush comes before this shape is noted, so its new marks wait for the next one. With A
    // and B queued, noting C flushes both and leaves C alone in the queue. A full queue is flushed
    // even when the shape is already in it.
    if (flush || shape_change_queue.count >= 2)
        flush_shape_changes(bounds_on_flush);
    // A null shape with `flush` set is a plain request to flush.
    if (shape == nullptr)
        return;
    ShapeChangeEntry* entry = queue_entry_of(shape);
    if (entry == nullptr) {
        entry = &shape_change_queue.entries[shape_change_queue.count++];
        *entry = ShapeChangeEntry{shape, 0, 0};
    }
    // Marks are added and not taken away, so one call for bounds and a later one for redraw leave
    // both set until a flush.
    if (mark_bounds)
        entry->bounds_mark = 1;
    if (mark_redraw)
        entry->redraw_mark = 1;
}

// Returns false and an empty rectangle when there is no front document or no floater is selected,
// so `out` is set in every case.
bool selected_floaters_bounds(OktRect* out)
{
    BoundsUnion u;
    if (front_document() != nullptr)
        for_each_selected_floater(unite_floater_bounds, &u);
    *out = u.any ? u.bounds : OktRect{};
    return u.any;
}
