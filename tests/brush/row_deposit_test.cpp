// The row deposit routines: golden pixels by routine, mask mode, target case
// and clone flags, rows that paint nothing, the dither order of the opacity
// routine, and the AVX2 kernels against the portable code on random rows.
#include <gtest/gtest.h>

#include <algorithm>

#include <array>
#include <string>
#include <vector>

#include "brush/row_deposit.h"
#include "raster/dither_tables.h"
#include "tests/brush/row_deposit_fixture.h"
#include "tests/raster/pinned_noise.h"
#include "tests/support/hex_text.h"
#include "toolkit/random.h"

namespace {

using namespace row_deposit_test;

using Routine = int32_t (*)(DepositRow*, DabPaintRecord*);

// One pixel painted: the destination, the paint (or source) colour, the
// coverage, grain and mask bytes (the mask byte is read from the mask row on a
// layer, from the destination's top byte on the canvas), the settings, and the
// pixel the deposit formulas give (worked with the hand tables F[c] = 255 - c).
struct GoldenCase {
    const char* name;
    Routine routine;
    uint16_t mode;
    Target target;
    uint8_t clone_flags;
    uint32_t opacity, grain_amount; // 16.16
    uint32_t colour, dest;
    uint8_t coverage, grain, mask;
    uint32_t source, want;
};

const GoldenCase kGoldenCases[] = {
    // W = 0xFFFF >> 1 = 32767 moves a channel from 0 to 255; the top byte stays.
    {"flat_full_moves_0_to_255", deposit_flat_overwrite, 1, Target::Canvas, 0, 0x10000, 0x0, 0x00FFFFFF,
     0x12000000, 1, 0, 0, 0x00000000, 0x12FFFFFF},
    // The canvas's own top byte is the mask: 0 in mode 2, 255 in mode 3 paint nothing.
    {"flat_mode2_mask_0_unchanged", deposit_flat_overwrite, 2, Target::Canvas, 0, 0x10000, 0x0, 0x00FFFFFF,
     0x00102030, 255, 0, 0, 0x00000000, 0x00102030},
    {"flat_mode3_mask_255_unchanged", deposit_flat_overwrite, 3, Target::Canvas, 0, 0x10000, 0x0, 0x00FFFFFF,
     0xFF102030, 255, 0, 0, 0x00000000, 0xFF102030},
    {"flat_mode2_layer_mask_row", deposit_flat_overwrite, 2, Target::LayerKeeping, 0, 0xC000, 0x0, 0x00FF8000,
     0x40102030, 9, 0, 200, 0x00000000, 0x409D5914},
    // opacity16 = 255: W = 127, k = 0: nothing on a layer gaining transparency.
    {"flat_mode1_gain_below_256_paints_nothing", deposit_flat_overwrite, 1, Target::LayerGaining, 0, 0xFF,
     0x0, 0x00FF8000, 0xFF102030, 255, 0, 0, 0x00000000, 0xFF102030},
    {"opacity_mode1_canvas", deposit_opacity, 1, Target::Canvas, 0, 0xC000, 0x0, 0x00204080, 0x7FF0E0D0, 200,
     0, 0, 0x00000000, 0x7F7682A1},
    {"opacity_mode2_canvas", deposit_opacity, 2, Target::Canvas, 0, 0x10000, 0x0, 0x00204080, 0xC8F0E0D0, 255,
     0, 0, 0x00000000, 0xC84D6391},
    {"opacity_mode2_canvas_mask_0_unchanged", deposit_opacity, 2, Target::Canvas, 0, 0x10000, 0x0, 0x00204080,
     0x00F0E0D0, 255, 0, 0, 0x00000000, 0x00F0E0D0},
    {"opacity_mode3_layer_keep", deposit_opacity, 3, Target::LayerKeeping, 0, 0x10000, 0x0, 0x00204080,
     0x33F0E0D0, 128, 0, 55, 0x00000000, 0x339EA1B1},
    // A fully transparent pixel painted with coverage k = 100 gets transparency
    // 255 - k and the colour divided out of white.
    {"opacity_gain_transparent_pixel", deposit_opacity, 1, Target::LayerGaining, 0, 0x10000, 0x0, 0x00204080,
     0xFF000000, 100, 0, 0, 0x00000000, 0x9B21407F},
    {"opacity_gain_opaque_pixel_stays_opaque", deposit_opacity, 1, Target::LayerGaining, 0, 0x10000, 0x0,
     0x00204080, 0x00F0E0D0, 100, 0, 0, 0x00000000, 0x009EA1B1},
    {"opacity_gain_half_transparent", deposit_opacity, 2, Target::LayerGaining, 0, 0x10000, 0x0, 0x00204080,
     0x80F0E0D0, 200, 0, 180, 0x00000000, 0x395B6F97},
    {"opacity_gain_full_cover_transparent", deposit_opacity, 1, Target::LayerGaining, 0, 0x10000, 0x0,
     0x00204080, 0xFF000000, 255, 0, 0, 0x00000000, 0x00204080},
    {"subtractive_mode1_canvas", deposit_subtractive, 1, Target::Canvas, 0, 0xC000, 0x0, 0x00204080,
     0x45F0E0D0, 200, 0, 0, 0x00000000, 0x456D7086},
    // S = 0: the channels go through both tables with nothing added.
    {"subtractive_mode2_mask_0_through_tables", deposit_subtractive, 2, Target::Canvas, 0, 0x10000, 0x0,
     0x00204080, 0x00F0E0D0, 255, 0, 0, 0x00000000, 0x00F0E0D0},
    {"subtractive_mode3_layer", deposit_subtractive, 3, Target::LayerKeeping, 0, 0x10000, 0x0, 0x00204080,
     0x00F0E0D0, 255, 0, 100, 0x00000000, 0x00696C83},
    {"subtractive_gain_transparent", deposit_subtractive, 1, Target::LayerGaining, 0, 0x10000, 0x0,
     0x00204080, 0xFF000000, 100, 0, 0, 0x00000000, 0x9B214282},
    // S = 255 < 256: k = 0 paints nothing on a layer gaining transparency.
    {"subtractive_gain_weight_below_256_nothing", deposit_subtractive, 1, Target::LayerGaining, 0, 0x100, 0x0,
     0x00204080, 0xFF000000, 255, 0, 0, 0x00000000, 0xFF000000},
    // Coverage 1 counts only as inside: the weight is the raw grain byte's.
    {"grain_flat_weight_is_raw_grain", deposit_grain_flat_opacity, 1, Target::Canvas, 0, 0x10000, 0x0,
     0x00204080, 0x00F0E0D0, 1, 128, 0, 0x00000000, 0x008890A8},
    {"grain_flat_mode2", deposit_grain_flat_opacity, 2, Target::Canvas, 0, 0x10000, 0x0, 0x00204080,
     0x90F0E0D0, 77, 200, 0, 0x00000000, 0x909499AD},
    // Grain amount 0: G = 255 whatever the grain byte; 1.0: G = the grain byte.
    {"grain_opacity_amount_0_ignores_grain", deposit_grain_opacity, 1, Target::Canvas, 0, 0x10000, 0x0,
     0x00204080, 0x00F0E0D0, 255, 0, 0, 0x00000000, 0x00204080},
    {"grain_opacity_amount_1_grain_is_factor", deposit_grain_opacity, 1, Target::Canvas, 0, 0x10000, 0x10000,
     0x00204080, 0x00F0E0D0, 255, 100, 0, 0x00000000, 0x009EA1B1},
    {"grain_opacity_mode3_half_grain", deposit_grain_opacity, 3, Target::Canvas, 0, 0xC000, 0x8000,
     0x00204080, 0x10F0E0D0, 180, 60, 0, 0x00000000, 0x10B0AFB8},
    {"grain_opacity_gain", deposit_grain_opacity, 1, Target::LayerGaining, 0, 0x10000, 0x8000, 0x00204080,
     0xC0F0E0D0, 230, 90, 0, 0x00000000, 0x4B3B558B},
    {"grain_pen_subtractive_mode1", deposit_grain_pen_subtractive, 1, Target::Canvas, 0, 0x10000, 0x8000,
     0x00204080, 0x00F0E0D0, 200, 40, 0, 0x00000000, 0x008B8A97},
    {"grain_pen_subtractive_mode2_layer", deposit_grain_pen_subtractive, 2, Target::LayerKeeping, 0, 0x10000,
     0x10000, 0x00204080, 0x00F0E0D0, 255, 128, 255, 0x00000000, 0x00818191},
    {"opacity_source_mode1", deposit_opacity_source, 1, Target::Canvas, 0, 0x10000, 0x0, 0x00000000,
     0x00F0E0D0, 160, 0, 0, 0x00112233, 0x0064696D},
    // "CloneObeySourceSelection": a source top byte of 255 leaves the pixel,
    // 128 scales the weight by 127 / 255.
    {"opacity_source_obey_selected_source_unchanged", deposit_opacity_source, 1, Target::Canvas, 1, 0x10000,
     0x0, 0x00000000, 0x00F0E0D0, 255, 0, 0, 0xFF112233, 0x00F0E0D0},
    {"opacity_source_obey_scales_weight", deposit_opacity_source, 1, Target::Canvas, 1, 0x10000, 0x0,
     0x00000000, 0x00F0E0D0, 255, 0, 0, 0x80112233, 0x00818182},
    // "CloneCopySourceSelection": the smaller top byte; it never grows.
    {"opacity_source_copy_takes_smaller_top", deposit_opacity_source, 1, Target::Canvas, 2, 0x10000, 0x0,
     0x00000000, 0x90F0E0D0, 255, 0, 0, 0x40112233, 0x40112233},
    {"opacity_source_copy_never_grows_top", deposit_opacity_source, 1, Target::Canvas, 2, 0x10000, 0x0,
     0x00000000, 0x20F0E0D0, 255, 0, 0, 0x40112233, 0x20112233},
    {"opacity_source_copy_keeps_gain_off", deposit_opacity_source, 2, Target::LayerGaining, 2, 0x10000, 0x0,
     0x00000000, 0xFFF0E0D0, 255, 0, 255, 0x40112233, 0x40112233},
    {"flat_source_obey_skips_top_128", deposit_flat_overwrite_source, 1, Target::Canvas, 1, 0x10000, 0x0,
     0x00000000, 0x00F0E0D0, 255, 0, 0, 0x80112233, 0x00F0E0D0},
    {"flat_source_obey_paints_top_127", deposit_flat_overwrite_source, 1, Target::Canvas, 1, 0x10000, 0x0,
     0x00000000, 0x00F0E0D0, 255, 0, 0, 0x7F112233, 0x00112233},
    // The flat source routine keeps the transparency path off for the copy
    // flag in mode 1 only.
    {"flat_source_copy_mode1_keeps_gain_off", deposit_flat_overwrite_source, 1, Target::LayerGaining, 2,
     0x10000, 0x0, 0x00000000, 0xFFF0E0D0, 255, 0, 0, 0x40112233, 0x40112233},
    {"flat_source_copy_mode2_takes_gain", deposit_flat_overwrite_source, 2, Target::LayerGaining, 2, 0x10000,
     0x0, 0x00000000, 0xFFF0E0D0, 255, 0, 200, 0x40112233, 0x37112233},
    {"grain_opacity_source_mode2", deposit_grain_opacity_source, 2, Target::LayerKeeping, 0, 0x10000, 0x10000,
     0x00000000, 0x00F0E0D0, 255, 200, 255, 0x00112233, 0x00424C56},
};

// Nine pixels, so that the AVX2 kernels (eight a step) and the portable tail
// both take the case; pixel 3 has coverage 0 and must stay as it was.
constexpr int32_t kGoldenPixels = 9;
constexpr int32_t kUncovered = 3;

class RowDepositGolden : public DepositTest, public testing::WithParamInterface<GoldenCase> {};

TEST_P(RowDepositGolden, GivesThePixelOfTheFormulas)
{
    const GoldenCase& c = GetParam();
    const PinnedNoise half_noise(kScalarPath); // 16384: the dither equals the rounding half
    set_target(c.target);
    set_opacity(paint_, c.opacity);
    set_grain(paint_, c.grain_amount);
    paint_.primary_color = c.colour;
    set_clone_flags(c.clone_flags);
    for (const bool avx2 : {false, true}) {
        set_kernels_allow_avx2(avx2);
        std::vector<uint32_t> dest(kGoldenPixels, c.dest), source(kGoldenPixels, c.source);
        std::vector<uint32_t> mask(kGoldenPixels, uint32_t(c.mask) << 24 | 0x00ABCDEF);
        std::vector<uint8_t> coverage(kGoldenPixels, c.coverage), grain(kGoldenPixels, c.grain);
        coverage[kUncovered] = 0;
        DepositRow row = make_row(c.mode, dest, coverage, grain, source, mask);
        c.routine(&row, &paint_);
        for (int32_t i = 0; i < kGoldenPixels; ++i)
            EXPECT_EQ(hex(dest[size_t(i)]), hex(i == kUncovered ? c.dest : c.want))
                << "pixel " << i << " avx2 " << avx2;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RowDepositGolden, testing::ValuesIn(kGoldenCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct NamedRoutine {
    const char* name;
    Routine routine;
};
const NamedRoutine kRoutines[] = {
    {"flat_overwrite_source", deposit_flat_overwrite_source},
    {"flat_overwrite", deposit_flat_overwrite},
    {"opacity_source", deposit_opacity_source},
    {"opacity", deposit_opacity},
    {"subtractive", deposit_subtractive},
    {"grain_flat_opacity", deposit_grain_flat_opacity},
    {"grain_opacity_source", deposit_grain_opacity_source},
    {"grain_opacity", deposit_grain_opacity},
    {"grain_pen_subtractive", deposit_grain_pen_subtractive},
};

class RowDepositIdle : public DepositTest, public testing::WithParamInterface<NamedRoutine> {};

// A mask mode outside 1..3 (only the low four bits count) or a count of 0 or
// less leaves every pixel, and the noise cursor, as they were.
TEST_P(RowDepositIdle, ModesOutsideOneToThreeAndEmptyCountsPaintNothing)
{
    const PinnedNoise noise(kScalarPath);
    paint_.primary_color = 0x00FFFFFF;
    struct Idle {
        uint16_t mode;
        int16_t count;
    };
    for (const Idle idle :
         {Idle{0, 16}, Idle{4, 16}, Idle{15, 16}, Idle{0x8010, 16}, Idle{1, 0}, Idle{1, -5}}) {
        std::vector<uint32_t> dest(16, 0x80102030), source(16, 0), mask(16, 0xFF000000);
        std::vector<uint8_t> coverage(16, 255), grain(16, 255);
        DepositRow row = make_row(idle.mode, dest, coverage, grain, source, mask);
        row.count = idle.count;
        EXPECT_EQ(GetParam().routine(&row, &paint_), 0);
        EXPECT_EQ(dest, std::vector<uint32_t>(16, 0x80102030))
            << "mode " << idle.mode << " count " << idle.count;
        EXPECT_EQ(g_dither_table.position(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, RowDepositIdle, testing::ValuesIn(kRoutines),
                         [](const auto& test) { return std::string(test.param.name); });

// deposit_opacity takes one noise value per pixel it paints, in order, shared
// by the pixel's three channels: with W = 16384 and a step of one level the
// noise alone decides between 0 and 1.
TEST_F(DepositTest, OpacityTakesOneNoiseValuePerPaintedPixel)
{
    const PinnedNoise noise(kScalarPath, {27306, 5461, 27306, 5461});
    paint_.opacity16447 = 16384; // (16384 x 128 + 64) >> 7 = 16384
    paint_.primary_color = 0x00010101;
    set_kernels_allow_avx2(false);
    std::vector<uint32_t> dest(5, 0), source(5, 0), mask(5, 0);
    std::vector<uint8_t> coverage{128, 0, 128, 128, 0}, grain(5, 0);
    DepositRow row = make_row(1, dest, coverage, grain, source, mask);
    deposit_opacity(&row, &paint_);
    EXPECT_EQ(dest, (std::vector<uint32_t>{0x010101, 0, 0, 0x010101, 0}));
    EXPECT_EQ(g_dither_table.position(), 3);
}

// ---- The AVX2 kernels against the portable code. ----

struct VectorCase {
    const char* name;
    Routine routine;
};
const VectorCase kVectorCases[] = {
    {"opacity", deposit_opacity},
    {"opacity_source", deposit_opacity_source},
    {"grain_opacity", deposit_grain_opacity},
    {"grain_opacity_source", deposit_grain_opacity_source},
};

class RowDepositVector : public DepositTest, public testing::WithParamInterface<VectorCase> {};

TEST_P(RowDepositVector, EqualsThePortableRoutineOnRandomRows)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    uint32_t seed = 0x2468ACE1u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<int32_t> noise(kDitherEntries);
    for (int32_t& n : noise)
        n = 5461 + int32_t(next() % 21846);
    // Every short count, so that each place of the last partial block of
    // eight is met, and a few long rows. Past the row, guard pixels with ink
    // under them must stay as they are.
    std::vector<int32_t> counts = {31, 64, 100, 257};
    for (int32_t count = 1; count <= 17; ++count)
        counts.push_back(count);
    constexpr int32_t kGuard = 9;
    for (const Target target : {Target::Canvas, Target::LayerKeeping}) {
        for (const uint16_t mode : {1, 2, 3}) {
            for (const int32_t count : counts) {
                set_target(target);
                set_opacity(paint_, next() % 0x10001);
                set_grain(paint_, next() % 0x10001);
                paint_.primary_color = next();
                const size_t n = size_t(count + kGuard);
                std::vector<uint32_t> dest(n), source(n), mask(n);
                std::vector<uint8_t> coverage(n), grain(n);
                for (int32_t i = 0; i < count + kGuard; ++i) {
                    dest[size_t(i)] = next() | next() << 24;
                    source[size_t(i)] = next() | next() << 24;
                    mask[size_t(i)] = next() << 8;
                    // A third of the pixels uncovered, some whole blocks.
                    coverage[size_t(i)] =
                        i < count && ((i / 8) % 5 == 4 || next() % 3 == 0) ? 0 : uint8_t(next() | 1);
                    grain[size_t(i)] = uint8_t(next());
                }
                const std::vector<uint32_t> before = dest;
                std::vector<uint32_t> portable = dest;
                const int32_t start = int32_t(next() % kDitherEntries);
                int32_t portable_cursor = 0;
                for (const bool avx2 : {false, true}) {
                    set_kernels_allow_avx2(avx2);
                    dither_tables_fill(noise.data());
                    g_dither_table.advance(start);
                    std::vector<uint32_t>& out = avx2 ? dest : portable;
                    DepositRow row = make_row(mode, out, coverage, grain, source, mask);
                    row.count = int16_t(count);
                    GetParam().routine(&row, &paint_);
                    const int32_t moved =
                        (g_dither_table.position() - start + kDitherEntries) % kDitherEntries;
                    if (!avx2)
                        portable_cursor = moved;
                    else
                        EXPECT_EQ(moved, portable_cursor);
                }
                ASSERT_EQ(dest, portable) << target_name(target) << " mode " << mode << " count " << count;
                ASSERT_TRUE(std::equal(dest.begin() + count, dest.end(), before.begin() + count))
                    << target_name(target) << " mode " << mode << " count " << count
                    << ": wrote past the row";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, RowDepositVector, testing::ValuesIn(kVectorCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Blank pixels at either end of a row (a round dab's box is wider than its
// rows) change nothing: the covered pixels come out as they do in a row of
// just those pixels, with the same noise taken, whether that row is short
// (portable loop) or long (kernel), and the blank pixels stay as they were.
class RowDepositMargins : public DepositTest, public testing::WithParamInterface<NamedRoutine> {};

TEST_P(RowDepositMargins, BlankEndsOfARowChangeNothing)
{
    uint32_t seed = 0x13579BDFu;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const bool avx2 : {false, true}) {
        set_kernels_allow_avx2(avx2 && cpu_has_avx2());
        for (const Target target : {Target::Canvas, Target::LayerKeeping, Target::LayerGaining}) {
            for (const uint16_t mode : {1, 2, 3}) {
                for (const int32_t inked : {1, 3, 7, 8, 9, 17}) {
                    for (const int32_t left : {0, 1, 5, 8, 9}) {
                        for (const int32_t right : {0, 2, 7, 8, 11}) {
                            set_target(target);
                            set_opacity(paint_, next() % 0x10001);
                            set_grain(paint_, next() % 0x10001);
                            paint_.primary_color = next();
                            const size_t n = size_t(left + inked + right);
                            std::vector<uint32_t> dest(n), source(n), mask(n);
                            std::vector<uint8_t> coverage(n, 0), grain(n);
                            for (size_t i = 0; i < n; ++i) {
                                dest[i] = next() | next() << 24;
                                source[i] = next() | next() << 24;
                                mask[i] = next() << 8;
                                grain[i] = uint8_t(next());
                            }
                            // Ink at both ends of the inked part, gaps inside.
                            for (int32_t i = 0; i < inked; ++i)
                                coverage[size_t(left + i)] =
                                    i == 0 || i == inked - 1 || next() % 4 != 0 ? uint8_t(next() | 1) : 0;
                            const auto part = [&](auto& v) {
                                return std::vector(v.begin() + left, v.begin() + left + inked);
                            };
                            std::vector<uint32_t> alone = part(dest), alone_source = part(source),
                                                  alone_mask = part(mask);
                            std::vector<uint8_t> alone_coverage = part(coverage), alone_grain = part(grain);
                            const std::vector<uint32_t> before = dest;
                            const int32_t start = int32_t(next() % kDitherEntries);
                            g_dither_table.advance((start - g_dither_table.position() + kDitherEntries) %
                                                   kDitherEntries);
                            DepositRow short_row =
                                make_row(mode, alone, alone_coverage, alone_grain, alone_source, alone_mask);
                            GetParam().routine(&short_row, &paint_);
                            const int32_t short_moved = g_dither_table.position();
                            g_dither_table.advance((start - g_dither_table.position() + kDitherEntries) %
                                                   kDitherEntries);
                            DepositRow long_row = make_row(mode, dest, coverage, grain, source, mask);
                            GetParam().routine(&long_row, &paint_);
                            const std::string where = std::string(target_name(target)) + " mode " +
                                                      std::to_string(mode) + " " + std::to_string(left) +
                                                      "+" + std::to_string(inked) + "+" +
                                                      std::to_string(right) + (avx2 ? " avx2" : "");
                            ASSERT_EQ(g_dither_table.position(), short_moved) << where;
                            ASSERT_EQ(part(dest), alone) << where;
                            ASSERT_TRUE(std::equal(dest.begin(), dest.begin() + left, before.begin()))
                                << where;
                            ASSERT_TRUE(std::equal(dest.begin() + left + inked, dest.end(),
                                                   before.begin() + left + inked))
                                << where;
                        }
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Routines, RowDepositMargins, testing::ValuesIn(kRoutines),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
