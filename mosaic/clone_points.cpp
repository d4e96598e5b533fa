// mosaic/clone_points.cpp: placing, moving and clearing the clone points, and
// the offset the offset clone types take from the next stroke.
#include "mosaic/clone_points.h"

#include <algorithm>
#include <cmath>

#include "mosaic/clone_mapping.h"
#include "mosaic/clone_source.h"
#include "platform/okt_events.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"

CloneOffset clone_offsets[2];
int16_t clone_offset_pending = 0;

namespace {

// Offsets far beyond any picture saturate rather than wrap.
int16_t saturate16(double value)
{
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
    draw_tracing_paper();
}

void place(const ClonePoint& point, bool source)
{
    ClonePoints& points = clone_points();
    if (source && offset_class()) {
        with_marker_hidden([&] {
            points.source[0] = point;
            points.source_count = 1;
        });
        clone_offset_pending = 1;
    } else {
        int16_t& count = source ? points.source_count : points.destination_count;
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
    return std::clamp<int16_t>(clone_transform_class, 1, kMaxClonePoints);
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
    // Kept both ways, as a drag of the point keeps it.
    const FixedPoint image = picture_window_point_to_fixed(*document, event->where);
    place(ClonePoint{int16_t(view_round(image.x)), int16_t(view_round(image.y)), image.x / 65536.0,
                     image.y / 65536.0},
          source);
}

void clone_point_moved(bool source, int16_t index, double dx, double dy)
{
    if (source && index == 0 && offset_class() && clone_offset_pending == 0) {
        const CloneOffset moved{saturate16(clone_offsets[0].h + dx), saturate16(clone_offsets[0].v + dy)};
        set_offsets(moved);
    }
    update_clone_mapping();
}

void reset_clone_points()
{
    if (clone_marker_shown != 0)
        draw_tracing_paper();
    clone_points() = ClonePoints{};
    set_offsets(CloneOffset{});
    clone_offset_pending = 0;
    update_clone_mapping();
}

void take_pending_clone_offset(int16_t h, int16_t v)
{
    const ClonePoints& points = clone_points();
    if (clone_offset_pending == 0 || points.source_count == 0)
        return;
    const ClonePoint& source = points.source[0];
    set_offsets(CloneOffset{saturate16(double(source.h) - h), saturate16(double(source.v) - v)});
    clone_offset_pending = 0;
    update_clone_mapping();
}
