// raster/row_blend_avx2_methods.cpp: AVX2 kernels of the methods that work
// channel by channel (multiply, screen, overlay, soft and hard light, darken,
// lighten, invert, difference) and of the mask view.
//
// The mixing methods give each pixel the next entry of the noise ring that
// the per-pixel mix would use, so a block of eight takes eight consecutive
// entries. Methods that leave some pixels unmixed (linear add's transparent
// pixels, luma lighten, saturation) and those whose per-pixel work is table
// look-ups, colour-space conversions or the serial random draw (dissolve)
// keep their portable kernels.
#include "raster/row_blend_avx2_internal.h"
#include "raster/row_blend_methods_internal.h"

namespace row_blend {
namespace {

using namespace avx2;

// Mixes toward Target's colour by the dithered mix of the vector switch.
template <class Target, BlendVariant V> struct MixTowardAvx2 {
    template <class Mix>
    ROW_BLEND_AVX2 static int32_t blocks(uint32_t* __restrict destination, const uint32_t* __restrict source,
                                         int32_t count, uint32_t opacity)
    {
        auto& ring = Mix::ring();
        int32_t i = 0;
        for (; i + kBlock <= count; i += kBlock) {
            const __m256i dest = load8(destination + i);
            const __m256i target = per_pixel(source + i, destination + i,
                                             [](uint32_t s, uint32_t d) { return Target::colour(s, d); });
            const __m256i w = weights<V>(source + i, destination + i, opacity);
            const __m256i mixed = Mix::mix(dest, target, w, ring.cursor);
            ring.advance(kBlock);
            store8(destination + i, keep_top(dest, mixed));
        }
        return i;
    }

    ROW_BLEND_AVX2 static void run(uint32_t* __restrict destination, const uint32_t* __restrict source,
                                   int16_t count)
    {
        const uint32_t opacity = g_row_blender_opacity;
        const int32_t done = g_mmx_available != 0 ? blocks<VectorMix>(destination, source, count, opacity)
                                                  : blocks<ScalarMix>(destination, source, count, opacity);
        PortableRow<Weighted<MixToward<Target>>, V>::run(destination + done, source + done,
                                                         int16_t(count - done));
    }
};

// Methods whose colour is a plain function of the two pixels and the weight.
template <class Method, BlendVariant V> struct DirectAvx2 {
    ROW_BLEND_AVX2 static void run(uint32_t* __restrict destination, const uint32_t* __restrict source,
                                   int16_t count)
    {
        const uint32_t opacity = g_row_blender_opacity;
        int32_t i = 0;
        for (; i + kBlock <= count; i += kBlock) {
            const __m256i dest = load8(destination + i);
            const __m256i colour = per_pixel(source + i, destination + i, [opacity](uint32_t s, uint32_t d) {
                return Method::template pixel<V>(s, d, opacity);
            });
            store8(destination + i, keep_top(dest, colour));
        }
        PortableRow<Method, V>::run(destination + i, source + i, int16_t(count - i));
    }
};

template <class Rule> void add_per_channel(RowKernels& kernels, BlendFamily family)
{
    kernels.family[std::size_t(family)] = variant_row<MixTowardAvx2, ChannelTarget<Rule>>();
}

} // namespace

void add_avx2_methods(RowKernels& kernels)
{
    using F = BlendFamily;
    add_per_channel<channel_rule::Invert>(kernels, F::invert);
    add_per_channel<channel_rule::Multiply>(kernels, F::multiply);
    add_per_channel<channel_rule::Screen>(kernels, F::screen);
    add_per_channel<channel_rule::Overlay>(kernels, F::overlay);
    add_per_channel<channel_rule::SoftLight>(kernels, F::soft_light);
    add_per_channel<channel_rule::HardLight>(kernels, F::hard_light);
    add_per_channel<channel_rule::Darken>(kernels, F::darken);
    add_per_channel<channel_rule::Lighten>(kernels, F::lighten);
    kernels.family[std::size_t(F::difference)] =
        variant_row<DirectAvx2, Weighted<channel_rule::Difference>>();
    kernels.show_mask = &MixTowardAvx2<ShowMaskTarget, BlendVariant::unmasked>::run;
    kernels.show_mask_opaque = &DirectAvx2<Weighted<ShowMaskGrey>, BlendVariant::unmasked>::run;
}

} // namespace row_blend
