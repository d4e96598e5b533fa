// layers/floater_drop_mix_internal.h: what the portable parent-drop mix and
// its AVX2 build share. Private to layers/floater_drop_mix*.cpp.
#pragma once
#include <cstdint>

namespace floater_drop_mix {

// 0x7F8000 / (255 - g) for g = 0 .. 254: the reciprocal that takes a channel
// back from over white (g = 0 gives 0x8000, which leaves the channel).
struct WhiteReciprocals {
    int32_t of[255];
    constexpr WhiteReciprocals() : of{}
    {
        for (int32_t g = 0; g < 255; ++g)
            of[g] = 0x7F8000 / (255 - g);
    }
};
inline constexpr WhiteReciprocals kWhiteReciprocals;

// The linear mix with AVX2 over the first whole eights of the row; the
// number of pixels done. Runs only when kernels_use_avx2().
int32_t mix_linear_row_avx2(const uint32_t* source, uint32_t* dest, int32_t count, uint16_t opacity);

} // namespace floater_drop_mix
