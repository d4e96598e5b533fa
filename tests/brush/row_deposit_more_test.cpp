// The row routines of the threshold, band-pass, eraser, colourize, density,
// water-colour and digital-wet methods, on small hand tables (F[c] = 255 - c,
// back[v] = 255 - v): one pixel per case by routine, mask mode and target,
// the bounds of the density and pigment arithmetic, and the AVX2 kernel
// against the portable loop.
#include "brush/row_deposit_more.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "brush/dab_methods.h"
#include "brush/row_deposit_more_wet_internal.h"
#include "row_deposit_fixture.h"

namespace {

using row_deposit_test::DepositTest;
using row_deposit_test::set_grain;
using row_deposit_test::set_opacity;
using row_deposit_test::Target;

// Runs row routines on short rows and compares the resulting words, top byte included, with values
// worked by hand. The fixture fills paint_ and points the stroke globals at a canvas or a layer; a
// test then builds a DepositRow over its own vectors, calls the routine through a function pointer
// and reads the destination back. Water-colour routines also use the row's float_row, and
// digital-wet ones a set of wet-paint cells. Settings in current_variant are global, so whatever a
// test changes there must be put back.
constexpr uint32_t kPaint = 0x00C0D0E0;
// Holds the paint's channel pattern in a different order, so a result that moves towards the paper
// cannot be mistaken for one that moves towards the paint.
constexpr uint32_t kPaper = 0x00F0E0D0;

// A method colour table whose entries tell their index apart in every channel.
std::array<uint32_t, 256> make_table()
{
    // Entry 64, for example, is blue 0x40, green 0xBF and red 0x20, or 0x0020BF40. That is the
    // colour in the m16_mode1 case, whose destination has the top byte 0x40.
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i)
        t[i] = i | (255 - i) << 8 | (i / 2) << 16;
    return t;
}
// Kept at namespace scope because paint_ stores a bare pointer to its entries.
const std::array<uint32_t, 256> kTable = make_table();

class RowDepositMore : public DepositTest {
  protected:
    void SetUp() override
    {
        // The base leaves full opacity, no grain, the canvas as target and cleared clone flags;
        // tests change just what they need from there.
        DepositTest::SetUp();
        paint_.primary_color = kPaint;
        paint_.paper_color = kPaper;
        paint_.method_color_table = kTable.data();
    }

    // One pixel through `routine`; returns the pixel.
    uint32_t paint_one(RowRoutine routine, uint16_t mode, uint32_t dest, uint8_t coverage, uint8_t grain,
                       uint32_t mask, uint32_t source)
    {
        // The row keeps raw pointers into these vectors, so they have to outlive the call. The row
        // length comes from the coverage vector, here 1.
        std::vector<uint32_t> d{dest}, s{source}, m{mask};
        std::vector<uint8_t> c{coverage}, g{grain};
        DepositRow row = row_deposit_test::make_row(mode, d, c, g, s, m);
        routine(&row, &paint_);
        return d[0];
    }
};

// ---- Colour pixels: routine x mode x target -> pixel

struct PixelCase {
    const char* name;
    RowRoutine routine;
    // Mode 1 ignores the mask, mode 2 paints where the mask byte is high and mode 3 where it is
    // low. A mask byte of 0 blocks mode 2 and 0xFF blocks mode 3.
    uint16_t mode;
    // On a layer that gains opacity the top byte is transparency: 0xFF is clear and 0 opaque. Full
    // paint over 0xFF3264C8 therefore gives 0x00C0D0E0. With the other two targets the top byte
    // comes back unchanged.
    Target target;
    // 0x10000 is 1.0. A subtractive routine at 0x8000 adds half the paint's densities 63, 47 and
    // 31, cut to 31, 23 and 15, which turns 0x3264C8 into 0x134DB9.
    uint32_t opacity; // 16.16
    uint32_t grain;   // 16.16
    uint32_t dest;
    uint8_t coverage;
    // The threshold cases sit on either side of the limit: at full grain, coverage 10 paints over
    // a grain byte of 79 but not over one of 80.
    uint8_t grain_byte;
    uint32_t mask;
    uint32_t source;
    // Read by the clone routine. Flag 1 weakens the paint where the source's top byte is high, as
    // m14_obey shows; with flag 2 the copied pixel brings its own top byte along, 0x30 in
    // m14_copy_layer.
    uint8_t clone_flags;
    // An example from m19_mode1: red 0x32 has density 205, and coverage 128 of 255 removes about
    // half, leaving 102. The back table turns that into 153, or 0x99. Doubling the density, as
    // m20_mode1 does, passes 255 and ends at 0.
    uint32_t expected;
};

class PixelRoutines : public RowDepositMore, public testing::WithParamInterface<PixelCase> {};

TEST_P(PixelRoutines, PaintsThePixel)
{
    const PixelCase& c = GetParam();
    set_target(c.target);
    // Sets the plain value together with its scaled forms. Writing paint_.opacity alone would
    // leave the other forms at the fixture's full opacity.
    set_opacity(paint_, c.opacity);
    set_grain(paint_, c.grain);
    row_deposit_test::set_clone_flags(c.clone_flags);
    EXPECT_EQ(paint_one(c.routine, c.mode, c.dest, c.coverage, c.grain_byte, c.mask, c.source), c.expected);
}

