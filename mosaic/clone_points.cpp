// mosaic/clone_points.cpp: placing, moving and clearing the clone points, and
// the offset the offset clone types take from the next stroke.
#include "mosaic/clone_points.h"

#include <algorithm>
#include <cmath>

#include "mosaic/clone_mapping.h"
#include "mosaic/clone_point_tokens.h"
#include "mosaic/clone_source.h"
#include "platform/okt_events.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"

// Keeps the clone points and the whole-pixel offset derived from them. Clicks, 16.16 positions and
// whole positions all end in one placing routine, which records a token, stores the point and
// recomputes the mapping. In the offset classes, placing a source point only marks the offset
// pending; the next stroke's start works it out, and later drags of that point shift it. The
// lists, offsets and pending flag are shared state, so a change to them ends by updating the
// mapping.
CloneOffset clone_offsets[2];
int16_t clone_offset_pending = 0;

namespace {

// Offsets far beyond any picture saturate rather than wrap.
int16_t saturate16(double value)
{
    // The clamp precedes the cast because converting a double outside the int16_t range is
    // undefined: 34000 becomes 32767.
    return int16_t(std::clamp(std::round(value), -32768.0, 32767.0));
}

void set_offsets(CloneOffset offset)
{
    clone_offsets[0] = offset;
    clone_offsets[1] = offset;
}

bool offset_class()
{
    return clone_transform_class <= kCloneClassOffset;
}

// Runs `change` with the source-point marker off the screen, then shows it
// again where it now is.
template <class Change> void with_marker_hidden(Change change)
{
    if (clone_marker_shown != 0)
        draw_tracing_paper();
    change();
    // Not conditional, unlike the call above: a first placement, with no marker up yet, must also
    // end with one drawn.
    draw_tracing_paper();
}

// The 16.16 image position a point keeps (exact for a point a click, a
// drag or a token placed), held to the 16-bit image range.
FixedPoint fixed_of(const ClonePoint& point)
{
    const auto fixed = [](double value) {
        return int32_t(std::clamp(std::round(value * 65536.0), double(kClonePointFixedMinimum),
                                  double(kClonePointFixedMaximum)));
    };
    return FixedPoint{fixed(point.x), fixed(point.y)};
}

void place(const ClonePoint& point, bool source)
{
    ClonePoints& points = clone_points();
    record_clone_point(source ? (offset_class() ? kTokenCloneClick : kTokenCloneSourceAdd)
                              : kTokenCloneDestinationAdd,
                       fixed_of(point));
    if (source && offset_class()) {
        with_marker_hidden([&] {
            points.source[0] = point;
            points.source_count = 1;
        });
        clone_offset_pending = 1;
    } else {
        int16_t& count = source ? points.source_count : points.destination_count;
        // With a capacity of 2, a third point finds count at 2, goes into slot 0 and leaves count
        // at 1. Testing >= also catches a longer list left from a class with more points.
        if (count >= clone_point_capacity())
            count = 0;
        (source ? points.source : points.destination)[count++] = point;
    }
    if (source)
        clone_point_set = 1;
    update_clone_mapping();
}

} // namespace

ClonePoints& clone_points()
{
    static ClonePoints points;
    return points;
}

int16_t clone_point_capacity()
{
    // The upper bound keeps place() inside the fixed arrays; the lower one gives class 0 a slot.
    return std::clamp<int16_t>(clone_transform_class, 1, kMaxClonePoints);
}

ClonePoint clone_point_at(FixedPoint image)
{
    const auto rounded = [](int32_t value) { return int16_t(std::clamp(view_round(value), -32768, 32767)); };
    return ClonePoint{rounded(image.x), rounded(image.y), image.x / 65536.0, image.y / 65536.0};
}

void place_clone_point_at(FixedPoint image, bool source)
{
    place(clone_point_at(image), source);
}

void place_clone_point(int16_t h, int16_t v, bool source)
{
    place(ClonePoint{h, v, double(h), double(v)}, source);
}

void clone_source_click(const OktEventRecord* event, bool source)
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    place_clone_point_at(picture_window_point_to_fixed(*document, event->where), source);
}

void clone_point_moved(bool source, int16_t index, double dx, double dy)
{
    const ClonePoints& points = clone_points();
    if (index >= 0 && index < (source ? points.source_count : points.destination_count))
        record_clone_move(source, index, fixed_of((source ? points.source : points.destination)[index]));
    // A pending offset is left alone, since the next stroke computes it from the point's new
    // place. Otherwise an offset of -200 dragged by 10.4 becomes -189.6, stored as -190.
    if (source && index == 0 && offset_class() && clone_offset_pending == 0) {
        const CloneOffset moved{saturate16(clone_offsets[0].h + dx), saturate16(clone_offsets[0].v + dy)};
        set_offsets(moved);
    }
    update_clone_mapping();
}

void move_clone_point_to(bool source, int16_t index, FixedPoint image)
{
    ClonePoints& points = clone_points();
    if (index < 0 || index >= (source ? points.source_count : points.destination_count))
        return;
    ClonePoint& point = (source ? points.source : points.destination)[index];
    // Must be a copy: `point` refers to the list entry overwritten next, and the drag distance
    // needs the old place.
    const ClonePoint from = point;
    point = clone_point_at(image);
    clone_point_moved(source, index, point.x - from.x, point.y - from.y);
}

void reset_clone_points()
{
    // Done before the lists are emptied, while the marker's point is still in place.
    if (clone_marker_shown != 0)
        draw_tracing_paper();
    // This also returns markers_shown to its default of 1.
    clone_points() = ClonePoints{};
    set_offsets(CloneOffset{});
    clone_offset_pending = 0;
    update_clone_mapping();
}

void take_pending_clone_offset(int16_t h, int16_t v)
{
    const ClonePoints& points = clone_points();
    // Without a source point the pending flag stays as it is.
    if (clone_offset_pending == 0 || points.source_count == 0)
        return;
    const ClonePoint& source = points.source[0];
    set_offsets(CloneOffset{saturate16(double(source.h) - h), saturate16(double(source.v) - v)});
    clone_offset_pending = 0;
    update_clone_mapping();
}
