// The masks a build renders: small golden masks per profile and frame, the
// water-colour rim, the phases' offsets, and static bristles from a pattern.
#include "brush/dab_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "brush/captured_dab.h"
#include "brush/dab_builder_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "raster/vector_switch.h"
#include "tests/brush/dab_builder_fixture.h"
#include "tests/support/temp_folder.h"

namespace dab_builder_masks_test {
namespace {

using dab_builder_fixture::DabBuild;
using Bytes = std::vector<uint8_t>;

// A dab of size 2.0 at phase 0 is an 8 x 8 mask with its centre at (4, 4).
// Along the centre row the pixels one step out lie at distance 0.5 (grid
// entry 64 of 128, exactly 0x2000 in 2.14: curve index 2048, t = 0.5), two
// steps out at the rim (coverage 0). The diagonal neighbour lies at
// length(64, 64) = 90.51 grid steps, 11585 in 2.14: curve index 2896,
// t = 0.70703.
struct ProfileCase {
    const char* name;
    int32_t profile;
    uint8_t half;     // coverage at t = 0.5
    uint8_t centre;   // at t = 0
    uint8_t diagonal; // at t = 0.70703
};

const ProfileCase kProfileCases[] = {
    // (1 - t)^2: 0.25 x 255 = 63.75 -> 64; 0.08583 x 255 = 21.9 -> 22.
    {"cusp", kProfileCusp, 64, 255, 22},
    // 2t^3 - 3t^2 + 1: 0.5 -> 128; 0.20765 x 255 = 52.95 -> 53.
    {"cubic", kProfileCubic, 128, 255, 53},
    // 1 - t: 127.5 rounds half up to 128; 0.29297 x 255 = 74.7 -> 75.
    {"linear", kProfileLinear, 128, 255, 75},
    // 1 - t^2: 191.25 -> 191; 0.5001 x 255 = 127.5 -> 128.
    {"rounded", kProfileRounded, 191, 255, 128},
    // One pixel is 0.5 of the radius: 255 inside 1 - 0.5, and at t = 0.5
    // exactly the ramp starts at 255; the diagonal is 0.2071 x 2 = 0.4142
    // pixel into the ramp: (1 - 0.4142) x 255 = 149.4 -> 149.
    {"trapezoid", kProfileTrapezoid, 255, 255, 149},
    // Below 5.1 pixels the rim table is as wide as the dab (2 pixels): the
    // centre lies 32/16 pixel from the rim, past the rim's bands: 65; at
    // t = 0.5, 16/16 pixel: (sin(1 / 1.3 pi - pi/2) + 1) / 2 = 0.8743 ->
    // 223, low bit cleared: 222; the diagonal 9/16 pixel: 0.3952 -> 101 -> 100.
    {"water_colour", kProfileWaterColor, 222, 65, 100},
};

class ProfileMasks : public DabBuild, public testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileMasks, GoldenRowsForEachKernel)
{
    const ProfileCase& c = GetParam();
    for (const bool vector : {false, true}) {
        if (vector && !cpu_has_avx2())
            continue;
        (void)set_kernels_allow_avx2(vector);
        BrushVariant v = round_variant(2);
        v.profile = c.profile;
        ASSERT_EQ(build(v), kDabBuildDone);
        const DabMask* mask = only_mask();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->height, 8);
        EXPECT_EQ(mask->width, 8);
        EXPECT_EQ(mask->center_row, 4);
        EXPECT_EQ(mask->center_col, 4);
        const Bytes row{0, 0, 0, c.half, c.centre, c.half, 0, 0};
        EXPECT_EQ(mask_row(*mask, 4), row) << "vector " << vector;
        EXPECT_EQ(mask_column(*mask, 4), row) << "vector " << vector;
        EXPECT_EQ(mask->row(3)[3], c.diagonal);
        EXPECT_EQ(mask->row(5)[5], c.diagonal);
        EXPECT_EQ(mask_row(*mask, 0), Bytes(8, 0));
    }
    (void)set_kernels_allow_avx2(true);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileMasks, testing::ValuesIn(kProfileCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(DabBuild, PhasesMoveTheCentreRightAndDown)
{
    // Size 2.0 has 4 phases; column phase 2 puts the centre half a pixel right
    // of column 4: the centre row's pixels lie at -4.5 .. 2.5 pixels, t =
    // |offset| / 2: 0.25 -> 0.75 x 255 = 191.25 -> 191, 0.75 -> 63.75 -> 64.
    ASSERT_EQ(build(round_variant(2)), kDabBuildDone);
    const DabSet& set = *current_dab_table.set(0, 0);
    ASSERT_EQ(set.phases, 4);
    const Bytes shifted{0, 0, 0, 64, 191, 191, 64, 0};
    EXPECT_EQ(mask_row(*set.mask(2), 4), shifted);
    EXPECT_EQ(mask_column(*set.mask(2 * 4), 4), shifted);
    // Row phase 2 and column phase 2 together: the same rows, shifted down.
    EXPECT_EQ(mask_row(*set.mask(2 * 4 + 2), 4), mask_column(*set.mask(2 * 4 + 2), 4));
}

TEST_F(DabBuild, ThinAndTurnedMasks)
{
    // Thinness 0.5 at angle 0: v = y / 0.5, so the pixels one row off the
    // centre lie on the rim while those one column off keep t = 0.5.
    BrushVariant v = round_variant(2);
    v.thinness = 0.5f;
    ASSERT_EQ(build(v), kDabBuildDone);
    const Bytes across{0, 0, 0, 128, 255, 128, 0, 0};
    const Bytes squeezed{0, 0, 0, 0, 255, 0, 0, 0};
    EXPECT_EQ(mask_row(*only_mask(), 4), across);
    EXPECT_EQ(mask_column(*only_mask(), 4), squeezed);
    // Turned a quarter: the squeeze moves to the other axis.
    v.base_angle = float(std::numbers::pi / 2);
    ASSERT_EQ(build(v), kDabBuildDone);
    EXPECT_EQ(mask_row(*only_mask(), 4), squeezed);
    EXPECT_EQ(mask_column(*only_mask(), 4), across);
}

TEST_F(DabBuild, ACapturedDabIsItsBitmapStretchedOverTheDab)
{
    // Four columns 0, 80, 160, 240, the same in every row. A dab of size 2.0
    // is 8 x 8 with pixels every half radius: u = -2 .. 1.5 across the centre
    // row samples the bitmap at (u + 1) / 2 x 4 pixels: u = -0.5 at 1.0 (40),
    // u = 0 at 2.0 (120), u = 0.5 at 3.0 (200), u = 1 and beyond held to
    // 3.5 less a step (160 + 80 x 0x7FFF x 2 >> 16 = 239).
    const std::vector<uint8_t> bars = {0, 80, 160, 240, 0, 80, 160, 240, 0, 80, 160, 240, 0, 80, 160, 240};
    captured_dab = CapturedDabBitmap{bars.data(), 4, 4};
    BrushVariant v = round_variant(2);
    v.dab_type = kDabCaptured;
    ASSERT_EQ(build(v), kDabBuildDone);
    EXPECT_EQ(mask_row(*only_mask(), 4), (Bytes{0, 0, 0, 40, 120, 200, 239, 239}));
    EXPECT_EQ(mask_column(*only_mask(), 4), Bytes(8, 120));
    // Thinned, the dab ends where u or v leaves -1 .. 1: v = 2 (y - 4) / 2.
    v.thinness = 0.5f;
    ASSERT_EQ(build(v), kDabBuildDone);
    EXPECT_EQ(mask_row(*only_mask(), 4), (Bytes{0, 0, 0, 40, 120, 200, 239, 0}));
    EXPECT_EQ(mask_column(*only_mask(), 4), (Bytes{0, 0, 0, 120, 120, 120, 0, 0}));
    captured_dab = CapturedDabBitmap{};
}

TEST_F(DabBuild, AWideCapturedDabRisesSteadilyAcrossItsWholeRow)
{
    // Columns 0 and 255: across the dab the coverage rises with u from 0 at
    // the left centre to one step short of 255 at the right, never falling,
    // over rows wider than the blocks the builder samples at once, thinned
    // and turned too.
    const std::vector<uint8_t> ramp = {0, 255, 0, 255};
    captured_dab = CapturedDabBitmap{ramp.data(), 2, 2};
    BrushVariant v = round_variant(300);
    v.dab_type = kDabCaptured;
    for (const float thinness : {1.0f, 0.5f}) {
        v.thinness = thinness;
        ASSERT_EQ(build(v), kDabBuildDone);
        const DabMask& mask = *only_mask();
        ASSERT_GT(mask.width, 600);
        const Bytes row = mask_row(mask, mask.center_row);
        const auto first = std::find_if(row.begin(), row.end(), [](uint8_t c) { return c != 0; });
        const auto last = std::find(first, row.end(), 254);
        ASSERT_NE(last, row.end()) << thinness;
        EXPECT_TRUE(std::is_sorted(row.begin(), last + 1)) << thinness;
        // The rise spans the dab's middle half, every block of it.
        EXPECT_GT(last - first, mask.width / 3) << thinness;
    }
    captured_dab = CapturedDabBitmap{};
}

TEST_F(DabBuild, WaterColourInsideIsOddAndFlat)
{
    // Size 40 uses the shared rim (6 pixels): more than 32 pixels from the
    // rim the entry is 65; size 4 builds its own (hi = 3): 4 pixels in, 65.
    for (const float radius : {40.0f, 4.0f}) {
        BrushVariant v = round_variant(radius);
        v.profile = kProfileWaterColor;
        ASSERT_EQ(build(v), kDabBuildDone);
        const DabMask& mask = *only_mask();
        EXPECT_EQ(mask.row(mask.center_row)[mask.center_col], kRimInterior) << radius;
    }
}

TEST(RimTable, BandsAndTheirLowBit)
{
    // Width 6: hi = 4, mid = 2. Rising to 1.3 pixels (low bit clear), 1 up
    // to 2 pixels, falling to 0.25 at 4 pixels (low bit set), then 65.
    uint8_t rim[kRimTableEntries];
    build_rim_table(rim, 6.0);
    EXPECT_EQ(rim[0], 0);    // sin(-pi/2): 0
    EXPECT_EQ(rim[10], 120); // r = 0.625: 0.4689 x 255 = 119.6 -> 120
    EXPECT_EQ(rim[20], 254); // r = 1.25: 0.9982 -> 255, low bit cleared
    EXPECT_EQ(rim[21], 255); // r = 1.3125, inside the flat band
    EXPECT_EQ(rim[32], 255); // r = 2: s = 0, (sin(pi/2) + 1) x 0.375 + 0.25 = 1
    EXPECT_EQ(rim[48], 113); // r = 3: s = 0.5^0.6 = 0.6598: 0.4433 x 255 = 113.0
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ(rim[i] & 1, 0) << i;
    for (int i = 21; i < kRimTableEntries; ++i)
        EXPECT_EQ(rim[i] & 1, 1) << i;
    for (int i = 64; i < kRimTableEntries; ++i)
        ASSERT_EQ(rim[i], kRimInterior) << i;
}

TEST_F(DabBuild, SinglePixelIsOneFullPixelAtEveryPhase)
{
    BrushVariant v = round_variant(1.5f);
    v.dab_type = kDabSinglePixel;
    ASSERT_EQ(build(v), kDabBuildDone);
    const DabSet& set = *current_dab_table.set(0, 0);
    ASSERT_EQ(set.phases, 8);
    for (int32_t i = 0; i < 64; ++i) {
        const DabMask* mask = set.mask(i);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->height, 1);
        EXPECT_EQ(mask->width, 1);
        EXPECT_EQ(mask->center_row, 0);
        EXPECT_EQ(mask->center_col, 0);
        EXPECT_EQ(mask->coverage()[0], 255);
    }
}

TEST_F(DabBuild, NoThinnessBuildsSetsWithoutMasks)
{
    BrushVariant v = round_variant(5);
    v.thinness = 0;
    ASSERT_EQ(build(v), kDabBuildDone);
    const DabSet& set = *current_dab_table.set(0, 0);
    for (int32_t i = 0; i < set.phases * set.phases; ++i)
        EXPECT_EQ(set.mask(i), nullptr);
    EXPECT_EQ(pick_dab_mask(3 << 16, 3 << 16, set).mask, nullptr);
}

// A static-bristle variant over a pattern of one bristle in the middle of
// its cell: scale-size 1 and hair scale 20 make the cell 20 pixels, so one
// bristle sits on the dab's centre; weight 0.25 (sqrt 0.5) and thickness 0.2
// give it a radius of 0.1 cell = 2 pixels; clumpiness 0 leaves the random
// draw out.
class OneBristle : public DabBuild {
  protected:
    void SetUp() override
    {
        DabBuild::SetUp();
        std::vector<uint8_t> empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(dir_ / "pattern.rsr", empty.data(), empty.size()));
        file_ = OktOpenResFile((dir_ / "pattern.rsr").c_str(), kOktResReadWrite);
        ASSERT_GT(file_, 0);
    }
    void TearDown() override
    {
        OktCloseResFile(file_);
        DabBuild::TearDown();
    }

