// layers/shape_services.h: what the selection commands ask of the shapes and
// paths code, until it exists.
//
// No path is traced from the mask yet: tracing tells the user and answers
// null; turning the selection into shapes tells the user; the oval rubber band is not drawn. Each goes when
// the shapes and paths code is built. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct ShapeRecord;

// A path traced around the mask inside `rect`; null (the user told) when none.
CircularList* trace_mask_into_paths(DocumentRecord* document, const OktRect& rect);
// The selection (paths or traced mask) of the front document into shapes.
void convert_selection_to_shapes();
// The XOR oval feedback of the oval tool for `rect` (picture coordinates);
// with `erase` the one on screen is taken away.
void draw_selection_outline(const OktRect& rect, uint8_t erase);
