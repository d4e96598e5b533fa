// platform/okt_colors.h: the current port's foreground and background colours.
//
// The colours live in the port record (okt_quickdraw.h) as given, 16 bits a
// channel; ports start with a black foreground and a white background. A
// 32-bit pixel map takes each channel rounded to 8 bits (c / 257 to the
// nearest), so a channel widened from 8 bits by x 257 comes back exactly.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

void OktRGBForeColor(const OktRGBColor* color);
void OktRGBBackColor(const OktRGBColor* color);
void OktGetForeColor(OktRGBColor* color);
void OktGetBackColor(OktRGBColor* color);

// The 32-bit pixel word (0x00RRGGBB) that a colour draws as.
uint32_t OktColorToPixel32(OktRGBColor color);
