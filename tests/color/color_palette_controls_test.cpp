// The colour palette's controls: the ring, triangle and hue picker geometry,
// the read-out texts, the swatches, and the drags through real palette
// objects in a headless window.
#include "color/color_palette_controls.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "color/color_controls.h"
#include "color/color_tokens.h"
#include "color/current_colors.h"
#include "layers/channel_list.h"
#include "palettes/masked_24_bit_object.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "script/palette_callbacks.h"
#include "shell/front_document.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/palettes/pixmap_probe.h"
#include "tests/palettes/stored_object.h"

namespace color_palette_controls_test {

// ---- The hue ring

struct RingCase {
    const char* name;
    // Offsets are in pixels. Only their direction is tested here, and the pair (0, 0), which has
    // no direction, is expected to read as angle 0, the same hue as Right.
    int32_t dx, dy; // from the centre, y upward
    // A full turn is 256 hues, so a quarter turn is 64 and sums wrap modulo 256.
    uint8_t hue;
};
// The quarter turns from the documented layout; the diagonals are an eighth
// of a turn: f = 8192, (8192 + 128) >> 8 = 32, so -32 - 64 = 160 (mod 256)
// up and to the right and -(160) - 64 = 32 down and to the left.
const RingCase kRingCases[] = {
    {"Bottom", 0, -40, 0},
    {"Left", -40, 0, 64},
    {"Top", 0, 40, 128},
    {"Right", 40, 0, 192},
    {"UpRight", 30, 30, 160},
    {"DownLeft", -30, -30, 32},
    {"CentreReadsAngle0", 0, 0, 192},
};

TEST(HueRing, HueFollowsTheAngleClockwiseFromTheBottom)
{
    for (const RingCase& c : kRingCases)
        EXPECT_EQ(hue_ring_hue_at(c.dx, c.dy), c.hue) << c.name;
}

TEST(HueRing, MarkerSitsNinePixelsInsideTheRingAtTheHue)
{
    // Bounds 150 x 150 with the centre at (v 79, h 100): radius 75 - 9 = 66.
    const OktRect bounds{4, 25, 154, 175};
    // Points are written v first, then h. Hue 0 stands at the bottom, so v = 79 + 66 = 145, and h
    // stays on the centre line.
    EXPECT_EQ(hue_ring_marker_center(bounds, 0), (OktPoint{145, 100}));
    EXPECT_EQ(hue_ring_marker_center(bounds, 64), (OktPoint{79, 34}));
    EXPECT_EQ(hue_ring_marker_center(bounds, 128), (OktPoint{13, 100}));
    EXPECT_EQ(hue_ring_marker_center(bounds, 192), (OktPoint{79, 166}));
    // A marker placed for a hue reads that hue back where it stands.
    for (int hue = 0; hue < 256; hue += 5) {
        const OktPoint at = hue_ring_marker_center(bounds, uint8_t(hue));
        // The marker's point is turned into an offset from the centre (v 79, h 100). Window v
        // grows downward while hue_ring_hue_at wants y upward, hence 79 - v for the second
        // argument.
        const int read = hue_ring_hue_at(at.h - 100, 79 - at.v);
        // The difference is folded into -128 .. 127, so hues on both sides of the wrap count as
        // neighbours: read 255 against hue 0 gives (255 + 128) & 0xFF = 127, minus 128 = -1. One
        // step of error is allowed because the marker sits on whole pixels.
        EXPECT_LE(std::abs(((read - hue + 128) & 0xFF) - 128), 1) << hue;
    }
}

// ---- The hue picker

TEST(HuePicker, RunsAlongTheLongerSideAndClamps)
{
    // Rectangles are written top, left, bottom, right, so this one is 10 high and 256 wide, and h
    // decides the hue.
    const OktRect wide{10, 20, 20, 276}; // 256 long, horizontal
    EXPECT_EQ(hue_picker_hue_at(wide, OktPoint{15, 20}), 0);
    EXPECT_EQ(hue_picker_hue_at(wide, OktPoint{15, 148}), 128); // 128 x 255 / 255
    EXPECT_EQ(hue_picker_hue_at(wide, OktPoint{15, 275}), 255);
    EXPECT_EQ(hue_picker_hue_at(wide, OktPoint{15, 400}), 255) << "clamped at length - 1";
    // A point before the start clamps to offset 0, so a drag may run off either end without the
    // hue wrapping round.
    EXPECT_EQ(hue_picker_hue_at(wide, OktPoint{15, -40}), 0);
    const OktRect tall{0, 0, 100, 10}; // vertical: 33 x 255 / 99 = 85
    // Only v counts on a vertical strip; h = 500 lies far outside the rectangle and has no effect.
    EXPECT_EQ(hue_picker_hue_at(tall, OktPoint{33, 500}), 85);
    // The last argument is the marker's size along the strip. Half of it is taken off, so the
    // result is the marker's leading edge: 5 before the hue's place for a marker of 10.
    EXPECT_EQ(hue_picker_marker_position(wide, 128, 10), 20 + 128 - 5);
    // Hue 64 is a quarter of the range and so stands at 25 on a strip of 100; half of the 6 pixel
    // marker comes off that.
    EXPECT_EQ(hue_picker_marker_position(tall, 64, 6), 25 - 3);
    // The strip is one pixel long, so length - 1, the divisor of the mapping, is 0 here.
    EXPECT_EQ(hue_picker_hue_at(OktRect{0, 0, 1, 1}, OktPoint{0, 0}), 0) << "no division by zero";
}

// ---- The triangle: 101 rows, 88 columns, half 50, C - 1 = 87

constexpr TriangleSize kTriangle{101, 88};

// The width is the index of a row's last column, not a count of pixels: a row of width 0 still
// owns column 0. The painting test and triangle_map() rely on the same reading.
TEST(ColorTriangle, RowWidthsGrowToTheMiddleRow)
{
    EXPECT_EQ(triangle_row_width(kTriangle, 0), 0);
    // 25 x 87 / 50 is 43.5, and the fraction is dropped. Row 75 is as far from the bottom as row
    // 25 is from the top, so it gets the same width.
    EXPECT_EQ(triangle_row_width(kTriangle, 25), 43); // 25 x 87 / 50
    EXPECT_EQ(triangle_row_width(kTriangle, 50), 87);
    EXPECT_EQ(triangle_row_width(kTriangle, 75), 43);
    EXPECT_EQ(triangle_row_width(kTriangle, 100), 0);
}

struct PickCase {
    const char* name;
    // Column and row within the triangle's picture, with row 0 at the top. Both may lie outside
    // the triangle, or outside the picture altogether.
    int32_t x, y;
    // Both parts are bytes from 0 to 255. Rows mirrored about the middle have lightnesses that add
    // up to 255, such as 192 and 63 for rows 25 and 75.
    SaturationLightness want;
};
// Worked by hand from the documented mapping (FixRatio(25, 100) = 16384,
// / 257 = 63; FixDiv(20, 43) = 30481, / 257 = 118; the projection of (40,
// 10) is t = FixDiv(50 x 10 + 87 x 40, 50^2 + 87^2) = FixDiv(3980, 10069) =
// 25904, / 514 = 50).
const PickCase kPickCases[] = {
    {"RightVertexIsFullColour", 87, 50, {255, 128}},
    {"TopLeftCornerWhite", 0, 0, {0, 255}},
    {"BottomLeftCornerBlack", 0, 100, {0, 0}},
    {"LeftEdgeMiddleGrey", 0, 50, {0, 128}},
    {"LeftOfTheEdgeIsGrey", -3, 20, {0, 204}}, // 255 - 13107 / 257
    {"UpperInside", 20, 25, {118, 192}},
    {"LowerInside", 20, 75, {118, 63}},
    {"AboveTheUpperEdgeProjects", 40, 10, {255, 205}},
    {"BelowTheLowerEdgeProjects", 40, 90, {255, 50}},
    {"PastTheTopCornerIsWhite", 1, -5, {0, 255}},
    {"PastTheBottomCornerIsBlack", 1, 105, {0, 0}},
    {"PastTheRightVertexIsFullColour", 200, 50, {255, 128}},
};

TEST(ColorTriangle, PicksSaturationAndLightnessAsDocumented)
{
    for (const PickCase& c : kPickCases) {
        const SaturationLightness got = triangle_pick(kTriangle, c.x, c.y);
        EXPECT_EQ(got.saturation, c.want.saturation) << c.name;
        EXPECT_EQ(got.lightness, c.want.lightness) << c.name;
    }
    // Two rows are too few for a middle row, and the pick then answers with a default value rather
    // than working out a colour.
    EXPECT_EQ(triangle_pick(TriangleSize{2, 10}, 3, 1), SaturationLightness{}) << "no middle row";
}

TEST(ColorTriangle, MarkerStandsWhereTheColourIsPicked)
{
    // L 128: row (100 x (65536 - 32896) + 0x8000) >> 16 = 50; S 255: x = 87.
    EXPECT_EQ(triangle_marker(kTriangle, {255, 128}), (OktPoint{50, 87}));
    // White and black stand at the two left corners, where the row has width 0, so saturation has
    // no room to move the marker.
    EXPECT_EQ(triangle_marker(kTriangle, {0, 255}), (OktPoint{0, 0}));
    EXPECT_EQ(triangle_marker(kTriangle, {0, 0}), (OktPoint{100, 0}));
    // Only the lightness is compared on the way back. Near the corners the rows are too short to
    // hold saturation precisely: lightness 30 lands on row 88, which is 20 wide, so one pixel
    // there is about 13 steps of saturation.
    for (int s = 0; s <= 255; s += 17)
        for (int l = 30; l <= 225; l += 15) {
            const OktPoint at = triangle_marker(kTriangle, {uint8_t(s), uint8_t(l)});
            // triangle_pick takes the column first, while the point stores v first, so the members
            // are passed by name.
            const SaturationLightness back = triangle_pick(kTriangle, at.h, at.v);
            // The 101 rows share 256 lightness levels, about 2.55 to a row, so rounding to a row
            // can cost a few levels.
            EXPECT_LE(std::abs(back.lightness - l), 3) << s << " " << l;
        }
}

TEST(ColorTriangle, PaintsTheRowsInsideAndLeavesTheRestAsItWas)
{
    // The high byte is 0xFF, whereas painted pixels have 0 there, so a pixel that was left alone
    // differs from a painted one in every byte that matters here.
    constexpr uint32_t kOutside = 0xFF123456;
    const probe::Map picture(probe::filled(kTriangle.rows, kTriangle.cols, kOutside));
    draw_color_triangle(picture.handle, 200);
    EXPECT_EQ(probe::at(picture.handle, 0, 0), 0x00FFFFFFu) << "top-left white";
    // Reads the whole 32-bit pixel by its index, high byte included. The index takes a row to be
    // exactly kTriangle.cols pixels long, without padding.
    const auto raw = [&](int h, int v) { return probe::pixels(picture.handle)[v * kTriangle.cols + h]; };
    EXPECT_EQ(raw(1, 0), kOutside);
    EXPECT_EQ(probe::at(picture.handle, 0, 100), 0x00000000u) << "bottom-left black";
    EXPECT_EQ(raw(1, 100), kOutside);
    // Row 50: lightness 255 x 50 / 100 = 127; its last pixel full saturation.
    EXPECT_EQ(probe::at(picture.handle, 0, 50), 0x007F7F7Fu);
    // The colour is packed as hue, saturation, lightness from the top byte down. Painting gives
    // this pixel lightness 127, while triangle_pick gives 128 for the same spot, so the two must
    // not be compared for equality.
    EXPECT_EQ(probe::at(picture.handle, 87, 50), hls_to_rgb(200u << 24 | 255u << 16 | 127u << 8));
    // Row 25: 43 wide, lightness 255 x 75 / 100 = 191, pixel 20 at 255 x 20 / 43 = 118.
    EXPECT_EQ(probe::at(picture.handle, 20, 25), hls_to_rgb(200u << 24 | 118u << 16 | 191u << 8));
    // Column 43 is the last one painted in a row of width 43, and column 44 is the first left as
    // it was.
    EXPECT_EQ(raw(43, 25) >> 24, 0u) << "drawn pixels are opaque";
    EXPECT_EQ(raw(44, 25), kOutside);
}

// ---- The read-out

struct ReadoutCase {
    const char* name;
    int16_t mode;
    // The percent mode prints from hls and the other two modes print from rgb, so each case leaves
    // the unused one at 0.
    uint32_t rgb, hls;
    const char* first;
    const char* second;
    const char* third;
};
// The padding is part of the expected text. Percentages are filled on the right to four characters
// and decimals to three, while hex has a leading space and two digits, so a shorter value still
// overwrites a longer one.
const ReadoutCase kReadoutCases[] = {
    // hue 255 x 100 >> 8 = 99; saturation 255 reads 100; lightness 1 reads 0.
    {"PercentEdges", kColorInfoHsvPercent, 0, 0xFFFF0100, "99% ", "100%", "0%  "},
    {"RgbPadded", kColorInfoRgb, 0x00FF0A05, 0, "255", "10 ", "5  "},
    {"Hex", kColorInfoHex, 0x00FF0A05, 0, " FF", " 0A", " 05"},
};

TEST(ColorReadout, PrintsEachModeAtItsWidth)
{
    for (const ReadoutCase& c : kReadoutCases) {
        const ColorReadoutText text = color_readout_text(c.mode, c.rgb, c.hls);
        EXPECT_STREQ(text.value[0], c.first) << c.name;
        EXPECT_STREQ(text.value[1], c.second) << c.name;
        EXPECT_STREQ(text.value[2], c.third) << c.name;
    }
}

// ---- Swatches

class Swatches : public testing::Test {
  protected:
    // The slots and the drag record are globals that outlive a test, so each test starts from the
    // same known state.
    void SetUp() override
    {
        // A slot holds the packed hls first, then the rgb. Lightness 255 with no saturation is
        // white, which matches the second value.
        secondary_slot = ColorSlot{0x0000FF00, 0x00FFFFFF};
        init_color_slots();
        // This must follow init_color_slots(), since it writes to the slot that is current, and
        // the tests expect that to be the primary one.
        set_current_color(0x00336699, kColorDrawNow);
        color_drag_state() = ColorDragState{};
    }
    void TearDown() override
    {
        color_drag_state() = ColorDragState{};
        init_color_slots();
    }
    // A colour that the swatches are not expected to show; a pixel that still has it was not
    // painted.
    static constexpr uint32_t kUnset = 0x00ABCDEF;
};

TEST_F(Swatches, PrimaryBelowTwentyRowsIsFlatAndFromTwentyFramedTwiceWhileActive)
{
    // probe::filled takes rows before columns, whereas probe::at takes h before v. This map is one
    // row short of the height at which the frame appears.
    const probe::Map small(probe::filled(19, 30, kUnset));
    draw_primary_swatch(small.handle, OktRect{0, 0, 19, 30}, kPassOffscreen);
    EXPECT_EQ(probe::at(small.handle, 0, 0), 0x00336699u);
    EXPECT_EQ(probe::at(small.handle, 29, 18), 0x00336699u);

    const probe::Map framed(probe::filled(20, 30, kUnset));
    draw_primary_swatch(framed.handle, OktRect{0, 0, 20, 30}, kPassOffscreen);
    EXPECT_EQ(probe::at(framed.handle, 0, 0), 0u);
    EXPECT_EQ(probe::at(framed.handle, 1, 1), 0u) << "two pixels: the primary slot is active";
    // The far side of the frame: in a map 30 wide and 20 high its two pixels are columns 28 and 29
    // and rows 18 and 19.
    EXPECT_EQ(probe::at(framed.handle, 28, 18), 0u);
    EXPECT_EQ(probe::at(framed.handle, 2, 2), 0x00336699u);
    EXPECT_EQ(probe::at(framed.handle, 27, 17), 0x00336699u);

    // Makes the secondary slot current. The same map is then painted again, so pixel (1, 1) has to
    // change from black back to the colour.
    select_color_slot(false);
    draw_primary_swatch(framed.handle, OktRect{0, 0, 20, 30}, kPassOffscreen);
    EXPECT_EQ(probe::at(framed.handle, 0, 0), 0u);
    EXPECT_EQ(probe::at(framed.handle, 1, 1), 0x00336699u) << "one pixel for the inactive slot";

    const probe::Map untouched(probe::filled(20, 30, kUnset));
    draw_primary_swatch(untouched.handle, OktRect{0, 0, 20, 30}, kPassWindow);
    EXPECT_EQ(probe::at(untouched.handle, 5, 5), kUnset) << "only the off-screen pass paints";
}

TEST_F(Swatches, ADragOfThePrimarySplitsItsInsideBetweenTheNewAndTheOldColour)
{
    // The drag record holds the flag for a drag of the primary, then the colour from before the
    // drag.
    color_drag_state() = ColorDragState{1, 0x00112233};
    const probe::Map swatch(probe::filled(24, 30, kUnset));
    draw_primary_swatch(swatch.handle, OktRect{0, 0, 24, 30}, kPassOffscreen);
    // Inside columns 2 .. 27 (26 wide): 13 of the new colour, then the old.
    EXPECT_EQ(probe::at(swatch.handle, 14, 10), 0x00336699u);
    EXPECT_EQ(probe::at(swatch.handle, 15, 10), 0x00112233u);
    EXPECT_EQ(probe::at(swatch.handle, 27, 10), 0x00112233u);
    // The split stays within the frame, which still covers columns 28 and 29.
    EXPECT_EQ(probe::at(swatch.handle, 28, 10), 0u);
}

TEST_F(Swatches, BackgroundFlatAndVariableShowTheirColours)
{
    const probe::Map background(probe::filled(20, 20, kUnset));
    draw_secondary_swatch(background.handle, OktRect{0, 0, 20, 20}, kPassOffscreen);
    EXPECT_EQ(probe::at(background.handle, 0, 0), 0u);
    EXPECT_EQ(probe::at(background.handle, 1, 1), 0x00FFFFFFu) << "one pixel: the secondary is not active";
    EXPECT_EQ(probe::at(background.handle, 10, 10), 0x00FFFFFFu);
    select_color_slot(false);
    draw_secondary_swatch(background.handle, OktRect{0, 0, 20, 20}, kPassOffscreen);
    EXPECT_EQ(probe::at(background.handle, 1, 1), 0u) << "two pixels once it is";

    const probe::Map flat(probe::filled(6, 6, kUnset));
    draw_flat_color_swatch(flat.handle, OktRect{0, 0, 6, 6}, kPassOffscreen);
    EXPECT_EQ(probe::at(flat.handle, 5, 5), 0x00336699u);
    const probe::Map variable(probe::filled(6, 6, kUnset));
    draw_varied_swatch(variable.handle, OktRect{0, 0, 6, 6}, kPassOffscreen);
    EXPECT_EQ(probe::at(variable.handle, 0, 0), 0x00336699u) << "no variability: the flat colour";
}

TEST_F(Swatches, WhileAMaskIsEditedTheyShowGrey)
{
    DocumentRecord document{};
    ChannelNode node;
    node.kind = kChannelKindDocumentMask;
    document.current_channel = &node;
    // The document and its node live on this test's stack, so the global must be cleared before
    // the function returns or later tests would follow a dangling pointer.
    g_front_document = &document;
    const probe::Map flat(probe::filled(6, 6, kUnset));
    draw_flat_color_swatch(flat.handle, OktRect{0, 0, 6, 6}, kPassOffscreen);
    const probe::Map framed(probe::filled(20, 20, kUnset));
    draw_primary_swatch(framed.handle, OktRect{0, 0, 20, 20}, kPassOffscreen);
    g_front_document = nullptr;
    // The colour is 0x00336699; its lowest byte, 0x99, is repeated in the red, green and blue
    // places.
    EXPECT_EQ(probe::at(flat.handle, 2, 2), 0x00999999u) << "the blue byte in all three";
    EXPECT_EQ(probe::at(framed.handle, 10, 10), 0x00999999u);
}

TEST_F(Swatches, TheProceduresAreFoundByTheirStateNames)
{
    // Builds a string with its length in the first byte, as the lookups expect: "Flat Color"
    // becomes the byte 10 followed by its ten characters.
    const auto counted = [](const char* text) {
        std::string s(1, char(std::strlen(text)));
        return s + text;
    };
    // The text is kept in one static string, so the returned pointer holds only until the next
    // call. Each lookup below therefore uses its name before another is made.
    const auto name = [&](const char* text) {
        static std::string kept;
        kept = counted(text);
        return reinterpret_cast<const uint8_t*>(kept.c_str());
    };
    EXPECT_EQ(rect_program_draw_proc(name("Current Color")), &draw_primary_swatch);
    EXPECT_EQ(rect_program_draw_proc(name("Background Color")), &draw_secondary_swatch);
    EXPECT_EQ(rect_program_draw_proc(name("HSV Square")), &draw_color_readout);
    EXPECT_EQ(rect_program_draw_proc(name("Flat Color")), &draw_flat_color_swatch);
    EXPECT_EQ(rect_program_draw_proc(name("Variable Color")), &draw_varied_swatch);
    EXPECT_EQ(masked_24_bit_click_proc(name("Color Hue Ring")), &hue_ring_click);
    EXPECT_EQ(masked_24_bit_click_proc(name("Color Triangle")), &color_triangle_click);
    EXPECT_EQ(masked_24_bit_click_proc(name("Horizontal Hue Picker")), &hue_picker_click);
    EXPECT_EQ(masked_24_bit_value_proc(name("Color Triangle")), &color_triangle_value);
    EXPECT_EQ(masked_24_bit_draw_proc(name("Color Triangle")), &color_triangle_draw);
}

// ---- Drags through palette objects

constexpr uint32_t kTransparent = 0xFF000000;
constexpr OktRect kRingBounds{4, 25, 154, 175}; // centre (79, 100)
// The size is 130 - 29 = 101 rows by 159 - 71 = 88 columns, the same as kTriangle, so picture
// pixels and window pixels match one to one.
constexpr OktRect kTriangleBounds{29, 71, 130, 159};

// What the idle hook does while a drag waits: move, then release.
struct DragScript {
    // Both points are in global coordinates, as the posted mouse events need; drag() converts them
    // from local ones.
    OktPoint move_to{}, release_at{};
    int step = 0;
    // The start value is one that no test expects, so a drag that ends before the sample is taken
    // shows up as a failure.
    uint16_t recorded_while_moving = 0xFFFF;
    uint32_t hls_while_moving = 0;
};
// The idle hook is a plain function without arguments, so its script has to be reachable as a
// global.
DragScript g_script;

// Runs once for each idle call of a waiting drag. Call 1 posts the move, call 8 samples the colour
// state and then posts the release, and the calls between leave time for the move to be handled.
// After call 50 it asks to stop, so a drag that misses its release cannot hang the test.
OktIdleAnswer play_drag()
{
    ++g_script.step;
    if (g_script.step == 1) {
        OktHeadlessPostMove(g_script.move_to.h, g_script.move_to.v);
    } else if (g_script.step == 8) {
        // The samples are taken before the release is posted, so they show the state with the
        // button still down.
        g_script.recorded_while_moving = color_recording_state;
        g_script.hls_while_moving = *current_color_slot_hls;
        OktHeadlessPostMouse(g_script.release_at.h, g_script.release_at.v, 1, false);
    }
    return g_script.step > 50 ? kOktIdleStop : kOktIdleContinue;
}

class PickerDrag : public AreaWindowTest {
  protected:
    void SetUp() override
    {
        AreaWindowTest::SetUp();
        secondary_slot = ColorSlot{0x0000FF00, 0x00FFFFFF};
        init_color_slots();
        set_current_color_hls(0x64FF8000, kColorDrawNow); // hue 100, full saturation, lightness 128
        // Starts at 0 so that the tests can read what a drag recorded: 1 for the primary colour, 2
        // for the secondary.
        color_recording_state = 0;
    }
    void TearDown() override
    {
        // drag() also removes the hook; doing it again here keeps a test that ended early from
        // leaving its script active for the next one.
        OktHeadlessSetIdleHook(nullptr);
        init_color_slots();
        AreaWindowTest::TearDown();
    }
    // Builds the object by reading it from a byte stream, so the order and widths of the fields
    // written here must match what the reader takes. The picture and the marker rectangle are then
    // set directly.
    std::unique_ptr<masked_24_bit_object> picker(const OktRect& bounds, const char* name, PixelMapHandle map)
    {
        stored::Bytes b =
            stored::header(11, kMasked24BitObject, kObjClickable | kObjSecondPicture, bounds, name);
        b.s16(-1).s16(-1).rect(0, 0, 0, 0).s16(-1).s16(-1).u8(0).u8(0);
        b.counted("", 64).counted(name, 64).counted(name, 64).counted(name, 64);
        auto object = stored::read<masked_24_bit_object>(b, &palette_);
        object->map_a = map;
        // The marker is 9 x 9, which has a true centre pixel with 4 on each side; the expected
        // rectangles use -4 and +5 for that reason.
        object->aux_rect = OktRect{0, 0, 9, 9};
        return object;
    }
    // The ring's band, 61 to 75 pixels from the centre, opaque.
    static PixelMapHandle ring_map()
    {
        // Everything starts transparent, marked by 0xFF in the high byte, and the opaque pixels
        // are then set with 0 there. The click tests depend on this difference.
        PixelMapHandle map = probe::filled(150, 150, kTransparent);
        for (int v = 0; v < 150; ++v)
            for (int h = 0; h < 150; ++h) {
                // Distances are taken from the middle of each pixel, hence the 0.5, so the band is
                // symmetric about the centre of the 150 x 150 picture.
                const double d = std::hypot(h + 0.5 - 75, v + 0.5 - 75);
                if (d >= 61 && d <= 75)
                    probe::set(map, h, v, 0x00808080);
            }
        return map;
    }
    static PixelMapHandle triangle_map()
    {
        PixelMapHandle map = probe::filled(kTriangle.rows, kTriangle.cols, kTransparent);
        // The inner loop includes the row's width itself, because that is the last column; with <
        // the two corner rows would have no opaque pixel.
        for (int v = 0; v < kTriangle.rows; ++v)
            for (int h = 0; h <= triangle_row_width(kTriangle, v); ++h)
                probe::set(map, h, v, 0x00808080);
        return map;
    }
    OktEventRecord press_at(OktPoint local) const
    {
        OktEventRecord event;
        event.what = kOktMouseDown;
        // The event carries global coordinates, so the local point is converted, and h is passed
        // before v although OktPoint stores v first.
        event.where = global(local.h, local.v);
        return event;
    }
    // Presses at `from`, moves to `to` and releases there, all local.
    template <class Click> bool drag(OktPoint from, OktPoint to, Click click)
    {
        // A fresh script sets the step count back to 0; otherwise a second drag would start past
        // the steps that move and release.
        g_script = DragScript{};
        g_script.move_to = global(to.h, to.v);
        g_script.release_at = g_script.move_to;
        const OktEventRecord press = press_at(from);
        // The press is posted before the click procedure runs, so the button already reads as down
        // when it starts to track. The release comes later from play_drag(), and the hook must be
        // in place before the click, which does not return until the drag is over.
        OktHeadlessPostMouse(press.where.h, press.where.v, 1, true);
        OktHeadlessSetIdleHook(&play_drag);
        const bool handled = click(press);
        OktHeadlessSetIdleHook(nullptr);
        return handled;
    }
};

TEST_F(PickerDrag, TheRingTakesClicksOnItsBandOnly)
{
    auto ring = picker(kRingBounds, "Color Hue Ring", ring_map());
    const uint32_t before = *current_color_slot_hls;
    const OktEventRecord hole = press_at(OktPoint{79, 100});
    EXPECT_FALSE(hue_ring_click(ring.get(), hole)) << "the hole is transparent";
    // v = 190 is below the ring's bottom edge at 154, so this point misses the bounds, not just
    // the band.
    const OktEventRecord outside = press_at(OktPoint{190, 100});
    EXPECT_FALSE(hue_ring_click(ring.get(), outside));
    EXPECT_EQ(*current_color_slot_hls, before);
    EXPECT_EQ(color_recording_state, 0);
    PixelMapHandle kept = ring->map_a;
    ring->map_a = nullptr;
    // This point is 150 - 79 = 71 pixels below the centre and so on the opaque band, which leaves
    // the absent picture as the only reason to refuse it.
    const OktEventRecord band = press_at(OktPoint{150, 100});
    EXPECT_FALSE(hue_ring_click(ring.get(), band)) << "no picture: not handled";
    // The picture is put back before the object is destroyed, so the object ends with the same map
    // it was given.
    ring->map_a = kept;
}

TEST_F(PickerDrag, DraggingAroundTheRingChangesOnlyTheHueAndRecordsOnceAtTheRelease)
{
    auto ring = picker(kRingBounds, "Color Hue Ring", ring_map());
    // From the top of the band (hue 128) to its left (hue 64).
    const bool handled = drag(OktPoint{9, 100}, OktPoint{79, 31},
                              [&](const OktEventRecord& press) { return hue_ring_click(ring.get(), press); });
    EXPECT_TRUE(handled);
    // Only the top byte differs from the starting 0x64FF8000: the hue goes from 100 to 64, which
    // is 0x40.
    EXPECT_EQ(g_script.hls_while_moving, 0x40FF8000u) << "live while the button is down";
    EXPECT_EQ(g_script.recorded_while_moving, 0) << "nothing recorded during the drag";
    EXPECT_EQ(*current_color_slot_hls, 0x40FF8000u);
    EXPECT_EQ(*current_color_slot, hls_to_rgb(0x40FF8000));
    EXPECT_EQ(primary_color, hls_to_rgb(0x40FF8000));
    EXPECT_EQ(color_recording_state, 1) << "one primary colour token at the end";
    // The flag is down again after the release, so the primary swatch no longer shows its split.
    EXPECT_EQ(color_drag_state().dragging_primary, 0);
    // The drag sets the colour; this call then places the marker from it. For hue 64 the centre is
    // (v 79, h 34), giving the rectangle 75, 30, 84, 39.
    hue_ring_value(ring.get());
    const OktPoint marker = hue_ring_marker_center(kRingBounds, 64);
    EXPECT_EQ(ring->aux_rect, (OktRect{int16_t(marker.v - 4), int16_t(marker.h - 4), int16_t(marker.v + 5),
                                       int16_t(marker.h + 5)}));
}

TEST_F(PickerDrag, TheTriangleSetsSaturationAndLightnessOnePixelInsideAndKeepsTheHue)
{
    auto triangle = picker(kTriangleBounds, "Color Triangle", triangle_map());
    // Picture pixel (21, 26) is the point (20, 25) inside the frame.
    const OktPoint at{int16_t(kTriangleBounds.top + 26), int16_t(kTriangleBounds.left + 21)};
    // Press, move and release share one point, so the result depends on that position alone.
    const bool handled = drag(
        at, at, [&](const OktEventRecord& press) { return color_triangle_click(triangle.get(), press); });
    EXPECT_TRUE(handled);
    EXPECT_EQ(*current_color_slot_hls, 0x6476C000u) << "hue 100, saturation 118, lightness 192";
    EXPECT_EQ(color_recording_state, 1);
    color_triangle_value(triangle.get());
    // Marker for S 118, L 192: row (100 x (65536 - 49344) + 0x8000) >> 16 = 25,
    // x = (43 x 30325 + 0x8000) >> 16 = 20, one pixel inside the bounds.
    EXPECT_EQ(triangle->aux_rect.left + 4, kTriangleBounds.left + 1 + 20);
    // Adding 4 goes from the marker's edge to its centre, and the 1 is the same one-pixel inset
    // that the click takes off.
    EXPECT_EQ(triangle->aux_rect.top + 4, kTriangleBounds.top + 1 + 25);
    // This is column 60 of picture row 2, where the triangle is only 2 x 87 / 50 = 3 wide.
    // triangle_pick could still project such a point onto the edge, but a press has to start on an
    // opaque pixel.
    const OktEventRecord beyond =
        press_at(OktPoint{int16_t(kTriangleBounds.top + 2), int16_t(kTriangleBounds.left + 60)});
    EXPECT_FALSE(color_triangle_click(triangle.get(), beyond)) << "a transparent corner";
}

TEST_F(PickerDrag, TheHuePickerSetsTheHueAlongItsLength)
{
    const OktRect bounds{20, 10, 30, 266}; // 256 long
    auto strip = picker(bounds, "Horizontal Hue Picker", probe::filled(10, 256, 0x00808080));
    // Mouse 200 from the left: 200 x 255 / 255.
    const bool handled = drag(OktPoint{25, 210}, OktPoint{25, 210}, [&](const OktEventRecord& press) {
        return hue_picker_click(strip.get(), press);
    });
    EXPECT_TRUE(handled);
    // Hue 200 is 0xC8; saturation and lightness keep their starting values.
    EXPECT_EQ(*current_color_slot_hls, 0xC8FF8000u);
    EXPECT_EQ(color_recording_state, 1);
    // The marker starts 6 wide and away from its place, so the check below shows that it moves
    // along the strip and keeps its size, from 207 to 213, with top and bottom unchanged.
    strip->aux_rect = OktRect{20, 0, 30, 6};
    hue_picker_value(strip.get());
    EXPECT_EQ(strip->aux_rect, (OktRect{20, int16_t(10 + 200 - 3), 30, int16_t(10 + 200 + 3)}));
}

TEST_F(PickerDrag, TheSecondarySlotDragsWithoutTouchingThePrimarySwatchState)
{
    // From here the current slot is the secondary one, so the drag should write there and leave
    // primary_slot at its starting colour.
    select_color_slot(false);
    auto ring = picker(kRingBounds, "Color Hue Ring", ring_map());
    const bool handled = drag(OktPoint{9, 100}, OktPoint{9, 100},
                              [&](const OktEventRecord& press) { return hue_ring_click(ring.get(), press); });
    EXPECT_TRUE(handled);
    // White has no saturation: the hue changes, the colour stays white.
    EXPECT_EQ(secondary_slot.hls, 0x8000FF00u);
    EXPECT_EQ(secondary_slot.rgb, 0x00FFFFFFu);
    EXPECT_EQ(primary_slot.hls, 0x64FF8000u);
    EXPECT_EQ(color_recording_state, 2) << "the secondary colour's token";
}

} // namespace color_palette_controls_test