// Values worked from the routines' rules. The mask byte is the destination's
// top byte on the canvas and the mask row's on a layer; "gain" is a layer
// that gains opacity where paint lands.
const PixelCase kPixelCases[] = {
    {"m07_mode1_reaches", deposit_row_grain_threshold, 1, Target::Canvas, 0x10000, 0x10000, 0x403264C8, 10,
     79, 0x00000000, 0x00000000, 0, 0x40C0D0E0},
    {"m07_mode1_short", deposit_row_grain_threshold, 1, Target::Canvas, 0x10000, 0x10000, 0x403264C8, 10, 80,
     0x00000000, 0x00000000, 0, 0x403264C8},
    {"m07_mode2_canvas", deposit_row_grain_threshold, 2, Target::Canvas, 0x10000, 0x8000, 0xFF3264C8, 200,
     150, 0x00000000, 0x00000000, 0, 0xFFC0D0E0},
    {"m07_mode2_unselected", deposit_row_grain_threshold, 2, Target::Canvas, 0x10000, 0x10000, 0x003264C8,
     255, 0, 0x00000000, 0x00000000, 0, 0x003264C8},
    {"m07_mode3_layer_selected", deposit_row_grain_threshold, 3, Target::LayerKeeping, 0x10000, 0x10000,
     0x403264C8, 255, 0, 0xFF000000, 0x00000000, 0, 0x403264C8},
    {"m07_mode3_layer", deposit_row_grain_threshold, 3, Target::LayerKeeping, 0x10000, 0x10000, 0x403264C8,
     255, 30, 0x40000000, 0x00000000, 0, 0x40C0D0E0},
    {"m07_gain_writes_opaque", deposit_row_grain_threshold, 1, Target::LayerGaining, 0x10000, 0x10000,
     0x403264C8, 255, 0, 0x00000000, 0x00000000, 0, 0x00C0D0E0},
    {"m08_mode1", deposit_row_grain_bandpass_opacity, 1, Target::Canvas, 0x10000, 0x10000, 0x403264C8, 8, 16,
     0x00000000, 0x00000000, 0, 0x404875CC},
    {"m08_mode1_saturates", deposit_row_grain_bandpass_opacity, 1, Target::Canvas, 0x10000, 0x10000,
     0x403264C8, 255, 0, 0x00000000, 0x00000000, 0, 0x40C0D0E0},
    {"m08_mode1_below_grain", deposit_row_grain_bandpass_opacity, 1, Target::Canvas, 0x10000, 0x10000,
     0x403264C8, 8, 64, 0x00000000, 0x00000000, 0, 0x403264C8},
    {"m08_mode2_canvas", deposit_row_grain_bandpass_opacity, 2, Target::Canvas, 0x8000, 0x10000, 0xC03264C8,
     40, 24, 0x00000000, 0x00000000, 0, 0xC06E92D2},
    {"m08_mode3_layer", deposit_row_grain_bandpass_opacity, 3, Target::LayerKeeping, 0x10000, 0x8000,
     0x403264C8, 60, 8, 0x20000000, 0x00000000, 0, 0x40A1B9DB},
    {"m08_gain_transparent_full", deposit_row_grain_bandpass_opacity, 1, Target::LayerGaining, 0x10000,
     0x10000, 0xFF3264C8, 255, 0, 0x00000000, 0x00000000, 0, 0x00C0D0E0},
    {"m08_gain_transparent_half", deposit_row_grain_bandpass_opacity, 1, Target::LayerGaining, 0x10000,
     0x10000, 0xFF3264C8, 17, 0, 0x00000000, 0x00000000, 0, 0x7FBFCFDF},
    {"m08_gain_partly", deposit_row_grain_bandpass_opacity, 1, Target::LayerGaining, 0x10000, 0x10000,
     0x603264C8, 40, 16, 0x00000000, 0x00000000, 0, 0x00C0D0E0},
    {"m14_mode1", deposit_row_grain_bandpass_clone, 1, Target::Canvas, 0x10000, 0x10000, 0x403264C8, 30, 40,
     0x00000000, 0x30A0B0C0, 0, 0x40859DC2},
    {"m14_obey", deposit_row_grain_bandpass_clone, 1, Target::Canvas, 0x10000, 0x10000, 0x403264C8, 30, 40,
     0x00000000, 0xC0A0B0C0, 1, 0x404672C7},
    {"m14_copy_layer", deposit_row_grain_bandpass_clone, 2, Target::LayerGaining, 0x10000, 0x10000,
     0x503264C8, 90, 10, 0xFF000000, 0x30A0B0C0, 2, 0x30A0B0C0},
    {"m14_gain", deposit_row_grain_bandpass_clone, 1, Target::LayerGaining, 0x10000, 0x10000, 0x803264C8, 90,
     10, 0x00000000, 0x30A0B0C0, 0, 0x00A0B0C0},
    {"m09_mode1", deposit_row_grain_bandpass_subtractive, 1, Target::Canvas, 0x10000, 0x10000, 0x403264C8, 8,
     16, 0x00000000, 0x00000000, 0, 0x40295DC4},
    {"m09_mode2_canvas", deposit_row_grain_bandpass_subtractive, 2, Target::Canvas, 0x10000, 0x10000,
     0x903264C8, 100, 40, 0x00000000, 0x00000000, 0, 0x900036AA},
    {"m09_gain", deposit_row_grain_bandpass_subtractive, 1, Target::LayerGaining, 0x10000, 0x10000,
     0xA03264C8, 40, 8, 0x00000000, 0x00000000, 0, 0x007597CD},
    {"m09_gain_weak", deposit_row_grain_bandpass_subtractive, 1, Target::LayerGaining, 0x100, 0x10000,
     0xA03264C8, 40, 8, 0x00000000, 0x00000000, 0, 0xA03264C8},
    {"m10_mode1", deposit_row_bandpass_subtractive, 1, Target::Canvas, 0x10000, 0x4000, 0x403264C8, 20, 0,
     0x00000000, 0x00000000, 0, 0x40295DC4},
    {"m10_mode1_zero_h", deposit_row_bandpass_subtractive, 1, Target::Canvas, 0x10000, 0x100, 0x403264C8, 20,
     0, 0x00000000, 0x00000000, 0, 0x403264C8},
    {"m10_mode3_layer", deposit_row_bandpass_subtractive, 3, Target::LayerKeeping, 0x8000, 0x10000,
     0x403264C8, 50, 0, 0x10000000, 0x00000000, 0, 0x40134DB9},
    {"m10_mode3_unselected", deposit_row_bandpass_subtractive, 3, Target::LayerKeeping, 0x8000, 0x10000,
     0x403264C8, 50, 0, 0xFF000000, 0x00000000, 0, 0x403264C8},
    {"m10_gain", deposit_row_bandpass_subtractive, 1, Target::LayerGaining, 0x10000, 0x10000, 0x403264C8, 30,
     0, 0x00000000, 0x00000000, 0, 0x06275DB8},
    {"m15_mode1", deposit_row_eraser, 1, Target::Canvas, 0x8000, 0x0, 0x403264C8, 200, 0, 0x00000000,
     0x00000000, 0, 0x407D95CB},
    {"m15_mode2_canvas", deposit_row_eraser, 2, Target::Canvas, 0x10000, 0x0, 0x803264C8, 255, 0, 0x00000000,
     0x00000000, 0, 0x8091A2CC},
    {"m15_mode3_layer", deposit_row_eraser, 3, Target::LayerKeeping, 0x10000, 0x0, 0x403264C8, 128, 0,
     0x40000000, 0x00000000, 0, 0x407993CB},
    {"m15_layer_keeps_top", deposit_row_eraser, 1, Target::LayerGaining, 0x10000, 0x0, 0x403264C8, 255, 0,
     0x00000000, 0x00000000, 0, 0x40F0E0D0},
    {"m16_mode1", deposit_row_mask_colorize, 1, Target::Canvas, 0x10000, 0x0, 0x403264C8, 255, 0, 0x00000000,
     0x00000000, 0, 0x4020BF40},
    {"m16_mode2_own_top", deposit_row_mask_colorize, 2, Target::LayerKeeping, 0x10000, 0x0, 0xC83264C8, 100,
     0, 0x00000000, 0x00000000, 0, 0xC84156C8},
    {"m34_mode1", deposit_row_grain_colorize, 1, Target::Canvas, 0xC000, 0x0, 0x403264C8, 180, 77, 0x00000000,
     0x00000000, 0, 0x402C8D87},
    {"m34_mode3_layer", deposit_row_grain_colorize, 3, Target::LayerKeeping, 0x10000, 0x0, 0x403264C8, 180,
     77, 0x30000000, 0x00000000, 0, 0x402B9182},
    {"m34_gain", deposit_row_grain_colorize, 1, Target::LayerGaining, 0x10000, 0x0, 0xC03264C8, 180, 77,
     0x00000000, 0x00000000, 0, 0x3828AA58},
    {"m19_mode1", deposit_row_remove_density, 1, Target::Canvas, 0x10000, 0x0, 0x403264C8, 128, 0, 0x00000000,
     0x00000000, 0, 0x4099B2E4},
    {"m19_mode1_full", deposit_row_remove_density, 1, Target::Canvas, 0x10000, 0x0, 0x403264C8, 255, 0,
     0x00000000, 0x00000000, 0, 0x40FFFFFF},
    {"m19_mode2_layer", deposit_row_remove_density, 2, Target::LayerKeeping, 0x8000, 0x0, 0x403264C8, 255, 0,
     0x80000000, 0x00000000, 0, 0x40668BD6},
    {"m19_mode2_unselected", deposit_row_remove_density, 2, Target::LayerKeeping, 0x10000, 0x0, 0x403264C8,
     255, 0, 0x00000000, 0x00000000, 0, 0x403264C8},
    {"m20_mode1", deposit_row_increase_density, 1, Target::Canvas, 0x10000, 0x0, 0x403264C8, 255, 0,
     0x00000000, 0x00000000, 0, 0x40000092},
    {"m20_opacity0", deposit_row_increase_density, 1, Target::Canvas, 0x0, 0x0, 0x403264C8, 255, 0,
     0x00000000, 0x00000000, 0, 0x403264C8},
    {"m20_mode3_canvas", deposit_row_increase_density, 3, Target::Canvas, 0x10000, 0x0, 0x403264C8, 200, 0,
     0x00000000, 0x00000000, 0, 0x40000AA8},
    {"m21_mode1", deposit_row_grain_threshold_subtractive, 1, Target::Canvas, 0x8000, 0x10000, 0x403264C8, 10,
     79, 0x00000000, 0x00000000, 0, 0x40134DB9},
    {"m21_mode1_short", deposit_row_grain_threshold_subtractive, 1, Target::Canvas, 0x8000, 0x10000,
     0x403264C8, 10, 80, 0x00000000, 0x00000000, 0, 0x403264C8},
    {"m21_mode2_canvas", deposit_row_grain_threshold_subtractive, 2, Target::Canvas, 0x10000, 0x10000,
     0x803264C8, 255, 100, 0x00000000, 0x00000000, 0, 0x800036AA},
    {"m21_gain_over_white", deposit_row_grain_threshold_subtractive, 1, Target::LayerGaining, 0x10000,
     0x10000, 0x803264C8, 255, 0, 0x00000000, 0x00000000, 0, 0x005B84C6},
};

