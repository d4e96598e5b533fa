// Equalize: its table (the power curve, its mid-tone, a threshold), the
// points at the histogram's 1 % tails, the percentage texts, the run on the
// canvas as one step, and token 50 in both lengths.
#include "effects/equalize.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color/color_tables.h"
#include "effects/effect_frame.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/recorder_fixture.h"

namespace equalize_test {
namespace {

using namespace floater_drops_test;

// The settings of one case, put back after it.
class EqualizeSettingsTest : public testing::Test {
  protected:
    // equalize_settings() hands out a reference to shared state, so the copy taken here is what
    // keeps one case from leaking into the next.
    void SetUp() override { saved_ = equalize_settings(); }
    void TearDown() override { equalize_settings() = saved_; }
    // Writes the four fields into the shared settings before building, because
    // equalize_build_table takes no settings of its own. Entries come back in a separate vector,
    // so a second call in the same test leaves the first table intact.
    static std::vector<uint8_t> table(int16_t black, int16_t white, int16_t gamma, int16_t width)
    {
        EqualizeSettings& s = equalize_settings();
        s.black_point = black;
        s.white_point = white;
        s.gamma = gamma;
        s.gamma_width = width;
        std::vector<uint8_t> t(256);
        equalize_build_table(t.data());
        return t;
    }
    EqualizeSettings saved_;
};

TEST_F(EqualizeSettingsTest, TheTableIsZeroBelowThePointsFullAboveAndAPowerCurveBetween)
{
    const std::vector<uint8_t> t = table(40, 200, 89, 178);
    // Both points belong to the flat parts: level 40 itself is still 0 and level 200 is already
    // 255.
    for (int i = 0; i <= 40; ++i)
        ASSERT_EQ(t[size_t(i)], 0) << i;
    for (int i = 200; i < 256; ++i)
        ASSERT_EQ(t[size_t(i)], 255) << i;
    // The mid-tone: m = 40 + (89 x 159 + 88) div 177 = 120 maps to one half.
    EXPECT_TRUE(t[120] == 127 || t[120] == 128) << int(t[120]);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
    // The slider at its left end puts the mid-tone at b + 1, far darker.
    const std::vector<uint8_t> dark = table(40, 200, 0, 178);
    EXPECT_EQ(dark[41], 128) << "b + 1 maps to one half";
    // Level 100 lies below the first curve's mid-tone of 120 and above the second's 41, so it
    // falls under one half in one table and over it in the other.
    EXPECT_GT(dark[100], t[100]);
}

TEST_F(EqualizeSettingsTest, AWhitePointBelowTheBlackPointIsAThreshold)
{
    const std::vector<uint8_t> t = table(200, 100, 89, 178);
    // With the points reversed the step sits at the white point: 99 gives 0, 100 gives 255, and
    // the black point of 200 leaves no trace.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t[size_t(i)], i < 100 ? 0 : 255) << i;
}

// Values a played token may hold that the Part leaves open: a gamma width
// of 1 (a zero divisor), points one apart, a gamma far past the track.
TEST_F(EqualizeSettingsTest, OpenValuesGiveAFiniteMonotoneTable)
{
    // Each row is black, white, gamma, width. By the mid-tone formula above, the third row gives
    // (300 x 254 + 24) div 49 = 1555, far beyond the white point, and its product 76200 does not
    // fit in 16 bits.
    for (const auto& c :
         std::vector<std::vector<int16_t>>{{0, 255, 89, 1}, {10, 11, 5, 178}, {0, 255, 300, 50}}) {
        const std::vector<uint8_t> t = table(c[0], c[1], c[2], c[3]);
        EXPECT_TRUE(std::is_sorted(t.begin(), t.end())) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
        // A table of nothing but zeros would also count as sorted; the last entry rules that out.
        EXPECT_EQ(t[255], 255);
    }
}

TEST_F(EqualizeSettingsTest, TheNeutralSettingsAreTheDisplayIdentity)
{
    EqualizeSettings s;
    EXPECT_TRUE(equalize_display_identity(s));
    s.gamma_slider = 0x8001;
    EXPECT_FALSE(equalize_display_identity(s));
    // Back to the defaults first, so that the next refusal can come from the white point alone.
    s = EqualizeSettings{};
    s.white_point = 254;
    EXPECT_FALSE(equalize_display_identity(s));
}

TEST(EqualizePoints, SitAtTheOnePercentTails)
{
    uint32_t counts[256] = {};
    // 161 levels of 100 pixels make 16100, and 1 % of that is 161. Counting inward from an end,
    // the first level reaches 100 and the second 200, so the tail ends next to the outermost level
    // and a tolerance of 2 is enough.
    for (int i = 40; i <= 200; ++i)
        counts[i] = 100;
    int16_t black = 0, white = 255;
    equalize_points_from_counts(counts, &black, &white);
    EXPECT_NEAR(black, 40, 2);
    EXPECT_NEAR(white, 200, 2);
    EXPECT_LT(black, white);

    // One flat colour: points one level apart, or 0 and 1 at black.
    uint32_t flat[256] = {};
    // Both tails end on level 100. The points must still differ, so black steps down to 99 while
    // white stays.
    flat[100] = 5000;
    black = 0, white = 255;
    equalize_points_from_counts(flat, &black, &white);
    EXPECT_EQ(black, 99);
    EXPECT_EQ(white, 100);
    uint32_t dark[256] = {};
    dark[0] = 5000;
    // At level 0 black has no room below it, so white moves up to 1 instead. The odd starting
    // values show that both outputs are overwritten.
    black = 7, white = 9;
    equalize_points_from_counts(dark, &black, &white);
    EXPECT_EQ(black, 0);
    EXPECT_EQ(white, 1);
}

TEST(EqualizeTexts, ShowInkDensityInTenthsOfAPercent)
{
    // The texts are padded on the left to six characters. The third value is 127000 / 255 = 498
    // after integer division, hence 49.8.
    const struct {
        int32_t tenths;
        const char* text;
    } cases[] = {{1000, "100.0%"}, {0, "  0.0%"}, {(255 - 128) * 1000 / 255, " 49.8%"}, {95, "  9.5%"}};
    for (const auto& c : cases) {
        // The formatter writes a length byte followed by the characters, so six characters take
        // seven of the eight bytes and the comparison relies on the length, not on a terminator.
        uint8_t text[8] = {};
        format_tenths_percent(c.tenths, text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.text) << c.tenths;
    }
    uint8_t gamma[8] = {};
    equalize_gamma_format(0x8000, gamma, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gamma + 1), gamma[0]), "50.0%");
}

