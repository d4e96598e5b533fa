// palettes/palette_snap_internal.h: the drag that snapping serves.
#pragma once
#include <vector>

#include "platform/okt_types.h"

struct PaletteRecord;

// While one lives, snap_palette_rect snaps the rectangle of a palette drag,
// leaving out the palettes of `group` (the dragged one and those moving
// with it), which must outlive it.
class PaletteSnapDrag {
  public:
    PaletteSnapDrag(const PaletteRecord* const* group, int count);
    ~PaletteSnapDrag();
    PaletteSnapDrag(const PaletteSnapDrag&) = delete;
    PaletteSnapDrag& operator=(const PaletteSnapDrag&) = delete;
    bool moves(const PaletteRecord* palette) const;

  private:
    const PaletteRecord* const* group_;
    int count_;
    const PaletteSnapDrag* previous_;
};

// Moves `rect` so that its nearest edge within the snap distance (along each
// axis) lies on an edge of `client` or of one of `others`; false when none
// is that near. A palette's edge only counts where the two come within the
// snap distance along the other axis.
bool snap_rect_to(OktRect* rect, const OktRect& client, const std::vector<OktRect>& others);
