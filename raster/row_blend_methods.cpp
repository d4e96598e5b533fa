// raster/row_blend_methods.cpp: the per-pixel rules of the compositing
// methods other than normal, and their portable row functions.
//
// Most methods build a target colour from the two pixels and move the
// destination toward it with the dithered mix; the others say so below.
#include "raster/blend_rules.h"
#include "raster/pixel_colour.h"
#include "raster/row_blend_internal.h"
#include "raster/row_blend_methods_internal.h"

namespace row_blend {
namespace {

using enum BlendVariant;

// Adds the source's weighted to-linear value through the blend tables, without
// a dithered mix. The `masked` variant leaves fully transparent source pixels:
// at weight 0 the tables need not give the destination back exactly.
struct LinearAdd {
    template <BlendVariant V> static uint32_t pixel(uint32_t source, uint32_t dest, uint32_t opacity)
    {
        if constexpr (V == masked) {
            if (top_byte(source) == 255)
                return dest;
        }
        return mix_colors_linear(dest, source, variant_weight<V>(source, dest, opacity));
    }
};

// Source hue and saturation with the destination's lightness.
struct HlsColorTarget {
    static uint32_t colour(uint32_t source, uint32_t dest)
    {
        return hls_to_rgb((rgb_to_hls(source) & 0xFFFF0000u) | (rgb_to_hls(dest) & 0x0000FFFFu));
    }
};

// The source's lightness byte as the hue, with the destination's saturation
// and lightness.
struct LightnessHueTarget {
    static uint32_t colour(uint32_t source, uint32_t dest)
    {
        return hls_to_rgb(((rgb_to_hls(source) << 16) & 0xFF000000u) | (rgb_to_hls(dest) & 0x00FFFFFFu));
    }
};

// Hue, saturation, colour and value: the source's bytes of the packed HSV
// words under `kMask`, the destination's elsewhere.
template <uint32_t kMask> struct HsvTarget {
    static uint32_t colour(uint32_t source, uint32_t dest)
    {
        return hsv_packed_to_rgb((rgb_to_hsv_packed(source) & kMask) | (rgb_to_hsv_packed(dest) & ~kMask));
    }
};

// The saturation method leaves the destination under a grey source.
struct Saturation {
    static uint32_t colour(uint32_t source, uint32_t dest, uint32_t w)
    {
        const uint32_t hs = rgb_to_hsv_packed(source);
        if ((hs & blend_rule::kHsvSaturation) == 0)
            return dest;
        const uint32_t target = hsv_packed_to_rgb((hs & blend_rule::kHsvSaturation) |
                                                  (rgb_to_hsv_packed(dest) & ~blend_rule::kHsvSaturation));
        return mix_colors_dithered(dest, target, w);
    }
};

struct LinearCurve {
    static uint32_t colour(uint32_t source, uint32_t dest, uint32_t w)
    {
        return mix_colors_linear_curve(dest, source, w);
    }
};

template <class Method> void add(RowKernels& kernels, BlendFamily family)
{
    kernels.family[int(family)] = variant_row<PortableRow, Method>();
}

} // namespace

void add_portable_methods(RowKernels& kernels)
{
    using F = BlendFamily;
    add<LinearAdd>(kernels, F::linear_add);
    add<Weighted<MixToward<HlsColorTarget>>>(kernels, F::hls_color);
    add<PerChannel<channel_rule::Invert>>(kernels, F::invert);
    add<PerChannel<channel_rule::Multiply>>(kernels, F::multiply);
    add<Weighted<MixToward<LumaLightenTarget>>>(kernels, F::luma_lighten);
    add<Weighted<MixToward<LightnessHueTarget>>>(kernels, F::lightness_hue);
    add<Weighted<Dissolve>>(kernels, F::dissolve);
    add<PerChannel<channel_rule::Screen>>(kernels, F::screen);
    add<PerChannel<channel_rule::Overlay>>(kernels, F::overlay);
    add<PerChannel<channel_rule::SoftLight>>(kernels, F::soft_light);
    add<PerChannel<channel_rule::HardLight>>(kernels, F::hard_light);
    add<PerChannel<channel_rule::Darken>>(kernels, F::darken);
    add<PerChannel<channel_rule::Lighten>>(kernels, F::lighten);
    add<Weighted<channel_rule::Difference>>(kernels, F::difference);
    add<Weighted<MixToward<HsvTarget<blend_rule::kHsvHue>>>>(kernels, F::hue);
    add<Weighted<Saturation>>(kernels, F::saturation);
    add<Weighted<MixToward<HsvTarget<blend_rule::kHsvColor>>>>(kernels, F::color);
    add<Weighted<MixToward<HsvTarget<blend_rule::kHsvValue>>>>(kernels, F::luminosity);
    add<Weighted<LinearCurve>>(kernels, F::linear_curve_mix);
    kernels.show_mask = &PortableRow<Weighted<MixToward<ShowMaskTarget>>, unmasked>::run;
    kernels.show_mask_opaque = &PortableRow<Weighted<ShowMaskGrey>, unmasked>::run;
}

} // namespace row_blend
