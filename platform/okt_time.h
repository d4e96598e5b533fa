// platform/okt_time.h: the framework's tick clock.
#pragma once
#include <cstdint>

// Ticks of 1/60 second since the layer started, from the monotonic clock.
// Never 0 after the first tick; wraps at 32 bits. Safe on any thread.
uint32_t OktTickCount();

// The double-click interval in ticks: 30, the half second desktop systems
// default to. A second mouse-down makes a double click when it comes within
// it of the first (OktTickCount() - first <= OktGetDblTime(), in unsigned
// arithmetic, so a wrapped tick counter changes nothing); what else must
// match (the same cell of a list, nearly the same point in a text) is each
// caller's rule. Any thread.
uint32_t OktGetDblTime();
