// layers/paint_bucket_tokens_internal.h: what the paint bucket's token
// handlers hand to the routines that play them. The payload has been read
// whole and checked against the values a played token may carry.
#pragma once
#include <cstdint>

#include "layers/paint_bucket_tokens.h"

struct ScriptPlayer;

// The played i16 tokens, by their payload words.
bool play_paint_bucket_options(const int16_t* words, const ScriptPlayer* player);    // 51
bool play_paint_bucket_click(const int16_t* words, const ScriptPlayer* player);      // 52
bool play_paint_bucket_limit_rect(const int16_t* words, const ScriptPlayer* player); // 88
bool play_paint_bucket_options_3(const int16_t* words, const ScriptPlayer* player);  // 116
bool play_paint_bucket_click_3(const int16_t* words, const ScriptPlayer* player);    // 117
bool play_paint_bucket_options_5(const int16_t* words, const ScriptPlayer* player);  // 266

// Token 14: `value` over `rect` of the front document's canvas, cleared
// through the selection when `clear` (the token's aux word) is set.
bool play_fill_rect_token(uint32_t value, OktRect rect, bool clear, const ScriptPlayer* player);
// Extended 50: the mask threshold (0..0x10000).
void play_mask_threshold(int32_t value);
