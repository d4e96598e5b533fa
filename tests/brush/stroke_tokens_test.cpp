// Stroke tokens: their stored sizes and bytes as the recorder writes them,
// the delta coding of packed runs and its limits, the legacy tokens, the
// refusal of damaged tokens, and the text form both ways.
#include "brush/stroke_tokens.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "script/text_form_import.h"
#include "tests/brush/stroke_tokens_fixture.h"
#include "tests/support/temp_folder.h"
#include "toolkit/be_io.h"

namespace {

using namespace stroke_tokens_test;

// ---- Sizes

TEST(StrokeTokenSizes, PointAndTokensHaveTheirDocumentedStoredSizes)
{
    // Seven 32-bit values make the 28 bytes. The other sizes add the 8-byte token header, so a
    // single point takes 8 + 28 = 36 and the older six-value one 8 + 24 = 32. A run also stores a
    // 2-byte count before its first point: 8 + 2 + 28 = 38, or 34 with six values.
    EXPECT_EQ(wire_size<StrokePoint>(), 28u);
    EXPECT_EQ(kStrokePoint6Length, 36);
    EXPECT_EQ(kStrokePointLength, 32);
    EXPECT_EQ(kStrokeRunFixedLength, 38);
    EXPECT_EQ(kLegacyStrokeRunFixedLength, 34);
    // s = dx (2 or 4) + dy (2 or 4) + time and pressure bytes + 2 per channel.
    const struct {
        uint16_t flags;
        // Bytes of one delta record. For 0x1C three channels add 2 bytes apiece to the basic 6,
        // giving 12; 0x1F also widens dx and dy by 2 bytes each, giving 16.
        int32_t size;
    } sizes[] = {{0, 6},
                 {kStrokeRunWideX, 8},
                 {kStrokeRunWideY, 8},
                 {kStrokeRunWideX | kStrokeRunWideY, 10},
                 {4, 8},
                 {8, 8},
                 {0x10, 8},
                 {0x1C, 12},
                 {0x1F, 16}};
    for (const auto& c : sizes)
        EXPECT_EQ(stroke_run_delta_size(c.flags), c.size) << c.flags;
    // The first of the twenty points is stored whole, which leaves 19 records of at most 16 bytes:
    // 38 + 304 = 342.
    EXPECT_EQ(kStrokeRunMaxLength, 38 + 19 * 16);
}

// ---- What the recorder writes

class StrokeRecording : public StrokeTokenTest {};

TEST_F(StrokeRecording, OnePointIsStartPnt6AndEnd)
{
    // The arguments run x, y, time, pressure, tilt, bearing, wheel, the order in which the token
    // stores them. A lone point keeps its full 32-bit values, so nothing is rounded. The length in
    // the header, 0x24 = 36, counts the header itself.
    record_stroke({point(0x000A8000, 0x00140000, 1234, 0x8000, 0x4000, 0x2000, 0x10000)});
    EXPECT_EQ(recorded_.got,
              hex("0001 0000 00000008"
                  "0127 0000 00000024 000A8000 00140000 000004D2 00008000 00004000 00002000 00010000"
                  "0003 0000 00000008"));
}

TEST_F(StrokeRecording, TwentyOnePointsAreARunOfTwentyThenOnePoint)
{
    // Only position, time and pressure change: 6-byte delta records.
    std::vector<StrokePoint> points;
    // Twenty-one is one more than a run holds, so the last point has to go out by itself when the
    // stroke ends. Pressure climbs by 0x100, exactly one step of the stored pressure byte, and
    // therefore survives packing unchanged.
    for (int i = 0; i < 21; ++i)
        points.push_back(point(px(10 + i), px(20 - i), 100 + i, 0x8000 + 0x100 * i, 0x3000, 0x4000, 0x10000));
    record_stroke(points);
    const std::vector<StoredToken> tokens = split_tokens(recorded_.got);
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].header, (ScriptToken{1, 0, 8}));
    // Nineteen 6-byte records after the first point give 38 + 114 = 152 bytes.
    EXPECT_EQ(tokens[1].header, (ScriptToken{296, 0, 38 + 19 * 6}));
    // The big-endian point count is the first thing in a run's payload, ahead of the first point.
    EXPECT_EQ(load_be16(tokens[1].payload.data()), 20);
    EXPECT_EQ(tokens[2].header, (ScriptToken{295, 0, 36}));
    EXPECT_EQ(tokens[3].header, (ScriptToken{3, 0, 8}));
    EXPECT_EQ(decoded(tokens[2]), std::vector<StrokePoint>{points[20]});
    const std::vector<StrokePoint> run = decoded(tokens[1]);
    ASSERT_EQ(run.size(), 20u);
    EXPECT_EQ(run[19].y, points[19].y); // whole pixels decode exactly
    EXPECT_EQ(run[19].pressure, points[19].pressure);
    // Tilt never changes, so the records have no tilt word and the decoder carries the first
    // point's value through the run.
    EXPECT_EQ(run[19].tilt, 0x3000);
}