    // Makes `bytes` the current file's 'PST2' 1 and loads it.
    bool load(const Bytes& bytes)
    {
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        OktUseResFile(file_);
        OktAddResource(h, OktFourCC("PST2"), 1, nullptr);
        return load_bristle_table();
    }

    static BrushVariant bristle_variant()
    {
        BrushVariant v = round_variant(5);
        v.dab_type = kDabStaticBristle;
        v.factor = 0.2f;
        v.rand_rad = 0;
        v.speckle_scale = 20;
        v.scale_size = 1;
        return v;
    }

    // count 1; x = y = 0.5, w = 0.25.
    const Bytes kOnePoint{0, 1, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 0};

    TempFolder dir_;
    int16_t file_ = 0;
};

TEST_F(OneBristle, StampsTheWorkedBristle)
{
    ASSERT_TRUE(load(kOnePoint));
    EXPECT_EQ(bristle_table().count, 1);
    ASSERT_EQ(build(bristle_variant()), kDabBuildDone);
    const DabSet& set = *current_dab_table.set(0, 0);
    ASSERT_EQ(set.phases, 4);
    // Radius 5 at phase 0: the box runs from floor(-5) - 1 = -6 to
    // ceil(5) + 1 = 6 (12 pixels), centre at (6, 6).
    const DabMask& mask = *set.mask(0);
    ASSERT_EQ(mask.width, 12);
    ASSERT_EQ(mask.center_col, 6);
    // c = min(1, (1 - distance / 2) x 2): 1 at distances 0 and 1; at
    // sqrt(2), 0.586 -> trunc(149.4) = 149; 0 from distance 2 on.
    EXPECT_EQ(mask_row(mask, 6), (Bytes{0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0}));
    EXPECT_EQ(mask.row(5)[5], 149);
    EXPECT_EQ(mask.row(7)[7], 149);
    EXPECT_EQ(mask_row(mask, 3), Bytes(12, 0));
}

