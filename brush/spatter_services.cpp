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
