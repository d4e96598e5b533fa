/*
 * Gives a fixed double-click interval; no desktop setting is consulted.
 */
#include "platform/okt_clicks.h"

uint32_t OktGetDblTime()
{
    return 30;
}
