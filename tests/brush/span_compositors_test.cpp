// The span compositors: the law table of the twelve with one-byte and
// four-byte strides, and rows that change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/span_compositors.h"
#include "raster/vector_switch.h"
#include "tests/brush/row_deposit_fixture.h"

namespace {

using namespace row_deposit_test;

using Compositor = int32_t (*)(DepositRow*, DabPaintRecord*);

// One byte changed: the settings, the paint value b, the byte v, coverage c,
// grain g and mask byte (the mask row's top byte), and the byte the laws give
// (density cases worked with the hand tables F[v] = 255 - v).
struct LawCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // letters, digits and underscores.
    const char* name;
    Compositor compositor;
    uint16_t mode;
    // 0x10000 is 1.0, so 0xC000 is three quarters: opacity_mode1 has a weight of 0.75 x 180 / 255
    // = 0.53 and moves 40 toward 200 by 85, to 125.
    uint32_t opacity, grain_amount; // 16.16
    uint8_t b, v, c, g, mask, want;
};

// Mode 1 disregards the mask byte, mode 2 scales the weight by it and mode 3 by 255 less it. In
// flat_mode3 a mask of 100 leaves 155: 0.5 x 155 / 255 = 0.30, and 200 moves that share of the way
// to 10, giving 142. The eraser cases move toward 255 although b is 0, linoleum takes the larger
// of the byte and its strength, and the subtractive laws add densities: subtractive_mode1 has 55 +
// 155 = 210, about 45, with a weight just below one leaving 46.
const LawCase kLawCases[] = {
    {"opacity_mode1", compose_opacity, 1, 0xC000, 0x0, 200, 40, 180, 0, 0, 125},
    {"opacity_mode2", compose_opacity, 2, 0x10000, 0x0, 200, 40, 255, 0, 150, 134},
    // Coverage 1 counts as inside: the full weight 32767 takes 0 to 255.
    {"flat_mode1_inside_test", compose_flat, 1, 0x10000, 0x0, 255, 0, 1, 0, 0, 255},
    {"flat_mode3", compose_flat, 3, 0x8000, 0x0, 10, 200, 255, 0, 100, 142},
    {"grain_opacity_mode1", compose_grain_opacity, 1, 0x10000, 0x8000, 250, 20, 255, 100, 0, 181},
    {"grain_opacity_mode2", compose_grain_opacity, 2, 0x10000, 0x10000, 250, 20, 200, 160, 230, 121},
    // W = 32766 still takes 0 to 255.
    {"eraser_full_moves_0_to_255", compose_eraser, 1, 0x10000, 0x0, 0, 0, 255, 0, 0, 255},
    {"eraser_mode3", compose_eraser, 3, 0x10000, 0x0, 0, 100, 255, 0, 40, 231},
    {"linoleum_raises", compose_linoleum, 1, 0xC000, 0x0, 0, 50, 200, 0, 0, 150},
    // A strength of 50 below the byte leaves it.
    {"linoleum_never_lowers", compose_linoleum, 1, 0x4000, 0x0, 0, 180, 200, 0, 0, 180},
    {"linoleum_mode2", compose_linoleum, 2, 0x10000, 0x0, 0, 10, 200, 0, 128, 100},
    {"subtractive_mode1", compose_subtractive, 1, 0x10000, 0x0, 100, 200, 255, 0, 0, 46},
    {"subtractive_mode2", compose_subtractive, 2, 0x10000, 0x0, 100, 200, 255, 0, 128, 123},
    {"grain_pen_subtractive_mode1", compose_grain_pen_subtractive, 1, 0x10000, 0x8000, 100, 200, 255, 60, 0,
     104},
    {"grain_pen_subtractive_mode3", compose_grain_pen_subtractive, 3, 0x10000, 0x10000, 100, 200, 255, 60, 0,
     164},
    {"bandpass_opacity_ramp", compose_grain_bandpass_opacity, 1, 0x10000, 0x10000, 0, 100, 12, 40, 0, 81},
    // Grain 255 (g / 8 = 31): a scaled coverage of 31 paints nothing, 32 paints one step.
    {"bandpass_opacity_grain_255_scaled_31_unchanged", compose_grain_bandpass_opacity, 1, 0x10000, 0x10000,
     200, 100, 32, 255, 0, 100},
    {"bandpass_opacity_grain_255_scaled_32_paints", compose_grain_bandpass_opacity, 1, 0x10000, 0x10000, 200,
     100, 33, 255, 0, 103},
    {"bandpass_opacity_mode2_full", compose_grain_bandpass_opacity, 2, 0x10000, 0x10000, 200, 100, 255, 0,
     255, 200},
    {"bandpass_subtractive_grain", compose_grain_bandpass_subtractive, 1, 0x10000, 0x10000, 50, 220, 60, 80,
     0, 16},
    // No grain row: a grain byte of 255 changes nothing.
    {"bandpass_subtractive_no_grain_row", compose_bandpass_subtractive, 1, 0x10000, 0x8000, 50, 220, 60, 255,
     0, 28},
    {"bandpass_subtractive_mode2", compose_bandpass_subtractive, 2, 0x10000, 0x10000, 50, 220, 20, 0, 100,
     175},
    // Grain amount 0: tau = 0 reaches only a grain byte of 0.
    {"threshold_overwrite_amount_0_grain_0", compose_grain_threshold_overwrite, 1, 0x10000, 0x0, 77, 5, 255,
     0, 0, 77},
    {"threshold_overwrite_amount_0_grain_1", compose_grain_threshold_overwrite, 1, 0x10000, 0x0, 77, 5, 255,
     1, 0, 5},
    {"threshold_overwrite_reaches", compose_grain_threshold_overwrite, 1, 0x10000, 0x8000, 77, 5, 100, 200, 0,
     77},
    // A mask value of 0 writes nothing, even on a grain byte of 0.
    {"threshold_overwrite_mode2_mask_0", compose_grain_threshold_overwrite, 2, 0x10000, 0x10000, 77, 5, 255,
     0, 0, 5},
    {"threshold_overwrite_mode3_mask_255", compose_grain_threshold_overwrite, 3, 0x10000, 0x10000, 77, 5, 255,
     0, 255, 5},
    {"threshold_subtractive_reaches", compose_grain_threshold_subtractive, 1, 0x8000, 0x10000, 60, 200, 255,
     250, 0, 103},
    {"threshold_subtractive_short", compose_grain_threshold_subtractive, 2, 0x8000, 0x10000, 60, 200, 30, 250,
     200, 200},
};