TEST_F(StrokeRecording, AStrokeStartedAgainDropsThePointsOfTheOneLeftOpen)
{
    record_stroke_begin();
    // Three points are too few to fill a run, so they are still pending when the next stroke
    // begins. A count that reached a full run would change what this test sees in the stream.
    for (int i = 0; i < 3; ++i)
        record_stroke_point(point(px(i), 0, i));
    record_stroke({point(px(7), px(8), 9)});
    const std::vector<StoredToken> tokens = split_tokens(recorded_.got);
    ASSERT_EQ(tokens.size(), 4u);
    // The start token of the abandoned stroke had already been written and stays in the stream
    // without an end token. A second start follows it directly, and the new stroke's point comes
    // back without any of the three dropped ones.
    EXPECT_EQ(tokens[0].header.id, 1);
    EXPECT_EQ(tokens[1].header.id, 1);
    EXPECT_EQ(decoded(tokens[2]), std::vector<StrokePoint>{point(px(7), px(8), 9)});
    EXPECT_EQ(tokens[3].header.id, 3);
}

// ---- Packed runs

TEST(StrokeRun, DeltaRecordsCarryQuarterPixelStepsPressureBytesAndClampedTimes)
{
    const std::vector<StrokePoint> run = {
        point(0x00010000, 0x00020000, 100, 0x8000, 0x1000),
        point(0x00010180, 0x0001FF00, 101, 0xFF80, 0x1000),
        point(0x00010200, 0x0001FF00, 401, 0x8000, 0x1000),
    };
    // dx = (x - reconstructed x) >> 8: 0x180 >> 8 = 1, leaving x^ at 0x10100,
    // so the next 0x100 step is again 1; dy -0x100 >> 8 = -1. The time gap of
    // 300 is written as 255; pressure 0xFF80 as byte 255.
    EXPECT_EQ(encoded(run), hex("0128 0000 00000032 0003"
                                "00010000 00020000 00000064 00008000 00001000 00000000 00010000"
                                "0001 FFFF 01 FF"
                                "0001 0000 FF 80"));
    // Decoding adds each delta, shifted back up by 8 bits, to the previous decoded point. An error
    // left by one shift is therefore seen by the encoder in the next difference instead of being
    // lost.
    const std::vector<StrokePoint> back = decoded(encoded(run));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], run[0]);
    // Pressure byte 255 decodes to a full 0x10000, not 0xFF00, so full pressure survives the
    // single byte. Other bytes are just shifted up, as 0x80 to 0x8000 in the next point. The x
    // here is 0x80 short of the pen's 0x10180, the part the shift dropped.
    EXPECT_EQ(back[1], point(0x00010100, 0x0001FF00, 101, 0x10000, 0x1000));
    // The reconstructed time lags the pen's by 300 - 255 = 45.
    EXPECT_EQ(back[2], point(0x00010200, 0x0001FF00, 356, 0x8000, 0x1000));
    EXPECT_EQ(run[2].time - back[2].time, 45);
}

