// raster/path_services.h: the paths and shapes services the picture record,
// the undo engine and the layer-stack samplers call, until that code exists.
// Nothing can add paths or make shapes yet, so there is nothing to free, move
// or exchange: each leaves everything as it is. Shapes cannot be hit-tested
// or rendered yet: the hit tests answer false and rendering fails.
#pragma once
#include <cstdint>

#include "raster/picture.h"
#include "toolkit/fixed_point.h"

struct CircularList;
struct UndoShapePointsEntry;

// The fields of a shape floater (type kFloaterShape) that compositing reads;
// the shapes code will replace this record with its own, which keeps them.
// The fill method is in bits 20-25 and the stroke method in bits 26-31 of
// the head's `flags`, beside kFloaterFillOn and kFloaterStrokeOn.
struct ShapeFloaterRecord : FloaterRecord {
    uint32_t fill_color = 0; // packed pixels
    uint32_t stroke_color = 0;
    int32_t stroke_width = 0;
    uint16_t fill_opacity = 0; // 0 invisible, 0xFFFF full
    uint16_t stroke_opacity = 0;
    int16_t point_count = 0;
    // The rendered fill and stroke as layers over the shape's bounds (either
    // may be null); owned, released with picture_release when replaced.
    FloaterRecord* cached_fill_layer = nullptr;
    FloaterRecord* cached_stroke_layer = nullptr;
};

// Frees every path of a list.
void free_path_list(CircularList* head);
// Moves the paths of a list by a 16.16 offset.
void apply_path_transforms(CircularList* head, FixedPoint offset);
// Recomputes a shape's bounds from its outline, stroke width, join and cap
// (no shape has an outline yet, so the bounds stay as they are).
void compute_shape_bounds(ShapeFloaterRecord* shape);
// Exchanges the shape's flags, point count, point handle, bounds and extent
// with the entry's (a resize step's shape-point entry).
void swap_shape_points(UndoShapePointsEntry& entry);

// True when the 16.16 document point lies inside the shape's filled area
// (always false until shapes exist).
bool shape_hit_fill(FixedPoint point, const ShapeFloaterRecord* shape);
// True when the 16.16 document point lies on the shape's stroke (always false
// until shapes exist).
bool shape_hit_stroke(FixedPoint point, const ShapeFloaterRecord* shape);
// Draws the shape's fill (`which` 0) or stroke (1) over `rows` x `width`
// pixels of `destination`, limited to `clip` (picture coordinates) whose
// place in the destination is `relative_clip`; with `depth_mode` set it lays
// its coverage into the top bytes of a depth row instead. `one` is 1 and
// `zero` 0 in every call. Draws nothing until shapes can be rendered.
void composite_shape_row(ShapeFloaterRecord* shape, const OktRect* clip, int16_t one, uint32_t* destination,
                         int16_t rows, int16_t width, const OktRect* relative_clip, int16_t which,
                         int16_t zero, uint8_t depth_mode);
// Renders the shape's fill and stroke into new layers over its bounds; false,
// both outputs null, when that cannot be done (always, until shapes exist).
[[nodiscard]] bool shape_render_cached_layers(ShapeFloaterRecord* shape, FloaterRecord** fill_layer,
                                              FloaterRecord** stroke_layer);
