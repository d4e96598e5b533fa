// The colour formula engine: every computing opcode on worked values, the
// SSE kernels against their scalar references, fetch and store of channels
// and colours, remap, and runs over real pictures (the centre rows, image B
// at the edges of its picture, the run-time messages and a cancel).
#include "color/kromble_engine.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "color/kromble_compiler.h"
#include "color/kromble_engine_internal.h"
#include "fileio/separations.h"
#include "materials/paper_grain.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "tests/media/watercolor_test_paper.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/user_abort.h"

namespace kromble_engine_test {

// Google Test takes the case's name field as the suffix of the test name, so a name must be unique
// within its table and made of letters and digits; a space or a hyphen would be refused.
template <class Case> std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// A constant carries a slot number besides its value. The programs in these tests give it a slot
// that no other operand of the same program uses, so that neither overwrites the other.
KrombleOperand constant(int16_t value, uint8_t slot)
{
    return KrombleOperand{kKrombleConstant, slot, 0, value};
}
// Reading such an operand needs an earlier instruction that wrote the slot; as a destination it
// has no such condition.
KrombleOperand slot_operand(uint8_t slot)
{
    return KrombleOperand{kKrombleSlot, slot, 0, 0};
}
// The aggregate is filled in the order kind, slot, flags, value. Flags of 0 name neither image,
// which suits the position, colour, grain and slot kinds.
KrombleOperand operand(uint8_t kind, uint8_t slot, int16_t flags = 0)
{
    return KrombleOperand{kind, slot, flags, 0};
}
KrombleOperand image_a(uint8_t kind, uint8_t slot)
{
    return operand(kind, slot, kKrombleImageA);
}
KrombleOperand image_b(uint8_t kind, uint8_t slot)
{
    return operand(kind, slot, kKrombleImageB);
}

// Source order matters: mix takes a, b and then the weight, remap takes the source and then the
// positions. The list must not be longer than the instruction's sources array, since the copy does
// no check; the calls here pass one to three.
KrombleInstruction instruction(int16_t opcode, KrombleOperand destination,
                               std::initializer_list<KrombleOperand> sources)
{
    KrombleInstruction in;
    in.opcode = opcode;
    in.source_count = int16_t(sources.size());
    in.destination = destination;
    int i = 0;
    for (const KrombleOperand& s : sources)
        in.sources[i++] = s;
    return in;
}

// A context over rows of our own, as a run lays it out.
class RowContext {
  public:
    // The context holds raw pointers into the vectors of this object, so it is valid only while
    // the object lives, and a copy would still point at the rows of the first one. The vectors
    // start zeroed, which makes the pictures, the x positions and the noise 0 until a test fills
    // them.
    explicit RowContext(int32_t width, int slots = 8)
        : rows_(size_t(slots), std::vector<int16_t>(static_cast<size_t>(width))),
          a_(static_cast<size_t>(width)), b_(static_cast<size_t>(width)), x_(static_cast<size_t>(width)),
          noise_(static_cast<size_t>(width)), scratch_(static_cast<size_t>(width))
    {
        context.width = width;
        // Pointers are set for the first slots entries alone, so an instruction run on this
        // context must keep its slot numbers below that count, 8 by default.
        for (int s = 0; s < slots; ++s)
            context.slot_rows[s] = rows_[size_t(s)].data();
        context.image_a_row = a_.data();
        context.image_b_row = b_.data();
        context.x_position_row = x_.data();
        context.fixed_noise_row = noise_.data();
        context.scratch_row = scratch_.data();
        // The table must be filled before image channels are fetched. It maps 255 to 4096, the
        // value of 1.0, and 128 to 2056.
        for (int b = 0; b < 256; ++b)
            context.byte_table[b] = kromble_byte_value(uint8_t(b));
    }
    const std::vector<int16_t>& slot(int s) const { return rows_[size_t(s)]; }
    std::vector<uint32_t>& a() { return a_; }
    std::vector<uint32_t>& b() { return b_; }

    KrombleContext context;