// The case name becomes the test's suffix, so a new case needs a unique name of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PixelRoutines, testing::ValuesIn(kPixelCases),
                         [](const testing::TestParamInfo<PixelCase>& param) {
                             return std::string(param.param.name);
                         });

// ---- The frame: nothing is painted by coverage 0, a count of 0 or a bad mode.

struct LabelledRoutine {
    const char* name;
    RowRoutine routine;
};
// The routines of methods 35 and 37 are not listed; they have a test of their own further down, on
// a target without wet-paint cells.
const LabelledRoutine kLabelledRoutines[] = {
    {"grain_threshold", deposit_row_grain_threshold},
    {"grain_bandpass_opacity", deposit_row_grain_bandpass_opacity},
    {"grain_bandpass_clone", deposit_row_grain_bandpass_clone},
    {"grain_bandpass_subtractive", deposit_row_grain_bandpass_subtractive},
    {"bandpass_subtractive", deposit_row_bandpass_subtractive},
    {"eraser", deposit_row_eraser},
    {"mask_colorize", deposit_row_mask_colorize},
    {"remove_density", deposit_row_remove_density},
    {"increase_density", deposit_row_increase_density},
    {"grain_threshold_subtractive", deposit_row_grain_threshold_subtractive},
    {"grain_wet_subtractive", deposit_row_grain_wet_subtractive},
    {"wet_remove_density", deposit_row_wet_remove_density},
    {"wet_diffuse_subtractive", deposit_row_wet_diffuse_subtractive},
    {"grain_colorize", deposit_row_grain_colorize},
    {"digital_wet_remove_density", deposit_row_digital_wet_remove_density},
};

