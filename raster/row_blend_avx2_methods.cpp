// raster/row_blend_avx2_methods.cpp: AVX2 kernels of the methods that work
// channel by channel (multiply, screen, overlay, soft and hard light, darken,
// lighten, invert, difference), of luma lighten, dissolve and the mask view.
//
// A mixing method gives each pixel it mixes the next entry of the noise ring
// that the per-pixel mix would use: a block of eight takes eight consecutive
// entries, or, where some pixels are left unmixed (luma lighten), as many
// entries as it mixes, in order.
//
// The other methods keep their portable kernels: the colour-space methods
// (hls colour, lightness hue, hue, saturation, colour, luminosity) convert
// both pixels through data-dependent divisions, and the table methods (linear
// add, the curved mix) make nine table reads a pixel, which as AVX2 gathers
// ran no faster than the portable reads on the processors we measured.
#include <array>
#include <type_traits>

#include "raster/park_miller_avx2.h"
#include "raster/row_blend_avx2_internal.h"
#include "raster/row_blend_methods_internal.h"

namespace row_blend {
namespace {

using namespace avx2;

// Eight target colours. A channel rule is applied byte by byte over the 32
// bytes of the block, which the compiler vectorises best (the top bytes'
// results are dropped); the source colour is loaded as it is; other targets
// are made pixel by pixel.
template <class Target>
ROW_BLEND_AVX2_INLINE inline __m256i targets(const uint32_t* source, const uint32_t* dest)
{
    if constexpr (std::is_base_of_v<SourceTarget, Target>) {
        return load8(source);
    } else if constexpr (requires { typename Target::Rule; }) {
        const auto* s = reinterpret_cast<const uint8_t*>(source);
        const auto* d = reinterpret_cast<const uint8_t*>(dest);
        alignas(32) uint8_t t[4 * kBlock];
        for (int32_t j = 0; j < 4 * kBlock; ++j)
            t[j] = uint8_t(Target::Rule::channel(s[j], d[j]));
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
    } else {
        return per_pixel(source, dest, [](uint32_t s, uint32_t d) { return Target::colour(s, d); });
    }
}

// Mixes toward Target's colour by the dithered mix of the vector switch.
template <class Target, BlendVariant V> struct MixTowardAvx2 {
    template <class Mix>
    ROW_BLEND_AVX2 static int32_t blocks(uint32_t* __restrict destination, const uint32_t* __restrict source,
                                         int32_t count, uint32_t opacity)
    {
        // A copy of the ring, kept in registers over the row and put back for
        // the portable kernel that finishes it.
        auto ring = Mix::ring();
        int32_t i = 0;
        for (; i + kBlock <= count; i += kBlock) {
            const __m256i dest = load8(destination + i);
            const __m256i target = targets<Target>(source + i, destination + i);
            const __m256i w = weights<V>(source + i, destination + i, opacity);
            if constexpr (requires { Target::mixes(0u, 0u); }) {
                const __m256i mixing = per_pixel(source + i, destination + i, [](uint32_t s, uint32_t d) {
                    return Target::mixes(s, d) ? ~0u : 0u;
                });
                const __m256i mixed = Mix::mix(dest, target, w, Mix::ranked(ring.cursor, ranks(mixing)));
                ring.advance(count_set(mixing));
                store8(destination + i, keep_top(dest, _mm256_blendv_epi8(dest, mixed, mixing)));
            } else {
                const __m256i mixed = Mix::mix(dest, target, w, Mix::consecutive(ring.cursor));
                ring.advance(kBlock);
                store8(destination + i, keep_top(dest, mixed));
            }
        }
        Mix::ring().cursor = ring.cursor;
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

// Dissolve: the generator's next eight states at once (park_miller_avx2.h).
template <class Method, BlendVariant V> struct DissolveAvx2 {
    ROW_BLEND_AVX2 static void run(uint32_t* __restrict destination, const uint32_t* __restrict source,
                                   int16_t count)
    {
        // With a block to draw for, the first draw seeds the generator as
        // random_next would. Schrage's step of random_next equals the modular
        // product only for states in 1 .. 2^31 - 2, the only ones it produces:
        // others go the portable way.
        const int32_t start = count >= kBlock ? random_state() : 0;
        int32_t i = 0;
        if (start > 0 && start < park_miller_avx2::kModulus) {
            const uint32_t opacity = g_row_blender_opacity;
            int32_t state = start;
            for (; i + kBlock <= count; i += kBlock) {
                const __m256i states = park_miller_avx2::states8(state, 1);
                const __m256i draws =
                    _mm256_and_si256(_mm256_srli_epi32(states, 12), _mm256_set1_epi32(0xFFFF));
                const __m256i w = weights<V>(source + i, destination + i, opacity);
                const __m256i keep = _mm256_cmpgt_epi32(draws, w);
                const __m256i dest = load8(destination + i);
                store8(destination + i, keep_top(dest, _mm256_blendv_epi8(load8(source + i), dest, keep)));
                state = _mm256_extract_epi32(states, 7);
            }
            g_randomState = state;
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
    kernels.family[std::size_t(F::luma_lighten)] = variant_row<MixTowardAvx2, LumaLightenTarget>();
    kernels.family[std::size_t(F::dissolve)] = variant_row<DissolveAvx2, Weighted<Dissolve>>();
    kernels.family[std::size_t(F::difference)] =
        variant_row<DirectAvx2, Weighted<channel_rule::Difference>>();
    kernels.show_mask = &MixTowardAvx2<ShowMaskTarget, BlendVariant::unmasked>::run;
    kernels.show_mask_opaque = &DirectAvx2<Weighted<ShowMaskGrey>, BlendVariant::unmasked>::run;
}

} // namespace row_blend
