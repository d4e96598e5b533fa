// brush/spatter_services.cpp: the stand-ins of spatter_services.h.
#include "brush/spatter_services.h"

IntRect watercolor_paint_drop(FloaterRecord*, float, float, uint32_t, float, float, int32_t)
{
    IntRect none;
    none.SetEmpty();
    return none;
}
