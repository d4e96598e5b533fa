// materials/collaboration_services.h: what the art-material libraries ask
// of network collaboration, which is not built yet. No session can run:
// no site is ever asked, and there is no collaboration folder.
#pragma once
#include <cstdint>

// Whether another site of the running session lacks the item: false at
// once outside a session (always, for now).
bool send_query_resource(int16_t query_kind, const uint8_t* library, const uint8_t* item,
                         const uint8_t* third);
// The estimated transfer time in ticks of `bytes` to the other sites.
int32_t net_transfer_ticks(int32_t bytes);
// The collaboration folder; false while no session runs (always, for now).
bool collaboration_folder(int16_t* volume, int32_t* folder_id);
