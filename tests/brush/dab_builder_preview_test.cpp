// The dab previews: the box size, the mask drawn into pixels (clipped and
// centred), the bar of a Rendered dab, and the outline of the size range.
#include "brush/dab_builder.h"

#include <vector>

#include "tests/brush/dab_builder_fixture.h"

namespace dab_builder_preview_test {
namespace {

using dab_builder_fixture::DabBuild;
constexpr uint32_t kUntouched = 0x12345678;

struct SizeCase {
    const char* name;
    int32_t dab_type;
    OktFixed size;
    int16_t want;
};

const SizeCase kSizeCases[] = {
    {"single_pixel", kDabSinglePixel, 9 << 16, 1},
    // trunc((5.5 + 1) x 2) = 13.
    {"static_bristle", kDabStaticBristle, 5 << 16 | 0x8000, 13},
    // 2 x 5 + 5 = 15, whatever the fraction.
    {"circular", kDabCircular, 5 << 16 | 0xB333, 15},
    {"camel_hair", kDabCamelHair, 2 << 16, 9},
    {"beyond_the_types", 24, 2 << 16, 0},
};

class PreviewSize : public DabBuild, public testing::WithParamInterface<SizeCase> {};

TEST_P(PreviewSize, ByType)
{
    current_variant.dab_type = GetParam().dab_type;
    EXPECT_EQ(dab_preview_size(GetParam().size), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewSize, testing::ValuesIn(kSizeCases),
                         [](const auto& c) { return std::string(c.param.name); });

class Preview : public DabBuild {
  protected:
    // A preview of `side` x `side` pixels drawn for `size` at angle 0.
    std::vector<uint32_t> draw(OktFixed size, int32_t side)
    {
        std::vector<uint32_t> pixels(size_t(side * side), kUntouched);
        build_dab_preview(size, 0, pixels.data(), side, side, side * 4);
        return pixels;
    }
    static std::vector<uint32_t> row(const std::vector<uint32_t>& pixels, int32_t side, int32_t y)
    {
        return std::vector<uint32_t>(pixels.begin() + y * side, pixels.begin() + (y + 1) * side);
    }
};

TEST_F(Preview, MaskIsCentredInvertedAndClipped)
{
    // The 8 x 8 Linear mask of size 2 (centre row 0, 0, 0, 128, 255, 128, 0,
    // 0) with its centre at (4, 4) of a 9 x 9 preview: column 8 lies outside
    // the mask and keeps its pixel; coverage v becomes four bytes 255 - v.
    current_variant.Copy(round_variant(2));
    const std::vector<uint32_t> pixels = draw(2 << 16, 9);
    const std::vector<uint32_t> want{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x7F7F7F7F, 0,
                                     0x7F7F7F7F, 0xFFFFFFFF, 0xFFFFFFFF, kUntouched};
    EXPECT_EQ(row(pixels, 9, 4), want);
    // In a 3 x 3 preview the centre goes to (1, 1) and the rest is clipped.
    const std::vector<uint32_t> small = draw(2 << 16, 3);
    EXPECT_EQ(row(small, 3, 1), (std::vector<uint32_t>{0x7F7F7F7F, 0, 0x7F7F7F7F}));
}

TEST_F(Preview, NothingWithoutThinness)
{
    BrushVariant v = round_variant(2);
    v.thinness = 0;
    current_variant.Copy(v);
    const std::vector<uint32_t> pixels = draw(2 << 16, 9);
    EXPECT_EQ(pixels, std::vector<uint32_t>(81, kUntouched));
}

TEST_F(Preview, RenderedDabIsABar)
{
    // Size 5, profile Linear: diameter 10, length trunc(10 x 0.88) = 8, in a
    // box of 10 centred on (6, 6): the bar covers columns 2 to 9 of row 6.
    BrushVariant v = round_variant(5);
    v.dab_type = kDabRendered;
    current_variant.Copy(v);
    const std::vector<uint32_t> pixels = draw(5 << 16, 12);
    std::vector<uint32_t> bar(12, 0xFFFFFFFF);
    bar[0] = bar[11] = kUntouched;
    for (int x = 2; x <= 9; ++x)
        bar[size_t(x)] = 0;
    EXPECT_EQ(row(pixels, 12, 6), bar);
    std::vector<uint32_t> above(12, 0xFFFFFFFF);
    above[0] = above[11] = kUntouched;
    EXPECT_EQ(row(pixels, 12, 5), above);
}

TEST_F(Preview, FlatBladeIsThinAcrossItsAngle)
{
    // Bearing 0 turns the blade by pi/2: 0.3 thick along x, full along y.
    BrushVariant v = round_variant(6.5f);
    v.dab_type = kDabFlat;
    v.mouse_bearing = 0;
    current_variant.Copy(v);
    const std::vector<uint32_t> pixels = draw(6 << 16 | 0x8000, 17);
    int across = 0, along = 0;
    for (int i = 0; i < 17; ++i) {
        across += pixels[size_t(8 * 17 + i)] != 0xFFFFFFFF && pixels[size_t(8 * 17 + i)] != kUntouched;
        along += pixels[size_t(i * 17 + 8)] != 0xFFFFFFFF && pixels[size_t(i * 17 + 8)] != kUntouched;
    }
    // A trapezoid, full to 1 - 1/6.5 of the rim: across, 6.5 x 0.3 = 1.95
    // pixels to the rim, so pixels 0 and 1 either side; along, full to 5
    // pixels, then at 6 pixels half way down the one-pixel ramp.
    EXPECT_EQ(pixels[8 * 17 + 8], 0u);
    EXPECT_EQ(across, 3);
    EXPECT_EQ(along, 13);
}

struct OutlineCase {
    const char* name;
    float fraction;
    int32_t x;
    uint32_t want;
};

// Radius 4 at scale 1, round, angle 0: along the x axis E = |x| and the half
// pixel h = E / (2 |x|) = 0.5.
const OutlineCase kOutlineCases[] = {
    {"centre", 1, 0, 0},
    // One size: E > B - h = 3.5 gives round((h + E - B) x 127.5 / h).
    {"one_size_rim", 1, 4, 0x808080}, // round(127.5) = 128
    {"one_size_inside", 1, 3, 0},
    {"one_size_outside", 1, 5, kUntouched}, // beyond B + h = 4.5
    // From half size (A = 2): the outer rim 128 + round(63.5) = 192, the
    // band between 0x808080, the inner rim round(0.5 x 64 / 0.5) = 64.
    {"range_outer_rim", 0.5f, 4, 0xC0C0C0},
    {"range_band", 0.5f, 3, 0x808080},
    {"range_inner_rim", 0.5f, 2, 0x404040},
    {"range_inside", 0.5f, 1, 0},
};

class Outline : public DabBuild, public testing::WithParamInterface<OutlineCase> {};

TEST_P(Outline, GreyAlongTheAxis)
{
    BrushVariant v = round_variant(4);
    v.min_radius_fraction = GetParam().fraction;
    ASSERT_EQ(build(v), kDabBuildDone); // sets the rotation record for angle 0
    std::vector<uint32_t> pixels(21 * 21, kUntouched);
    render_dab_preview_bitmap(pixels.data(), 21, 21, 21 * 4, 0x10000);
    EXPECT_EQ(pixels[size_t(10 * 21 + 10 + GetParam().x)], GetParam().want);
    EXPECT_EQ(pixels[size_t((10 - GetParam().x) * 21 + 10)], GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Outline, testing::ValuesIn(kOutlineCases),
                         [](const auto& c) { return std::string(c.param.name); });

} // namespace
} // namespace dab_builder_preview_test