TEST_F(RowDepositMore, CoverageZeroCountZeroAndBadModesPaintNothing)
{
    set_grain(paint_, 0x10000);
    // Nine pixels make one block of eight and a tail of one, so a kernel that works in blocks has
    // both its parts checked. The mask below must have the same length.
    const std::vector<uint32_t> before = {0x403264C8, 0xFF000000, 0x00FFFFFF, 0x80102030, 0x00000000,
                                          0x20FFFFFF, 0xC0A0B0C0, 0x01010101, 0x7F7F7F7F};
    const std::vector<uint32_t> mask = {0xFF000000, 0x80000000, 0, 0xFF000000, 0x40000000,
                                        0x10000000, 0xFF000000, 0, 0x80000000};
    for (const LabelledRoutine& r : kLabelledRoutines) {
        for (Target target : {Target::Canvas, Target::LayerKeeping, Target::LayerGaining}) {
            set_target(target);
            struct Frame {
                uint16_t mode;
                bool covered;
                int16_t count;
            };
            // The first three frames have valid modes but no coverage, the next two have full
            // coverage but modes outside 1 to 3, and the last two have full coverage and a valid
            // mode but a count of 0 or below.
            for (const Frame& f :
                 {Frame{1, false, 9}, Frame{2, false, 9}, Frame{3, false, 9}, Frame{0, true, 9},
                  Frame{4, true, 9}, Frame{1, true, 0}, Frame{2, true, -3}}) {
                std::vector<uint32_t> d = before, s = before, m = mask;
                std::vector<uint8_t> c(before.size(), f.covered ? 255 : 0), g(before.size(), 0);
                // The water-colour routines work on this second row as well, so it needs real
                // storage for all nine pixels. It is compared afterwards, because adding water
                // without moving pigment would also be wrong.
                std::vector<float> water(before.size(), 0.5f);
                DepositRow row = row_deposit_test::make_row(f.mode, d, c, g, s, m);
                // Replaces the length that make_row took from the coverage vector.
                row.count = f.count;
                row.float_row = water.data();
                r.routine(&row, &paint_);
                EXPECT_EQ(d, before) << r.name << " target " << row_deposit_test::target_name(target)
                                     << " mode " << f.mode << " count " << f.count;
                EXPECT_EQ(water, std::vector<float>(before.size(), 0.5f)) << r.name;
            }
        }
    }
}

