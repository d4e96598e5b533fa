// shell/effect_preview_internal.h: what the preview's files share.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

namespace effect_preview_detail {

// effect_preview_visible_rect moved into picture coordinates (by the layer's
// origin unless the layer is the front document).
OktRect visible_in_picture();
// The composited picture over `rect` (picture coordinates), or the shown mask
// channel as grey, into a pane-sized map at its top-left; white beyond.
void read_composite_into(const OktRect& rect, uint32_t* pixels);
// White over a pane-sized map outside `rect`'s size at its top-left.
void pad_outside(const OktRect& rect, uint32_t* pixels);

} // namespace effect_preview_detail