  private:
    std::vector<std::vector<int16_t>> rows_;
    std::vector<uint32_t> a_, b_;
    std::vector<int16_t> x_, noise_, scratch_;
};

// ---- The computing opcodes, element by element

struct OpCase {
    const char* name;
    int16_t opcode;
    // Values have 12 fractional bits, so 4096 is 1.0. For mix, t is the weight of a: with a =
    // 4096, b = 0 and t = 2048 the result is 2048.
    int16_t a, b, t;
    // Truncation toward zero shows on negative results: -1 / 3 is -0.3333, times 4096 is -1365.33,
    // and the wanted value is -1365, where an arithmetic shift would have given -1366.
    int16_t want;
};
// Worked from the operation table: v / 4096 in doubles where it says so,
// truncated toward zero.
const OpCase kOpCases[] = {
    {"AddSaturatesUp", kKrombleOpAdd, 30000, 30000, 0, 32767},
    {"AddSaturatesDown", kKrombleOpAdd, -30000, -30000, 0, -32768},
    {"Add", kKrombleOpAdd, 100, -300, 0, -200},
    {"SubtractSaturates", kKrombleOpSubtract, -30000, 30000, 0, -32768},
    {"Subtract", kKrombleOpSubtract, 100, 300, 0, -200},
    {"MultiplyRoundsHalfUpThenFloors", kKrombleOpMultiply, 6144, 2048, 0, 3072}, // 3072.5 >> 0
    {"MultiplySmall", kKrombleOpMultiply, 3, 2048, 0, 2},                        // (6144 + 2048) >> 12
    {"MultiplyNegativeShiftsArithmetically", kKrombleOpMultiply, -3, 2048, 0, -1},
    {"MultiplySaturatesUp", kKrombleOpMultiply, 32767, 32767, 0, 32767},
    {"MultiplySaturatesDown", kKrombleOpMultiply, -32768, 32767, 0, -32768},
    {"Divide", kKrombleOpDivide, 4096, 8192, 0, 2048},
    {"DivideTruncatesTowardZero", kKrombleOpDivide, -1, 3, 0, -1365},
    {"DivideSaturates", kKrombleOpDivide, 8192, 1, 0, 32767},
    {"DivideMostNegativeByMinusOne", kKrombleOpDivide, -32768, -1, 0, 32767},
    {"DivideByZeroPositive", kKrombleOpDivide, 5, 0, 0, 32767},
    {"DivideZeroByZero", kKrombleOpDivide, 0, 0, 0, 32767},
    {"DivideByZeroNegative", kKrombleOpDivide, -5, 0, 0, -32768},
    {"MixAtOneGivesA", kKrombleOpMix, 1000, 3000, 4096, 1000},
    {"MixAtZeroGivesB", kKrombleOpMix, 1000, 3000, 0, 3000},
    {"MixHalfway", kKrombleOpMix, 4096, 0, 2048, 2048},
    {"MixSaturates", kKrombleOpMix, 32767, -32768, 32767, 32767},
    {"Min", kKrombleOpMin, -5, 3, 0, -5},
    {"Max", kKrombleOpMax, -5, 3, 0, 3},
    {"SqrtOfNegativeIsZero", kKrombleOpSqrt, -4096, 0, 0, 0},
    {"SqrtOfFour", kKrombleOpSqrt, 16384, 0, 0, 8192},
    {"SqrtOfTwoTruncates", kKrombleOpSqrt, 8192, 0, 0, 5792},
    {"PowAboveRange", kKrombleOpPow, 8192, 12288, 0, 32767},   // 2^3 = 8.0
    {"PowBelowRange", kKrombleOpPow, -8192, 12288, 0, -32768}, // (-2)^3
    {"PowNotANumber", kKrombleOpPow, -8192, 2048, 0, 0},       // (-2)^0.5
    {"PowOfZeroToNegativeIsInfinite", kKrombleOpPow, 0, -4096, 0, 32767},
    {"PowRoot", kKrombleOpPow, 16384, 2048, 0, 8192},
    {"LnOfZero", kKrombleOpLn, 0, 0, 0, 0},
    {"LnOfNegative", kKrombleOpLn, -1, 0, 0, 0},
    {"LnOfTwo", kKrombleOpLn, 8192, 0, 0, 2839},
    {"LnBelowRange", kKrombleOpLn, 1, 0, 0, -32768}, // ln(1/4096) x 4096 = -34069.6
    {"ExpOfThree", kKrombleOpExp, 12288, 0, 0, 32767},
    {"ExpOfZero", kKrombleOpExp, 0, 0, 0, 4096},
    {"ExpOfMinusOne", kKrombleOpExp, -4096, 0, 0, 1506},
    {"SinOfOne", kKrombleOpSin, 4096, 0, 0, 3446},
    {"SinOfMinusOneTruncatesTowardZero", kKrombleOpSin, -4096, 0, 0, -3446},
    {"CosOfOne", kKrombleOpCos, 4096, 0, 0, 2213},
    {"Atan2FirstQuadrant", kKrombleOpAtan2, 4096, 4096, 0, 3216},
    {"Atan2SecondQuadrant", kKrombleOpAtan2, 4096, -4096, 0, 9650},
    {"Atan2ThirdQuadrant", kKrombleOpAtan2, -4096, -4096, 0, -9650},
    {"SineWaveAtZero", kKrombleOpSineWave, 0, 0, 0, 2048},
    {"SineWaveAtAQuarter", kKrombleOpSineWave, 1024, 0, 0, 4096},
    {"SineWaveAtAnEighth", kKrombleOpSineWave, 512, 0, 0, 3496},
    {"SineWaveAtThreeQuarters", kKrombleOpSineWave, 3072, 0, 0, 0},
    {"CosineWaveAtZero", kKrombleOpCosineWave, 0, 0, 0, 4096},
    {"CosineWaveAtAHalf", kKrombleOpCosineWave, 2048, 0, 0, 0},
    {"AngleRight", kKrombleOpAngle, 0, 4096, 0, 0},
    {"AngleQuarter", kKrombleOpAngle, 4096, 0, 0, 1024},
    {"AngleHalf", kKrombleOpAngle, 0, -4096, 0, 2048},
    {"AngleThreeQuarters", kKrombleOpAngle, -4096, 0, 0, 3072},
    {"AngleJustBelowAFullTurn", kKrombleOpAngle, -1, 4096, 0, 4095},
    {"StepOfEqualValues", kKrombleOpStep, 77, 77, 0, 4096},
    {"StepBelow", kKrombleOpStep, 76, 77, 0, 0},
    {"StepIsSigned", kKrombleOpStep, -1, -2, 0, 4096},
    {"ClampBelow", kKrombleOpClamp, -5, 0, 0, 0},
    {"ClampAbove", kKrombleOpClamp, 5000, 0, 0, 4096},
    {"ClampInside", kKrombleOpClamp, 100, 0, 0, 100},
    {"AbsOfMostNegativeStays", kKrombleOpAbs, -32768, 0, 0, -32768},
    {"AbsOfNegative", kKrombleOpAbs, -5, 0, 0, 5},
    {"FracOfMinusOne", kKrombleOpFrac, -1, 0, 0, 4095},
    {"FracOfOneAndAHalf", kKrombleOpFrac, 6144, 0, 0, 2048},
    {"FracOfMostNegative", kKrombleOpFrac, -32768, 0, 0, 0},
};

class KrombleOpcodes : public testing::TestWithParam<OpCase> {};

// Through kromble_execute, over a row of 11 (one SSE step and a scalar
// tail), into a temporary.
TEST_P(KrombleOpcodes, GiveTheWorkedValueAcrossTheRow)
{
    const OpCase& c = GetParam();
    RowContext rows(11);
    // The three constants lie in slots 0 to 2 and the result in slot 3, so the result row does not
    // share memory with an operand.
    const KrombleInstruction in =
        instruction(c.opcode, slot_operand(3), {constant(c.a, 0), constant(c.b, 1), constant(c.t, 2)});
    ASSERT_TRUE(kromble_execute(&rows.context, &in));
    // Fetch refuses a slot that has not been written, so an instruction must set this flag as well
    // as fill the row.
    EXPECT_EQ(rows.context.written[3], 1);
    // The operands are the same at each position, so the eight values of the SSE step and the
    // three of the tail must agree.
    for (int16_t v : rows.slot(3))
        ASSERT_EQ(v, c.want);
}

INSTANTIATE_TEST_SUITE_P(Table, KrombleOpcodes, testing::ValuesIn(kOpCases), case_name<OpCase>);

// The SSE forms against the scalar references on random values, for widths
// around the eight-lane step.
TEST(KrombleKernels, FastFormsMatchTheScalarOnes)
{
    // A fixed seed repeats the same values from run to run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-32768, 32767);
    for (int16_t opcode = 0; opcode < kKrombleOpcodeCount; ++opcode) {
        const KrombleRowKernel fast = kromble_row_kernel(opcode), scalar = kromble_row_kernel_scalar(opcode);
        // An opcode must have both forms or neither. Those with neither are passed over, and the
        // next test names several of them.
        ASSERT_EQ(fast == nullptr, scalar == nullptr) << opcode;
        if (fast == nullptr)
            continue;
        // The widths cover no work at all, a tail alone (1 and 7), one full step (8), a step with
        // one value left (9), two steps with seven left (23) and eight full steps (64). At width 0
        // the vectors are empty and data() may be null, so a kernel must not touch its pointers
        // then.
        for (int32_t width : {0, 1, 7, 8, 9, 23, 64}) {
            std::vector<int16_t> a(static_cast<size_t>(width)), b(static_cast<size_t>(width)),
                t(static_cast<size_t>(width));
            for (int32_t i = 0; i < width; ++i) {
                a[size_t(i)] = int16_t(value(random));
                b[size_t(i)] = int16_t(value(random));
                // The third operand is the weight of a mix. Two of three values are masked to
                // 0..8191, that is from 0 to just under 2.0, so that ordinary weights are common;
                // each third value keeps the full range and drives the result into saturation.
                t[size_t(i)] = int16_t(i % 3 == 0 ? value(random) : value(random) & 0x1FFF);
            }
            std::vector<int16_t> want(static_cast<size_t>(width)), got(static_cast<size_t>(width));
            // Both forms read the same operand rows and write to separate ones, so whatever the
            // scalar form does cannot reach the result of the fast one.
            scalar(a.data(), b.data(), t.data(), want.data(), width);
            fast(a.data(), b.data(), t.data(), got.data(), width);
            ASSERT_EQ(got, want) << "opcode " << opcode << " width " << width;
        }
    }
}

TEST(KrombleKernels, OpcodesWithoutAComputationHaveNoKernel)
{
    // Numbers below 0 must give null too, so the lookup has to test its range before it indexes.
    // Move and remap have no kernel, yet kromble_execute carries them out, as the tests of fetch
    // and remap show.
    for (int16_t opcode :
         {int16_t(-1), int16_t(0), kKrombleOpMove, kKrombleOpSwap, int16_t(10), int16_t(21), int16_t(24),
          kKrombleOpRemap, int16_t(30), int16_t(32), int16_t(33), int16_t(-32768)})
        EXPECT_EQ(kromble_row_kernel(opcode), nullptr) << opcode;
}

// ---- Channels between pixels and values

TEST(KrombleChannels, EveryByteReadsAsTheFrameworkRatioAndStoresBackUnchanged)
{
    std::vector<uint32_t> pixels(256);
    // Each of the four bytes runs through all 256 values: the top byte and green rise, red falls,
    // and blue steps by 7, which is odd and so meets every value once modulo 256. Since the bytes
    // mostly differ within a pixel, reading the wrong channel shows up.
    for (uint32_t b = 0; b < 256; ++b)
        pixels[b] = b << 24 | (255 - b) << 16 | b << 8 | ((b * 7) & 0xFF);
    // The shift selects the byte: 0 for blue, 8 for green, 16 for red and 24 for the top byte.
    for (int shift : {0, 8, 16, 24})
        for (bool inverted : {false, true}) {
            std::vector<int16_t> row(256), reference(256);
            kromble_channel_to_row(pixels.data(), shift, inverted, row.data(), 256);
            kromble_channel_to_row_scalar(pixels.data(), shift, inverted, reference.data(), 256);
            ASSERT_EQ(row, reference) << shift << inverted;
            for (uint32_t i = 0; i < 256; ++i) {
                const uint8_t byte = uint8_t(pixels[i] >> shift);
                // The ratio has 16 fractional bits, and the shift by 4 leaves 12. Byte 64 gives 64
                // x 65536 / 255 = 16448, and 16448 >> 4 = 1028. Inversion is applied to the byte
                // before the ratio is taken, so an inverted 255 reads exactly 0.
                ASSERT_EQ(row[i], int16_t(OktFixRatio(inverted ? 255 - byte : byte, 255) >> 4)) << i;
            }
            std::vector<uint32_t> back(256, 0x5A5A5A5A);
            // The channel byte starts as the expected one with two bits flipped, for instance 0x51
            // where 0x40 is wanted. It therefore differs from the result at each pixel, and a
            // store that wrote nothing would fail.
            for (uint32_t i = 0; i < 256; ++i)
                back[i] = (back[i] & ~(0xFFu << shift)) | ((pixels[i] & (0xFFu << shift)) ^ (0x11u << shift));
            // The same inverted flag is used in both directions, so the two inversions cancel and
            // the original byte must come back.
            kromble_row_to_channel(row.data(), shift, inverted, back.data(), 256);
            // The other three bytes must still be 0x5A, which shows that the store replaces one
            // byte and merges it with the rest of the pixel.
            for (uint32_t i = 0; i < 256; ++i)
                ASSERT_EQ(back[i], (0x5A5A5A5Au & ~(0xFFu << shift)) | (pixels[i] & (0xFFu << shift))) << i;
        }
    // The divisor is 255, not 256: this makes a full byte exactly 1.0, and it puts byte 128 at
    // 2056, a little above a half.
    EXPECT_EQ(kromble_byte_value(255), 4096);
    EXPECT_EQ(kromble_byte_value(128), 2056);
}

TEST(KrombleChannels, StoreFastFormMatchesTheScalarOneOnAnyValue)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(-32768, 32767);
    // An SSE register holds four 32-bit pixels, so these widths lie below, at and just above one
    // register, with 17 leaving one pixel after four of them.
    for (int32_t width : {1, 3, 4, 5, 17}) {
        std::vector<int16_t> row(static_cast<size_t>(width));
        std::vector<uint32_t> pixels(static_cast<size_t>(width));
        for (int32_t i = 0; i < width; ++i) {
            // Most of these values lie outside 0..4096, so the limiting to a byte is compared as
            // well as the rounding.
            row[size_t(i)] = int16_t(value(random));
            pixels[size_t(i)] = uint32_t(random());
        }
        for (int shift : {0, 8, 16, 24})
            for (bool inverted : {false, true}) {
                // Both copies start from the same random pixels, and whole pixels are compared, so
                // a disturbed neighbouring byte counts as a difference too.
                std::vector<uint32_t> fast = pixels, scalar = pixels;
                kromble_row_to_channel(row.data(), shift, inverted, fast.data(), width);
                kromble_row_to_channel_scalar(row.data(), shift, inverted, scalar.data(), width);
                ASSERT_EQ(fast, scalar) << width << " " << shift << inverted;
            }
    }
}

