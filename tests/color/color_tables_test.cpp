// The colour correction tables and the curves editor's arithmetic: the
// identity and its flag, the row lookups (the widened tables against the
// byte tables), composition, the four ways of shaping a curve, and the
// automatic black and white points.
#include "color/color_tables.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "color/color_tables_curves.h"
#include "color/color_tables_lookup.h"
#include "platform/okt_fixmath.h"

namespace {

// The tables are one global block shared by all tests, so they are set to the identity before and
// after each. The curve channels belong to the fixture and start as straight lines.
class ColorTables : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(alloc_color_tables());
        identity_color_tables();
        for (CurveChannel& channel : channels_)
            reset_curve_channel(&channel);
    }
    void TearDown() override { identity_color_tables(); }
    // Refers to the global block itself, so a write through it changes what the lookups read. It
    // does not touch the identity flag. It is valid only after alloc_color_tables() has succeeded.
    ColorCorrectionTables& tables() { return *color_correction_tables(); }

    // Indexed by kCurveMaster, kCurveRed and the like; compose_curve_tables() takes the whole
    // array.
    CurveChannel channels_[kCurveChannels];
};

// Looks at the rounded levels only. The finer `values` may be slightly off the line and still
// pass.
bool levels_are_identity(const CurveChannel& channel)
{
    for (int i = 0; i < 256; ++i)
        if (channel.levels[i] != i)
            return false;
    return true;
}

TEST_F(ColorTables, IdentityFillsAllFourTablesAndSetsTheFlag)
{
    // Filling with 7 makes every entry but number 7 wrong, so an entry that is skipped shows. The
    // flag has to be cleared by hand, since a direct write to memory cannot update it.
    std::memset(&tables(), 7, sizeof(ColorCorrectionTables));
    clear_color_tables_identity();
    EXPECT_FALSE(color_tables_identity());
    identity_color_tables();
    EXPECT_TRUE(color_tables_identity());
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(tables().red[i], i);
        EXPECT_EQ(tables().green[i], i);
        EXPECT_EQ(tables().blue[i], i);
        EXPECT_EQ(tables().alpha[i], i);
    }
    tables().green[9] = 10;
    // The flag is worked out again from the contents; one entry off in one table is enough to
    // clear it.
    update_color_tables_identity();
    EXPECT_FALSE(color_tables_identity());
    EXPECT_TRUE(alloc_color_tables()) << "a second call keeps the block";
}

// The colour bytes go through their tables; the top byte is the
// destination's. The alpha lookup is the other way round.
TEST_F(ColorTables, RowLookupsChangeOnlyTheirBytes)
{
    // Four different tables, so that a byte sent through the wrong one gives a wrong result.
    for (int i = 0; i < 256; ++i) {
        tables().red[i] = uint8_t(255 - i);
        tables().green[i] = uint8_t(i / 2);
        tables().blue[i] = uint8_t(i ^ 0x0F);
        tables().alpha[i] = uint8_t(i + 1);
    }
    const uint32_t src[2] = {0x11223344, 0xFF00FF80};
    uint32_t dst[2] = {0xAB000000, 0x12FFFFFF};
    apply_color_tables_rgb(src, dst, 2);
    // Traced for 0x11223344: red 0x22 gives 255 - 34 = 0xDD, green 0x33 gives 51 / 2 = 25 = 0x19,
    // blue 0x44 ^ 0x0F = 0x4B. The top byte 0xAB comes from the destination, not the source's
    // 0x11.
    EXPECT_EQ(dst[0], 0xABDD194Bu);
    EXPECT_EQ(dst[1], 0x12FF7F8Fu);
    // Source and destination may be the same row; the top byte kept is then the pixel's own.
    uint32_t in_place[1] = {0x11223344};
    apply_color_tables_rgb(in_place, in_place, 1);
    EXPECT_EQ(in_place[0], 0x11DD194Bu);
    uint32_t alpha[2] = {0x00123456, 0x00ABCDEF};
    const uint32_t tops[2] = {0x7F000000, 0xFFFFFFFF};
    apply_color_table_alpha(tops, alpha, 2);
    // The top byte 0x7F of `tops` goes through the alpha table to 0x80 and replaces the top byte
    // here, while the colour bytes 0x123456 stay.
    EXPECT_EQ(alpha[0], 0x80123456u);
    EXPECT_EQ(alpha[1], 0x00ABCDEFu) << "255 + 1 wraps in a byte table";
}