// Stride 1 (a one-byte plane) and 4 (byte 2 of 32-bit pixels).
struct Layout {
    int16_t bytes_per_pixel, byte_index;
};
constexpr Layout kLayouts[] = {{1, 0}, {4, 2}};

// Takes its parameter through WithParamInterface, since DepositTest, which supplies paint_, is
// already a test fixture and TestWithParam would bring in a second testing::Test base.
class SpanLaw : public DepositTest, public testing::WithParamInterface<LawCase> {};

// Three pixels: the case, an uncovered one, the case again. Every other byte
// of the pixels stays as it was.
TEST_P(SpanLaw, ChangesTheByteByItsLaw)
{
    const LawCase& c = GetParam();
    set_opacity(paint_, c.opacity);
    set_grain(paint_, c.grain_amount);
    // The compositors read the paint value from the low byte whatever byte_index is. The 0xAB and
    // 0xCD above it are there to be ignored, also when byte 2 of the pixel is painted.
    paint_.primary_color = 0x00ABCD00u | c.b;
    for (const Layout layout : kLayouts) {
        const size_t step = size_t(layout.bytes_per_pixel);
        // 0x5A fills the bytes that belong to other channels, so that comparing whole buffers
        // catches a write outside the chosen byte.
        std::vector<uint8_t> bytes(3 * step, 0x5A);
        for (size_t i = 0; i < 3; ++i)
            bytes[i * step + size_t(layout.byte_index)] = c.v;
        // The zero in the middle makes the loop pass over a pixel; the third then comes out right
        // only if pixels, coverage, grain and mask have moved on together.
        std::vector<uint8_t> coverage{c.c, 0, c.c}, grain(3, c.g);
        std::vector<uint32_t> mask(3, uint32_t(c.mask) << 24 | 0x00123456);
        paint_.bytes_per_pixel = layout.bytes_per_pixel;
        paint_.byte_index = layout.byte_index;
        DepositRow row = make_byte_row(c.mode, bytes.data() + layout.byte_index, coverage, grain, mask);
        // The result counts the pixels walked, not those changed: the uncovered one is included,
        // and so are the cases whose byte stays as it was.
        EXPECT_EQ(c.compositor(&row, &paint_), 3);
        std::vector<uint8_t> want(3 * step, 0x5A);
        want[size_t(layout.byte_index)] = c.want;
        want[step + size_t(layout.byte_index)] = c.v;
        want[2 * step + size_t(layout.byte_index)] = c.want;
        EXPECT_EQ(bytes, want) << "stride " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Laws, SpanLaw, testing::ValuesIn(kLawCases),
                         [](const auto& test) { return std::string(test.param.name); });

struct NamedCompositor {
    const char* name;
    Compositor compositor;
};
const NamedCompositor kCompositors[] = {
    {"opacity", compose_opacity},
    {"flat", compose_flat},
    {"eraser", compose_eraser},
    {"linoleum", compose_linoleum},
    {"subtractive", compose_subtractive},
    {"grain_opacity", compose_grain_opacity},
    {"grain_pen_subtractive", compose_grain_pen_subtractive},
    {"grain_bandpass_opacity", compose_grain_bandpass_opacity},
    {"grain_bandpass_subtractive", compose_grain_bandpass_subtractive},
    {"bandpass_subtractive", compose_bandpass_subtractive},
    {"grain_threshold_overwrite", compose_grain_threshold_overwrite},
    {"grain_threshold_subtractive", compose_grain_threshold_subtractive},
};

class SpanIdle : public DepositTest, public testing::WithParamInterface<NamedCompositor> {};

TEST_P(SpanIdle, ModesOutsideOneToThreeAndEmptyCountsChangeNothing)
{
    set_grain(paint_, 0x10000);
    paint_.primary_color = 0xFF;
    paint_.bytes_per_pixel = 1;
    struct Idle {
        uint16_t mode;
        int16_t count;
    };
    // Modes 0, 4 and 15 lie outside the valid range but have a good count; counts 0 and -3 come
    // with the valid mode 1, so each guard is tried by itself. Read as unsigned, -3 would become a
    // huge length and run off the eight bytes.
    for (const Idle idle : {Idle{0, 8}, Idle{4, 8}, Idle{15, 8}, Idle{1, 0}, Idle{1, -3}}) {
        std::vector<uint8_t> bytes(8, 0x20), coverage(8, 255), grain(8, 0);
        std::vector<uint32_t> mask(8, 0xFF000000);
        DepositRow row = make_byte_row(idle.mode, bytes.data(), coverage, grain, mask);
        row.count = idle.count;
        // The count is checked beside the bytes because they can't tell alone: paint 0xFF has
        // density 0 under F[v] = 255 - v, so a subtractive law that ran would leave 0x20 in place.
        EXPECT_EQ(GetParam().compositor(&row, &paint_), 0);
        EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0x20)) << "mode " << idle.mode << " count " << idle.count;
    }
}