// A value stored in one channel of a known pixel. A half gives (2048 x 255 + 2048) >> 12 = 128, or
// 0x80; -410 gives a negative number and is limited to 0. An inverted kind stores 255 less the
// byte, so 4096 into inverted blue leaves 0.
struct StoreCase {
    const char* name;
    uint8_t kind;
    int16_t value;
    uint32_t pixel, want;
};
// c = (v x 255 + 2048) >> 12, limited to 0..255 except for hue.
const StoreCase kStoreCases[] = {
    {"OneAndAHalfIntoRedIs255", kKrombleRed, 6144, 0x11223344, 0x11FF3344},
    {"MinusATenthIntoRedIs0", kKrombleRed, -410, 0x11223344, 0x11003344},
    {"HalfIntoGreen", kKrombleGreen, 2048, 0x11223344, 0x11228044},
    {"OneIntoBlue", kKrombleBlue, 4096, 0x11223344, 0x112233FF},
    {"ZeroIntoTheTopByte", kKrombleTop, 0, 0x11223344, 0x00223344},
    {"OneIntoInvertedBlueClearsBlue", kKrombleInvertedBlue, 4096, 0x11223344, 0x11223300},
    {"ZeroIntoInvertedRedFillsRed", kKrombleInvertedRed, 0, 0x11223344, 0x11FF3344},
    {"PlatesAreNotWritten", kKrombleCyan, 4096, 0x11223344, 0x11223344},
    {"ConstantsAreNotWritten", kKrombleConstant, 4096, 0x11223344, 0x11223344},
};

