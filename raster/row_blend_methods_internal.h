// raster/row_blend_methods_internal.h: the rules of the methods that both the
// portable and the AVX2 kernels run: the channel rules (their formulas are
// blend_rules.h's), the targets and the mix toward them.
#pragma once
#include <cstdint>

#include "raster/blend_rules.h"
#include "raster/pixel_colour.h"
#include "raster/row_blend_internal.h"
#include "toolkit/random.h"

namespace row_blend {
namespace channel_rule {

// Target channel from source channel s and destination channel d (0..255).
struct Multiply {
    static constexpr int32_t channel(int32_t s, int32_t d) { return blend_rule::multiply(s, d); }
};
struct Screen {
    static constexpr int32_t channel(int32_t s, int32_t d) { return blend_rule::screen(s, d); }
};
struct Overlay {
    static constexpr int32_t channel(int32_t s, int32_t d) { return blend_rule::overlay(s, d); }
};
struct SoftLight {
    static constexpr int32_t channel(int32_t s, int32_t d) { return blend_rule::soft_light(s, d); }
};
struct HardLight {
    static constexpr int32_t channel(int32_t s, int32_t d) { return blend_rule::hard_light(s, d); }
};
struct Darken {
    static constexpr int32_t channel(int32_t s, int32_t d) { return blend_rule::darken(s, d); }
};
struct Lighten {
    static constexpr int32_t channel(int32_t s, int32_t d) { return blend_rule::lighten(s, d); }
};
// The destination's own complement; the source is not used.
struct Invert {
    static constexpr int32_t channel(int32_t, int32_t d) { return 255 - d; }
};

// Difference mixes nothing: the weight scales the source channel, and the
// channel becomes its distance from the destination's.
struct Difference {
    static constexpr int32_t channel(int32_t s, int32_t d, uint32_t w)
    {
        const int32_t v = int32_t((uint32_t(s) * w) >> 16) - d;
        return v < 0 ? -v : v;
    }
    static constexpr uint32_t colour(uint32_t source, uint32_t dest, uint32_t w)
    {
        return per_channel(source, dest, [w](int32_t s, int32_t d) { return channel(s, d, w); });
    }
};

} // namespace channel_rule

// Target colour, then the dithered mix toward it. A target that mixes only
// some pixels says which with `static bool mixes(source, dest)`; the others
// are left, and take no noise.
template <class Target> struct MixToward {
    static uint32_t colour(uint32_t source, uint32_t dest, uint32_t w)
    {
        if constexpr (requires { Target::mixes(source, dest); }) {
            if (!Target::mixes(source, dest))
                return dest;
        }
        return mix_colors_dithered(dest, Target::colour(source, dest), w);
    }
};

// The target of a per-channel method: each of red, green and blue by the rule.
template <class R> struct ChannelTarget {
    using Rule = R;
    static uint32_t colour(uint32_t source, uint32_t dest)
    {
        return per_channel(source, dest, [](int32_t s, int32_t d) { return Rule::channel(s, d); });
    }
};
template <class Rule> using PerChannel = Weighted<MixToward<ChannelTarget<Rule>>>;

// The source colour itself as the target.
struct SourceTarget {
    static constexpr uint32_t colour(uint32_t source, uint32_t) { return source; }
};

// Luma lighten moves toward the source only where it is brighter by luma
// (equal stays).
struct LumaLightenTarget : SourceTarget {
    static constexpr bool mixes(uint32_t source, uint32_t dest)
    {
        return blend_rule::luma(source) > blend_rule::luma(dest);
    }
};

// Dissolve draws once from the shared generator per pixel, whatever the
// weight, and takes the source colour where the draw does not exceed it.
struct Dissolve {
    static uint32_t colour(uint32_t source, uint32_t dest, uint32_t w)
    {
        return blend_rule::dissolve_draw(random_next()) <= w ? source : dest;
    }
};

// The mask view: the grey of the source top byte, toward which
// blend_row_show_mask mixes by the opacity ...
struct ShowMaskTarget {
    static constexpr uint32_t colour(uint32_t source, uint32_t) { return top_byte(source) * 0x010101u; }
};
// ... and which blend_row_show_mask_opaque writes exactly.
struct ShowMaskGrey {
    static constexpr uint32_t colour(uint32_t source, uint32_t, uint32_t)
    {
        return top_byte(source) * 0x010101u;
    }
};

} // namespace row_blend