TEST(StrokeRun, FullChannelWordsReadBackAsOne)
{
    // 1.0 is 0x10000, which does not fit a 16-bit channel word. It is stored as FFFF and must read
    // back as 0x10000. The third point checks that ordinary words, including 0, pass through
    // unchanged.
    const std::vector<StrokePoint> run = {
        point(0, 0, 0, 0x10000, 0x8000, 0x2000, 0x4000),
        point(px(1), 0, 1, 0x10000, 0x10000, 0x10000, 0x10000),
        point(px(2), 0, 2, 0x10000, 0x8000, 0x0FFF, 0),
    };
    const Bytes stored = encoded(run);
    // Channel words hold the value itself, not a difference from the point before: the last record
    // has 8000 although tilt fell from 0x10000. Flags 001C announce the three channels, making the
    // length 38 + 2 x 12 = 62 = 0x3E.
    EXPECT_EQ(stored, hex("0128 001C 0000003E 0003"
                          "00000000 00000000 00000000 00010000 00008000 00002000 00004000"
                          "0100 0000 01 FF FFFF FFFF FFFF"
                          "0100 0000 01 FF 8000 0FFF 0000"));
    const std::vector<StrokePoint> back = decoded(stored);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1], run[1]);
    EXPECT_EQ(back[2], run[2]);
}

struct RunCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores and needs each name in a suite to be unique.
    const char* name;
    std::vector<StrokePoint> run;
    // Expected flags of the whole run: 1 for wide dx, 2 for wide dy. The limit applies to the
    // difference before the shift: 0x7FFFFE stays narrow and 0x7FFFFF goes wide, though both shift
    // down to 0x7FFF.
    uint16_t flags;
};

// Position only (the channels stay): the width of the deltas.
const RunCase kRunCases[] = {
    {"steady", {point(0, 0, 0), point(px(3.5), px(-2), 8), point(px(1), px(1), 16)}, 0},
    {"jump_of_127_99997_px_stays_16_bit", {point(0, 0, 0), point(0x7FFFFE, -0x7FFFFE, 8)}, 0},
    {"jump_beyond_127_99997_px_takes_32_bits", {point(0, 0, 0), point(0x7FFFFF, 0, 8), point(0, 0, 9)}, 1},
    {"y_jump_back", {point(0, px(200), 0), point(0, 0, 8)}, 2},
    {"both_jump", {point(0, 0, 0), point(px(-500), px(300), 8)}, 3},
    // Each pair lies within 127.99997 pixels, but the reconstruction stands
    // 255/65536 behind the second point, so a 16-bit delta to the third
    // would be 0x8000 and decode 256 pixels the wrong way.
    {"rounding_would_overflow_the_16_bit_delta",
     {point(0, 0, 0), point(0xFF, 0, 1), point(0x8000FD, 0, 2)},
     1},
    {"extreme_coordinates", {point(INT32_MAX, INT32_MIN, 0), point(INT32_MIN, INT32_MAX, 1)}, 3},
};

class StrokeRunWidths : public testing::TestWithParam<RunCase> {};