class KrombleStore : public testing::TestWithParam<StoreCase> {};

TEST_P(KrombleStore, ChangesThePixelAsTheKindSays)
{
    const StoreCase& c = GetParam();
    RowContext rows(5);
    std::fill(rows.a().begin(), rows.a().end(), c.pixel);
    const std::vector<int16_t> values(5, c.value);
    const KrombleOperand target = image_a(c.kind, 0);
    // The values come from the row passed in and not from a slot, so nothing has to be marked as
    // written beforehand. Kinds that cannot be stored leave the pixel as it was.
    kromble_store(&rows.context, values.data(), &target);
    for (uint32_t p : rows.a())
        ASSERT_EQ(p, c.want);
}

INSTANTIATE_TEST_SUITE_P(Table, KrombleStore, testing::ValuesIn(kStoreCases), case_name<StoreCase>);

// 1.5 into hue: (6144 x 255 + 2048) >> 12 = 383, which wraps to 127.
TEST(KrombleHls, HueWrapsWhileSaturationAndLightnessAreLimited)
{
    const uint32_t pixel = 0xFF3060C0;
    // The packed form has hue in the top byte, then saturation, then lightness. Each case below
    // replaces one of these bytes and keeps the others.
    const uint32_t hls = rgb_to_hls(pixel);
    struct {
        uint8_t kind;
        int16_t value;
        uint32_t want_hls;
    } const cases[] = {
        {kKrombleHue, 6144, (hls & 0x00FFFFFFu) | 127u << 24},
        {kKrombleSaturation, 6144, (hls & 0xFF00FFFFu) | 255u << 16},
        {kKrombleLightness, -410, hls & 0xFFFF00FFu},
    };
    for (const auto& c : cases) {
        RowContext rows(3);
        std::fill(rows.a().begin(), rows.a().end(), pixel);
        const std::vector<int16_t> values(3, c.value);
        const KrombleOperand target = image_a(c.kind, 0);
        kromble_store(&rows.context, values.data(), &target);
        for (uint32_t p : rows.a())
            ASSERT_EQ(p, hls_to_rgb(c.want_hls)) << int(c.kind);
    }
}

// Colours read their bytes times 16, image channels through the byte table.
TEST(KrombleFetch, AWhitePrimaryReads4080AndAWhitePixel4096)
{
    // The two colours are globals that other code reads, so their values are kept here and put
    // back after the checks.
    const uint32_t saved_primary = primary_color, saved_secondary = secondary_color;
    primary_color = 0x00FFFFFF;
    secondary_color = 0x00102030;
    RowContext rows(4);
    std::fill(rows.a().begin(), rows.a().end(), 0xFFFFFFFFu);
    // Kinds count up from the first of each colour: 0 to 2 are red, green and blue, 4 and 6 are
    // inverted red and inverted blue, and 9 is lightness. Inverted blue of the secondary colour is
    // (255 - 48) x 16 = 3312.
    struct {
        KrombleOperand source;
        int16_t want;
    } const cases[] = {
        {operand(kKromblePrimaryFirst, 0), 4080},            // primary red
        {operand(kKromblePrimaryFirst + 2, 0), 4080},        // primary blue
        {operand(kKromblePrimaryFirst + 4, 0), 0},           // primary inverted red
        {operand(kKrombleSecondaryFirst + 1, 0), 0x20 * 16}, // secondary green
        {operand(kKrombleSecondaryFirst + 6, 0), (255 - 0x30) * 16},
        {operand(kKrombleSecondaryFirst + 9, 0), int16_t(((rgb_to_hls(0x00102030) >> 8) & 0xFF) * 16)},
        {image_a(kKrombleRed, 0), 4096},
        {image_a(kKrombleTop, 0), 4096},
        {image_a(kKrombleInvertedGreen, 0), 0},
        {image_a(kKrombleLightness, 0), 4096},
    };
    for (const auto& c : cases) {
        // Fetch returns a row of context.width values even for a colour that is the same
        // everywhere, so instructions can treat all operands alike. Null means that the operand
        // could not be read.
        const int16_t* row = kromble_fetch(&rows.context, &c.source);
        ASSERT_NE(row, nullptr);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(row[i], c.want) << int(c.source.kind);
    }
    primary_color = saved_primary;
    secondary_color = saved_secondary;
}

TEST(KrombleFetch, ASlotNotYetWrittenReportsMessage14)
{
    RowContext rows(4);
    // The list of reports grows across tests, so the check is on one more entry than before, not
    // on a total.
    const size_t reported = kromble_reports().size();
    const KrombleOperand variable = slot_operand(2);
    EXPECT_EQ(kromble_fetch(&rows.context, &variable), nullptr);
    ASSERT_EQ(kromble_reports().size(), reported + 1);
    EXPECT_EQ(kromble_reports().back().message, kKrombleMessageUnsetSlot);
    // Once a move has written it, it reads.
    const KrombleInstruction move = instruction(kKrombleOpMove, slot_operand(2), {constant(300, 0)});
    ASSERT_TRUE(kromble_execute(&rows.context, &move));
    const int16_t* row = kromble_fetch(&rows.context, &variable);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::vector<int16_t>(row, row + 4), std::vector<int16_t>(4, 300));
}

// ---- Remap