// Without a method colour table the colourize routines paint nothing.
TEST_F(RowDepositMore, ColourizeNeedsTheColourTable)
{
    // Changing paint_ needs no undoing, since the test framework builds a new fixture object for
    // each test.
    paint_.method_color_table = nullptr;
    for (RowRoutine r : {deposit_row_mask_colorize, deposit_row_grain_colorize})
        EXPECT_EQ(paint_one(r, 1, 0x403264C8, 255, 10, 0, 0), 0x403264C8u);
}

// ---- Density tables: every index kept inside 0 .. twice the densest byte.

// A forward table with a negative density (a byte lighter than white) and
// one beyond the densest byte's: the sums fall below 0 and rise past the
// back table's 512 entries. Unbounded, they read outside it.
TEST_F(RowDepositMore, DensitySumsStayInsideTheBackTable)
{
    // A copy, so that the two odd entries below do not alter the hand tables. It has to live until
    // the last routine call, as paint_ points into it.
    std::vector<int16_t> forward = tables_.forward;
    forward[0x40] = -40; // lighter than white
    forward[0x80] = 400; // beyond F[0] = 255: twice it is the last index read
    paint_.density_forward = forward.data();
    set_opacity(paint_, 0x8000); // removal factor 0x8000, increase factor 0xBFFF
    struct Case {
        const char* name;
        RowRoutine routine;
        uint32_t dest;
        uint32_t expected;
    };
    const Case cases[] = {
        // (0x8000 x -40) >> 16 = -20 -> back[0] = 255.
        {"remove_density_negative", deposit_row_remove_density, 0x00404040, 0x00FFFFFF},
        // Beside it, blue 0xA0: (0x8000 x 95) >> 16 = 47 -> back[47] = 208.
        {"remove_density_beside", deposit_row_remove_density, 0x004040A0, 0x00FFFFD0},
        // (0xBFFF x 400) >> 15 = 599 -> back[510] = 0.
        {"increase_density_beyond", deposit_row_increase_density, 0x00808080, 0x00000000},
    };
    // Mode 1 ignores the mask and coverage 255 applies the full factor, so the table index depends
    // on the opacity and the forward entry alone.
    for (const Case& c : cases) {
        std::vector<uint32_t> d{c.dest}, s{0}, m{0};
        std::vector<uint8_t> cov{255}, g{0};
        DepositRow row = row_deposit_test::make_row(1, d, cov, g, s, m);
        c.routine(&row, &paint_);
        EXPECT_EQ(d[0], c.expected) << c.name;
    }
}

// ---- Water-colour rows: pigment words and the water row

uint32_t deposit_pigment(uint32_t blue, uint32_t green, uint32_t red)
{
    // Ten bits per channel with blue lowest. Nothing is masked, so an argument above 1023 would
    // spill into the next channel.
    return blue | green << 10 | red << 20;
}

struct WetCase {
    const char* name;
    RowRoutine routine;
    uint16_t mode;
    uint32_t opacity;
    uint8_t coverage;
    uint8_t grain_byte;
    uint32_t mask;
    uint32_t expected;
    float water; // the water row after, from 0.25
};

class WetRows : public RowDepositMore, public testing::WithParamInterface<WetCase> {};

// Paint 0x00C0D0E0 has densities 31, 47 and 63; the pigment starts at
// blue 500, green 20, red 1000. The variant's opacity 0.5 and wetness 3.
TEST_P(WetRows, MovesPigmentAndAddsWater)
{
    const WetCase& c = GetParam();
    // On a layer the mask comes from the mask row. The canvas would take it from the destination's
    // top byte, which here is part of the red pigment.
    set_target(Target::LayerKeeping);
    set_opacity(paint_, c.opacity);
    set_grain(paint_, 0x10000);
    // The base TearDown puts back the clone flags but not the opacity or wetness, so the test
    // saves the variant itself.
    const BrushVariant saved = current_variant;
    current_variant.opacity = 0.5f;
    current_variant.wetness = 3.0f;
    std::vector<uint32_t> d{deposit_pigment(500, 20, 1000)}, s{0}, m{c.mask};
    std::vector<uint8_t> cov{c.coverage}, g{c.grain_byte};
    std::vector<float> water{0.25f};
    DepositRow row = row_deposit_test::make_row(c.mode, d, cov, g, s, m);
    row.float_row = water.data();
    c.routine(&row, &paint_);
    // Put back before the checks. An ASSERT placed above this line could return early and leave
    // the changed variant to later tests.
    current_variant = saved;
    EXPECT_EQ(d[0], c.expected) << "blue " << (d[0] & 1023) << " green " << ((d[0] >> 10) & 1023) << " red "
                                << (d[0] >> 20);
    // An exact comparison, so the expected water in the table is written out to the last digit of
    // the float.
    EXPECT_EQ(water[0], c.water);
}

