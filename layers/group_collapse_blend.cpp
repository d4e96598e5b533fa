// layers/group_collapse_blend.cpp: the layer-over-layer blend of merging,
// which keeps and combines transparency where the compositor's blenders paint
// onto an opaque canvas.
#include "layers/group_collapse.h"

#include "layers/group_collapse_internal.h"
#include "raster/dither_tables.h"
#include "raster/vector_switch.h"

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFF;

// One channel (at `shift`) moved from d toward s by a 16-bit weight, rounded
// at the noise threshold.
inline uint32_t mix_channel(uint32_t s, uint32_t d, int32_t weight, int32_t noise, int32_t shift)
{
    const auto sc = int32_t((s >> shift) & 0xFF);
    const auto dc = int32_t((d >> shift) & 0xFF);
    return uint32_t(dc + ((noise + weight * (sc - dc)) >> 16)) << shift;
}

// The source's coverage: its top byte is transparency unless inverted.
inline uint32_t coverage_of(uint32_t s, uint8_t on, uint8_t inverted)
{
    if (on == 0)
        return 255;
    return inverted != 0 ? s >> 24 : 255 - (s >> 24);
}

} // namespace

void blend_layer_row(const uint32_t* source, uint32_t* target, int32_t count, uint8_t item_masking_on,
                     uint8_t item_masking_inverted, uint16_t opacity)
{
    int32_t i = 0;
    if (kernels_use_avx2() && count >= 8) {
        const int masking = item_masking_on == 0         ? group_collapse::kMaskingOff
                            : item_masking_inverted != 0 ? group_collapse::kMaskingInverted
                                                         : group_collapse::kMaskingByTransparency;
        i = group_collapse::blend_layer_row_avx2(source, target, count, masking, opacity);
    }
    // The ring moves on by one word per pixel, whether the pixel mixes or not.
    DitherRing<int32_t>& ring = g_dither_table;
    for (; i < count; ++i) {
        const int32_t noise = ring.next();
        const uint32_t s = source[i];
        const uint32_t g = opacity * coverage_of(s, item_masking_on, item_masking_inverted) + 0x8000;
        const uint32_t w = g >> 16;
        if (w == 0)
            continue;
        const uint32_t d = target[i];
        const uint32_t clear = d >> 24;
        if (w == 255 || clear == 255) {
            target[i] = (s & kColourBits) | ((255 - w) << 24);
            continue;
        }
        uint32_t o = 255;
        auto weight = int32_t(w * 257);
        if (clear != 0) {
            o = w + (((255 - w) * (255 - clear) * 257) >> 16);
            weight = int32_t((g & 0xFFFF0000) / o);
        }
        target[i] = mix_channel(s, d, weight, noise, 0) | mix_channel(s, d, weight, noise, 8) |
                    mix_channel(s, d, weight, noise, 16) | ((255 - o) << 24);
    }
}