INSTANTIATE_TEST_SUITE_P(Compositors, SpanIdle, testing::ValuesIn(kCompositors),
                         [](const auto& test) { return std::string(test.param.name); });

// The compositors with AVX2 kernels (one-byte planes) against the portable loop.
const NamedCompositor kVectorCompositors[] = {
    {"opacity", compose_opacity},
    {"flat", compose_flat},
    {"eraser", compose_eraser},
    {"grain_opacity", compose_grain_opacity},
};

class SpanVector : public DepositTest, public testing::WithParamInterface<NamedCompositor> {};

TEST_P(SpanVector, EqualsThePortableLoopOnRandomRows)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    uint32_t seed = 0x13579BDFu;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of a congruential generator modulo a power of two repeat after short
        // periods, so they are dropped; 24 bits remain.
        return seed >> 8;
    };
    paint_.bytes_per_pixel = 1;
    for (const uint16_t mode : {1, 2, 3}) {
        // 15, 16 and 17 straddle a block of sixteen bytes, 64 divides evenly by 16 and 32, and 100
        // leaves a tail of 4 with either, so whole blocks, short rows and leftovers are covered.
        for (const int32_t count : {1, 15, 16, 17, 64, 100, 240}) {
            // The modulus is 0x10001 so that 0x10000, full strength, can be drawn too.
            set_opacity(paint_, next() % 0x10001);
            set_grain(paint_, next() % 0x10001);
            paint_.primary_color = next();
            const size_t n = size_t(count);
            std::vector<uint8_t> bytes(n), coverage(n), grain(n);
            std::vector<uint32_t> mask(n);
            for (size_t i = 0; i < n; ++i) {
                bytes[i] = uint8_t(next());
                // About a third of the pixels are uncovered, which mixes pixels to leave alone
                // with painted ones inside a vector block.
                coverage[i] = next() % 3 == 0 ? 0 : uint8_t(next());
                grain[i] = uint8_t(next());
                // Shifting the 24 random bits up fills the mask's top byte, the one that counts.
                mask[i] = next() << 8;
            }
            std::vector<uint8_t> portable = bytes;
            // The portable run comes first and the AVX2 run last, which leaves the switch on for
            // the tests that follow.
            for (const bool avx2 : {false, true}) {
                set_kernels_allow_avx2(avx2);
                DepositRow row =
                    make_byte_row(mode, avx2 ? bytes.data() : portable.data(), coverage, grain, mask);
                GetParam().compositor(&row, &paint_);
            }
            ASSERT_EQ(bytes, portable) << "mode " << mode << " count " << count;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, SpanVector, testing::ValuesIn(kVectorCompositors),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
