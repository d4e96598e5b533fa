// platform/okt_debug.h: debugging output.
#pragma once
#include <cstdint>

// Writes the counted string and a line end to standard error.
void OktDebugStr(const uint8_t* message);