class EqualizeRunTest : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        make_front_document(120, 260, 0);
        // Greys run from 40 to 200 as x + y wraps at 161, the same span as the hand-made histogram
        // above. Multiplying by 0x010101 copies the level into the three colour bytes and leaves
        // the top byte 0.
        fill(document_, [](int32_t x, int32_t y) { return uint32_t(40 + (x + y) % 161) * 0x010101u; });
        saved_ = equalize_settings();
        clear_alert_log();
    }
    void TearDown() override
    {
        equalize_settings() = saved_;
        FloaterDropsTest::TearDown();
    }
    EqualizeSettings saved_;
};

TEST_F(EqualizeRunTest, TheCanvasGoesThroughTheTableAsOneStepAndTheDisplayTablesReturnToIdentity)
{
    // The lambda returns a value, so it has to use EXPECT_TRUE: the ASSERT macros return without
    // one and would not compile here.
    const EffectFrame frame = [&] {
        EffectFrame f;
        EXPECT_TRUE(effect_frame_scope(document_, EffectFrameCommit::kAsk, &f));
        return f;
    }();
    uint32_t counts[256] = {};
    ASSERT_TRUE(equalize_histogram(frame, counts));
    EXPECT_EQ(counts[40] + counts[120] + counts[200] > 0, true);
    EqualizeSettings& s = equalize_settings();
    // The test has not set these points itself; they come from the calls above and must be in
    // place before the table is built.
    EXPECT_NEAR(s.black_point, 40, 2);
    EXPECT_NEAR(s.white_point, 200, 2);
    s.gamma = 89;
    s.gamma_width = 178;
    uint8_t t[256];
    // The expected table is built from the settings the run will use, so this has to come after
    // the gamma is set and before the run.
    equalize_build_table(t);
    const std::vector<uint32_t> before = read_plane(&document_->color_plane, 120, 260);
    ASSERT_TRUE(equalize_apply(false));
    const std::vector<uint32_t> after = read_plane(&document_->color_plane, 120, 260);
    // The pixels are grey, so the low byte alone gives the table index. The top byte must pass
    // through unchanged.
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], uint32_t(t[before[i] & 0xFF]) * 0x010101u | (before[i] & 0xFF000000u)) << i;
    EXPECT_EQ(undo_newest_record()->label, kEqualizeToken);
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{kEqualizeToken});
    EXPECT_TRUE(color_tables_identity());
}

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Plain", "equalize black_point 10 white_point 240 gamma 89 gamma_width 178",
     "0032 0000 00000012 0000 000A 00F0 0059 00B2",
     "equalize black_point 10 white_point 240 gamma 89 gamma_width 178\n"},
    {"Entire", "equalize black_point 0 white_point 255 gamma 300 gamma_width 50 entire_image",
     "0032 0000 00000012 0001 0000 00FF 012C 0032",
     "equalize black_point 0 white_point 255 gamma 300 gamma_width 50 entire_image\n"},
};
// clang-format on

class EqualizeTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// In the stored form 0032 is token 50, and the length 0x12 = 18 counts the 8-byte header and five
// 16-bit words: the entire-image flag, black, white, gamma and width. For example, 00F0 is 240.
TEST_P(EqualizeTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, EqualizeTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, EqualizeTextIsClampedTheShortTokenReadAndDamagedOnesRefused)
{
    // The four values are held to their limits: -5 becomes 0, 999 becomes 255, 400 becomes 300
    // (012C) and a width of 1 becomes 50 (0032).
    EXPECT_EQ(parse_line("equalize black_point -5 white_point 999 gamma 400 gamma_width 1"),
              hex("0032 0000 00000012 0000 0000 00FF 012C 0032"));
    EXPECT_TRUE(parse_line("equalize black_point 1 white_point 2 gamma 3").empty());
    EXPECT_TRUE(parse_line("equalize black_point 1 white_point 2 gamma 3 gamma_width 60 whole").empty());
    // The short form is 16 bytes long, one word less. Its missing gamma width prints as 0, a value
    // the text parser itself would raise to 50.
    EXPECT_EQ(print_tokens(hex("0032 0000 00000010 0000 000A 00F0 0059")),
              "equalize black_point 10 white_point 240 gamma 89 gamma_width 0\n");
    // 20 and 14 bytes are neither of the two accepted lengths, 18 and 16, so printing, playing and
    // describing must each report failure.
    for (const char* stored :
         {"0032 0000 00000014 0000 000A 00F0 0059 00B2 0000", "0032 0000 0000000E 0000 000A 00F0"}) {
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 0) << stored;
    }
}

} // namespace
} // namespace equalize_test