// The water gain is opacity x wetness x coverage / 255. Coverage 255 adds 0.5 x 3 = 1.5 to reach
// 1.75, and coverage 200 reaches about 1.426; in mode 2 a mask byte of 0x80 halves that gain, to
// about 0.84. Method 22 moves pigment towards the paint's density, while method 24 adds the
// density: blue 500 + 31 x 383 / 256 gives 546.
const WetCase kWetCases[] = {
    // Grain 255 at full grain: a weight of 383 carries blue and red past
    // their paint and below 0, where they stop (not at 1023).
    {"m22_past_the_paint_clamps_at_0", deposit_row_grain_wet_subtractive, 1, 0x10000, 255, 255, 0,
     deposit_pigment(0, 60, 0), 1.7500001192092896f},
    {"m22_grain_midpoint", deposit_row_grain_wet_subtractive, 1, 0x10000, 200, 128, 0,
     deposit_pigment(133, 41, 267), 1.4264706373214722f},
    {"m22_mode2", deposit_row_grain_wet_subtractive, 2, 0x10000, 200, 200, 0x80000000,
     deposit_pigment(265, 33, 531), 0.8405536413192749f},
    {"m22_mode2_unselected", deposit_row_grain_wet_subtractive, 2, 0x10000, 200, 200, 0,
     deposit_pigment(500, 20, 1000), 0.25f},
    {"m24_adds_up_to_1023", deposit_row_wet_diffuse_subtractive, 1, 0x10000, 255, 255, 0,
     deposit_pigment(546, 90, 1023), 1.7500001192092896f},
    {"m24_mode3_unselected", deposit_row_wet_diffuse_subtractive, 3, 0x10000, 255, 255, 0xFF000000,
     deposit_pigment(500, 20, 1000), 0.25f},
};

INSTANTIATE_TEST_SUITE_P(Cases, WetRows, testing::ValuesIn(kWetCases),
                         [](const testing::TestParamInfo<WetCase>& param) {
                             return std::string(param.param.name);
                         });

// Method 23 scales both pigment rows by the same factor.
TEST_F(RowDepositMore, WetRemoveDensityScalesBothPigmentRows)
{
    set_target(Target::LayerKeeping);
    // Half opacity at coverage 200 removes 0.5 x 200 / 255, so about 0.608 of the pigment stays:
    // 500 becomes 303 and 1000 becomes 607. In mode 3 a mask byte of 0x40 takes a quarter off the
    // coverage and about 0.71 stays.
    set_opacity(paint_, 0x8000);
    struct Case {
        uint16_t mode;
        uint32_t mask;
        uint32_t expected;
    };
    for (const Case& c :
         {Case{1, 0, deposit_pigment(303, 12, 607)}, Case{3, 0x40000000, deposit_pigment(354, 14, 708)},
          Case{2, 0, deposit_pigment(500, 20, 1000)}}) {
        std::vector<uint32_t> d{deposit_pigment(500, 20, 1000)}, second{deposit_pigment(500, 20, 1000)}, s{0},
            m{c.mask};
        std::vector<uint8_t> cov{200}, g{0};
        DepositRow row = row_deposit_test::make_row(c.mode, d, cov, g, s, m);
        // For this routine float_row carries the second pigment row and not water, so it points at
        // packed words.
        row.float_row = second.data();
        deposit_row_wet_remove_density(&row, &paint_);
        EXPECT_EQ(d[0], c.expected) << "mode " << c.mode;
        EXPECT_EQ(second[0], c.expected) << "mode " << c.mode;
    }
}

// ---- Digital-wet rows

// Method 36 lightens by the removal factor, keeps the top byte, and leaves
// alone what has nothing to remove: white on the canvas, clear on a layer.
TEST_F(RowDepositMore, DigitalWetRemoveDensity)
{
    // At half opacity and coverage 200, the canvas case takes red from density 205 to 125, that is
    // from 0x32 to 0x82.
    set_opacity(paint_, 0x8000);
    struct Case {
        const char* name;
        Target target;
        uint16_t mode;
        uint32_t dest;
        uint32_t mask;
        uint32_t expected;
    };
    const Case cases[] = {
        {"canvas", Target::Canvas, 1, 0x403264C8, 0, 0x4082A1DE},
        {"canvas_white", Target::Canvas, 1, 0x00FFFFFF, 0, 0x00FFFFFF},
        {"layer_clear", Target::LayerKeeping, 1, 0x80000000, 0, 0x80000000},
        {"layer_white", Target::LayerKeeping, 1, 0x80FFFFFF, 0, 0x80FFFFFF},
        {"layer_mode2", Target::LayerKeeping, 2, 0x403264C8, 0x80000000, 0x405A82D3},
    };
    for (const Case& c : cases) {
        set_target(c.target);
        EXPECT_EQ(paint_one(deposit_row_digital_wet_remove_density, c.mode, c.dest, 200, 0, c.mask, 0),
                  c.expected)
            << c.name;
    }
}

