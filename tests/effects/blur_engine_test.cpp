// The step-doubling blur engine: the radius-to-passes rule, the kernel, the
// weighted smoothing and the mix, each family against the blur written
// plainly over the whole picture (edge mode on and off, rectangles at and
// away from the edges), the families' borders, progress, and a run that
// cannot have its buffers.
#include "effects/blur_engine.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "effects/blur_lines.h"
#include "layers/crop_tool.h"
#include "platform/okt_memory.h"
#include "tests/effects/blur_reference.h"

namespace blur_engine_test {
namespace {

using namespace blur_reference;

// The plan follows the base-2 logarithm of the radius: the integer part becomes whole and the
// fraction becomes weight, with radii below 1 giving 0 for both. Radius 3 has logarithm 1.585, so
// one whole pass and a last pass weighted 0.585.
TEST(BlurPlan, RadiusToPasses)
{
    struct Case {
        float radius;
        int32_t height, width;
        bool run;
        int16_t whole;
        float weight;
    };
    const Case cases[] = {
        {2.0f, 100, 100, true, 1, 0.0f},
        {3.0f, 100, 100, true, 1, 0.5849625f},
        {16.0f, 100, 100, true, 4, 0.0f},
        {0.5f, 100, 100, true, 0, 0.0f},
        {1.0f, 100, 100, true, 0, 0.0f},
        {1.5f, 100, 100, true, 0, 0.5849625f},
        {0.0f, 100, 100, false, 0, 0.0f},
        // Half-extent 8: whole passes 1, 2, 4 and the last at 8, its weight kept to 1.
        {1000.0f, 16, 300, true, 3, 1.0f},
        {12.0f, 300, 16, true, 3, 0.5849625f},
        // A side under 2 leaves nothing to do.
        {8.0f, 1, 100, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const BlurPlan plan = blur_plan(c.radius, c.height, c.width);
        EXPECT_EQ(plan.run, c.run) << c.radius;
        EXPECT_EQ(plan.whole, c.whole) << c.radius;
        // Weight is a float taken from a logarithm, so it is compared within a tolerance, while
        // run and whole must match exactly.
        EXPECT_NEAR(plan.weight, c.weight, 1e-5f) << c.radius;
    }
    // Radius 3's last weight in 16.16.
    EXPECT_EQ(blur_lines::weight_16_16(blur_plan(3.0f, 100, 100).weight), 38336);
}

TEST(BlurReach, IsAQuarterMoreThanTheRadiusPlusOne)
{
    EXPECT_EQ(blur_reach(0.0f), 0);
    EXPECT_EQ(blur_reach(3.0f), 4);
    EXPECT_EQ(blur_reach(0.5f), 1);
    EXPECT_EQ(blur_reach(8.0f), 11);
}

TEST(BlurKernel, RoundsAQuarterOfTheSumPlusTwo)
{
    using blur_lines::smooth3;
    // Each byte on its own: (a + 2c + b + 2) >> 2.
    EXPECT_EQ(smooth3(0x01FF0000u, 0x02FF00FFu, 0x04FFFF00u), 0x02FF4080u);
    // The added 2 must not carry into the next byte: (4 * 255 + 2) >> 2 is 1022 >> 2, still 255.
    EXPECT_EQ(smooth3(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(smooth3(0, 0x01010101u, 0), 0x01010101u);
    // A lone 1 at the side is lost, (1 + 2) >> 2 = 0, while a 1 in the centre survives, (2 + 2) >>
    // 2 = 1.
    EXPECT_EQ(smooth3(0x01u, 0, 0), 0u);
}

TEST(BlurMix, AddsTheWeightedDifferenceRounded)
{
    using blur_lines::mix_byte;
    // Tuples are input, blurred result, 16.16 weight and expected byte. The values fit in + (((res
    // - in) * r + 32768) >> 16): 255 * 38336 / 65536 is 149.17 and gives 149. From 10 to 11 the
    // step appears exactly at half weight, 32768; one less still gives 10.
    const std::tuple<uint32_t, uint32_t, int32_t, uint32_t> cases[] = {
        {100, 200, 32768, 150}, {200, 100, 32768, 150}, {10, 11, 32767, 10},
        {10, 11, 32768, 11},    {255, 0, 65536, 0},     {0, 255, 38336, 149},
    };
    for (const auto& [in, res, r, want] : cases)
        EXPECT_EQ(mix_byte(in, res, r), want) << in << " " << res << " " << r;
}

// The top byte holds transparency, so each pixel's opacity is 255 minus it and the total weight is
// W = oa + 2 * oc + ob. The colours are divided by W, but the top byte goes through the plain
// kernel. With W = 0 there is no colour to divide out, hence the fixed transparent black.
TEST(WeightedSmooth, WeighsColourByOpacity)
{
    // All three opaque: the plain kernel, top byte 0.
    EXPECT_EQ(weighted_smooth3(0x00102030u, 0x00203040u, 0x00304050u), 0x00203040u);
    // All three fully transparent: transparent black.
    EXPECT_EQ(weighted_smooth3(0xFF123456u, 0xFFFFFFFFu, 0xFF000000u), 0xFF000000u);
    // Opacities 127, 255, 0: W = 637; red (255 x 127 + 318) / 637 = 51,
    // blue (2 x 255 x 255 + 318) / 637 = 204; top (128 + 255 + 2) >> 2 = 96.
    EXPECT_EQ(weighted_smooth3(0x80FF0000u, 0x000000FFu, 0xFF00FF00u), 0x603300CCu);
}

TEST(WeightedSmooth, DividesExactlyForEveryWeight)
{
    // Each total weight from 1 to 1019 with colours at their extremes: the
    // rounded quotient as a plain division gives it.
    for (uint32_t ta = 0; ta < 256; ta += 5)
        for (uint32_t tc = 0; tc < 256; tc += 3)
            for (const uint32_t tb : {0u, 1u, 128u, 254u, 255u}) {
                // The colours stay fixed while the three top bytes vary. Both ends occur: 0 in all
                // three gives the full weight 4 * 255 = 1020, and 255 in all three gives weight 0.
                const uint32_t a = ta << 24 | 0xFF00FFu, c = tc << 24 | 0x00FF01u, b = tb << 24 | 0xFEFEFEu;
                EXPECT_EQ(weighted_smooth3(a, c, b), blur_reference::smooth(Family::Weighted, false, a, c, b))
                    << ta << " " << tc << " " << tb;
            }
}

// ---- the families against the plain blur

struct FamilyCase {
    Family family;
    // Only the Colour family takes this flag; run() drops it for the other three.
    bool transparency;
    // The picture's edge mode: reads past an edge come from the opposite side when set, and repeat
    // the edge pixel when not.
    bool wrap;
    // Order is top, left, bottom, right, with bottom and right excluded.
    OktRect rect;
    float radius;
};

// The fixture serves both TEST_P and TEST_F. The TEST_F cases have no parameter, so they must not
// call GetParam(); this is why run() takes its settings as arguments.
class BlurFamilies : public PictureTest, public testing::WithParamInterface<FamilyCase> {
  protected:
    bool run(Family f, const OktRect& rect, float radius, bool transparency, BlurProgress hook = nullptr)
    {
        switch (f) {
        case Family::Colour:
            return context_.Run(&picture_, &plane_, &scratch_, rect, radius, hook, transparency);
        case Family::Mask:
            return context_.RunMask(&picture_, &plane_, &scratch_, rect, radius, hook);
        case Family::Transparency:
            return context_.RunTransparency(&picture_, &plane_, &scratch_, rect, radius, hook);
        case Family::Weighted:
            return context_.RunWeighted(&picture_, &plane_, &scratch_, rect, radius, hook);
        }
        // Reached only by a value outside the four families; it then reads as a failed run.
        return false;
    }
};

// The engine works on the picture while the reference blurs the local image in place, and then the
// two are compared. The comparison spans the whole picture, so a write outside the rectangle shows
// up as well.
TEST_P(BlurFamilies, MatchThePlainBlur)
{
    const FamilyCase& c = GetParam();
    const bool mask = c.family == Family::Mask;
    Image image = random_image(70, 50, 11);
    // Some fully transparent and fully opaque pixels for the weighted rules.
    for (size_t i = 0; i < image.px.size(); i += 7)
        image.px[i] |= 0xFF000000u;
    // This runs second, so it wins where the two strides meet: pixel 14 is first made fully
    // transparent, then opaque.
    for (size_t i = 3; i < image.px.size(); i += 11)
        image.px[i] &= 0x00FFFFFFu;
    if (mask)
        image = lane0(image);
    // The picture must be filled before blur() below, which overwrites image with the expected
    // result.
    make(image, c.wrap, mask);
    ASSERT_TRUE(run(c.family, c.rect, c.radius, c.transparency));
    blur(image, c.family, c.transparency, c.rect, c.radius, c.wrap);
    const Image got = get();
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            ASSERT_EQ(got.at(x, y), image.at(x, y)) << x << "," << y;
}

// The rectangles belong to a picture 70 wide and 50 high, so the whole of it is bottom 50, right
// 70.
constexpr OktRect kWhole{0, 0, 50, 70};
constexpr OktRect kInside{12, 15, 40, 61};
constexpr OktRect kAtEdge{0, 3, 30, 70}; // within a step of three edges, not spanning
// Radii 40 and 30 on kAtEdge exceed half its 30 rows, so the half-extent limit comes into play
// there. Radius 0.7 lies below the first whole pass. The edge mode is switched on only for Colour
// and Mask.
INSTANTIATE_TEST_SUITE_P(Cases, BlurFamilies,
                         testing::Values(FamilyCase{Family::Colour, false, false, kInside, 5.5f},
                                         FamilyCase{Family::Colour, true, false, kInside, 3.0f},
                                         FamilyCase{Family::Colour, false, true, kWhole, 9.0f},
                                         FamilyCase{Family::Colour, true, false, kWhole, 2.0f},
                                         FamilyCase{Family::Colour, false, true, kAtEdge, 6.0f},
                                         FamilyCase{Family::Colour, true, false, kAtEdge, 40.0f},
                                         FamilyCase{Family::Mask, false, false, kInside, 7.0f},
                                         FamilyCase{Family::Mask, false, true, kWhole, 16.0f},
                                         FamilyCase{Family::Transparency, false, false, kInside, 4.5f},
                                         FamilyCase{Family::Transparency, false, false, kAtEdge, 30.0f},
                                         FamilyCase{Family::Weighted, false, false, kInside, 6.0f},
                                         FamilyCase{Family::Weighted, false, false, kWhole, 0.7f},
                                         FamilyCase{Family::Weighted, false, false, kAtEdge, 3.0f}));

TEST_F(BlurFamilies, AccessFollowsTheBorderRuleAndClipsWrites)
{
    // Each pixel holds y * 100 + x, so a value read back tells which row and column it came from.
    Image image{10, 6, std::vector<uint32_t>(60)};
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x)
            image.at(x, y) = uint32_t(y * 100 + x);
    for (const bool wrap : {false, true}) {
        make(image, wrap);
        std::vector<uint32_t> run(16);
        // Row -1, columns -3 to 12. With the edge mode on, row -1 is row 5, hence the 500; with it
        // off, the row and the columns are both clamped.
        ASSERT_TRUE(blur_get_row(&picture_, &plane_, -1, -3, 16, run.data()));
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_EQ(run[size_t(i)],
                      wrap ? 500u + uint32_t(border(i - 3, 10, true)) : uint32_t(std::clamp(i - 3, 0, 9)))
                << wrap << " " << i;
        // Here the start row comes before the column: rows -2 to 7 of column 12, which wraps to
        // column 2 or clamps to column 9.
        ASSERT_TRUE(blur_get_column(&picture_, &plane_, -2, 12, 10, run.data()));
        for (int32_t i = 0; i < 10; ++i)
            EXPECT_EQ(run[size_t(i)], wrap ? uint32_t(border(i - 2, 6, true) * 100 + 2)
                                           : uint32_t(std::clamp(i - 2, 0, 5) * 100 + 9))
                << wrap << " " << i;
    }
    // Writes keep to the picture; a line outside it writes nothing.
    const uint32_t ones[5] = {1, 2, 3, 4, 5};
    // The edge mode is still on from the last turn of the loop, yet writes are clipped, not
    // wrapped. The source is clipped along with the target: columns -2 and -1 swallow 1 and 2, so
    // column 0 gets 3.
    EXPECT_TRUE(blur_put_row(&picture_, &plane_, 1, -2, 5, ones));
    EXPECT_TRUE(blur_put_row(&picture_, &plane_, -1, 0, 5, ones));
    EXPECT_TRUE(blur_put_column(&picture_, &plane_, 4, 9, 5, ones));
    EXPECT_TRUE(blur_put_column(&picture_, &plane_, 0, 10, 5, ones));
    Image want = image;
    want.at(0, 1) = 3, want.at(1, 1) = 4, want.at(2, 1) = 5;
    want.at(9, 4) = 1, want.at(9, 5) = 2;
    EXPECT_EQ(get().px, want.px);

    // The 8-bit forms go through lane 0.
    make(lane0(image), false, true);
    // Starting at row 4 of six, only the first two values land; the row write below likewise fills
    // just columns 8 and 9.
    EXPECT_TRUE(blur_put_mask_column(&picture_, &plane_, 4, 3, 5, ones));
    EXPECT_TRUE(blur_put_mask_row(&picture_, &plane_, 0, 8, 5, ones));
    uint32_t column[6] = {};
    // Column 3 crosses both old and new values: rows 0 to 3 keep their low byte (303 becomes 47),
    // rows 4 and 5 show the 1 and 2 just written.
    ASSERT_TRUE(blur_get_mask_column(&picture_, &plane_, 0, 3, 6, column));
    EXPECT_EQ(std::vector<uint32_t>(column, column + 6),
              (std::vector<uint32_t>{3, 103 & 0xFF, 203 & 0xFF, 303 & 0xFF, 1, 2}));
    uint32_t row[10] = {};
    ASSERT_TRUE(blur_get_mask_row(&picture_, &plane_, 0, 0, 10, row));
    EXPECT_EQ(row[7], 7u);
    EXPECT_EQ(row[8], 1u);
    EXPECT_EQ(row[9], 2u);
}

TEST_F(BlurFamilies, RadiusTwoIsOneKernelEachWay)
{
    Image image{9, 9, std::vector<uint32_t>(81, 0xFF000000u)};
    image.at(4, 4) = 0xFF0000FFu;
    make(image, false);
    ASSERT_TRUE(run(Family::Colour, {0, 0, 9, 9}, 2.0f, false));
    const Image got = get();
    // The first pass turns 255 into 64, 128, 64, as (255 + 2) >> 2 = 64 and (510 + 2) >> 2 = 128.
    // The second turns 128 into 32, 64, 32 and 64 into 16, 32, 16.
    const uint32_t want[3][3] = {{16, 32, 16}, {32, 64, 32}, {16, 32, 16}};
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 9; ++x) {
            const bool near = std::abs(x - 4) <= 1 && std::abs(y - 4) <= 1;
            // The table is indexed only when near holds; elsewhere y - 3 or x - 3 would fall
            // outside 0 to 2. The top byte stays 255 because transparency is off.
            EXPECT_EQ(got.at(x, y), 0xFF000000u | (near ? want[y - 3][x - 3] : 0u)) << x << "," << y;
        }
}

TEST_F(BlurFamilies, SmallRadiiChangeNothingButClearColours)
{
    Image image = random_image(30, 20, 3);
    for (size_t i = 0; i < image.px.size(); i += 5)
        image.px[i] |= 0xFF000000u;
    for (const Family f : {Family::Colour, Family::Transparency, Family::Weighted})
        for (const float radius : {0.0f, 0.25f, 1.0f}) {
            make(image, false);
            ASSERT_TRUE(run(f, {0, 0, 20, 30}, radius, true));
            Image want = image;
            // Weighted smoothing has no colour for a fully transparent pixel, so even a radius too
            // small to blur sets it to transparent black. Radius 0 does not run at all and leaves
            // those colours alone.
            if (f == Family::Weighted && radius > 0.0f)
                for (uint32_t& p : want.px)
                    if (p >> 24 == 255)
                        p = 0xFF000000u;
            EXPECT_EQ(get().px, want.px) << int(f) << " " << radius;
        }
}

// A uniform plane is a fixed point: (4v + 2) >> 2 is v, and the mix adds a weighted difference of
// 0. Any change would mean a drift in rounding or a read from the wrong place.
TEST_F(BlurFamilies, UniformPlanesStayUniform)
{
    Image image{64, 48, std::vector<uint32_t>(64 * 48, 0x5A3C7F11u)};
    for (const Family f : {Family::Colour, Family::Mask, Family::Transparency})
        for (const float radius : {2.0f, 3.3f, 100.0f}) {
            const Image in = f == Family::Mask ? lane0(image) : image;
            make(in, true, f == Family::Mask);
            ASSERT_TRUE(run(f, {5, 7, 40, 60}, radius, true));
            EXPECT_EQ(get().px, in.px) << int(f) << " " << radius;
        }
}

TEST_F(BlurFamilies, EdgeModeBlursAcrossThePictureEdges)
{
    // A bright left column: with the edge mode on the right column takes
    // some of it; with it off the right column stays dark.
    Image image{20, 10, std::vector<uint32_t>(200, 0)};
    for (int32_t y = 0; y < 10; ++y)
        image.at(0, y) = 0x000000FFu;
    for (const bool wrap : {false, true}) {
        make(image, wrap);
        ASSERT_TRUE(run(Family::Colour, {0, 0, 10, 20}, 2.0f, false));
        const Image got = get();
        // The columns are uniform from top to bottom, so only the pass along the rows matters.
        // Wrapped, column 19 has the bright column 0 as its neighbour: (255 + 2) >> 2 = 0x40.
        EXPECT_EQ(got.at(19, 5), wrap ? 0x40u : 0u) << wrap;
        // Wrapped, the left neighbour is the dark column 19: (510 + 2) >> 2 = 0x80. Otherwise the
        // bright edge repeats: (255 + 510 + 2) >> 2 = 0xBF.
        EXPECT_EQ(got.at(0, 5), wrap ? 0x80u : 0xBFu) << wrap;
    }
}

TEST_F(BlurFamilies, MaskAndTransparencyIgnoreABrightBorder)
{
    // The same interior with a bright and with a dark border outside the rectangle.
    Image inner = random_image(40, 40, 8);
    const OktRect rect{5, 5, 35, 35};
    for (const Family f : {Family::Mask, Family::Transparency}) {
        std::vector<Image> results;
        for (const uint32_t border : {0xFFFFFFFFu, 0u}) {
            Image image = inner;
            for (int32_t y = 0; y < 40; ++y)
                for (int32_t x = 0; x < 40; ++x)
                    if (y < rect.top || y >= rect.bottom || x < rect.left || x >= rect.right)
                        image.at(x, y) = border;
            if (f == Family::Mask)
                image = lane0(image);
            make(image, false, f == Family::Mask);
            ASSERT_TRUE(run(f, rect, 12.0f, false));
            Image got = get();
            // Outside the rectangle the two inputs differ by design, so that part is blanked and
            // only the blurred interior is compared.
            for (int32_t y = 0; y < 40; ++y)
                for (int32_t x = 0; x < 40; ++x)
                    if (y < rect.top || y >= rect.bottom || x < rect.left || x >= rect.right)
                        got.at(x, y) = 0;
            results.push_back(got);
        }
        EXPECT_EQ(results[0].px, results[1].px) << int(f);
    }
}

TEST_F(BlurFamilies, WeightedEdgeTurnsPartlyTransparentWithoutDarkening)
{
    Image image{20, 20, std::vector<uint32_t>(400, 0x00C08040u)};
    make(image, false);
    ASSERT_TRUE(run(Family::Weighted, {0, 0, 20, 20}, 2.0f, false));
    const Image got = get();
    EXPECT_EQ(got.at(10, 10), 0x00C08040u);
    // At the corner the outside's 255 is smoothed in: 1 - (3/4)^2 of it.
    EXPECT_EQ(got.at(0, 0) & 0x00FFFFFFu, 0x00C08040u);
    // The first pass gives (255 + 2) >> 2 = 64 along the edge, the second (255 + 2 * 64 + 64 + 2)
    // >> 2 = 112 at the corner. The outside has opacity 0, so it adds nothing to the colour.
    EXPECT_EQ(got.at(0, 0) >> 24, 112u);
    EXPECT_EQ(got.at(10, 0) >> 24, 64u);
}

TEST_F(BlurFamilies, ProgressRunsOverEveryLineOfEveryPass)
{
    // Static, so that the lambda can reach it without a capture. It outlives the test, hence the
    // clear() for repeated runs.
    static std::vector<float> seen;
    seen.clear();
    const BlurProgress hook = [](float f) { seen.push_back(f); };
    Image image = random_image(20, 20, 1);
    make(image, false);
    ASSERT_TRUE(run(Family::Colour, {0, 0, 20, 20}, 0.0f, false, hook));
    EXPECT_TRUE(seen.empty());
    // Radius 3: two stages of the rows of both halves.
    ASSERT_TRUE(run(Family::Colour, {0, 0, 20, 20}, 3.0f, false, hook));
    // Two stages of 20 + 20 lines make 80 calls. Each reports the share done before its line, so
    // the first is 0 and the last 0.9875, not 1.
    ASSERT_EQ(seen.size(), size_t(80));
    EXPECT_FLOAT_EQ(seen.front(), 0.0f);
    EXPECT_FLOAT_EQ(seen[40], 0.5f);
    EXPECT_FLOAT_EQ(seen.back(), 0.5f + 0.5f * 39.0f / 40.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    seen.clear();
    ASSERT_TRUE(run(Family::Weighted, {0, 0, 20, 20}, 3.0f, false, hook));
    EXPECT_EQ(seen.size(), size_t(80));
}

TEST_F(BlurFamilies, AShortSideOrNoBuffersLeaveThePlane)
{
    const Image image = random_image(300, 200, 4);
    make(image, false);
    // The rectangle is a single row high, so there is nothing to blur; that counts as success, not
    // failure.
    EXPECT_TRUE(run(Family::Colour, {10, 10, 11, 200}, 8.0f, true));
    EXPECT_EQ(get().px, image.px);

    // Buffers kept from an earlier run would serve without any allocation, so they are dropped
    // before memory is made scarce.
    context_.Free();
    // 64 spare bytes cannot hold even one line of 300 four-byte pixels, so the buffers must fail.
    OktSetMemoryBudget(OktLiveBytes() + 64);
    for (const Family f : {Family::Colour, Family::Weighted})
        EXPECT_FALSE(run(f, {0, 0, 200, 300}, 8.0f, true)) << int(f);
    // The budget is shared by the whole process and must be put back. The loop above uses EXPECT,
    // which does not leave the test on failure, so this line is still reached.
    OktSetMemoryBudget(0);
    // A failed reserve leaves the context empty, with no capacity claimed for a missing buffer.
    EXPECT_EQ(context_.capacity, 0);
    EXPECT_EQ(context_.row_buffer, nullptr);
    EXPECT_EQ(get().px, image.px);
}

TEST_F(BlurFamilies, ContextBuffersGrowAndAreKept)
{
    EXPECT_TRUE(context_.Reserve(10));
    uint32_t* const held = context_.row_buffer;
    EXPECT_TRUE(context_.Reserve(5));
    // A smaller request keeps the same block and the larger capacity; only a request beyond the
    // capacity grows it.
    EXPECT_EQ(context_.row_buffer, held);
    EXPECT_EQ(context_.capacity, 10);
    EXPECT_TRUE(context_.Reserve(400));
    EXPECT_EQ(context_.capacity, 400);
    context_.Free();
    EXPECT_EQ(context_.row_buffer, nullptr);
    EXPECT_EQ(context_.result_buffer, nullptr);
}

TEST(FreeCropState, ReleasesTheBlockOnce)
{
    DocumentRecord document;
    // The document takes over this block. The first call must also null the pointer, or the second
    // would release the same block again; a null document is accepted too.
    document.crop_rect_record = new CropRecord{};
    free_crop_state(&document);
    EXPECT_EQ(document.crop_rect_record, nullptr);
    free_crop_state(&document);
    free_crop_state(nullptr);
}

} // namespace
} // namespace blur_engine_test