TEST(KrombleRemap, AveragesTheSourceOverEachInterval)
{
    const int16_t source[] = {100, 200, 300, 400};
    // Output i averages the source between positions i and i + 1, and the last output runs to the
    // row's end. An interval that stays within one pixel, even an empty one, gives that pixel
    // unchanged: in Identity the last runs from 3072 to 4095, inside pixel 3, and gives 400, where
    // a sum with a truncated part weight would come to 399.
    struct {
        const char* name;
        int16_t positions[4];
        int16_t want[4];
    } const cases[] = {
        // u[i] = i / 4: each output is its own pixel.
        {"Identity", {0, 1024, 2048, 3072}, {100, 200, 300, 400}},
        // The last interval runs from 0 to the row's end (4095 after the
        // limit): (100 + 200 + 300 + (400 x 4092 >> 12)) x 2048 / 8190.
        {"LastSpansTheRow", {0, 0, 0, 0}, {100, 100, 100, 249}},
        // Reversed ends give the same interval; positions beyond the row are
        // limited to it.
        {"Reversed", {3072, 2048, 1024, 0}, {300, 200, 100, 249}},
        {"OutsideTheRow", {-500, 9000, 9000, 9000}, {249, 400, 400, 400}},
    };
    for (const auto& c : cases) {
        int16_t out[4] = {};
        kromble_remap_row(source, c.positions, out, 4);
        EXPECT_EQ(std::vector<int16_t>(out, out + 4), std::vector<int16_t>(c.want, c.want + 4)) << c.name;
    }
}

// A sum over 4,000 values of 32767 times 2048 overflows 32 bits.
TEST(KrombleRemap, LongIntervalsOfLargeValuesSumIn64Bits)
{
    const std::vector<int16_t> source(4000, 32767);
    // With equal positions the intervals before the last are empty, and only the last one has to
    // sum the whole row.
    const std::vector<int16_t> positions(4000, 0);
    std::vector<int16_t> out(4000);
    kromble_remap_row(source.data(), positions.data(), out.data(), 4000);
    // H = 4095 x 4000, k1 = 3999, f1 = 96: sum = 32767 x 3999 + 767 = 131036000,
    // divided by 8190000 / 2048.
    EXPECT_EQ(out[3999], 32766);
    // This output comes from an empty interval and takes pixel 0 directly, so it does not lose the
    // one that the summed output does.
    EXPECT_EQ(out[0], 32767);
}

TEST(KrombleRemap, AResultThatIsItsOwnSourceIsMadeBesideIt)
{
    RowContext rows(4);
    // The order matters: slot 0 gets the positions and slot 1 a copy of the x row, made by adding
    // 0, before the remap reads both and writes back to slot 1.
    const KrombleInstruction fill[] = {
        instruction(kKrombleOpMove, slot_operand(0), {constant(0, 3)}),
        instruction(kKrombleOpAdd, slot_operand(1), {operand(kKrombleXRow, 4), constant(0, 5)}),
        instruction(kKrombleOpRemap, slot_operand(1), {slot_operand(1), slot_operand(0)}),
    };
    // The x row has to be filled before the instructions run, because the add reads it at that
    // moment.
    for (int i = 0; i < 4; ++i)
        rows.context.x_position_row[i] = int16_t(i * 1024);
    for (const KrombleInstruction& in : fill)
        ASSERT_TRUE(kromble_execute(&rows.context, &in));
    // Sources 0, 1024, 2048, 3072 at positions all 0: the last averages them all:
    // (0 + 1024 + 2048 + (3072 x 4092 >> 12)) x 2048 / 8190 = 1535.
    EXPECT_EQ(rows.slot(1), (std::vector<int16_t>{0, 0, 0, 1535}));
}

// ---- Runs over pictures

class KrombleRun : public TileStoreTest {
  protected:
    void TearDown() override
    {
        // The pictures go first, while everything the base fixture set up is still there; its own
        // teardown follows.
        for (FloaterRecord* record : records_)
            picture_release(record);
        TileStoreTest::TearDown();
    }

    // Height comes before width, as in the engine's own structures. The fill is a packed pixel
    // with the top byte first, then red, green and blue.
    DocumentRecord* picture(int16_t height, int16_t width, uint32_t fill)
    {
        DocumentRecord* document = picture_new_default(height, width, nullptr, fill, 0);
        records_.push_back(document);
        return document;
    }
    static KrombleArea whole(FloaterRecord* record)
    {
        return area(record, 0, 0, record->height, record->width);
    }
    // Bottom and right are exclusive, so the sizes are plain differences. The rectangle is not cut
    // to the picture: rows 1 to 5 of a picture with three rows still give a height of 4, which the
    // image B test relies on.
    static KrombleArea area(FloaterRecord* record, int16_t top, int16_t left, int16_t bottom, int16_t right)
    {
        return KrombleArea{record, top, left, bottom, right, int16_t(bottom - top), int16_t(right - left)};
    }
    // Pixels come back row by row, with (x, y) at y x width + x. EXPECT is used because an ASSERT
    // cannot return from a function that has a result.
    static std::vector<uint32_t> pixels(FloaterRecord* record)
    {
        std::vector<uint32_t> all(size_t(record->height) * size_t(record->width));
        for (int16_t y = 0; y < record->height; ++y)
            EXPECT_TRUE(tile_grid_get_row(&record->color_plane, y, 0, record->width,
                                          &all[size_t(y) * record->width]));
        return all;
    }
    // The vector must hold height x width pixels in the same order as pixels() gives them, since
    // the rows are taken from it without a size check.
    static void set_pixels(FloaterRecord* record, const std::vector<uint32_t>& all)
    {
        for (int16_t y = 0; y < record->height; ++y)
            ASSERT_TRUE(tile_grid_put_row(&record->color_plane, y, 0, record->width,
                                          &all[size_t(y) * record->width]));
    }

  private:
    std::vector<FloaterRecord*> records_;
};

TEST_F(KrombleRun, SwapExchangesRedAndBlueOfEveryPixel)
{
    DocumentRecord* document = picture(250, 300, 0);
    std::vector<uint32_t> before(size_t(250) * 300);
    // Multiplying by an odd number modulo 2^32 gives different results for different indices, so
    // no two pixels are equal and one moved to a wrong place is noticed.
    for (size_t i = 0; i < before.size(); ++i)
        before[i] = uint32_t(i * 2654435761u);
    set_pixels(document, before);
    // Swap has no destination: its two sources are both read and written, which is why the
    // destination operand is left empty.
    const KrombleInstruction swap =
        instruction(kKrombleOpSwap, KrombleOperand{}, {image_a(kKrombleRed, 0), image_a(kKrombleBlue, 1)});
    const KrombleArea a = whole(document);
    ASSERT_TRUE(kromble_run(&a, nullptr, &swap, 1));
    const std::vector<uint32_t> after = pixels(document);
    for (size_t i = 0; i < before.size(); ++i) {
        const uint32_t p = before[i];
        // The mask keeps the top byte and green; blue moves up 16 bits into red, and red moves
        // down into blue.
        ASSERT_EQ(after[i], (p & 0xFF00FF00u) | (p & 0xFF) << 16 | ((p >> 16) & 0xFF)) << i;
    }
}