// The widened tables of the engine's rows give what the byte tables give,
// and write nothing past the count.
TEST_F(ColorTables, TheWidenedLookupMatchesTheByteTables)
{
    // The products wrap at 256, so neighbouring entries jump and an index that is off by one
    // shows.
    for (int i = 0; i < 256; ++i) {
        tables().red[i] = uint8_t(i * 7 + 3);
        tables().green[i] = uint8_t(i * 13 + 1);
        tables().blue[i] = uint8_t(255 - i * 3);
        tables().alpha[i] = uint8_t(i ^ 0x5A);
    }
    ColorTablesLookup lookup;
    // Prepared after the tables are filled, because the lookup is built from their contents; one
    // lookup then serves all the counts.
    prepare_color_tables_lookup(tables(), &lookup);
    for (int count : {0, 1, 7, 8, 9, 250}) {
        // One element more than the count: it is never to be written and shows an overrun. It also
        // keeps data() usable when the count is 0.
        std::vector<uint32_t> src(size_t(count) + 1), fast(src.size()), reference(src.size());
        for (size_t i = 0; i < src.size(); ++i) {
            // The multiplication wraps without harm in unsigned arithmetic and spreads the index
            // over all four bytes, so every table is read at many places.
            src[i] = uint32_t(i) * 0x9E3779B1u;
            // Both rows start alike, because the top bytes come from the destination and would
            // otherwise differ from the start.
            fast[i] = reference[i] = uint32_t(i) * 0x01000193u;
        }
        color_tables_lookup_rgb(lookup, src.data(), fast.data(), count);
        apply_color_tables_rgb_scalar(tables(), src.data(), reference.data(), count);
        EXPECT_EQ(fast, reference) << count;
        // The extra element must still hold its starting value. Comparing the two rows alone would
        // miss an overrun that both functions share.
        EXPECT_EQ(fast[size_t(count)], uint32_t(count) * 0x01000193u) << "nothing past the count";
        // Runs on the rows as the colour pass left them, so the colour bytes are checked a second
        // time for being left alone.
        color_tables_lookup_alpha(lookup, src.data(), fast.data(), count);
        // This one takes no tables argument and reads the global block, the same one that the
        // lookup was prepared from.
        apply_color_table_alpha(src.data(), reference.data(), count);
        EXPECT_EQ(fast, reference) << count;
    }
}

TEST_F(ColorTables, AResetChannelIsTheLineAndNeutral)
{
    CurveChannel channel;
    // One field of each kind is spoiled, so a reset that skips one is noticed.
    channel.brightness = 3;
    channel.points[2] = 40;
    channel.levels[5] = 99;
    reset_curve_channel(&channel);
    EXPECT_EQ(channel.brightness, 50);
    EXPECT_EQ(channel.contrast, 50);
    for (int16_t p : channel.points)
        EXPECT_EQ(p, 0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(channel.levels[i], i);
        // `values` holds the level as a 16.16 fraction of 255, so 255 becomes exactly 1.0, or
        // 0x10000.
        EXPECT_EQ(channel.values[i], OktFixRatio(int16_t(i), 255));
    }
    EXPECT_EQ(channel.values[255], 0x10000);
}