TEST_P(StrokeRunWidths, FlagsLengthAndDecodingWithinAQuarterByteOfAPixel)
{
    const RunCase& c = GetParam();
    const std::vector<StoredToken> tokens = split_tokens(encoded(c.run));
    // The cases have two or three points, well below a full run, so one token must hold them.
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].header.aux, c.flags);
    // One set of flags governs the whole run, so a single long jump widens the records of the
    // short steps as well. In the case of three points with one jump past the limit, the length is
    // 38 + 2 x 8 = 54.
    EXPECT_EQ(tokens[0].header.length, 38 + int32_t(c.run.size() - 1) * stroke_run_delta_size(c.flags));
    const std::vector<StrokePoint> back = decoded(tokens[0]);
    ASSERT_EQ(back.size(), c.run.size());
    for (size_t i = 0; i < back.size(); ++i) {
        // Decoding never lands ahead of the point, and at most 255/65536 behind it.
        EXPECT_GE(int64_t(c.run[i].x) - back[i].x, 0) << i;
        // The shift rounds towards minus infinity, for negative steps too, which is why the error
        // has one sign and the bounds are 0 to 255 rather than symmetric. Subtracting in 64 bits
        // makes a badly wrong decode at the extreme coordinates a failed check instead of a signed
        // overflow.
        EXPECT_LT(int64_t(c.run[i].x) - back[i].x, 256) << i;
        EXPECT_GE(int64_t(c.run[i].y) - back[i].y, 0) << i;
        EXPECT_LT(int64_t(c.run[i].y) - back[i].y, 256) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, StrokeRunWidths, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

TEST(StrokeRun, RoundingDoesNotAccumulateAlongLongStrokes)
{
    // A pen wandering in steps of odd fractions of a pixel: every point of
    // every run decodes within 1/256 pixel, the twentieth as the second.
    uint32_t seed = 12345;
    // A fixed seed makes the walk the same on every run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the shift by 8 discards the low bits, which repeat
    // quickly in a generator of this kind.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % 0x400000) - 0x200000; // up to +-32 px
    };
    // The point lives outside the loops, so the fifty runs form one walk of 1000 points. Even if
    // each step were 32 pixels the same way, it would reach 500 + 32000 = 32500, still inside the
    // 16.16 range. More runs or longer steps could overflow the coordinates.
    StrokePoint p = point(px(500), px(500), 0);
    for (int r = 0; r < 50; ++r) {
        std::vector<StrokePoint> run;
        for (int i = 0; i < kPendingStrokeCapacity; ++i) {
            p.x += next();
            p.y += next();
            // A gap of 3 is far below the limit of 255 for a stored time byte, so the times can be
            // compared exactly.
            p.time += 3;
            run.push_back(p);
        }
        const std::vector<StrokePoint> back = decoded(encoded(run));
        ASSERT_EQ(back.size(), run.size());
        for (size_t i = 0; i < run.size(); ++i) {
            // An absolute difference is enough here, as the sign of the error is checked by the
            // width cases. The assertion stops at the first bad point instead of reporting the
            // rest of the walk after it.
            ASSERT_LT(std::abs(run[i].x - back[i].x), 256) << r << " " << i;
            ASSERT_LT(std::abs(run[i].y - back[i].y), 256) << r << " " << i;
            ASSERT_EQ(run[i].time, back[i].time);
        }
    }
}