// About the centre (1, 1) of a 3 x 3 area, stored into red as
// (angle x 255 + 2048) >> 12: right 0, down 1024, left 2048, up 3072.
TEST_F(KrombleRun, TheAngleRowTurnsFromRightThroughDown)
{
    DocumentRecord* document = picture(3, 3, 0xFF000000);
    const KrombleInstruction move =
        instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {operand(kKrombleAngleKind, 1)});
    const KrombleArea a = whole(document);
    ASSERT_TRUE(kromble_run(&a, nullptr, &move, 1));
    const std::vector<uint32_t> after = pixels(document);
    auto red = [&](int x, int y) { return (after[size_t(y) * 3 + size_t(x)] >> 16) & 0xFF; };
    // Rows count downward, so the pixel below the centre is a quarter turn: (1024 x 255 + 2048) >>
    // 12 = 64. Three quarters, above the centre, give 785408 >> 12 = 191.
    EXPECT_EQ(red(2, 1), 0u);
    EXPECT_EQ(red(1, 2), 64u);
    EXPECT_EQ(red(0, 1), 128u);
    EXPECT_EQ(red(1, 0), 191u);
}

// The scale is half the larger side: 4 pixels in an 8 x 8 area centred on
// (4, 4); a one-pixel area has a scale of half a pixel and divides nothing by 0.
TEST_F(KrombleRun, DistanceIsOneAtTheScale)
{
    DocumentRecord* document = picture(8, 8, 0xFF000000);
    const KrombleInstruction move =
        instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {operand(kKrombleDistanceKind, 1)});
    const KrombleArea a = whole(document);
    ASSERT_TRUE(kromble_run(&a, nullptr, &move, 1));
    std::vector<uint32_t> after = pixels(document);
    auto red = [&](int x, int y) { return (after[size_t(y) * 8 + size_t(x)] >> 16) & 0xFF; };
    // Both edge pixels lie 4 from the centre, and 4 / 4 = 1.0 stores 255. The pixel at column 2
    // lies 2 away, giving 0.5 and 128, and the centre itself gives 0.
    EXPECT_EQ(red(0, 4), 255u);
    EXPECT_EQ(red(4, 0), 255u);
    EXPECT_EQ(red(2, 4), 128u);
    EXPECT_EQ(red(4, 4), 0u);

    // The single pixel is its own centre, so the distance is 0 divided by a half, and red stays 0.
    DocumentRecord* dot = picture(1, 1, 0xFF000000);
    const KrombleArea one = whole(dot);
    ASSERT_TRUE(kromble_run(&one, nullptr, &move, 1));
    EXPECT_EQ(pixels(dot)[0], 0xFF000000u);
}

// Each row of 4 with x = i / 4 and y = row / 2: red = mix (red, blue, x),
// green = y position.
TEST_F(KrombleRun, PositionsFollowTheColumnAndTheRow)
{
    DocumentRecord* document = picture(2, 4, 0xFFFF0000);
    // The mix goes to slot 3 first and from there into red, which also runs a temporary through a
    // whole run. Positions are index over size, so the last of four columns is at 3/4 and 1.0 is
    // not reached.
    const KrombleInstruction code[] = {
        instruction(kKrombleOpMix, slot_operand(3),
                    {image_a(kKrombleRed, 0), image_a(kKrombleBlue, 1), operand(kKrombleXRow, 2)}),
        instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {slot_operand(3)}),
        instruction(kKrombleOpMove, image_a(kKrombleGreen, 0), {operand(kKrombleYRow, 4)}),
    };
    const KrombleArea a = whole(document);
    ASSERT_TRUE(kromble_run(&a, nullptr, code, 3));
    // red: ((4096 - 0) x x + 2048) >> 12 for x = 0, 1024, 2048, 3072, then
    // to bytes 0, 64, 128, 191; green 0 on row 0 and 2048 -> 128 on row 1.
    const std::vector<uint32_t> want = {0xFF000000, 0xFF400000, 0xFF800000, 0xFFBF0000,
                                        0xFF008000, 0xFF408000, 0xFF808000, 0xFFBF8000};
    EXPECT_EQ(pixels(document), want);
}

TEST_F(KrombleRun, AVariableReadBeforeItIsWrittenStopsBeforeAnyWrite)
{
    DocumentRecord* document = picture(10, 10, 0xFF102030);
    // The write to green comes before the faulty read, so an engine that put each channel into the
    // picture at once would leave green at 0 in the first row. The third instruction does write
    // slot 1, but too late, since instructions run in order.
    const KrombleInstruction code[] = {
        instruction(kKrombleOpMove, image_a(kKrombleGreen, 0), {constant(0, 2)}),
        instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {slot_operand(1)}),
        instruction(kKrombleOpMove, slot_operand(1), {constant(4096, 3)}),
    };
    const size_t reported = kromble_reports().size();
    const KrombleArea a = whole(document);
    EXPECT_FALSE(kromble_run(&a, nullptr, code, 3));
    // One report for the whole run, not one for each of the ten rows: the run ends at the first
    // failure.
    ASSERT_EQ(kromble_reports().size(), reported + 1);
    EXPECT_EQ(kromble_reports().back().message, kKrombleMessageUnsetSlot);
    EXPECT_EQ(pixels(document), std::vector<uint32_t>(100, 0xFF102030));
}

TEST_F(KrombleRun, ImageBWithoutAnAreaBStopsWithMessage13)
{
    DocumentRecord* document = picture(10, 10, 0xFF102030);
    // The instruction itself is well formed. What it lacks is the second area, given as null in
    // the call below, and this is found when the code is run.
    const KrombleInstruction move =
        instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {image_b(kKrombleRed, 1)});
    const size_t reported = kromble_reports().size();
    const KrombleArea a = whole(document);
    EXPECT_FALSE(kromble_run(&a, nullptr, &move, 1));
    ASSERT_EQ(kromble_reports().size(), reported + 1);
    EXPECT_EQ(kromble_reports().back().message, kKrombleMessageNoImageB);
    EXPECT_EQ(pixels(document), std::vector<uint32_t>(100, 0xFF102030));
}

TEST_F(KrombleRun, NothingToRunGivesFalse)
{
    DocumentRecord* document = picture(4, 4, 0);
    const KrombleArea a = whole(document);
    const KrombleInstruction move = instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {constant(4096, 1)});
    // Without an area, without instructions or with a count of 0 the run gives false and changes
    // nothing; the pixel check at the end covers these calls too.
    EXPECT_FALSE(kromble_run(nullptr, nullptr, &move, 1));
    EXPECT_FALSE(kromble_run(&a, nullptr, &move, 0));
    EXPECT_FALSE(kromble_run(&a, nullptr, nullptr, 1));
    // An empty rectangle has no rows to do.
    const KrombleArea empty = area(document, 2, 0, 2, 4);
    // Top equals bottom, so the height is 0. This counts as a finished run and gives true, unlike
    // the calls above.
    EXPECT_TRUE(kromble_run(&empty, nullptr, &move, 1));
    EXPECT_EQ(pixels(document), std::vector<uint32_t>(16, 0));
}

