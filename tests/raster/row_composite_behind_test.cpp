// Paint laid behind the existing paint of a row with transparency: every
// branch of the rule, through each of the four behind compositors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/row_composite.h"

namespace {

constexpr uint32_t kBehindPaint = 0x11C87814; // red 200, green 120, blue 20

struct BehindCase {
    const char* name;
    int32_t opacity;
    uint32_t d;
    uint8_t coverage;
    uint32_t want;
};
const BehindCase kBehindCases[] = {
    {"opaque_pixel_unchanged", 0x10000, 0x00327DE6, 200, 0x00327DE6},
    {"no_coverage_unchanged", 0x10000, 0x80327DE6, 0, 0x80327DE6},
    // Top byte 255 - 200.
    {"transparent_pixel_takes_the_paint", 0x10000, 0xFF327DE6, 200, 0x37C87814},
    // Opacity 0x8000 scales 200 to (0x8000 x 200) >> 16 = 100.
    {"transparent_pixel_below_full_opacity", 0x8000, 0xFF327DE6, 200, 0x9BC87814},
    // (0x100 x 200) >> 16 = 0: the united opacity is the old one.
    {"paint_scaled_to_nothing", 0x100, 0x80327DE6, 200, 0x80327DE6},
    // Full paint: mix(old, new, 128 x 257), h = 16448: red 50 + 75, green
    // 125 - 3, blue 230 - 105; top byte 0.
    {"full_paint_fills_what_is_left", 0x10000, 0x80327DE6, 255, 0x007D7A7D},
    // o = 127, a = 128: e = 255 - ((128 x 127 x 257) >> 16) = 192; weight
    // (65 << 16) / 192 = 22186, h = 11093: red 50 + 51, green 125 - 2, blue
    // 230 - 71; top byte 255 - 192.
    {"partial_paint_unites_the_opacities", 0x10000, 0x80327DE6, 128, 0x3F657B9F},
    // a = (0x8000 x 255) >> 16 = 127: e = 127 + 127 - 63 = 191.
    {"full_paint_below_full_opacity", 0x8000, 0x80327DE6, 255, 0x40647BA0},
    // Opacities above 1.0 are outside the contract: (0x20000 x 200) >> 16 =
    // 400 is taken as full paint instead of running the top byte negative.
    {"opacity_above_full_acts_as_full", 0x20000, 0x80327DE6, 200, 0x007D7A7D},
};

enum class Variant { row_cov8, row_top_byte, color_cov8, color };

class Behind : public testing::TestWithParam<std::tuple<BehindCase, Variant>> {};

TEST_P(Behind, FollowsTheRule)
{
    const auto& [c, variant] = GetParam();
    std::vector<uint32_t> row(3, c.d);
    const std::vector<uint8_t> coverage(3, c.coverage);
    // The source row gives its paint's coverage as 255 minus its top byte.
    const uint32_t top_byte_paint = (kBehindPaint & 0x00FFFFFF) | uint32_t(255 - c.coverage) << 24;
    const std::vector<uint32_t> src(3, variant == Variant::row_top_byte ? top_byte_paint : kBehindPaint);
    switch (variant) {
    case Variant::row_cov8:
        mask_row_composite_cov8(c.opacity, row.data(), src.data(), coverage.data(), 3);
        break;
    case Variant::row_top_byte:
        mask_row_composite(c.opacity, row.data(), src.data(), 3);
        break;
    case Variant::color_cov8:
        mask_row_composite_color_cov8(c.opacity, row.data(), kBehindPaint, coverage.data(), 3);
        break;
    case Variant::color:
        mask_row_composite_color(c.opacity, row.data(), kBehindPaint, 3);
        break;
    }
    EXPECT_EQ(row, std::vector<uint32_t>(3, c.want));
}

std::string behind_name(const testing::TestParamInfo<std::tuple<BehindCase, Variant>>& param)
{
    static const char* const kVariants[] = {"row_cov8", "row_top_byte", "color_cov8", "color"};
    return std::string(std::get<0>(param.param).name) + "_" + kVariants[int(std::get<1>(param.param))];
}

// Every case through every variant, but the colour alone only where the
// coverage is full: it always paints at 255.
std::vector<std::tuple<BehindCase, Variant>> behind_cases()
{
    std::vector<std::tuple<BehindCase, Variant>> cases;
    for (const BehindCase& c : kBehindCases)
        for (const Variant v :
             {Variant::row_cov8, Variant::row_top_byte, Variant::color_cov8, Variant::color})
            if (v != Variant::color || c.coverage == 255)
                cases.emplace_back(c, v);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, Behind, testing::ValuesIn(behind_cases()), behind_name);

} // namespace
