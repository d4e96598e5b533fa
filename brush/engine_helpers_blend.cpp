// brush/engine_helpers_blend.cpp: laying one coverage value into a pixel, a
// byte or an impasto depth value.
#include "brush/engine_helpers.h"

#include "brush/engine_helpers_internal.h"
#include "brush/variant_record.h"

#include <algorithm>

uint8_t stroke_paints_color = 1;
uint8_t stroke_paints_depth = 0;
uint8_t engine_depth_pass = 0;

namespace {

constexpr int16_t kZDrawSubtract = 0x8; // z-drawing-mask: lower the depth instead of raising it

// The dab types whose depth pass first smooths the depth toward the source.
bool dab_type_smooths_depth(int32_t dab_type)
{
    return (dab_type >= kDabCamelHair && dab_type <= kDabBristleSpray) || dab_type == kDabLineAirbrush;
}

uint32_t blend_depth(int32_t source, int32_t depth, int32_t coverage)
{
    if (coverage == 0)
        return uint32_t(depth);
    const DabPaintRecord& record = dab_paint_record;
    if (dab_type_smooths_depth(current_variant.dab_type) && record.impasto_smoothing > 0)
        depth += int32_t(((int64_t(source - depth) * coverage) >> 16) * record.impasto_smoothing8 >> 8);
    const int32_t step = int32_t((int64_t(record.impasto_depth8) * coverage) >> 15);
    depth += (record.impasto_draw_method & kZDrawSubtract) ? -step : step;
    return uint32_t(std::clamp(depth, 0, 0xFFFF));
}

int32_t pixel_byte(uint32_t pixel, int shift)
{
    return int32_t((pixel >> shift) & 0xFF);
}

// ch + ((target - ch) x coverage + 0x8000) >> 16, for coverage 0..0x10000.
int32_t coverage_mix_byte(int32_t ch, int32_t target, int32_t coverage)
{
    return ch + (((target - ch) * coverage + 0x8000) >> 16);
}

// Painting a layer whose transparency byte is painted: the colour is held
// over white with a transparency, then brought back to the layer's form.
uint32_t blend_with_transparency(uint32_t source, uint32_t destination, int32_t coverage)
{
    const int32_t c8 = (coverage - (coverage >> 8)) >> 8;
    if (c8 == 0)
        return destination;
    const int32_t t = int32_t(destination >> 24);
    const int32_t o = 255 - t;
    int32_t ch[3];
    int32_t r = 0;
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        const int32_t base =
            t == 0 ? pixel_byte(destination, shift) : byte_over_white(pixel_byte(destination, shift), o);
        ch[i] = coverage_mix_byte(base, pixel_byte(source, shift), coverage);
    }
    if (t != 0)
        r = byte_over_white(c8, o) - c8;
    if (r != 0 && r != 255) {
        r = std::min({r, ch[0], ch[1], ch[2]});
        const int32_t w = 0x7F8000 / (255 - r);
        for (int32_t& c : ch)
            c = ((c - r) * w + 0x4000) >> 15;
    }
    return uint32_t(r) << 24 | uint32_t(ch[0]) << 16 | uint32_t(ch[1]) << 8 | uint32_t(ch[2]);
}

} // namespace

uint32_t blend_coverage_pixel(uint32_t source, uint32_t destination, uint32_t coverage)
{
    const auto c = int32_t(coverage);
    if (engine_depth_pass)
        return blend_depth(int32_t(source & 0xFFFF), int32_t(destination & 0xFFFF), c);
    if (stroke_floater_transparency)
        return blend_with_transparency(source, destination, c);
    return blend_coverage_plain(source, destination, c, stroke_mask_mode);
}

uint8_t blend_coverage_byte(uint32_t a, uint32_t b, uint32_t coverage)
{
    const auto c = int32_t(coverage);
    return uint8_t(coverage_mix_byte(int32_t(b & 0xFF), int32_t(a & 0xFF), c));
}
