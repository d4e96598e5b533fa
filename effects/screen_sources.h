// effects/screen_sources.h: the modulation sources of Apply Screen, Express
// Texture and Pop Art Fill, numbered as their source pop-ups: 1 the paper
// grain (Pop Art: the image's luminance), 2 the image's luminance (Pop Art:
// the gradation), 3 the clone source's luminance, 4 the pop-up's separator
// (no source), 5 and on the document's channels after the composite. Past 1
// they are the strength sources of raster/strength_source.h one further on.
// User-interface thread only.
#pragma once
#include <cstdint>

#include <immintrin.h>

#include "platform/okt_menus.h"
#include "raster/strength_source.h"

constexpr int16_t kScreenSourceFirst = 1;
constexpr int16_t kScreenSourceClone = 3;     // offered only while a clone source exists
constexpr int16_t kScreenSourceSeparator = 4; // names nothing
constexpr int16_t kScreenSourceFirstChannel = 5;
constexpr int16_t kScreenSourceTextMost = 7; // the text form's largest

// A pixel's luminance rounded: (30 r + 59 g + 11 b + 50) / 100, the
// division as x 5243 >> 19, exact for every sum up to 25,550.
inline uint32_t screen_luminance(uint32_t pixel)
{
    return (30 * ((pixel >> 16) & 0xFF) + 59 * ((pixel >> 8) & 0xFF) + 11 * (pixel & 0xFF) + 50) * 5243 >> 19;
}
// The same of four pixels at once.
inline __m128i screen_luminance4(__m128i pixels)
{
    const __m128i low = _mm_set1_epi32(0xFF);
    const __m128i r = _mm_and_si128(_mm_srli_epi32(pixels, 16), low);
    const __m128i g = _mm_and_si128(_mm_srli_epi32(pixels, 8), low);
    const __m128i b = _mm_and_si128(pixels, low);
    __m128i sum =
        _mm_add_epi32(_mm_mullo_epi32(r, _mm_set1_epi32(30)), _mm_mullo_epi32(g, _mm_set1_epi32(59)));
    sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_mullo_epi32(b, _mm_set1_epi32(11)), _mm_set1_epi32(50)));
    return _mm_srli_epi32(_mm_mullo_epi32(sum, _mm_set1_epi32(5243)), 19);
}

// The strength source of source `using_source`, kStrengthNothing for one
// below 1.
int16_t screen_source_strength(int16_t using_source);
// Whether the source gives values: 1 to 3, or a channel that exists and
// holds them.
bool screen_source_usable(int16_t using_source);
// A strength source of `layer` for the source (its channel looked up).
StrengthSource screen_strength_source(int16_t using_source, FloaterRecord* layer);

// The source pop-up's menu: menu `menu_id` with the front document's
// channels appended, item 3 enabled only while a clone source exists; a
// source the menu cannot offer becomes 1. Null when the menu is missing.
OktMenuHandle screen_source_menu(int16_t menu_id, int16_t* using_source);