// The master acts after each colour curve; the alpha table is the master alone.
TEST_F(ColorTables, CompositionPutsTheMasterAfterEachColourCurve)
{
    // Inverting and halving give different results in the two orders, which is what lets the test
    // tell them apart.
    for (int i = 0; i < 256; ++i) {
        channels_[kCurveMaster].levels[i] = int16_t(255 - i);
        channels_[kCurveRed].levels[i] = int16_t(i / 2);
    }
    compose_curve_tables(channels_, 0, 255);
    for (int i = 0; i < 256; ++i) {
        // For i = 100 red gives 50 and the master 255 - 50 = 205. The other way round it would be
        // 155 / 2 = 77.
        EXPECT_EQ(tables().red[i], 255 - i / 2) << i;
        // Green and blue still have straight curves, so only the master shows in them.
        EXPECT_EQ(tables().green[i], 255 - i) << i;
        EXPECT_EQ(tables().blue[i], 255 - i) << i;
        EXPECT_EQ(tables().alpha[i], 255 - i) << i;
    }
    EXPECT_FALSE(check_tables_identity(channels_));
    EXPECT_FALSE(color_tables_identity());
    // A partial range leaves the rest.
    for (CurveChannel& channel : channels_)
        reset_curve_channel(&channel);
    // Both ends of the range count. Entry 20 lies just past it and keeps 255 - 20 = 235 from the
    // composition before.
    compose_curve_tables(channels_, 10, 19);
    EXPECT_EQ(tables().alpha[10], 10);
    EXPECT_EQ(tables().alpha[20], 235);
    // The identity is checked only after all 256 entries are composed again; until then most still
    // hold the inverted master.
    compose_curve_tables(channels_, 0, 255);
    EXPECT_TRUE(check_tables_identity(channels_));
    EXPECT_TRUE(color_tables_identity());
}

// One setting of the two sliders and six samples of its curve. `value` is the 16.16 result and
// `level` the same rounded to 0..255: 16393 x 255 / 65536 = 63.8, which gives 64.
struct ToneCase {
    const char* name;
    int16_t brightness, contrast;
    struct Point {
        int i;
        int16_t level;
        int32_t value;
    } points[6];
};

class ToneCurve : public ColorTables, public testing::WithParamInterface<ToneCase> {};

TEST_P(ToneCurve, LevelsAndValuesFollowTheGammaAndTheSCurve)
{
    const ToneCase& c = GetParam();
    CurveChannel channel;
    // Everything but the two settings starts neutral, so the samples depend on nothing else.
    reset_curve_channel(&channel);
    channel.brightness = c.brightness;
    channel.contrast = c.contrast;
    curve_from_brightness_contrast(&channel);
    for (const ToneCase::Point& p : c.points) {
        EXPECT_EQ(channel.levels[p.i], p.level) << p.i;
        EXPECT_EQ(channel.values[p.i], p.value) << p.i;
    }
    // The ends are fixed whatever the settings. In "DarkerFlatter" entry 254 is only 201, yet
    // entry 255 is still 255.
    EXPECT_EQ(channel.levels[0], 0);
    EXPECT_EQ(channel.levels[255], 255);
}

// Brightness 100 is the gamma x^(e^-1.386), about x^0.25; contrast 100
// steepens the middle, 0 and 0 flatten it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToneCurve,
    testing::Values(
        ToneCase{"Brighter",
                 100,
                 50,
                 {{1, 64, 16393},
                  {16, 128, 32793},
                  {64, 180, 46382},
                  {128, 215, 55160},
                  {192, 238, 61047},
                  {254, 255, 65472}}},
        ToneCase{
            "Steeper",
            50,
            100,
            {{1, 0, 0}, {16, 0, 8}, {64, 8, 2082}, {127, 126, 32257}, {128, 129, 33279}, {192, 247, 63581}}},
        ToneCase{"DarkerFlatter",
                 0,
                 0,
                 {{1, 1, 153},
                  {16, 10, 2445},
                  {64, 38, 9781},
                  {127, 76, 19409},
                  {192, 114, 29342},
                  {254, 201, 51770}}}),
    [](const testing::TestParamInfo<ToneCase>& param) { return std::string(param.param.name); });

