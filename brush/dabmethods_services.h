// brush/dabmethods_services.h: what the tile driver, the dab methods and the
// dab deposit ask of the brush creator, which is not built yet, by its final
// names: it has no listeners to tell about a variant change.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FloaterRecord;

// ---- Brush creator

class BLBrushController {
  public:
    // Tells the brush creator's listeners that the variant changed: it has none yet.
    static void NotifyVariantChanged();
};
