// Pattern capture: the thumbnail's size, the stored shift, the preview rows
// of the three layouts (also at negative coordinates), the captured layer,
// and the text and token forms of the capture, define and options tokens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layers/floater_lifecycle.h"
#include "materials/pattern_capture.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "tests/script/recorder_fixture.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::RecorderTest;

// Height comes before width and rows before columns, in the order in which the function takes
// them.
struct ThumbCase {
    int32_t height, width;
    int16_t rows, columns;
};

TEST(PatternCapture, ThumbnailLongerSideBecomes48)
{
    // The shorter side is side x 48 plus half the longer side, divided by the longer side and
    // rounded down. For 3000 x 4000 that is (144000 + 2000) / 4000 = 36.
    const ThumbCase cases[] = {
        {50, 100, 24, 48}, // 100 wide x 50 high
        {100, 50, 48, 24}, // 50 wide x 100 high
        {48, 48, 48, 48},  //
        {1, 97, 0, 48},    // (1 x 48 + 48) / 97 = 0: one side more than 96 times the other
        {1, 96, 1, 48},    // (48 + 48) / 96 = 1
        {3000, 4000, 36, 48},
    };
    for (const ThumbCase& c : cases) {
        int16_t rows = -1, columns = -1;
        // The 1 x 97 case succeeds with 0 rows, so a true result does not promise a thumbnail with
        // pixels in it. Code that uses the size has to cope with a zero side.
        EXPECT_TRUE(capture_thumbnail_size(c.height, c.width, &rows, &columns));
        EXPECT_EQ(rows, c.rows) << c.height << " x " << c.width;
        EXPECT_EQ(columns, c.columns) << c.height << " x " << c.width;
    }
    // Starting from 7 shows that a refused call still writes both results, setting them to 0.
    int16_t rows = 7, columns = 7;
    EXPECT_FALSE(capture_thumbnail_size(0, 10, &rows, &columns));
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(columns, 0);
}

TEST(PatternCapture, ShiftFromTheFraction)
{
    // Kind 2 at 0.5 on a 101-pixel-wide capture: (32,768 x 101 + 32,768) >> 16.
    EXPECT_EQ(pattern_shift_for_fraction(kPatternHorizontalShift, 0x8000, 60, 101), 51);
    // Kind 3 takes the height.
    EXPECT_EQ(pattern_shift_for_fraction(kPatternVerticalShift, 0x8000, 101, 7), 51);
    // A full fraction gives the whole side, (65,536 x 80 + 32,768) >> 16 = 80; it is not wrapped
    // round to 0.
    EXPECT_EQ(pattern_shift_for_fraction(kPatternVerticalShift, 0x10000, 80, 7), 80);
    // Kind 1 stores 0 whatever the fraction.
    EXPECT_EQ(pattern_shift_for_fraction(kPatternTile, 0x10000, 80, 80), 0);
    // A kind outside the three layouts is treated like the plain tile and gets no shift.
    EXPECT_EQ(pattern_shift_for_fraction(9, 0x8000, 80, 80), 0);
    // Fractions are 16.16 fixed point, so 0x10000 is 1.0. Input outside 0 to 1 is held to the
    // nearer end.
    EXPECT_EQ(fraction_to_fixed(0.5), 0x8000);
    EXPECT_EQ(fraction_to_fixed(2.0), 0x10000);
    EXPECT_EQ(fraction_to_fixed(-1.0), 0);
}

// The plane point's thumbnail pixel, straight from the layout's definition.
uint32_t pc_expected_pixel(const CapturePreviewSource& s, int64_t y, int64_t x)
{
    // Plain C++ division rounds toward zero and would put row -1 in band 0 together with row 0.
    // Rounding down puts it in band -1: with 3 rows, -((1 + 2) / 3) = -1.
    auto floor_div = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // The remainder of a negative number is negative in C++, so b is added once: -1 with 3 rows
    // gives -1 + 3 = 2, the last row.
    auto mod = [](int64_t a, int64_t b) { return ((a % b) + b) % b; };
    int64_t row = mod(y, s.rows), column = mod(x, s.columns);
    // Each band of thumbnail rows lies one more shift to the right than the band above. With 3
    // rows, 4 columns and shift 1, the point y = 4, x = 0 is in band 1, row 1, column (0 - 1) mod
    // 4 = 3, which is pixel 7.
    if (s.kind == kPatternHorizontalShift)
        column = mod(x - floor_div(y, s.rows) * s.shift, s.columns);
    // The same rule turned on its side: each band of columns lies one more shift further down, and
    // a negative shift moves it up.
    if (s.kind == kPatternVerticalShift)
        row = mod(y - floor_div(x, s.columns) * s.shift, s.rows);
    return s.pixels[row * s.columns + column];
}

