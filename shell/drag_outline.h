// shell/drag_outline.h: dragging a grey outline of a rectangle over the
// desktop (a palette item dragged out of its window). User-interface thread
// only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "platform/okt_windows.h"

// Once the mouse, held down at `start` (local to the current port), leaves
// `slop`, drags a grey outline of `outline` (local) over the desktop with
// `action` called on every pass. True with `*offset` the distance moved
// (v, h); false when the button came up inside the slop rectangle, when
// tracking failed or when the drag was cancelled.
bool drag_outline_rect(const OktRect& outline, OktPoint start, const OktRect& slop, OktPoint* offset,
                       OktDragAction action);
// The same with the slop rectangle the square of `half_size` pixels either
// side of `start`.
bool drag_outline_rect_at(const OktRect& outline, OktPoint start, int16_t half_size, OktPoint* offset,
                          OktDragAction action);
