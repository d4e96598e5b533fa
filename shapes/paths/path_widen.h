// shapes/paths/path_widen.h: offsetting a closed path outward or inward, the
// clean-up of the folds and loops that offsetting makes, and the Widen,
// Contract, Border and Smooth selection commands built on it. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "toolkit/fixed_point.h"

struct CircularList;
struct PathRecord;

enum OutlineOperation : int16_t { kOutlineWiden = 0, kOutlineContract = 1, kOutlineBorder = 2 };

// Remembered widths (16.16), 10 pixels until the width dialog changes them.
extern int32_t widen_width, contract_width, border_width;
// Set when a path of a list operation failed for lack of memory.
extern bool outline_out_of_memory;

// Moves every edge by `distance` (16.16) to its left-hand side: 0 done, -1
// out of memory (the path as it was, or a child failed), -2 the path
// vanished (callers free it).
int16_t widen_frisket(PathRecord* path, int32_t distance);
// The offset of vertex C between P and N: the meeting point of the two
// edges moved by `distance` (a mitre without limit), or C + d (u2.y, -u2.x)
// where the edges run straight on.
FixedPoint offset_path_vertex(FixedPoint previous, FixedPoint vertex, FixedPoint next, int32_t distance);
// Drops vertices within 1/256 pixel of the next one in both axes.
void drop_short_path_edges(PathRecord* path);
// Cuts the loops out of a self-crossing polygon, one vertex or more a pass.
void remove_path_self_intersections(PathRecord* path);
// Runs the operation over the selected paths of a list (all with `all`),
// through groups.
void apply_outline_operation(CircularList* list, bool all, OutlineOperation operation);

// ---- commands (the front document; dialog 124)
// Reads the width from the dialog; false when cancelled. True when the
// operation ran under its undo step.
bool outline_operation_dialog(OutlineOperation operation);
// Widen Selection (604), Contract Selection (72), Border Selection (31).
void resize_selection_border(OutlineOperation operation);
// Smooth Selection (498).
void smooth_selection();
