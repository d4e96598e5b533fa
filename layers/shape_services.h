// layers/shape_services.h: what the selection commands ask of the shapes and
// paths code, until it exists.
//
// No shape can be made and no path traced yet: making a selection shape and
// tracing the mask into a path tell the user and answer null; turning the
// selection into shapes or selecting shape points tells the user; the rest
// have nothing to act on and change nothing. Each goes when the shapes and
// paths code is built. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct ShapeRecord;

// Whether a shape can be turned into a selection; until selection paths
// exist the user is told that rectangle and oval selections are not
// available and the answer is false, before anything is made or changed.
bool shape_selections_available();
// Turns the shape into a selection path, combines it with the selection by
// `mode` and frees the shape.
void selection_from_floater_mask(ShapeRecord* shape, int16_t mode, int16_t zero, uint8_t flag);
// A path traced around the mask inside `rect`; null (the user told) when none.
CircularList* trace_mask_into_paths(DocumentRecord* document, const OktRect& rect);
// A traced path with no sub-path (nothing to keep).
bool path_is_empty(const CircularList* path);
// Frees one path record.
void free_path(CircularList* path);
// Marks a new path as taking part in the selection and selected (flags
// 0x2002, the marker field -1).
void mark_new_selection_path(CircularList* path);
// Makes the selection's paths drive the selection display.
void update_selection_display();
// The selection (paths or traced mask) of the front document into shapes.
void convert_selection_to_shapes();
// Selects every point of the front document's shapes.
void select_all_shape_points();
// The XOR oval feedback of the oval tool for `rect` (picture coordinates);
// with `erase` the one on screen is taken away.
void draw_selection_outline(const OktRect& rect, uint8_t erase);