TEST_F(ColorTables, NeutralToneIsExactlyTheIdentity)
{
    CurveChannel channel;
    reset_curve_channel(&channel);
    // Spoils one level first: neutral settings must still write the whole line, not return early
    // and leave the old curve.
    channel.levels[40] = 3;
    curve_from_brightness_contrast(&channel);
    EXPECT_TRUE(levels_are_identity(channel));
    channels_[kCurveGreen] = channel;
    // Carries the curve on into the tables, where a single level off would make the identity check
    // fail.
    compose_curve_tables(channels_, 0, 255);
    EXPECT_TRUE(check_tables_identity(channels_));
}

// The points are offsets from the straight line, in hundredths of the full height, at five evenly
// spaced columns. All zeros therefore mean the line itself.
TEST_F(ColorTables, SplineThroughThePoints)
{
    CurveChannel channel;
    reset_curve_channel(&channel);
    curve_from_points(&channel);
    EXPECT_TRUE(levels_are_identity(channel)) << "all points 0: the line";

    // At a quarter of the width the line is at 0.25; the offset 50 lifts it to 0.75, as an
    // inverted curve needs. All five points lie on one straight line, so the spline has no bends.
    const int16_t inverted[kCurvePoints] = {100, 50, 0, -50, -100};
    std::copy(std::begin(inverted), std::end(inverted), channel.points);
    curve_from_points(&channel);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(channel.levels[i], 255 - i) << i;
        // Rounded by adding one half and cutting off the fraction. The arithmetic must be the same
        // as the code's, because the values are compared exactly.
        EXPECT_EQ(channel.values[i], int32_t(std::trunc((1.0 - i / 255.0) * 65536.0 + 0.5))) << i;
    }

    // An uneven set, checked against a separate solve of the natural spline.
    const int16_t uneven[kCurvePoints] = {0, 40, 0, -20, 0};
    std::copy(std::begin(uneven), std::end(uneven), channel.points);
    curve_from_points(&channel);
    const struct {
        int i;
        int16_t level;
        int32_t value;
    } expected[] = {{32, 104, 26832},  {64, 166, 42651},  {100, 155, 39942},
                    {128, 127, 32666}, {192, 141, 36273}, {230, 203, 52262}};
    for (const auto& e : expected) {
        EXPECT_EQ(channel.levels[e.i], e.level) << e.i;
        EXPECT_EQ(channel.values[e.i], e.value) << e.i;
    }

    // Points past the square are held to 0..1.
    const int16_t high[kCurvePoints] = {100, 100, 100, 100, 100};
    // An offset of 100 everywhere lifts the line to run from 1.0 to 2.0, so every column ends at
    // the limit.
    std::copy(std::begin(high), std::end(high), channel.points);
    curve_from_points(&channel);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(channel.levels[i], 255) << i;
}

