// platform/okt_clicks.h: the double-click interval.
//
// A second mouse-down makes a double click when it comes within
// OktGetDblTime ticks of the first (OktTickCount() - first <= OktGetDblTime(),
// in unsigned arithmetic, so a wrapped tick counter changes nothing); what
// else must match (the same cell of a list, nearly the same point in a text)
// is each caller's rule. Any thread.
#pragma once
#include <cstdint>

// The double-click interval in ticks: 30, the half second desktop systems
// default to.
uint32_t OktGetDblTime();