// A coverage replaces an odd amount when it is odd and smaller, an even
// amount when it is odd or larger.
TEST(DigitalWetAmount, FollowsTheParityRule)
{
    struct Case {
        uint32_t amount, coverage, expected;
    };
    // Two of these decide later tests: 201 with 100 stays 201, because an odd amount yields only
    // to a smaller odd one, and an even 6 takes 9 because that is odd.
    for (const Case& c : {Case{7, 5, 5}, Case{7, 9, 7}, Case{7, 4, 7}, Case{6, 5, 5}, Case{6, 9, 9},
                          Case{6, 8, 8}, Case{6, 4, 6}, Case{0, 2, 2}, Case{201, 100, 201}})
        EXPECT_EQ(row_deposit_more::wet_amount(c.amount, c.coverage), c.expected)
            << c.amount << " " << c.coverage;
}

// Wet-paint cells of the test's own, at any (x, y).
struct FakeCells {
    // A new cell is dry, with amount 0 and colour 0.
    struct Cell {
        uint8_t amount = 0;
        bool wet = false;
        uint32_t color = 0;
    };
    // Looking up a missing key creates its default cell, so any coordinate can be read without
    // setting it up first. That insertion is also why the readers below cannot be const.
    std::map<std::pair<int32_t, int32_t>, Cell> cells;
    uint8_t GetAmount(int32_t x, int32_t y) { return cells[{x, y}].amount; }
    bool IsWet(int32_t x, int32_t y) { return cells[{x, y}].wet; }
    uint32_t GetCell(int32_t x, int32_t y) { return cells[{x, y}].color; }
    void SetColor(int32_t x, int32_t y, uint32_t color) { cells[{x, y}].color = color; }
    void SetAmount(int32_t x, int32_t y, uint8_t amount) { cells[{x, y}].amount = amount; }
    void MarkWet(int32_t x, int32_t y) { cells[{x, y}].wet = true; }
};

class DigitalWetRows : public RowDepositMore {
  protected:
    // Lays one pixel and returns it. The destination is rebuilt on each call, so a test that
    // paints twice passes the first result back in; what carries over between calls is the content
    // of cells_.
    template <row_deposit_more::WetMethod M>
    uint32_t lay(uint16_t mode, uint32_t dest, uint8_t coverage, uint8_t grain, uint32_t mask)
    {
        std::vector<uint32_t> d{dest}, s{0}, m{mask};
        std::vector<uint8_t> cov{coverage}, g{grain};
        DepositRow row = row_deposit_test::make_row(mode, d, cov, g, s, m);
        // Must match the key used by cell(), or the checks would look at a cell the routine did
        // not touch.
        row.x = 12;
        row.y = 34;
        // The cells and the choice between canvas and layer are passed straight in, so these tests
        // set paints_canvas_ where others call set_target.
        row_deposit_more::digital_wet_row<M>(row, paint_, cells_, paints_canvas_);
        return d[0];
    }
    // The reference stays valid while other cells are added, because a std::map does not move its
    // elements.
    FakeCells::Cell& cell() { return cells_.cells[{12, 34}]; }
    FakeCells cells_;
    bool paints_canvas_ = true;
};

using row_deposit_more::WetMethod;

// Method 35 keeps the colour under a cell as it became wet, so painting the
// same place again does not build up beyond the paint over that colour.
TEST_F(DigitalWetRows, GrainSubtractiveDoesNotBuildUpWhileWet)
{
    set_grain(paint_, 0x10000);
    const uint32_t first = lay<WetMethod::GrainSubtractive>(1, 0x403264C8, 201, 255, 0);
    // Green density rises by 70 and blue by 46. Red would pass 255 and stops there, which leaves
    // that byte at 0.
    EXPECT_EQ(first, 0x40001E9Au);
    // What the cell keeps is the colour before the paint, without its top byte.
    EXPECT_EQ(cell().color, 0x003264C8u);
    EXPECT_EQ(cell().amount, 201);
    EXPECT_TRUE(cell().wet);
    // The second pass starts from the kept colour and not from the painted pixel. Coverage 100 is
    // even and cannot replace the odd 201, so the sum comes out the same as before.
    EXPECT_EQ(lay<WetMethod::GrainSubtractive>(1, first, 100, 255, 0), first);
    EXPECT_EQ(cell().amount, 201);
    EXPECT_EQ(cell().color, 0x003264C8u);
}

// Method 37 adds up; on a layer a clear pixel is painted as opaque white.
TEST_F(DigitalWetRows, DiffuseSubtractiveAddsUpAndMakesClearPixelsOpaque)
{
    paints_canvas_ = false;
    set_opacity(paint_, 0x8000);
    set_grain(paint_, 0x8000);
    // 0xFF000000 is a clear pixel. It counts as white, which is what the cell stores, and comes
    // back with the top byte 0.
    const uint32_t first = lay<WetMethod::DiffuseSubtractive>(1, 0xFF000000, 60, 100, 0);
    EXPECT_EQ(first, 0x00DDE6EFu);
    EXPECT_EQ(cell().color, 0x00FFFFFFu);
    // The first pass brings red, green and blue to densities 34, 25 and 16, and the second doubles
    // them to 68, 50 and 32. Coverage 61, being odd, also replaces the even amount 60.
    EXPECT_EQ(lay<WetMethod::DiffuseSubtractive>(1, first, 61, 100, 0), 0x00BBCDDFu);
    EXPECT_EQ(cell().amount, 61);
}