TEST_F(OneBristle, ShortPatternIsRefused)
{
    // The count says 2 records, the data hold one.
    Bytes shortened = kOnePoint;
    shortened[1] = 2;
    EXPECT_FALSE(load(shortened));
    EXPECT_EQ(bristle_table().count, 0);
    // Without a pattern the bristle masks come out empty.
    ASSERT_EQ(build(bristle_variant()), kDabBuildDone);
    const DabMask& mask = *current_dab_table.set(0, 0)->mask(0);
    EXPECT_EQ(mask_bytes(mask), Bytes(size_t(mask.height * mask.width), 0));
}

TEST_F(DabBuild, StaticBristlesAreTheSameEveryBuild)
{
    // The program's own pattern, drawn with a fixed seed.
    BrushVariant v = round_variant(12);
    v.dab_type = kDabStaticBristle;
    v.factor = 0.5f;
    v.rand_rad = 0.8f;
    v.speckle_scale = 0.5f;
    v.scale_size = 2;
    ASSERT_EQ(build(v), kDabBuildDone);
    const Bytes first = mask_bytes(*only_mask());
    EXPECT_NE(first, Bytes(first.size(), 0));
    free_dab_table();
    ASSERT_EQ(build(v), kDabBuildDone);
    EXPECT_EQ(mask_bytes(*only_mask()), first);
}

TEST_F(DabBuild, BristleCellsAreAtLeastAPixelPerBristle)
{
    // A hair scale of 1e-6 would make the 16-bristle-wide cell 1.6e-5 pixels
    // and the build visit some 10^12 cells; it draws as the densest pattern
    // the mask can show, a cell of 16 pixels (hair scale 1 at scale size 1).
    BrushVariant v = round_variant(3);
    v.dab_type = kDabStaticBristle;
    v.factor = 0.5f;
    v.rand_rad = 0.5f;
    v.scale_size = 1;
    v.speckle_scale = 1;
    ASSERT_EQ(build(v), kDabBuildDone);
    const Bytes densest = mask_bytes(*only_mask());
    v.speckle_scale = 1e-6f;
    ASSERT_EQ(build(v), kDabBuildDone);
    EXPECT_EQ(mask_bytes(*only_mask()), densest);
}

} // namespace
} // namespace dab_builder_masks_test