// The change fades to nothing at the width: width 1 moves the column alone,
// width 256 every column but those 256 away.
TEST_F(ColorTables, SmoothDragFadesOverTheWidth)
{
    // `first_moved` and `last_moved` are the columns nearer to x0 than the width, cut to 0..255:
    // for x0 = 50 and width 10 these are 41 to 59.
    struct Case {
        int x0, width, target;
        int first_moved, last_moved;
    };
    const Case cases[] = {
        {100, 1, 200, 100, 100}, {128, 256, 255, 0, 255}, {0, 256, 255, 0, 255}, {50, 10, 0, 41, 59}};
    for (const Case& c : cases) {
        CurveChannel channel;
        reset_curve_channel(&channel);
        CurveDrag drag;
        // Must come before the drag: it notes the column and its level, from which the size of the
        // change is taken.
        curve_drag_begin(channel, c.x0, &drag);
        EXPECT_EQ(drag.l0, c.x0);
        curve_smooth_drag(&channel, drag, c.target, c.width);
        EXPECT_EQ(channel.levels[c.x0], c.target) << c.x0;
        for (int i = 0; i < 256; ++i) {
            // Compares `values`, not levels, because the outermost changes are too small for a
            // level. With x0 = 0 and width 256, column 255 has a weight of about 3 / 65536, which
            // moves the value by some 3 units.
            const bool moved = channel.values[i] != OktFixRatio(int16_t(i), 255);
            EXPECT_EQ(moved, i >= c.first_moved && i <= c.last_moved)
                << c.x0 << " w" << c.width << " at " << i;
        }
    }
    // Weight 2t^3 - 3t^2 + 1 at t = 1/2 is 1/2: half the delta.
    CurveChannel channel;
    reset_curve_channel(&channel);
    CurveDrag drag;
    curve_drag_begin(channel, 100, &drag);
    curve_smooth_drag(&channel, drag, 200, 20);
    // The target 200 less the starting level 100, as a fraction of 255. Column 110 is 10 of 20
    // columns away, so t is 1/2.
    const OktFixed delta = OktFixRatio(100, 255);
    EXPECT_EQ(channel.values[110], OktFixRatio(110, 255) + int32_t(std::trunc(delta * 0.5 + 0.5)));
    // Dragging past the top leaves values above 1 and levels at 255.
    curve_drag_begin(channel, 250, &drag);
    curve_smooth_drag(&channel, drag, 400, 5);
    // 400 / 255 is about 1.57. Only the levels are held to 0..255; the values keep the overshoot,
    // so do not take them to lie within 0..1.
    EXPECT_GT(channel.values[250], 0x10000);
    EXPECT_EQ(channel.levels[250], 255);
    curve_smooth_drag(&channel, drag, -200, 5);
    EXPECT_LT(channel.values[250], 0);
    EXPECT_EQ(channel.levels[250], 0);
}

// Both drawing functions write the level and its 16.16 value together, and their result tells
// whether anything was changed.
TEST_F(ColorTables, FreehandLevelsAndSegments)
{
    CurveChannel channel;
    reset_curve_channel(&channel);
    EXPECT_TRUE(curve_set_level(&channel, 10, 200));
    EXPECT_EQ(channel.levels[10], 200);
    EXPECT_EQ(channel.values[10], OktFixRatio(200, 255));
    EXPECT_FALSE(curve_set_level(&channel, 10, 200)) << "the same level again";

    // A copy of the whole channel, so that the comparison covers the values and settings as well
    // as the levels.
    CurveChannel before = channel;
    EXPECT_FALSE(curve_draw_segment(&channel, 30, 0, 30, 255)) << "one column";
    EXPECT_EQ(std::memcmp(&before, &channel, sizeof channel), 0);

    // Right to left is the same segment; every column from one end to the other.
    EXPECT_TRUE(curve_draw_segment(&channel, 100, 0, 0, 100));
    for (int x = 0; x <= 100; ++x)
        EXPECT_EQ(channel.levels[x], 100 - x) << x;
    // The value comes from a fixed-point division of the level by 255, so it matches the level
    // drawn at the left end.
    EXPECT_EQ(channel.values[0], OktFixDiv(100 << 16, 255 << 16));
    // The segment ends at column 100 and its neighbour keeps the straight line.
    EXPECT_EQ(channel.levels[101], 101);

    EXPECT_TRUE(curve_draw_segment(&channel, 0, 0, 255, 255));
    EXPECT_TRUE(levels_are_identity(channel));
}

