// materials/collaboration_services.cpp: no collaboration session can run
// yet, so no site lacks anything and there is no received-files folder.
#include "materials/collaboration_services.h"

bool send_query_resource(int16_t, const uint8_t*, const uint8_t*, const uint8_t*)
{
    return false;
}

// Ring round trip x (bytes / 444) / 800 + 1; without a session the round
// trip is 0.
int32_t net_transfer_ticks(int32_t bytes)
{
    constexpr int32_t kRoundTrip = 0;
    return kRoundTrip * (bytes / 444) / 800 + 1;
}

bool collaboration_folder(int16_t*, int32_t*)
{
    return false;
}
