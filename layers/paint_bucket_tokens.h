// layers/paint_bucket_tokens.h: the paint bucket's script tokens.
//
// Each recorder writes the 8-byte header (token id, aux 0, total length) and
// its i16 items, big-endian. A click records 266, 88 and 117.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Token 266: what_to_fill, fill_source, tolerance, feather, anti-alias (18 bytes).
void record_paint_bucket_options_5(int16_t what, int16_t with, int16_t tolerance, int16_t feather,
                                   int16_t antialias);
// Token 88: top, left, bottom, right (16 bytes).
void record_paint_bucket_limit_rect(OktRect limit);
// Token 117: x, then y (12 bytes).
void record_paint_bucket_click_3(int16_t x, int16_t y);
// Token 116: what_to_fill, fill_source (12 bytes).
void record_paint_bucket_options_3(int16_t what, int16_t with);
// Token 51: what, with, direction (14 bytes).
void record_paint_bucket_options(int16_t what, int16_t with, int16_t direction);
// Token 52: x, then y (12 bytes).
void record_paint_bucket_click(int16_t x, int16_t y);
