// shapes/vector/point_edit_services.h: what the point selection asks of the
// point drags and the selection-path notation, until they are built.
//
// The drag never takes a click, so a click falls through to selection; the
// recorder records nothing. User-interface thread only.
#pragma once
#include "toolkit/fixed_point.h"

struct OktEventRecord;

// Drags an anchor or a shown handle under the pointer; false: not taken.
bool drag_shape_point_or_handle(OktEventRecord* event);
// Records the whole point and layer selection as a selection path.
void record_full_selection_path();
