// layers/mask_layer_record.cpp: a layer mask's rectangles.
#include "layers/mask_records.h"

#include "platform/okt_geometry.h"

OktRect LayerMaskRecord::GetBounds() const
{
    OktRect bounds = layer_mask_rect;
    OktOffsetRect(&bounds, layer_mask_fit_bounds.left, layer_mask_fit_bounds.top);
    return bounds;
}