// A reads B's row y + (B.top - A.top) from B's left; B's part beyond its
// picture reads 0 and is never written.
TEST_F(KrombleRun, ImageBIsReadAndWrittenOnlyWhereItExists)
{
    DocumentRecord* a_doc = picture(4, 4, 0xFF000000);
    DocumentRecord* b_doc = picture(3, 4, 0);
    std::vector<uint32_t> b_pixels(12);
    // Red is the index plus one, so no pixel of B has red 0, and a 0 found in A later can only
    // mean that B had nothing there. Green starts at 0x40 to tell untouched pixels from written
    // ones.
    for (size_t i = 0; i < 12; ++i)
        b_pixels[i] = 0xFF000000u | uint32_t(i + 1) << 16 | 0x40u << 8;
    set_pixels(b_doc, b_pixels);
    // B starts at row 1, column 2 of a picture 3 x 4: A's rows 0 and 1 meet
    // B's rows 1 and 2, A's rows 2 and 3 have none; columns 2 and 3 exist.
    const KrombleArea a = whole(a_doc);
    // The rectangle has the 4 x 4 size of A although the picture ends after row 2 and column 3. A
    // partial overlap is allowed, and the run gives true.
    const KrombleArea b = area(b_doc, 1, 2, 5, 6);
    const KrombleInstruction code[] = {
        instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {image_b(kKrombleRed, 1)}),
        instruction(kKrombleOpMove, image_b(kKrombleGreen, 0), {constant(4096, 2)}),
    };
    ASSERT_TRUE(kromble_run(&a, &b, code, 2));
    const std::vector<uint32_t> got_a = pixels(a_doc);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // A's pixel (x, y) meets B's pixel at row y + 1 and column x + 2, whose red is its
            // index plus one. For (0, 0) this is index 6 and red 7.
            const uint32_t red = y < 2 && x < 2 ? uint32_t((y + 1) * 4 + x + 2 + 1) : 0;
            EXPECT_EQ(got_a[size_t(y * 4 + x)], 0xFF000000u | red << 16) << x << "," << y;
        }
    const std::vector<uint32_t> got_b = pixels(b_doc);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Just four pixels of B lie both in the rectangle and in the picture, in rows 1 and 2
            // and columns 2 and 3. They get full green, while red and blue keep their values.
            const uint32_t green = y >= 1 && x >= 2 ? 0xFFu : 0x40u;
            EXPECT_EQ(got_b[size_t(y * 4 + x)], (b_pixels[size_t(y * 4 + x)] & 0xFFFF00FFu) | green << 8)
                << x << "," << y;
        }
}

// Escape waiting when the run starts: the first row is done and written, the
// run gives false and the latch stays for the caller.
TEST_F(KrombleRun, ACancelStopsAfterTheRowInHand)
{
    DocumentRecord* document = picture(3, 2, 0xFF000000);
    const KrombleInstruction move =
        instruction(kKrombleOpMove, image_a(kKrombleBlue, 0), {constant(4096, 1)});
    const KrombleArea a = whole(document);
    // The queue is emptied first, so that only the Escape posted here can stop the run, and again
    // afterwards, so that no key is left for a later test.
    OktHeadlessResetEvents();
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, true));
    ASSERT_TRUE(OktHeadlessPostKey(kOktKeyEscape, 0x1B, 0, false));
    EXPECT_FALSE(kromble_run(&a, nullptr, &move, 1));
    OktHeadlessResetEvents();
    EXPECT_NE(user_cancelled, 0);
    // The run does not clear the latch, so it is cleared here; left set, it could stop work in the
    // tests that follow.
    user_cancelled = 0;
    // Only the first two pixels, row 0, have turned blue. The cancel is looked at between rows, so
    // a row is written whole or not at all.
    EXPECT_EQ(pixels(document), (std::vector<uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFF000000, 0xFF000000,
                                                       0xFF000000, 0xFF000000}));
}

} // namespace kromble_engine_test

namespace kromble_engine_test {

// Formulas from tokens, compiled and run over a row of three pixels of
// 0xFF804020: red 128 reads 2056, green 64 reads 1028, blue 32 reads 514.
struct FormulaCase {
    const char* name;
    // The value matters for number tokens, where 4096 is 1.0, so 2048 is a half and 8192 is two. A
    // list may close with the end token or simply stop, as RedAddToAHalf does.
    std::vector<std::pair<int16_t, int16_t>> tokens; // code, value
    uint32_t want;
};
// The channel tokens of image A follow one another, so green and blue are reached by adding to the
// first.
constexpr int16_t kRed = kKrombleImageAFirst, kGreen = kRed + 1, kBlue = kRed + 2;
const FormulaCase kFormulaCases[] = {
    {"RedIsGreen", {{kRed, 0}, {kKrombleAssignment, 0}, {kGreen, 0}, {kKrombleEnd, 0}}, 0xFF404020},
    // 2056 + 2048 = 4104 stores (4104 x 255 + 2048) >> 12 = 255.
    {"RedAddToAHalf", {{kRed, 0}, {kKrombleAddTo, 0}, {kKrombleNumberToken, 2048}}, 0xFFFF4020},
    // (1028 x 8192 + 2048) >> 12 = 2056 stores 128.
    {"AVariableCarriesAValue",
     {{kKrombleVariableToken, 0},
      {kKrombleAssignment, 0},
      {kGreen, 0},
      {kKrombleStatementSeparator, 0},
      {kBlue, 0},
      {kKrombleAssignment, 0},
      {kKrombleVariableToken, 0},
      {kKrombleMultiplication, 0},
      {kKrombleNumberToken, 8192},
      {kKrombleEnd, 0}},
     0xFF804080},
    {"SwapRedAndBlue",
     {{kKrombleSwap, 0},
      {kKrombleOpenParenthesis, 0},
      {kRed, 0},
      {kKrombleArgumentSeparator, 0},
      {kBlue, 0},
      {kKrombleCloseParenthesis, 0},
      {kKrombleEnd, 0}},
     0xFF204080},
    {"RedIsMinOfGreenAndBlue",
     {{kRed, 0},
      {kKrombleAssignment, 0},
      {kKrombleMin, 0},
      {kKrombleOpenParenthesis, 0},
      {kGreen, 0},
      {kKrombleArgumentSeparator, 0},
      {kBlue, 0},
      {kKrombleCloseParenthesis, 0},
      {kKrombleEnd, 0}},
     0xFF204020},
};

// The pictures and their release come from KrombleRun. WithParamInterface adds only the parameter;
// TestWithParam would bring in a second testing::Test base.
class KrombleCompiledRun : public KrombleRun, public testing::WithParamInterface<FormulaCase> {};

TEST_P(KrombleCompiledRun, ChangesThePixelsAsWorkedOut)
{
    const FormulaCase& c = GetParam();
    CircularList formula;
    list_init(&formula);
    // The name is a length byte followed by its letter. All tokens get the same one, so the two
    // uses of the variable agree in name as well as in value.
    const uint8_t name[] = {1, 'a'};
    for (const auto& [code, value] : c.tokens) {
        KrombleToken* token = kromble_new_token(code, value, name, 0);
        ASSERT_NE(token, nullptr);
        // From here the list holds the token, and kromble_free_tokens releases them together.
        kromble_append_token(&formula, token);
    }
    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    const bool compiled = kromble_compile(&formula, &code, &count);
    // The tokens are freed before the result is asserted, so they are released even when compiling
    // fails. The compiled instructions do not need them any more: the run below comes after this
    // call.
    kromble_free_tokens(&formula);
    ASSERT_TRUE(compiled);
    DocumentRecord* document = picture(1, 3, 0xFF804020);
    const KrombleArea a = whole(document);
    ASSERT_TRUE(kromble_run(&a, nullptr, code, int16_t(count)));
    EXPECT_EQ(pixels(document), std::vector<uint32_t>(3, c.want));
}

INSTANTIATE_TEST_SUITE_P(Table, KrombleCompiledRun, testing::ValuesIn(kFormulaCases), case_name<FormulaCase>);

} // namespace kromble_engine_test