TEST(PatternCapture, PreviewRowsRepeatTheThumbnailInEachLayout)
{
    const int16_t rows = 3, columns = 4;
    std::vector<uint32_t> thumb(rows * columns);
    // All twelve pixels differ, so a pixel taken from the wrong row or column cannot pass by
    // chance.
    for (size_t i = 0; i < thumb.size(); ++i)
        thumb[i] = uint32_t(0x100 + i);
    struct Case {
        int16_t kind;
        int32_t shift, y, x, count;
    };
    // The shifts include 5 on 4 columns, 7 on 3 rows and -2, so a shift may be larger than the
    // side or negative. The starting points include ones left of and above the origin.
    const Case cases[] = {
        {kPatternTile, 0, 0, 0, 11},
        {kPatternTile, 0, -1, -5, 13},
        {kPatternHorizontalShift, 1, 4, 0, 9},
        {kPatternHorizontalShift, 3, -2, -7, 17},
        {kPatternHorizontalShift, 5, 7, 2, 3},
        {kPatternVerticalShift, 1, 0, 0, 14},
        {kPatternVerticalShift, 2, -4, -9, 21},
        {kPatternVerticalShift, 7, 5, 3, 1},
        // Rows long enough that the written periods are copied on.
        {kPatternTile, 0, 2, -3, 200},
        {kPatternHorizontalShift, 2, 5, 1, 200},
        {kPatternVerticalShift, 3, 1, -2, 200},
        {kPatternVerticalShift, 4, -3, 6, 200},
        {kPatternVerticalShift, -2, 2, 0, 200},
    };
    for (const Case& c : cases) {
        const CapturePreviewSource source{thumb.data(), rows, columns, c.kind, c.shift};
        // One extra cell holds a marker that no thumbnail pixel equals, so writing even one pixel
        // too many is noticed.
        std::vector<uint32_t> out(size_t(c.count) + 1, 0xDEADBEEF);
        capture_preview_row(source, c.y, c.x, c.count, out.data());
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(out[size_t(i)], pc_expected_pixel(source, c.y, c.x + i))
                << "kind " << c.kind << " y " << c.y << " x " << c.x + i;
        EXPECT_EQ(out[size_t(c.count)], 0xDEADBEEFu) << "wrote past the count";
    }
    // A 0-sized thumbnail (one side over 96 times the other) writes nothing.
    uint32_t untouched = 7;
    // With 0 rows a row number cannot be reduced modulo the height, so the function has to return
    // before it divides. The preset 7 shows that the output is left alone.
    capture_preview_row(CapturePreviewSource{thumb.data(), 0, columns, kPatternTile, 0}, 0, 0, 1, &untouched);
    EXPECT_EQ(untouched, 7u);
}

// Tests store what they create in the three members, and TearDown frees whatever is set even when
// an ASSERT ended the test early. The tile cache is opened first and closed last because the
// layers and the picture keep their pixels in tiles.
class CaptureLayerTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(init_tile_cache()); }
    void TearDown() override
    {
        if (captured_ != nullptr)
            free_floater(captured_);
        if (source_ != nullptr)
            free_floater(source_);
        if (picture_ != nullptr)
            picture_release(picture_);
        close_tile_cache();
    }
    FloaterRecord* captured_ = nullptr;
    FloaterRecord* source_ = nullptr;
    DocumentRecord* picture_ = nullptr;
};

