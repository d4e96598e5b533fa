// shapes/shapes_services.h: what the rest of the program calls of paths and
// shapes, until the shape subsystem exists.
//
// Nothing can add paths or make shapes yet, so there is nothing to free,
// move or exchange: each call leaves everything as it is; the hit tests
// answer false and rendering fails. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "shapes/shape_floater_record.h"
#include "toolkit/fixed_point.h"

struct CircularList;
struct OktEventRecord;
struct UndoShapePointsEntry;

// Frees every path of a list.
void free_path_list(CircularList* head);
// Appends copies of the source list's paths to `destination`; no path can
// exist yet, so there is nothing to copy.
void copy_path_list(CircularList* destination, const CircularList* source);
// A copy of one path (with its sub-paths), or null: no path record exists
// yet, so there is nothing to copy.
CircularList* duplicate_path(const CircularList* path);
// Appends copies of the source's annotations to the target's list; no
// annotation can exist yet, so there is nothing to copy.
void copy_annotations(FloaterRecord* target, const FloaterRecord* source);
// A copy of the shape floater, or null: shapes cannot be copied yet.
ShapeFloaterRecord* duplicate_shape_record(const ShapeFloaterRecord* shape);
// True when a path of the list carries flag 0x2000 with a selection block
// attached (no path record exists yet: always false).
bool path_list_has_attached_selection(const CircularList* head);
// Moves the paths of a list by a 16.16 offset.
void apply_path_transforms(CircularList* head, FixedPoint offset);
// A 'QWKT' path-list resource of the list's paths (all of them when `flags`
// is 0, else those carrying a flag of it), or null: no path record exists
// yet, so there is nothing to write.
OktHandle write_path_list_resource(CircularList* head, uint32_t flags);
// Reads the paths of a 'QWKT' path resource into the list; true when it did.
// No path record exists yet: reads nothing and answers false.
bool read_path_library_item(CircularList* head, OktHandle resource);
// The innermost path of the list that contains the 16.16 point, or null (no
// path record exists yet: always null).
CircularList* find_path_at_point(const FixedPoint* point, CircularList* paths);
// Recomputes a shape's bounds from its outline: the anchors and control
// points of its points (the stroke is not drawn yet, so its width, join and
// cap do not count); a shape without points keeps its bounds.
void compute_shape_bounds(ShapeFloaterRecord* shape);
// Exchanges the shape's flags, point count, point handle, bounds and extent
// with the entry's (a resize step's shape-point entry).
void swap_shape_points(UndoShapePointsEntry& entry);

// True when the 16.16 document point lies inside the shape's filled area
//.
bool shape_hit_fill(FixedPoint point, const ShapeFloaterRecord* shape);
// True when the 16.16 document point lies on the shape's stroke.
bool shape_hit_stroke(FixedPoint point, const ShapeFloaterRecord* shape);
// Draws the shape's fill (`which` 0) or stroke (1) over `rows` x `width`
// pixels of `destination`, limited to `clip` (picture coordinates) whose
// place in the destination is `relative_clip`; with `depth_mode` set it lays
// its coverage into the top bytes of a depth row instead. `one` is 1 and
// `zero` 0 in every call.
void composite_shape_row(ShapeFloaterRecord* shape, const OktRect* clip, int16_t one, uint32_t* destination,
                         int16_t rows, int16_t width, const OktRect* relative_clip, int16_t which,
                         int16_t zero, uint8_t depth_mode);
// Renders the shape's fill and stroke into new layers over its bounds; false,
// both outputs null, when that cannot be done.
[[nodiscard]] bool shape_render_cached_layers(ShapeFloaterRecord* shape, FloaterRecord** fill_layer,
                                              FloaterRecord** stroke_layer);

// ---- point walks and shape redraws (no path or shape outline is drawn yet)

// A function applied to one 16.16 point of a path or shape outline.
using ShapePointCallback = void (*)(FixedPoint* point);
// Applies `callback` to every point of a shape or group tree with undo
// entries, then recomputes the bounds; no shape outline is edited yet, so
// nothing changes.
void transform_shape_tree(FloaterRecord* floater, ShapePointCallback callback);
// Applies `callback` to every point of a path; no path exists yet.
void walk_path_points(CircularList* path, ShapePointCallback callback);
// Scales the paths of a list by the 16.16 factors about `old_centre` and
// moves them to `new_centre`; no path exists yet.
void set_path_callbacks(CircularList* list, FixedPoint old_centre, int32_t x_factor, int32_t y_factor,
                        FixedPoint new_centre);
// The vector-art suite's path-closed state of a shape; there is no
// vector-art suite yet, so nothing changes.
void klwSetPathClosed(ShapeFloaterRecord* shape, uint8_t closed);
// Sets the winding of the shape tree's paths; shapes have no drawn outline
// yet, so nothing changes.
void set_shape_tree_orientation(ShapeFloaterRecord* shape, int16_t orientation);
// The default fill and stroke colours of new shapes: the template's.
uint32_t default_shape_fill_color();
uint32_t default_shape_stroke_color();
// Redraws the shape's area: its bounds are invalidated in the front window.
void invalidate_shape(ShapeFloaterRecord* shape);
// The drags of a shape's transform handles (scale, and with the command key
// rotate at a corner or skew at a side); shapes are not transformed yet, so
// the drag changes nothing.
void shape_scale_drag(OktEventRecord* event, int16_t handle);
void shape_rotate_drag(OktEventRecord* event, int16_t handle);
void shape_skew_drag(OktEventRecord* event, int16_t handle);

// ---- shape points and selection paths (not available yet)

// Shows or hides the editing points of a shape and of the shapes under a
// group; no shape has points yet, so nothing changes.
void show_shape_tree_points(FloaterRecord* floater);
void hide_shape_tree_points(FloaterRecord* floater);
// The selection-path notation of a floater, document or list head (a handle
// the caller frees); null: paths are not available yet.
OktHandle selection_path_of(CircularList* item);
// The floater or list head a selection path names; shows alert 551 and
// answers null, as paths are not available yet.
CircularList* parse_selection_path(OktHandle path);
// Records the current item selection as a path (token 218); nothing is
// recorded while paths are not available.
void record_item_selection_path(int16_t flag);
// ---- Shapes into pixels: not available yet (the user is told; false)

// Renders the shape's fill and stroke into two new temporary image layers,
// each carrying the shape's layer mask, for a drop into the canvas.
bool render_shape_layers(ShapeFloaterRecord* shape, FloaterRecord** fill_layer, FloaterRecord** stroke_layer);
// Turns the shape into an image floater in its place.
bool rasterize_shape(ShapeFloaterRecord* shape);