// The masked forms, on a wet cell: mode 3 for method 35, mode 2 for 37; a
// pixel outside the mask stays and its cell is not touched.
TEST_F(DigitalWetRows, MaskedForms)
{
    paints_canvas_ = false;
    set_opacity(paint_, 0x8000);
    set_grain(paint_, 0x8000);
    // Starts from a wet cell, so the kept colour is already set and the routine does not take it
    // from the pixel. Its odd amount 7 gives way only to a smaller odd one and is still there
    // afterwards.
    cell() = {7, true, 0x00FFFFFF};
    EXPECT_EQ(lay<WetMethod::GrainSubtractive>(3, 0x40E0E0E0, 90, 30, 0x20000000), 0x40D6DDE4u);
    EXPECT_EQ(cell().amount, 7);

    set_opacity(paint_, 0x10000);
    set_grain(paint_, 0x10000);
    // The cell's colour is black, yet the expected result is a slightly darkened 0xE0E0E0: this
    // method builds on the pixel itself when the cell is wet.
    cell() = {91, true, 0};
    EXPECT_EQ(lay<WetMethod::DiffuseSubtractive>(2, 0x40E0E0E0, 90, 30, 0xA0000000), 0x40C8CFD5u);
    // A dry cell with a recognisable amount, so that a stray MarkWet or SetAmount outside the mask
    // would be noticed.
    cell() = {3, false, 0};
    EXPECT_EQ(lay<WetMethod::DiffuseSubtractive>(2, 0x40E0E0E0, 90, 30, 0), 0x40E0E0E0u);
    EXPECT_FALSE(cell().wet);
    EXPECT_EQ(cell().amount, 3);
}

// Without wet-paint cells the target has nowhere to keep wet paint: the
// routines of methods 35 and 37 paint nothing.
TEST_F(RowDepositMore, DigitalWetWithoutCellsPaintsNothing)
{
    // Calls the public routines, which unlike lay() are given no cells, with a coverage and grain
    // that would paint if there were any.
    for (RowRoutine r :
         {deposit_row_grain_digital_wet_subtractive, deposit_row_digital_wet_diffuse_subtractive})
        EXPECT_EQ(paint_one(r, 1, 0x403264C8, 255, 200, 0, 0), 0x403264C8u);
}

// ---- AVX2 kernel == portable loop

// Random rows through the eraser family with the kernel allowed and
// forbidden; lengths that leave a tail after the blocks of eight.
TEST_F(RowDepositMore, Avx2EqualsPortableOnRandomRows)
{
    // Without AVX2 both runs would take the portable loop and the comparison would show nothing.
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    // A fixed seed makes the rows the same on each run, so a failure can be repeated.
    std::mt19937 random(2117);
    const LabelledRoutine family[] = {{"eraser", deposit_row_eraser},
                                      {"mask_colorize", deposit_row_mask_colorize},
                                      {"grain_colorize", deposit_row_grain_colorize}};
    for (const LabelledRoutine& r : family) {
        for (Target target : {Target::Canvas, Target::LayerKeeping}) {
            set_target(target);
            for (uint16_t mode = 1; mode <= 3; ++mode) {
                for (int trial = 0; trial < 20; ++trial) {
                    // Lengths from 1 to 70 include rows shorter than one block of eight as well as
                    // long ones with and without a tail.
                    const size_t n = 1 + random() % 70;
                    // The modulus is one above 0x10000, so full opacity can come up too.
                    set_opacity(paint_, random() % 0x10001);
                    paint_.paper_color = random();
                    std::vector<uint32_t> d(n), s(n), m(n);
                    std::vector<uint8_t> c(n), g(n);
                    for (size_t i = 0; i < n; ++i) {
                        d[i] = random();
                        m[i] = random();
                        // About a quarter of the pixels are forced to coverage 0, which mixes
                        // untouched and painted pixels within one block.
                        c[i] = random() % 4 == 0 ? 0 : uint8_t(random());
                        g[i] = uint8_t(random());
                    }
                    // Copied before the first run, because the routine paints d in place and both
                    // runs must start from the same pixels.
                    std::vector<uint32_t> portable = d;
                    DepositRow row = row_deposit_test::make_row(mode, d, c, g, s, m);
                    set_kernels_allow_avx2(true);
                    r.routine(&row, &paint_);
                    // Only the destination is switched; coverage, grain, mask and settings stay
                    // shared, so a difference can come from the choice of kernel alone.
                    row.destination = portable.data();
                    set_kernels_allow_avx2(false);
                    r.routine(&row, &paint_);
                    // Allowed again before the ASSERT, which may leave the test here. TearDown
                    // also puts back the setting that was in force before the test.
                    set_kernels_allow_avx2(true);
                    ASSERT_EQ(d, portable) << r.name << " " << row_deposit_test::target_name(target)
                                           << " mode " << mode << " length " << n;
                }
            }
        }
    }
}

} // namespace
