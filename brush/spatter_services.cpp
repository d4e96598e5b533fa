// brush/spatter_services.cpp: the stand-ins of spatter_services.h.
#include "brush/spatter_services.h"

LiquidInkLayer* liquid_ink_layer_of(FloaterRecord*)
{
    return nullptr;
}

IntRect liquid_ink_deposit_dab(LiquidInkLayer*, float, float, float, uint32_t, float)
{
    IntRect none;
    none.SetEmpty();
    return none;
}

IntRect watercolor_paint_drop(FloaterRecord*, float, float, uint32_t, float, float, int32_t)
{
    IntRect none;
    none.SetEmpty();
    return none;
}
