// brush/dabmethods_services.h: what the tile driver, the dab methods and the
// dab deposit ask of subsystems that are not built yet, by their final names.
//
// Each stands in until its owner exists and does nothing observable or
// answers "not available":
// - wet media: no image-hose nozzle or impasto routine is available;
// - the brush creator has no listeners to tell about a variant change.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;

// ---- Wet media

// Places one image-hose nozzle item; false when nothing was painted (no
// nozzle can be loaded yet).
bool hose_paint_dab(FloaterRecord* target, OktPoint point, int32_t rank1, int32_t rank2, int32_t rank3,
                    uint16_t angle, int32_t scale, OktRect* out_rect, int16_t flag);
// The current nozzle's cell height and width in pixels; 0 and 0 without a
// nozzle (always: no nozzle can be loaded yet).
void current_nozzle_cell(int16_t* height, int16_t* width);

// ---- Brush creator

class BLBrushController {
  public:
    // Tells the brush creator's listeners that the variant changed: it has none yet.
    static void NotifyVariantChanged();
};
