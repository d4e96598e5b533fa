// The current gradation: its colours by order, its ramp, its geometry over a
// fill, the stored record and its script commands.
#include "materials/gradation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color/current_colors.h"
#include "materials/angle_tables.h"
#include "materials/gradation_commands.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"
#include "tests/raster/tile_store_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/fixed_math.h"

namespace gradation_test {

using namespace recorder_test;

// A record in machine order of `colors` evenly spaced.
OktHandle even_record(const std::vector<uint32_t>& colors, int16_t type = kGradationLinear, int16_t order = 0,
                      int32_t spirality = 0x10000)
{
    // The record is one block: a 32-byte head, then four bytes per colour, so two colours take 40
    // bytes. Head fields not passed in keep the defaults of GradationHead.
    OktHandle h = OktNewHandleClear(int32_t(kGradationHeadSize + 4 * colors.size()));
    GradationHead head;
    head.type = type;
    head.count = int16_t(colors.size());
    head.order = order;
    head.spirality = spirality;
    std::memcpy(*h, &head, sizeof head);
    std::memcpy(*h + kGradationHeadSize, colors.data(), 4 * colors.size());
    return h;
}

// 4,097 colours whose values are their own positions: the ramp entry of any
// pixel is then its colour.
std::vector<uint32_t> index_colors()
{
    // 4,096 steps need 4,097 points. A 16.16 position then gives its entry by a shift of four:
    // 0x8000 is 2048 and 0x10000 is 4096.
    std::vector<uint32_t> colors(4097);
    for (uint32_t i = 0; i < colors.size(); ++i)
        colors[i] = i;
    return colors;
}

void choose(OktHandle record)
{
    // A length byte comes before the text. The hex escape ends at T only because T is no hex
    // digit; a name starting with A to F would be read into the length.
    const uint8_t name[] = "\x04Test";
    // A failed ASSERT returns from this helper alone, so the calling test carries on with whatever
    // gradation was current before.
    ASSERT_TRUE(choose_gradation(record, name));
}

std::vector<uint32_t> row_of(int16_t column, int16_t row, int16_t count)
{
    // The filler lies far above 4096, the largest index colour, so a pixel the renderer leaves
    // unwritten cannot pass for a ramp entry.
    std::vector<uint32_t> out(size_t(count), 0xDEADBEEF);
    render_gradation_row(column, row, count, out.data());
    return out;
}

// The gradation, its angle and the fill area are globals that outlive a test. SetUp resets the
// angle and the area, which also drops the pointer to a local mask left by the bucket test. The
// chosen gradation is not reset, so each test that draws chooses its own.
class Gradation : public testing::Test {
  protected:
    void SetUp() override
    {
        secondary_slot = ColorSlot{0x0000FF00, 0x00FFFFFF};
        init_color_slots();
        set_current_gradation_angle(0);
        gradation_fill_area() = GradationFillArea{};
    }
};

TEST_F(Gradation, OrdersMapPositionsAlongTheColours)
{
    choose(even_record({0x000000, 0xFFFFFF}, kGradationLinear, 1));
    const uint32_t middle = mix_colors_dithered(0x000000, 0xFFFFFF, 0x8000);
    EXPECT_EQ(gradation_color_at(0x4000), middle); // there and back: 0.25 -> 0.5
    EXPECT_EQ(gradation_color_at(0xC000), middle); // 0.75 -> 0.5
    EXPECT_EQ(gradation_color_at(0x10000), 0x000000u);
    struct Case {
        int16_t order;
        int32_t t;
        uint32_t color;
    };
    // Orders 3 to 5 are expected to mirror 0 to 2 by subtracting from 0xFFFF, not 0x10000. Order 3
    // at 0x10000 therefore lands on -1 and must clamp to the first colour, and order 4 at 0x4000
    // doubles to 0x8000 and gives 0x7FFF. Order 2 runs twice, so 0.75 becomes 1.5 and then 0.5.
    // The unknown order 9 acts as order 0.
    const Case cases[] = {
        {0, 0, 0x000000},
        {0, 0x10000, 0xFFFFFF},
        {2, 0xC000, middle},
        {3, 0, mix_colors_dithered(0x000000, 0xFFFFFF, 0xFFFF)},
        {3, 0x10000, 0x000000}, // just below 0: the first colour
        {4, 0x4000, mix_colors_dithered(0x000000, 0xFFFFFF, 0x7FFF)},
        {5, 0, mix_colors_dithered(0x000000, 0xFFFFFF, 0xFFFF)},
        {9, 0x10000, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        store_gradation_order(c.order);
        EXPECT_EQ(gradation_color_at(c.t), c.color) << c.order << " " << c.t;
    }
}

TEST_F(Gradation, TheRampHoldsEveryPositionAndRepeatsTheEnd)
{
    choose(even_record(index_colors()));
    ASSERT_TRUE(build_gradation_ramp());
    const uint32_t* ramp = gradation_ramp();
    for (int i : {0, 1, 2048, 4095, 4096})
        EXPECT_EQ(ramp[i], uint32_t(i)) << i;
    // The ramp has 8,192 entries although positions end at 4096; the upper part repeats the end
    // colour, so an index beyond the end still reads a valid entry.
    for (int i : {4097, 6000, 8191})
        EXPECT_EQ(ramp[i], 4096u) << i;
}

// The flag that enables Save Grad: set by choosing a gradation and by
// moving its angle, cleared once its ramp is rebuilt.
TEST_F(Gradation, TheFlagIsSetByChoosingAndMovingAndClearedByARebuild)
{
    choose(even_record(index_colors()));
    EXPECT_TRUE(gradation_flag());
    ASSERT_TRUE(build_gradation_ramp());
    EXPECT_FALSE(gradation_flag());
    set_current_gradation_angle(current_gradation_angle() + 0x10000);
    EXPECT_TRUE(gradation_flag());
    mark_gradation_ramp_changed();
    ASSERT_TRUE(build_gradation_ramp());
    EXPECT_FALSE(gradation_flag());
}

TEST_F(Gradation, TheTwoPointRampFollowsTheCurrentColours)
{
    make_two_color_gradation();
    ASSERT_NE(current_gradation_head(), nullptr);
    EXPECT_EQ(current_gradation_head()->count, kTwoPointCount);
    ASSERT_TRUE(build_gradation_ramp());
    EXPECT_EQ(gradation_ramp()[0], 0x00FFFFFFu); // the secondary colour first
    EXPECT_EQ(gradation_ramp()[4096], 0x00000000u);
    // No new choice and no explicit mark come between the colour change and the build: setting the
    // current colour must be enough to renew a two-point ramp.
    set_current_color(0x00FF0000, kColorDrawNow);
    ASSERT_TRUE(build_gradation_ramp());
    EXPECT_EQ(gradation_ramp()[4096], 0x00FF0000u);
    // The colours are also read from the record itself, to show that the new colour reaches it and
    // not just the ramp.
    const uint32_t* colors = gradation_colors(reinterpret_cast<const uint8_t*>(current_gradation_head()));
    EXPECT_EQ(colors[0], 0x00FFFFFFu);
    EXPECT_EQ(colors[1], 0x00FF0000u);
}

TEST_F(Gradation, LinearRunsFromTheLeftEdgeToTheRightEdge)
{
    choose(even_record(index_colors()));
    // The rectangle is top, left, bottom, right: rows 10 to 30 and columns 20 to 120. Column 70 is
    // 50 of 100 columns along, hence entry 2048.
    gradation_fill_area().rect = {10, 20, 30, 120};
    setup_gradation_geometry();
    const std::vector<uint32_t> row = row_of(20, 15, 101);
    EXPECT_EQ(row[0], 0u);
    EXPECT_EQ(row[50], 2048u);
    EXPECT_EQ(row[100], 4096u);
    // Rotated a quarter turn it runs from the bottom edge up.
    set_current_gradation_angle(102944);
    // Angles are 16.16 radians, and 102944 is pi/2 times 65536, rounded. The geometry is set up
    // again after every change of angle or rectangle, before the next row is drawn. The run is now
    // 20 rows high, so row 20 is its middle.
    setup_gradation_geometry();
    EXPECT_EQ(row_of(20, 30, 1)[0], 0u);
    EXPECT_EQ(row_of(20, 20, 1)[0], 2048u);
    EXPECT_EQ(row_of(20, 10, 1)[0], 4096u);
    set_current_gradation_angle(0);
    setup_gradation_geometry();
    EXPECT_EQ(row_of(10, 15, 1)[0], 4096u); // left of the start: the end colour's entries
    EXPECT_EQ(row_of(130, 15, 1)[0], 4096u);
    // A rectangle of no width gives one colour.
    gradation_fill_area().rect = {10, 20, 30, 20};
    setup_gradation_geometry();
    // Left and right are both 20, so there is no length to divide by; the whole row takes the
    // first entry, even past the edge.
    EXPECT_EQ(row_of(20, 15, 3), (std::vector<uint32_t>{0, 0, 0}));
}

TEST_F(Gradation, RadialReachesTheEndAtTheFarthestPointAndStaysThere)
{
    choose(even_record(index_colors(), kGradationRadial));
    gradation_fill_area().rect = {0, 0, 100, 100};
    gradation_fill_area().centre = {50, 50};
    setup_gradation_geometry();
    EXPECT_EQ(row_of(50, 50, 1)[0], 0u);
    EXPECT_EQ(row_of(0, 0, 1)[0], 4096u);
    EXPECT_EQ(row_of(-20, -20, 1)[0], 4096u);
    // The end of the ramp belongs to the corner, about 70.71 from the centre. The middle of the
    // right edge is 50 away, so it falls near entry 2896; the tolerance covers the fixed-point
    // lengths.
    EXPECT_NEAR(double(row_of(100, 50, 1)[0]), 4096 / std::sqrt(2.0), 3.0);
    // Every pixel of a row takes the entry of the fixed-point quotient.
    const std::vector<uint32_t> row = row_of(-30, 17, 160);
    for (int i = 0; i < 160; ++i) {
        // The row starts at column -30 and the centre is at 50, so dx is i - 80 and dy is -33. At
        // i = 80 the distance 33 over 70.71 gives an entry near 1911; at i = 0 the distance is
        // about 86.5, and the quotient is held at 0x10000, entry 4096.
        const int32_t r = OktFixDiv(table_vector_length(int16_t(i - 80), int16_t(17 - 50)),
                                    table_vector_length(50, 50) > 0 ? fixed_hypot(50 << 16, 50 << 16) : 1);
        ASSERT_EQ(row[size_t(i)], uint32_t(std::min(r, 0x10000) >> 4)) << i;
    }
}

TEST_F(Gradation, AngularStartsToTheRightAndTurnsDownward)
{
    choose(even_record(index_colors(), kGradationAngular));
    gradation_fill_area().rect = {0, 0, 100, 100};
    gradation_fill_area().centre = {50, 50};
    setup_gradation_geometry();
    EXPECT_EQ(row_of(60, 50, 1)[0], 0u);    // right of the centre
    EXPECT_EQ(row_of(50, 60, 1)[0], 1024u); // below it
    EXPECT_EQ(row_of(40, 50, 1)[0], 2048u);
    // A spiral without spirality is the angular gradation.
    const std::vector<uint32_t> angular = row_of(0, 30, 100);
    choose(even_record(index_colors(), kGradationSpiral, 0, 0));
    EXPECT_EQ(current_gradation_spirality(), 0x10000); // chosen with 0: 1.0
    // Choosing turns a stored spirality of 0 into 1.0, so zero can only be set after the choice,
    // and the geometry must follow it.
    set_current_gradation_spirality(0);
    setup_gradation_geometry();
    EXPECT_EQ(row_of(0, 30, 100), angular);
}

TEST_F(Gradation, BucketRunsSetTheLinearRange)
{
    choose(even_record(index_colors()));
    // Set bits only in columns 10..19 of a 40-wide rectangle.
    std::vector<uint8_t> mask(5 * 3, 0);
    // Bits run from the high end of each byte: column 10 is bit 0x20 of byte 1. The range must
    // span the set bits, from column 10 to one past column 19, and not the 40 columns of the
    // rectangle.
    for (int y = 0; y < 3; ++y)
        for (int x = 10; x < 20; ++x)
            mask[size_t(y * 5 + (x >> 3))] |= uint8_t(0x80 >> (x & 7));
    gradation_fill_area().rect = {0, 0, 3, 40};
    gradation_fill_area().mask = mask.data();
    gradation_fill_area().mask_row_bytes = 5;
    setup_gradation_geometry_for_bucket();
    EXPECT_EQ(row_of(10, 1, 1)[0], 0u);
    EXPECT_EQ(row_of(20, 1, 1)[0], 4096u);
}

TEST_F(Gradation, DamagedRecordsAreRefused)
{
    GradationHead head;
    EXPECT_FALSE(gradation_record_fits(head, 32)); // count 0
    // Three colours need 32 + 12 bytes, so 40 is one colour short and 44 fits exactly.
    head.count = 3;
    EXPECT_FALSE(gradation_record_fits(head, 32 + 8));
    EXPECT_TRUE(gradation_record_fits(head, 32 + 12));
    // This count is a marker with a record size of its own; other negative counts, such as -2, are
    // refused however large the record is.
    head.count = kTwoPointCount;
    EXPECT_TRUE(gradation_record_fits(head, kTwoPointRecordSize));
    EXPECT_FALSE(gradation_record_fits(head, kTwoPointRecordSize - 1));
    head.count = -2;
    EXPECT_FALSE(gradation_record_fits(head, 1000));
    head.kind = 7;
    head.count = 1;
    EXPECT_FALSE(gradation_record_fits(head, 1000));
    OktHandle short_record = even_record({1, 2, 3});
    // The head still claims three colours while the handle now holds two, so choosing must check
    // the real size of the handle.
    OktSetHandleSize(short_record, int32_t(kGradationHeadSize + 8));
    EXPECT_FALSE(choose_gradation(short_record, nullptr));
}

TEST_F(Gradation, TheStoredRecordIsBigEndianFieldByField)
{
    OktHandle h = even_record({0x00112233, 0x00445566}, kGradationRadial, 4, 0x18000);
    reinterpret_cast<GradationHead*>(*h)->angle = 0x0001921F;
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + 40);
    // The swap works on a copy, leaving the handle as the reference for the round trip. It must go
    // by field width: reversing whole 32-bit words would exchange neighbouring 16-bit fields.
    swap_gradation_record(bytes.data(), bytes.size(), false);
    EXPECT_EQ(
        Bytes(bytes.begin(), bytes.end()),
        hex("0001 0002 0002 0004 0001921F 00018000 00000000 00000000 00000000 00000000 00112233 00445566"));
    swap_gradation_record(bytes.data(), bytes.size(), true);
    EXPECT_EQ(std::memcmp(bytes.data(), *h, 40), 0);
    OktDisposeHandle(h);
}

struct OptionsText {
    const char* name;
    const char* line;
    const char* stored;
    const char* printed;
};

// The 0x14 is the length of the whole token, 8 bytes of header and 12 of options. Angles are typed
// in degrees and stored as 16.16 radians, so 90 becomes 0x19220. Out-of-range values are clamped
// when parsed: 400 to 360 degrees, and -20 to -10.0, which is FFF60000.
const OptionsText kOptionsText[] = {
    {"Spiral", "gradation_options type 3 order 1 angle 90 spirality 1.5",
     "0079 0000 00000014 0003 0001 00019220 00018000",
     "gradation_options type 3 order 1 angle   90.00 spirality  1.500\n"},
    {"Clamped", "gradation_options type 0 order 0 angle 400 spirality -20",
     "0079 0000 00000014 0000 0000 0006487F FFF60000",
     "gradation_options type 0 order 0 angle  360.00 spirality -10.000\n"},
};

class GradationOptionsText : public RecorderTest, public testing::WithParamInterface<OptionsText> {};

TEST_P(GradationOptionsText, ParsePrintAndParseAgain)
{
    const OptionsText& c = GetParam();
    EXPECT_EQ(parse_line(c.line), hex(c.stored));
    const std::string printed = print_tokens(hex(c.stored));
    EXPECT_EQ(printed, c.printed);
    // The final newline is dropped before parsing again. The printed decimals must be enough to
    // bring back the same stored bytes.
    EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), hex(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Tokens, GradationOptionsText, testing::ValuesIn(kOptionsText),
                         [](const testing::TestParamInfo<OptionsText>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Before any gradation is chosen there is no record to hold the options:
// "gradation_options" is refused and chooses none. Only a fresh process has
// no gradation, so the check runs in a child that runs this test alone.
TEST_F(RecorderTest, GradationOptionsWithoutAGradationAreRefused)
{
    // This style starts the test program afresh for the child, where a plain fork would inherit a
    // gradation chosen by an earlier test. Exit code 0 needs all three: no gradation at first, a
    // handler result of 0, and still no gradation. A token that is not read or has no entry yields
    // -1, so it cannot pass for a refusal.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool fresh = current_gradation_head() == nullptr;
            Session* s = reading(hex("0079 0000 00000014 0003 0001 00019220 00018000"));
            ScriptToken header;
            const bool read = session_get_bytes(s, &header, sizeof header, kItemHeader) == kSessionReadDone;
            const ScriptTokenEntry* entry = script_token_entry(header.id);
            const int32_t ran = read && entry != nullptr
                                    ? entry->handler(kScriptOpExecute, s, &header, ScriptContext{}, 0)
                                    : -1;
            session_close(s);
            session_free(s);
            std::exit(fresh && ran == 0 && current_gradation_head() == nullptr ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(RecorderTest, ExpressInImageIsABareToken)
{
    EXPECT_EQ(parse_line("express_in_image"), hex("007D 0000 00000008"));
    EXPECT_EQ(print_tokens(hex("007D 0000 00000008")), "express_in_image\n");
}

class ExpressInImage : public TileStoreTest {};

TEST_F(ExpressInImage, MapsLuminanceThroughTheRampKeepingTheTopByte)
{
    choose(even_record(index_colors()));
    DocumentRecord* document = picture_new_default(4, 4, nullptr, 0xFFFFFFFF, 0);
    ASSERT_NE(document, nullptr);
    uint32_t row[4] = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0x00FF0000};
    ASSERT_TRUE(tile_grid_put_row(&document->color_plane, 1, 0, 4, row));
    // The command takes no document argument and works on the front document, so the global must
    // be set before the call.
    g_front_document = document;
    EXPECT_TRUE(express_gradation_in_image());
    ASSERT_TRUE(tile_grid_get_row(&document->color_plane, 1, 0, 4, row));
    EXPECT_EQ(row[0], 0xFF000000u); // black: entry 0
    EXPECT_EQ(row[1], 0xFF001000u); // white: entry 4,096
    // Luminance weighs the channels in hundredths, red by 30, so white totals 100 * 255 = 25500
    // and maps to 4096. Grey 128 gives 2056 and pure red 1228, both rounded down.
    EXPECT_EQ(row[2], 0xFF000000u | (100u * 128 * 4096 / 25500));
    EXPECT_EQ(row[3], 30u * 255 * 4096 / 25500); // red alone; the top byte kept
    EXPECT_EQ(document->changed, 1);
    // The global is cleared before the release so that it never points to a freed document.
    g_front_document = nullptr;
    picture_release(document);
}

} // namespace gradation_test