TEST(StrokeRun, LegacyTokensReadWithTheWheelAtOne)
{
    // Token 2: six values; token 53: a run whose first point has six.
    const Bytes pnt = hex("0002 0000 00000020 00010000 00020000 00000005 00008000 00001000 00002000");
    EXPECT_EQ(decoded(pnt), std::vector<StrokePoint>{point(0x10000, 0x20000, 5, 0x8000, 0x1000, 0x2000)});
    const Bytes run = hex("0035 0000 00000028 0002 00010000 00020000 00000005 00008000 00001000 00002000"
                          "0100 FF00 03 40");
    // The record moves x by 0x0100 << 8, one pixel right, and y by FF00, one pixel back. Time goes
    // from 5 to 8 and byte 40 becomes pressure 0x4000. Tilt and bearing carry over from the first
    // point, and neither point stores a wheel.
    EXPECT_EQ(decoded(run), (std::vector<StrokePoint>{point(0x10000, 0x20000, 5, 0x8000, 0x1000, 0x2000),
                                                      point(0x20000, 0x10000, 8, 0x4000, 0x1000, 0x2000)}));
    // Six different values show up any two fields swapped in the widening.
    int32_t six[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(widen_legacy_stroke_point(six), (StrokePoint{1, 2, 3, 4, 5, 6, 0x10000}));
}

// ---- Damaged tokens

struct DamagedCase {
    const char* name;
    // Hex text of one token. The length in its header always matches the bytes given, and what is
    // wrong is the content or the size for that kind of token. That is what lets a reader step
    // over it and find the next token.
    const char* stored;
};

// Each is followed by a stroke_end token, which must be the next token read.
const DamagedCase kDamagedCases[] = {
    {"run_count_0", "0128 0000 00000026 0000 00010000 00020000 00000005 00008000 00000000 00000000 00010000"},
    {"run_count_beyond_its_length",
     "0128 0000 00000026 0002 00010000 00020000 00000005 00008000 00000000 00000000 00010000"},
    {"run_count_short_of_its_length",
     "0128 0000 0000002C 0001 00010000 00020000 00000005 00008000 00000000 00000000 00010000 0100 0100 0101"},
    {"run_delta_width_not_its_flags",
     "0128 0001 0000002C 0002 00010000 00020000 00000005 00008000 00000000 00000000 00010000 0100 0100 0101"},
    {"run_too_short_for_its_first_point", "0128 0000 0000000A 0001"},
    {"legacy_run_count_beyond_its_length",
     "0035 0000 00000028 0003 00010000 00020000 00000005 00008000 00000000 00000000 0100 0100 0101"},
    {"pnt6_too_long",
     "0127 0000 00000028 00010000 00020000 00000005 00008000 00000000 00000000 00010000 00000000"},
    {"pnt_too_long", "0002 0000 00000024 00010000 00020000 00000005 00008000 00000000 00000000 00010000"},
    {"stroke_start_with_a_payload", "0001 0000 0000000A 0000"},
    {"stroke_end_with_a_payload", "0003 0000 0000000C 00000000"},
};

// The fixture already derives from GoogleTest's Test class, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class DamagedStrokeTokens : public StrokeTokenTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStrokeTokens, AreRefusedAndReadPastWhole)
{
    // The two texts join without a blank, which does no harm because each stored text ends on a
    // complete group of digits.
    const Bytes stream = hex((std::string(GetParam().stored) + "0003 0000 00000008").c_str());
    for (ScriptOp op : {kScriptOpPrintText, kScriptOpExecute, kScriptOpDescribe}) {
        // A new player for each operation keeps state left by one refusal from influencing the
        // next.
        ScriptPlayer player = player_in_stroke();
        recorder_test::PrintedText printed;
        ScriptToken next;
        // The single false is the refusal of the damaged token. The end token that follows is not
        // run but handed back through next, which shows that the reader stopped exactly at the
        // damaged token's end.
        EXPECT_EQ(run(stream, op, &player, &next), std::vector<bool>{false}) << op;
        EXPECT_EQ(next, (ScriptToken{3, 0, 8})) << op;
        EXPECT_EQ(printed.text(), "") << op;
    }
    // Checked after all three operations: even a run whose first point is readable must feed
    // nothing, so count, flags and length have to be compared before any point is passed on.
    EXPECT_TRUE(stroke_spy().calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Tokens, DamagedStrokeTokens, testing::ValuesIn(kDamagedCases),
                         [](const testing::TestParamInfo<DamagedCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(StrokeRecording, ATokenCutShortEndsTheHandlerWithThePointsBeforeTheCutFed)
{
    // Here the headers are consistent and the bytes run out. The first token has 8 of its 28
    // payload bytes and feeds nothing. The second has length 50 = 38 + 2 x 6 for three points but
    // lacks its last record, so the first point and one delta are fed before the failure: a run is
    // fed while it is being read.
    const struct {
        const char* stored;
        size_t fed;
    } cases[] = {
        {"0127 0000 00000024 000A8000 00140000", 0},
        {"0128 0000 00000032 0003 00010000 00020000 00000064 00008000 00001000 00000000 00010000 0001 FFFF "
         "01 FF",
         2},
    };
    for (const auto& c : cases) {
        // Both cases share one test and one spy, so the calls of the case before must go first.
        stroke_spy().calls.clear();
        ScriptPlayer player = player_in_stroke();
        EXPECT_EQ(run(hex(c.stored), kScriptOpExecute, &player), std::vector<bool>{false}) << c.stored;
        EXPECT_EQ(stroke_spy().calls.size(), c.fed) << c.stored;
    }
}

TEST_F(StrokeRecording, ARunOfOnePointReadsAsThatPoint)
{
    ScriptPlayer player = player_in_stroke();
    // The recorder writes a lone point as token 295, but a run with count 1 is valid to read: 38
    // bytes, no delta records.
    const Bytes one =
        hex("0128 0000 00000026 0001 00010000 00020000 00000005 00008000 00000000 00000000 00010000");
    EXPECT_EQ(run(one, kScriptOpExecute, &player), std::vector<bool>{true});
    ASSERT_EQ(stroke_spy().calls.size(), 1u);
    EXPECT_EQ(stroke_spy().calls[0].point, point(0x10000, 0x20000, 5, 0x8000));
}

// ---- The text form

struct PrintCase {
    const char* name;
    StrokePoint point;
    const char* line;
};

// The channels are printed in a fixed order up to the last one that differs from its default, and
// those before it are written out even at their defaults, because the parser finds them by
// position. A wheel of 0 thus brings prs, tlt and brg with it. Tilt and bearing default to 0, the
// wheel to 1.
const PrintCase kPrintCases[] = {
    {"mouse_point", point(px(1.5), px(-2.25), -1), "pnt x    1.50 y   -2.25 time -1\n"},
    {"pressure", point(px(100), px(200), 77, 0x8000), "pnt x  100.00 y  200.00 time 77 prs 0.50\n"},
    {"tilt_and_bearing_at_full_pressure", point(px(3), px(4), 5, 0x10000, 0x4000, 0xC000),
     "pnt x    3.00 y    4.00 time 5 prs 1.00 tlt 0.25 brg 0.75\n"},
    {"bearing_without_tilt", point(px(3), px(4), 5, 0x10000, 0, 0x8000),
     "pnt x    3.00 y    4.00 time 5 prs 1.00 tlt 0.00 brg 0.50\n"},
    {"wheel_at_zero", point(px(3), px(4), 5, 0x10000, 0, 0, 0),
     "pnt x    3.00 y    4.00 time 5 prs 1.00 tlt 0.00 brg 0.00 whl 0.00\n"},
    {"every_channel", point(px(-10.25), px(12345.5), 123456, 0x4000, 0x8000, 0x1000, 0x2000),
     "pnt x  -10.25 y 12345.50 time 123456 prs 0.25 tlt 0.50 brg 0.06 whl 0.12\n"},
};

class StrokePointPrint : public testing::TestWithParam<PrintCase> {};

TEST_P(StrokePointPrint, CarriesEveryChannelThatIsNotItsDefault)
{
    const PrintCase& c = GetParam();
    std::string text;
    {
        // The capture lasts for this block only, so the text is copied out before it ends.
        recorder_test::PrintedText printed;
        ASSERT_TRUE(print_stroke_point(c.point));
        text = printed.text();
    }
    EXPECT_EQ(text, c.line);
    // The line reads back as the point, to the printed precision.
    const std::string rest = text.substr(4, text.size() - 5) + "\r";
    // The text to parse has lost the leading "pnt " and the newline, and ends in the carriage
    // return the parser takes as the end of a line. The string must outlive the cursor that points
    // into it.
    const char* cursor = rest.c_str();
    StrokePoint back;
    ASSERT_TRUE(parse_stroke_point_text(&cursor, &back)) << rest;
    // Half of 0.01 is 327.68 in 16.16, so the bound comes to 327 + 1 = 328. The extra 1 is needed:
    // a wheel of 0x2000 = 8192 prints as 0.12, which reads back as 7864, exactly 328 away.
    for (auto field : {&StrokePoint::x, &StrokePoint::y, &StrokePoint::pressure, &StrokePoint::tilt,
                       &StrokePoint::bearing, &StrokePoint::wheel})
        EXPECT_LE(std::abs(back.*field - c.point.*field), 0x10000 / 200 + 1) << rest; // half the last digit
    EXPECT_EQ(back.time, c.point.time);
}

INSTANTIATE_TEST_SUITE_P(Points, StrokePointPrint, testing::ValuesIn(kPrintCases),
                         [](const testing::TestParamInfo<PrintCase>& p) {
                             return std::string(p.param.name);
                         });

struct ParseCase {
    const char* name;
    const char* rest;
    bool ok;
    // Compared only when the line is accepted; error is compared only when it is refused.
    StrokePoint point;
    int16_t error;
};

const ParseCase kParseCases[] = {
    {"position_only_takes_the_binary_defaults", " x 1.5 y 2 time 9", true, point(0x18000, 0x20000, 9), 0},
    {"pressure_clamped", " x 0 y 0 time 0 prs 1.5", true, point(0, 0, 0, 0x10000), 0},
    {"tilt_and_bearing_clamped", " x 0 y 0 time 0 prs 0.5 tlt -1 brg 2", true,
     point(0, 0, 0, 0x8000, 0, 0x10000), 0},
    {"wheel", " x 0 y 0 time 0 prs 0.5 tlt 0.25 brg 0.5 whl 0", true,
     point(0, 0, 0, 0x8000, 0x4000, 0x8000, 0), 0},
    {"coordinates_not_clamped", " x -40000 y 40000.25 time -1", true, point(INT32_MIN, INT32_MAX, -1), 0},
    {"y_missing", " x 1 time 2", false, {}, kParseWrongWord},
    {"time_missing", " x 1 y 2", false, {}, kParseWordMissing},
    {"bearing_missing", " x 1 y 2 time 3 prs 0.5 tlt 0.5", false, {}, kParseWordMissing},
    {"text_after_the_wheel",
     " x 1 y 2 time 3 prs 0.5 tlt 0.5 brg 0 whl 1 more",
     false,
     {},
     kParseTextAfterArguments},
    {"not_a_number", " x one y 2 time 3", false, {}, kParseBadNumber},
};

class StrokePointParse : public testing::TestWithParam<ParseCase> {};

TEST_P(StrokePointParse, ReadsTheLineOrSaysWhy)
{
    const ParseCase& c = GetParam();
    // The parse error is kept outside the test, so it is cleared first to make sure a reported
    // error belongs to this line, and again at the end so that it does not reach later tests.
    script_parse_clear();
    const std::string rest = std::string(c.rest) + "\r";
    const char* cursor = rest.c_str();
    // Recognisable values that a refused line must leave as they are, even when it fails after x
    // and y have been read.
    StrokePoint back = point(7, 7, 7);
    EXPECT_EQ(parse_stroke_point_text(&cursor, &back), c.ok);
    if (c.ok) {
        EXPECT_EQ(back, c.point);
    } else {
        EXPECT_EQ(script_parse_state().error, c.error);
        EXPECT_EQ(back, point(7, 7, 7));
    }
    script_parse_clear();
}

INSTANTIATE_TEST_SUITE_P(Lines, StrokePointParse, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& p) {
                             return std::string(p.param.name);
                         });

class StrokeText : public StrokeTokenTest {
  protected:
    // The tokens a text script imports as.
    Bytes import(const std::string& text)
    {
        const std::string path = dir_ / "stroke.txt";
        // These checks are EXPECT because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns Bytes.
        EXPECT_TRUE(write_file_bytes(path, text));
        recorder_test::ByteSink sink;
        Session* s = session_open(kSessionNetworkStream, 0, 0, nullptr);
        // The session writes to a sink local to this function, so it has to be freed before the
        // function returns.
        s->stream = &sink;
        EXPECT_TRUE(session_import_text(s, path.c_str()));
        session_free(s);
        return sink.got;
    }
};

TEST_F(StrokeText, LinesBecomeRunsOfPnt6AndTheStrokeTokensPrintBack)
{
    const std::string text = "stroke_start\n"
                             "pnt x   10.00 y   20.00 time 100\n"
                             "pnt6 x   11.00 y   21.00 time 108 prs 0.50\n"
                             "pnt x   12.00 y   22.00 time 116 prs 0.50 tlt 0.25 brg 0.75\n"
                             "stroke_end\n"
                             "stroke_start\n"
                             "pnt x    1.00 y    2.00 time -1\n"
                             "stroke_end\n";
    const Bytes tokens = import(text);
    const std::vector<StoredToken> split = split_tokens(tokens);
    ASSERT_EQ(split.size(), 6u);
    EXPECT_EQ(split[0].header, (ScriptToken{1, 0, 8}));
    // The third line alone has tilt and bearing, yet the flags cover the run, so both records grow
    // to 6 + 2 + 2 = 10 bytes and the length is 58. The second point then stores zeros for them,
    // which the printing leaves out again.
    EXPECT_EQ(split[1].header, (ScriptToken{296, kStrokeRunTilt | kStrokeRunBearing, 38 + 2 * 10}));
    EXPECT_EQ(split[2].header, (ScriptToken{3, 0, 8}));
    EXPECT_EQ(split[4].header, (ScriptToken{295, 0, 36}));
    // The text matches except for pnt6, which is accepted on input and printed as pnt. Whole-pixel
    // positions lose nothing in the packing.
    EXPECT_EQ(print_tokens(tokens), "stroke_start\n"
                                    "pnt x   10.00 y   20.00 time 100\n"
                                    "pnt x   11.00 y   21.00 time 108 prs 0.50\n"
                                    "pnt x   12.00 y   22.00 time 116 prs 0.50 tlt 0.25 brg 0.75\n"
                                    "stroke_end\n"
                                    "stroke_start\n"
                                    "pnt x    1.00 y    2.00 time -1\n"
                                    "stroke_end\n");
}

TEST_F(StrokeText, ARecordedStrokeExportsAndImportsAsTheSameTokens)
{
    // A pen stroke with tilt, a turning bearing and full-pressure points: the
    // channels the first text form dropped come back, and so does the wheel.
    std::vector<StrokePoint> points = pen_stroke(45);
    // These three edits use values that two decimals print exactly: 1.00 and 0.00. The comparison
    // of bytes below depends on that, since a value needing more digits, such as 1/256, would
    // print rounded and import differently.
    points[3].pressure = 0x10000;
    // One wheel value off its default gives the whole run a wheel word, so its neighbours must
    // return to 1.0 through FFFF.
    points[7].wheel = 0;
    points[8].tilt = 0;
    record_stroke(points);
    const Bytes recorded = recorded_.got;
    const std::string text = print_tokens(recorded);
    EXPECT_EQ(import(text), recorded);
    // A second trip through import and print shows that the text form is stable as well.
    EXPECT_EQ(print_tokens(import(text)), text);
    // Every decoded point sits within 1/256 pixel of the pen's.
    std::vector<StrokePoint> back;
    // The start and end tokens must decode to no points, or the count below would not match.
    for (const StoredToken& token : split_tokens(recorded))
        for (const StrokePoint& p : decoded(token))
            back.push_back(p);
    ASSERT_EQ(back.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_LT(std::abs(back[i].x - points[i].x), 256) << i;
        EXPECT_EQ(back[i].tilt, points[i].tilt) << i;
        EXPECT_EQ(back[i].wheel, points[i].wheel) << i;
    }
}

} // namespace
