// platform/okt_colors.h: the current port's foreground and background colours.
//
// Ports start with a black foreground and a white background. The colours are
// kept beside the port record until it holds them itself; on a 32-bit port
// they are drawn rounded to 8 bits per channel. User-interface thread only.
#pragma once
#include "platform/okt_types.h"

void OktRGBForeColor(const OktRGBColor* color);
void OktRGBBackColor(const OktRGBColor* color);
void OktGetForeColor(OktRGBColor* color);
void OktGetBackColor(OktRGBColor* color);
