// layers/shape_floater_internal.h: what the shape tools and make_shape share.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct ShapeRecord;

// Gives a new shape the default colours and its bounds (and with
// `set_winding` its winding), records make_shape with `recorded_flags`,
// adds it on top of the document's floaters as an undoable step (label 176),
// selects it and brings the menus, channels and palettes up to date.
void add_made_shape(DocumentRecord* document, ShapeRecord* shape, const OktRect& rect, int16_t kind,
                    int16_t recorded_flags, bool set_winding);