TEST_F(CaptureLayerTest, LayerSourceCopiesItsRectangleWithThePatternFields)
{
    picture_ = picture_new(40, 40, nullptr, nullptr, 0xFFFFFFFF, 0);
    ASSERT_NE(picture_, nullptr);
    source_ = layer_new_image(30, 30, 0xFF000000);
    ASSERT_NE(source_, nullptr);
    std::vector<uint32_t> row(30);
    for (int16_t y = 0; y < 30; ++y) {
        for (int16_t x = 0; x < 30; ++x)
            row[size_t(x)] = uint32_t(y * 100 + x);
        ASSERT_TRUE(tile_grid_put_row(&source_->color_plane, y, 0, 30, row.data()));
    }
    CaptureSettings settings;
    settings.kind = kPatternHorizontalShift;
    settings.fraction = 0.5;
    const char* name = "Captured";
    // The name is a counted string: its length in the first byte, then the characters with no
    // terminator.
    settings.name[0] = uint8_t(std::strlen(name));
    std::memcpy(settings.name + 1, name, settings.name[0]);
    // 21 wide x 10 high from (5, 3).
    captured_ = capture_pattern_layer(picture_, source_, OktRect{3, 5, 13, 26}, settings, false);
    ASSERT_NE(captured_, nullptr);
    EXPECT_EQ(captured_->height, 10);
    EXPECT_EQ(captured_->width, 21);
    // The new layer starts at the origin and does not keep the place it was cut from.
    EXPECT_EQ(captured_->bounds, (OktRect{0, 0, 10, 21}));
    EXPECT_EQ(captured_->wrap_on, 1);
    EXPECT_EQ(captured_->wrap_kind, kPatternHorizontalShift);
    EXPECT_EQ(captured_->wrap_offset, 11); // (0x8000 x 21 + 0x8000) >> 16
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(captured_->name + 1), captured_->name[0]), name);
    std::vector<uint32_t> got(21);
    for (int16_t j = 0; j < 10; ++j) {
        ASSERT_TRUE(tile_grid_get_row(&captured_->color_plane, j, 0, 21, got.data()));
        // Source pixels are y * 100 + x, so each value names its own place: the first captured
        // pixel has to be 305, from row 3, column 5.
        for (int16_t i = 0; i < 21; ++i)
            ASSERT_EQ(got[size_t(i)], uint32_t((j + 3) * 100 + i + 5)) << j << ", " << i;
    }
    // Kind 1 keeps no shift whatever the fraction.
    free_floater(captured_);
    settings.kind = kPatternTile;
    captured_ = capture_pattern_layer(picture_, source_, OktRect{0, 0, 10, 10}, settings, false);
    ASSERT_NE(captured_, nullptr);
    EXPECT_EQ(captured_->wrap_offset, 0);
    EXPECT_EQ(captured_->wrap_kind, kPatternTile);
}

TEST_F(CaptureLayerTest, EmptyRectangleCapturesNothing)
{
    picture_ = picture_new(20, 20, nullptr, nullptr, 0xFFFFFFFF, 0);
    ASSERT_NE(picture_, nullptr);
    CaptureSettings settings;
    // Top and bottom are both 5, which leaves no rows although the rectangle is 4 wide. The next
    // line has a good rectangle but no picture.
    EXPECT_EQ(capture_pattern_layer(picture_, nullptr, OktRect{5, 5, 5, 9}, settings, false), nullptr);
    EXPECT_EQ(capture_pattern_layer(nullptr, nullptr, OktRect{0, 0, 5, 5}, settings, false), nullptr);
}

TEST(PatternCapture, SettingsAreClampedAndNamesCut)
{
    uint8_t long_name[64];
    // The length byte says 40 and the buffer really holds 40 letters, so the cut to 31 comes from
    // the limit on stored names.
    long_name[0] = 40;
    std::memset(long_name + 1, 'a', 40);
    // Kinds run from 1 to 3, so 7 ends at the vertical shift and 0, below, at the plain tile. The
    // settings are shared by the whole program and keep these values after the test.
    set_capture_settings(7, 3.5, long_name);
    EXPECT_EQ(capture_settings().kind, kPatternVerticalShift);
    EXPECT_EQ(capture_settings().fraction, 1.0);
    EXPECT_EQ(capture_settings().name[0], 31);
    set_capture_settings(0, -1.0, long_name);
    EXPECT_EQ(capture_settings().kind, kPatternTile);
    EXPECT_EQ(capture_settings().fraction, 0.0);
}

