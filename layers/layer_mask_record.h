// layers/layer_mask_record.h: a floater's layer mask as compositing reads it.
//
// A layer mask scales a floater's opacity pixel by pixel: value 255 shows the
// floater as it is, 0 hides it. Its values live in an 8-bit plane (four
// values to a 32-bit grid element) whose element (0, 0) lies at the top-left
// of `bounds`, in picture coordinates; positions outside the plane read the
// plane's fill. A floater points at its mask through
// FloaterRecord::layer_mask. The masks code makes, edits and frees them.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "raster/picture.h"
#include "raster/tile_store.h"

struct LayerMaskRecord {
    uint8_t applied = 0; // the mask takes part in compositing
    TileGrid grid;       // 8-bit values
    OktRect bounds;      // picture rectangle of the values

    OktRect GetBounds() const { return bounds; }
};

// The floater's layer mask when it has one and it is applied, else null.
inline LayerMaskRecord* applied_layer_mask(const FloaterRecord* floater)
{
    auto* mask = static_cast<LayerMaskRecord*>(floater->layer_mask);
    return mask != nullptr && mask->applied != 0 ? mask : nullptr;
}
