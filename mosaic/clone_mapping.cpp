// mosaic/clone_mapping.cpp: the clone type, its class and the one mapping.
#include "mosaic/clone_mapping.h"

#include <algorithm>
#include <cmath>

#include "brush/paint_procs.h"
#include "brush/variant_record.h"
#include "mosaic/clone_points.h"

// Keeps one solved mapping from destination points to the clone source and maps points through it.
// set_clone_type stores the type in the current variant, derives the class and solves; the map
// functions fetch the mapping through clone_mapping, which compares the present inputs with those
// last solved from and solves again if they differ. That comparison catches changes to the
// variant, points or offsets made without a call to update_clone_mapping.
int16_t clone_transform_class = kCloneClassNone;

namespace {

// What the mapping is solved from; a change of any of it solves again.
struct MappingInputs {
    // Whatever solve reads must be a field here and be filled by current_inputs; otherwise a
    // change to it would leave the old mapping in force.
    int16_t transform_class = 0;
    uint8_t type = 0;
    int16_t offset_h = 0, offset_v = 0;
    int16_t source_count = 0, destination_count = 0;
    ClonePointXY source[kMaxClonePoints];
    ClonePointXY destination[kMaxClonePoints];
    friend bool operator==(const MappingInputs&, const MappingInputs&) = default;
};

struct SolvedMapping {
    MappingInputs inputs;
    CloneMapping mapping;
    // Needed because a fresh MappingInputs can equal the present inputs, such as class 0 with no
    // points, before anything has been solved.
    bool valid = false;
};
SolvedMapping g_solved;

// Only offset pair 0 is an input, so a change to pair 1 does not cause a new solve. The counts are
// clamped to keep the loops inside the arrays.
MappingInputs current_inputs()
{
    MappingInputs in;
    in.transform_class = clone_transform_class;
    in.type = clone_type_code();
    in.offset_h = clone_offsets[0].h;
    in.offset_v = clone_offsets[0].v;
    const ClonePoints& points = clone_points();
    in.source_count = std::clamp<int16_t>(points.source_count, 0, kMaxClonePoints);
    in.destination_count = std::clamp<int16_t>(points.destination_count, 0, kMaxClonePoints);
    for (int i = 0; i < in.source_count; ++i)
        in.source[i] = {points.source[i].x, points.source[i].y};
    for (int i = 0; i < in.destination_count; ++i)
        in.destination[i] = {points.destination[i].x, points.destination[i].y};
    return in;
}

// The offset mapping is filled in first as the fallback. Only complete pairs count: 4 source and 3
// destination points give 3. Destination points are passed ahead of source points because the
// mapping runs from destination to source.
CloneMapping solve(const MappingInputs& in)
{
    CloneMapping mapping;
    if (in.transform_class == kCloneClassNone)
        return mapping;
    mapping.kind = CloneMapKind::offset;
    mapping.offset_h = in.offset_h;
    mapping.offset_v = in.offset_v;
    // A class that is not the type's (the type changed without set_clone_type) has no transform.
    if (in.transform_class == kCloneClassOffset || clone_class_of_type(in.type) != in.transform_class)
        return mapping;
    // Too few or unusable points keep the offset mapping.
    const int count = std::min(in.source_count, in.destination_count);
    (void)solve_clone_transform(in.type, in.destination, in.source, count, &mapping);
    return mapping;
}

} // namespace

uint8_t clone_type_code()
{
    return current_variant.clone_type;
}

int16_t clone_class_of_type(uint8_t type)
{
    // Indexed by type. If the type count grows without a new entry here, the added types silently
    // get 0, the class without a transform.
    static constexpr int16_t kClassOfType[kCloneTypeCount] = {0, 1, 2, 2, 2, 2, 3, 4, 4};
    return type < kCloneTypeCount ? kClassOfType[type] : kCloneClassNone;
}

void set_clone_type(uint8_t type, int16_t from_variant)
{
    if (type >= kCloneTypeCount)
        return;
    current_variant.clone_type = type;
    clone_transform_class = clone_class_of_type(type);
    // Must follow both assignments, since current_inputs reads the type and the class back from
    // them.
    update_clone_mapping();
    if (from_variant == 0)
        select_paint_procs();
}

void update_clone_mapping()
{
    g_solved.inputs = current_inputs();
    g_solved.mapping = solve(g_solved.inputs);
    g_solved.valid = true;
}

// The reference is to the one shared result, which the next solve overwrites.
const CloneMapping& clone_mapping()
{
    if (!g_solved.valid || !(current_inputs() == g_solved.inputs))
        update_clone_mapping();
    return g_solved.mapping;
}

void map_clone_point(FixedPoint in, FixedPoint* out)
{
    double u = 0.0, v = 0.0;
    clone_map_point(clone_mapping(), in.x / 65536.0, in.y / 65536.0, &u, &v);
    out->x = clone_fixed_saturated(u);
    out->y = clone_fixed_saturated(v);
}

// Identity and offset stay in whole numbers, so they are exact: x 10 with offset -3 gives 7.
void map_clone_point_args(int32_t x, int32_t y, int32_t* out_x, int32_t* out_y)
{
    const CloneMapping& mapping = clone_mapping();
    if (mapping.kind == CloneMapKind::identity || mapping.kind == CloneMapKind::offset) {
        *out_x = x + mapping.offset_h;
        *out_y = y + mapping.offset_v;
        return;
    }
    // Maps the pixel's centre, then the shift rounds down: a mapped 12.75 gives pixel 12, and
    // -0.25 gives -1, which stays outside the source where truncation would give 0.
    double u = 0.0, v = 0.0;
    clone_map_point(mapping, x + 0.5, y + 0.5, &u, &v);
    *out_x = clone_fixed_saturated(u) >> 16;
    *out_y = clone_fixed_saturated(v) >> 16;
}

void sample_clone_source(const FixedPoint& in, FixedPoint* out)
{
    map_clone_point(in, out);
}