// 200 pixels of red 100: e = 1, both red points at 100, and the red curve
// jumps from 0 to 255 there. Green and blue stay at 0 and 255.
TEST_F(ColorTables, AutoPointsFromAHistogram)
{
    uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
    red[100] = 200;
    green[0] = 100;
    green[255] = 100;
    blue[0] = 100;
    blue[255] = 100;
    BlackWhitePoints points;
    ASSERT_TRUE(black_white_points_from_histograms(red, green, blue, 200, &points));
    // The points are packed as 0xRRGGBB: red is 100 = 0x64 in both, while green and blue are 0 in
    // the black point and 255 in the white one.
    EXPECT_EQ(points.black, 0x640000u);
    EXPECT_EQ(points.white, 0x64FFFFu);
    apply_black_white_points(channels_, points);
    // With both points on one column there is no slope to work out. Column 100 itself belongs to
    // the white side.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(channels_[kCurveRed].levels[i], i < 100 ? 0 : 255) << i;
    EXPECT_TRUE(levels_are_identity(channels_[kCurveGreen]));
    EXPECT_TRUE(levels_are_identity(channels_[kCurveMaster]));
    // Applying the points also composes the tables, with no separate call to
    // compose_curve_tables().
    EXPECT_EQ(tables().red[99], 0);
    EXPECT_EQ(tables().red[100], 255);
    EXPECT_FALSE(color_tables_identity());

    // The tails: with 1,000 pixels e = 5; four pixels above 250 do not hold
    // the white point, five do.
    uint32_t spread[256] = {};
    // The counts add up to the 1,000 pixels passed in. From the top, the 4 pixels at 251 fall
    // short of 5, so the white point goes on down to 128; from the bottom, the 5 at level 3 are
    // enough.
    spread[128] = 991;
    spread[251] = 4;
    spread[3] = 5;
    ASSERT_TRUE(black_white_points_from_histograms(spread, spread, spread, 1000, &points));
    // The mask picks the blue byte. All three channels were given the same histogram, so one of
    // them will do.
    EXPECT_EQ(points.white & 0xFF, 128u);
    EXPECT_EQ(points.black & 0xFF, 3u);

    // Under 200 pixels no point moves.
    BlackWhitePoints kept{0x010203, 0xFAFBFC};
    red[100] = 199;
    // False means that the caller's points are untouched, not set to defaults.
    EXPECT_FALSE(black_white_points_from_histograms(red, red, red, 199, &kept));
    EXPECT_EQ(kept.black, 0x010203u);
    EXPECT_EQ(kept.white, 0xFAFBFCu);
}

TEST(ColorTablesText, OneKeywordLineAndEightHexLinesATable)
{
    ColorCorrectionTables tables;
    for (int i = 0; i < 256; ++i) {
        tables.red[i] = uint8_t(i);
        tables.green[i] = uint8_t(255 - i);
        tables.blue[i] = 0xAB;
        tables.alpha[i] = uint8_t(i * 3);
    }
    const std::string text = correct_colors_text(tables);
    ASSERT_EQ(text.substr(0, 15), "correct_colors\n");
    size_t lines = 0;
    for (size_t at = 15; at < text.size(); ++lines) {
        // The keyword line ends in a newline but the hex lines in a carriage return, so the search
        // has to be for the latter.
        const size_t end = text.find('\r', at);
        // Has to stop the test: without an end the next position would be useless and the loop
        // could go wrong.
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(at, end - at);
        // A prefix of 12 characters and 64 digits for 32 bytes.
        EXPECT_EQ(line.size(), 12u + 64u);
        EXPECT_EQ(line.substr(0, 12), "  hex_data  ");
        at = end + 1;
    }
    // 1,024 bytes at 32 a line, so eight lines for each of the four tables.
    EXPECT_EQ(lines, 32u);
    EXPECT_NE(text.find("  hex_data  000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r"),
              std::string::npos);
    // Green is inverted, so its first line starts 255, 254, 253, 252. The return in front of it
    // ends the last line of red.
    EXPECT_NE(text.find("\r  hex_data  FFFEFDFC"), std::string::npos);
}

} // namespace
