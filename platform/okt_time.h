// platform/okt_time.h: the framework's tick clock.
#pragma once
#include <cstdint>

// Ticks of 1/60 second since the layer started, from the monotonic clock.
// Never 0 after the first tick; wraps at 32 bits. Safe on any thread.
uint32_t OktTickCount();
