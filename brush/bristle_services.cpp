/*
 * Stub bodies: the lookup answers null, and the deposit leaves `touched` unchanged.
 */
#include "brush/bristle_services.h"

LiquidInkLayer* as_liquid_ink_layer(FloaterRecord*)
{
    return nullptr;
}

void liquid_ink_deposit_bristles(LiquidInkLayer*, BristleInkRecord*, const StrokeCursor*, BristleState*,
                                 uint32_t, IntRect*)
{
}
