// shell/alpha_blit.h: blending alpha-masked pictures into a window.
//
// A picture is a 32-bit PixelMapHandle (raster/pixmap.h): its frame, then
// pixels whose top byte is the transparency (0 opaque, 255 transparent).
// That is also the memory form of a loaded 'PIKT' resource. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktPort;

// Blends the picture into `port` where `destination` meets `clip`: per
// pixel of transparency t, weight w = (0xFFFF - 257 t) >> 1, halved when
// `dimmed`, and each channel c += ((p - c) w + 0x4000) >> 15. Nothing
// without a picture or an intersection; a picture whose frame differs in
// size from `destination` shows the text alert "AlphaBlit: size mismatch".
void AlphaBlit(OktPort* port, OktHandle picture, const OktRect* destination, const OktRect* clip, bool dimmed);
// The per-pixel rule of AlphaBlit: `picture_pixel` over `port_pixel`, both
// 0x00RRGGBB in the low 24 bits; the result's top byte is the port pixel's.
uint32_t alpha_blit_pixel(uint32_t picture_pixel, uint32_t port_pixel, bool dimmed);
// Loads 'PIKT' `id` from the application's own resource file (the current
// resource file is restored), centres its frame in `rect` (offsets of at
// least 0) and AlphaBlits it undimmed into `*port`; a missing resource
// draws nothing.
void draw_pikt_centered(int16_t id, const OktRect* rect, const OktRect* clip, OktPort** port);