namespace kromble_engine_test {

// Rows for 256 slots of a 4000-pixel row do not fit a budget that leaves a
// few kilobytes: alert 11, and nothing changes.
TEST_F(KrombleRun, ABlockThatCannotBeHadShowsAlert11AndChangesNothing)
{
    DocumentRecord* document = picture(2, 4000, 0xFF102030);
    // The constant's slot number 255 is what makes the block large. With rows of 16-bit values,
    // 256 x 4000 x 2 is 2048000 bytes, against the 4096 allowed below.
    const KrombleInstruction move =
        instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {constant(4096, 255)});
    const KrombleArea a = whole(document);
    clear_alert_log();
    // The budget is set from the bytes in use at this moment, so the picture has to be made first;
    // otherwise its own memory could run into the limit.
    OktSetMemoryBudget(OktLiveBytes() + 4096);
    EXPECT_FALSE(kromble_run(&a, nullptr, &move, 1));
    // The limit is taken off right after the run, before the checks read the picture back.
    OktSetMemoryBudget(0);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, 11);
    EXPECT_EQ(pixels(document), std::vector<uint32_t>(8000, 0xFF102030));
}

// The plates come from the separation tables "Standard": white paper takes
// no cyan, black takes some. Without a tables file the run ends unchanged.
TEST_F(KrombleRun, PlatesReadTheStandardSeparations)
{
    DocumentRecord* document = picture(1, 2, 0xFFFFFFFF);
    set_pixels(document, {0xFFFFFFFF, 0xFF000000});
    // A plate can be read but not stored, so its value is moved into green, where the pixel shows
    // it.
    const KrombleInstruction move =
        instruction(kKrombleOpMove, image_a(kKrombleGreen, 0), {image_a(kKrombleCyan, 1)});
    const KrombleArea a = whole(document);
    const int16_t saved = separations_res_file;
    // Both steps are needed for a run without tables: the file number is made invalid, and tables
    // loaded by earlier work are released, as the run could otherwise go on using them.
    separations_res_file = -1;
    release_separation_tables();
    EXPECT_FALSE(kromble_run(&a, nullptr, &move, 1));
    EXPECT_EQ(pixels(document), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000}));

    separations_res_file = OktOpenResFile(
        (std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8 Separations.rsr").c_str(), kOktResReadOnly);
    ASSERT_GT(separations_res_file, 0);
    EXPECT_TRUE(kromble_run(&a, nullptr, &move, 1));
    const std::vector<uint32_t> after = pixels(document);
    // No cyan reads as 0, so the white pixel loses its green, while its red, blue and top byte
    // stay full.
    EXPECT_EQ(after[0], 0xFFFF00FFu);
    EXPECT_GT((after[1] >> 8) & 0xFF, 0x80u);
    EXPECT_EQ(after[1] & 0xFFFF00FFu, 0xFF000000u);
    // The tables the run loaded stay for the next one.
    EXPECT_TRUE(separation_tables_ready());
    // The tables are released before their file is closed and the former file number is put back,
    // so the next user starts without what this test loaded.
    release_separation_tables();
    OktCloseResFile(separations_res_file);
    separations_res_file = saved;
}

} // namespace kromble_engine_test

namespace kromble_engine_test {

// Paper grain reads under each pixel of the area, row and column as the
// paper lies on the canvas; a grain byte stores back as itself.
TEST_F(KrombleRun, GrainReadsThePaperUnderEachPixel)
{
    // The paper is installed before the run, because the grain kind reads from it.
    watercolor_test_paper::install();
    ASSERT_NE(grain_buffer(), nullptr);
    DocumentRecord* document = picture(4, 10, 0xFF000000);
    const KrombleInstruction move =
        instruction(kKrombleOpMove, image_a(kKrombleRed, 0), {operand(kKrombleGrainKind, 1)});
    // The area starts at row 1 and column 2, so an engine that counted grain from the area's
    // corner instead of the canvas would read other bytes.
    const KrombleArea a = area(document, 1, 2, 4, 10);
    ASSERT_TRUE(kromble_run(&a, nullptr, &move, 1));
    const std::vector<uint32_t> after = pixels(document);
    for (int16_t y = 0; y < 4; ++y) {
        uint8_t grain[8] = {};
        get_paper_grain_row(y, 2, 8, grain);
        // If neighbouring grain bytes were equal, a read shifted by one column could pass
        // unnoticed.
        ASSERT_NE(grain[0], grain[1]) << "the paper differs along the row";
        for (int16_t x = 0; x < 10; ++x) {
            // The grain row was read from column 2, so canvas column x is at index x - 2. Outside
            // the area red must still be the 0 of the fill.
            const uint32_t red = y >= 1 && x >= 2 ? grain[x - 2] : 0;
            EXPECT_EQ(after[size_t(y) * 10 + size_t(x)], 0xFF000000u | red << 16) << x << "," << y;
        }
    }
}

} // namespace kromble_engine_test