// line is the text as typed, stored the token's bytes in hex, and printed the text made from those
// bytes, with its newline. printed may differ from line in number format and clamped values.
struct CaptureTokenText {
    const char* name;
    const char* line;
    const char* stored;
    const char* printed;
};

// The third group of stored is the token's whole length, its 8 leading bytes included. CaptureFull
// has 8 + 2 for the kind index + 4 for the fraction + 7 for the counted name + 1 byte to make it
// even = 22, or 0x16. The capture token keeps its fraction as a float (3F000000 is 0.5), while the
// options token uses 16.16 fixed point (00004000 is 0.25).
const CaptureTokenText kCaptureTokenTexts[] = {
    {"CaptureShort", "capture_pattern", "0080 0000 00000008", "capture_pattern\n"},
    {"CaptureFull", "capture_pattern wrap_around 1 half_drop_offset 0.5 name \"Bricks\"",
     "0080 0000 00000016 0001 3F000000 06 427269636B73 00",
     "capture_pattern wrap_around 1 half_drop_offset   0.5000 name \"Bricks\"\n"},
    {"CaptureClamped", "capture_pattern wrap_around 9 half_drop_offset 4 name \"A\"",
     "0080 0000 00000010 0002 3F800000 01 41",
     "capture_pattern wrap_around 2 half_drop_offset   1.0000 name \"A\"\n"},
    {"Define", "define_pattern", "0081 0000 00000008", "define_pattern\n"},
    {"Toggle", "toggle_pattern", "0121 0000 00000008", "toggle_pattern\n"},
    {"Options", "pattern_options pattern_type 2 offset 0.25", "00FD 0000 0000000E 0002 00004000",
     "pattern_options pattern_type 2 offset 0.250\n"},
    {"OptionsHalf", "pattern_options pattern_type 0 offset 0.5", "00FD 0000 0000000E 0000 00008000",
     "pattern_options pattern_type 0 offset 0.500\n"},
};

class PatternTokenText : public RecorderTest, public testing::WithParamInterface<CaptureTokenText> {};

TEST_P(PatternTokenText, ParsePrintAndParseAgain)
{
    const CaptureTokenText& c = GetParam();
    EXPECT_EQ(parse_line(c.line), hex(c.stored));
    const std::string printed = print_tokens(hex(c.stored));
    EXPECT_EQ(printed, c.printed);
    // The newline is cut off because parse_line is given a single line without one. Getting the
    // same bytes again shows that printing loses nothing, even for values that were clamped on the
    // way in.
    EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), hex(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Tokens, PatternTokenText, testing::ValuesIn(kCaptureTokenTexts),
                         [](const testing::TestParamInfo<CaptureTokenText>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(RecorderTest, PatternTokensRefuseBadLinesAndDamagedPayloads)
{
    EXPECT_TRUE(parse_line("define_pattern extra").empty());
    EXPECT_TRUE(parse_line("pattern_options pattern_type 1").empty());
    // The bare word is a complete line, as CaptureShort shows, but once the kind and the offset
    // are given the name has to follow.
    EXPECT_TRUE(parse_line("capture_pattern wrap_around 1 half_drop_offset 0.5").empty());
    // A kind index outside 0..2, a payload of the wrong length, a name
    // longer than the token.
    EXPECT_EQ(run(kScriptOpPrintText, hex("00FD 0000 0000000E 0003 00004000")), 0);
    EXPECT_EQ(run(kScriptOpPrintText, hex("00FD 0000 0000000C 0002 0000")), 0);
    // A typed index of 9 is clamped to 2, but a stored index of 5 is refused: token bytes are
    // checked, not corrected.
    EXPECT_EQ(run(kScriptOpPrintText, hex("0080 0000 00000010 0005 3F000000 01 41")), 0);
    // The name's length byte says 9 while a single character is left in the token.
    EXPECT_EQ(run(kScriptOpPrintText, hex("0080 0000 00000010 0000 3F000000 09 41")), 0);
}

} // namespace
