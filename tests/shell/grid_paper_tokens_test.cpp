// grid_paper (token 74): its 46 bytes, its two text lines both ways, the
// transparent form, and the tokens it refuses.
#include "shell/grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "tests/script/recorder_fixture.h"

namespace {

using namespace recorder_test;

// The initial settings: offsets 0, spacings 12.0 (0x41400000), thickness
// 1.0 (0x3F800000), colours 0x008080FF and 0x00FFFFFF, kind and units 1.
constexpr const char* kDefaultToken = "004A 0000 0000002E"
                                      " 00000000 00000000 41400000 41400000 3F800000"
                                      " 008080FF 00FFFFFF 0001 0001 0001 0001 0000";
// Adjacent literals join, so this is two lines of text, not four. Each decimal number is padded to
// eight characters, and a colour is printed as three parts: 0x008080FF gives red 128, green 128,
// blue 255. The flag in the token's last two bytes is 0 here, so no word follows the thickness
// unit.
constexpr const char* kDefaultText =
    "grid_paper kind 1 offset x    0.000 y    0.000 spacing x   12.000 y   12.000 thickness    1.000 units x "
    "1 y 1 "
    "thickness 1\n"
    "grid_paper2 color red 128 green 128 blue 255 background_color red 255 green 255 blue 255\n";

// kind 4, offset x -2.5 (0xC0200000) y 3.25 (0x40500000), spacing 20 (0x41A00000)
// and 7.5 (0x40F00000), thickness 2.5 (0x40200000), units 2 3 7, transparent,
// colours 0x00010203 and 0x00FEFDFC.
constexpr const char* kTransparentToken = "004A 0000 0000002E"
                                          " C0200000 40500000 41A00000 40F00000 40200000"
                                          " 00010203 00FEFDFC 0004 0002 0003 0007 0001";
// The last two bytes of the token are 0001, which adds the word "transparent" at the end of the
// first line. The three units and the colour parts all differ, so swapped fields would show.
constexpr const char* kTransparentText =
    "grid_paper kind 4 offset x   -2.500 y    3.250 spacing x   20.000 y    7.500 thickness    2.500 units x "
    "2 y 3 "
    "thickness 7 transparent\n"
    "grid_paper2 color red 1 green 2 blue 3 background_color red 254 green 253 blue 252\n";

class GridPaperToken : public RecordingTest {
  protected:
    void TearDown() override
    {
        // Executing a token writes the global grid settings, and later tests expect the initial
        // kind 1, so they are reset before the base class cleans up.
        reset_grid_settings();
        RecordingTest::TearDown();
    }
};

TEST_F(GridPaperToken, RegistersTokenSeventyFourWithFlagsTwo)
{
    const ScriptTokenEntry* entry = script_token_entry(kTokenGridPaper);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler, script_cmd_grid_paper);
    EXPECT_EQ(entry->registration_flags, kGridPaperTokenFlags);
}

// The 46 counts the whole token: 8 bytes of header, then 38 of payload, made of five floats (20),
// two colours (8) and five 16-bit fields (10). The length in the header, 0x2E, includes the header
// itself.
TEST_F(GridPaperToken, RecordsFortySixBytes)
{
    record_grid_paper(GridSettings{});
    EXPECT_EQ(recorded_.got, hex(kDefaultToken));
    EXPECT_EQ(recorded_.got.size(), size_t(kGridPaperTokenLength));
}

struct FormCase {
    const char* name;
    const char* token;
    const char* text;
};
class GridPaperForms : public GridPaperToken, public testing::WithParamInterface<FormCase> {};

// Going both ways works bit for bit because the sample numbers, such as -2.5 and 3.25, are exact
// both as floats and with three decimals.
TEST_P(GridPaperForms, PrintsBothLinesAndImportsThemBack)
{
    const FormCase& c = GetParam();
    EXPECT_EQ(print_tokens(hex(c.token)), c.text);
    EXPECT_EQ(import_text(c.text), hex(c.token));
}

INSTANTIATE_TEST_SUITE_P(Forms, GridPaperForms,
                         testing::Values(FormCase{"Defaults", kDefaultToken, kDefaultText},
                                         FormCase{"Transparent", kTransparentToken, kTransparentText}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Values out of range are pulled to the nearest limit instead of refusing the text: kind 40
// becomes 10, spacing -3 becomes 0 and 200000 becomes 100000, thickness 20000 becomes 10000, units
// 11 becomes 10, and red 300 becomes 255.
TEST_F(GridPaperToken, ImportClampsToTheTextFormsRanges)
{
    const std::string text =
        "grid_paper kind 40 offset x -1e6 y 0 spacing x -3 y 200000 thickness 20000 units x 11 y 0 "
        "thickness 1\n"
        "grid_paper2 color red 300 green 0 blue 0 background_color red 0 green 0 blue 0\n";
    GridSettings s;
    const Bytes bytes = import_text(text);
    // The size has to be checked first, because the span below would otherwise reach past the end
    // of an empty result.
    ASSERT_EQ(bytes.size(), size_t(kGridPaperTokenLength));
    // Skips the 8 header bytes, since the payload reader expects the fields alone.
    ASSERT_TRUE(
        grid_paper_from_payload(std::span<const uint8_t>(bytes.data() + 8, kGridPaperPayloadSize), &s));
    EXPECT_EQ(s.kind, 10);
    EXPECT_EQ(s.offset_x, -1e6f); // offsets are not clamped
    EXPECT_EQ(s.spacing_x, 0.0f);
    EXPECT_EQ(s.spacing_y, 100000.0f);
    EXPECT_EQ(s.thickness, 10000.0f);
    EXPECT_EQ(s.units_x, 10);
    EXPECT_EQ(s.line_color, 0x00FF0000u);
}

// The first line alone carries no colours, so nothing may be produced from it. The second text has
// all the colours but a wrong first word, which must be refused just the same.
TEST_F(GridPaperToken, ImportRefusesAMissingSecondLine)
{
    EXPECT_TRUE(
        import_text(
            "grid_paper kind 1 offset x 0 y 0 spacing x 12 y 12 thickness 1 units x 1 y 1 thickness 1\n")
            .empty());
    EXPECT_TRUE(
        import_text(
            "grid_paper kind 1 offset x 0 y 0 spacing x 12 y 12 thickness 1 units x 1 y 1 thickness 1\n"
            "grid_paper3 color red 1 green 2 blue 3 background_color red 1 green 2 blue 3\n")
            .empty());
}

// Without a document nothing is painted, but the fields are taken.
TEST_F(GridPaperToken, ExecuteTakesTheFieldsIntoGridPaperSettings)
{
    EXPECT_EQ(run(kScriptOpExecute, hex(kTransparentToken)), 1);
    EXPECT_EQ(grid_paper_settings.kind, 4);
    EXPECT_EQ(grid_paper_settings.offset_x, -2.5f);
    EXPECT_EQ(grid_paper_settings.units_thickness, 7);
    EXPECT_EQ(grid_paper_settings.transparent, 1);
    // The token's spacing is 20, so a 12 here shows that the screen grid, which has settings of
    // its own, was left alone.
    EXPECT_EQ(screen_grid_settings.spacing_x, 12.0f);
}

// Both tokens carry kind 4, so a kind still at 1 shows that nothing was applied before the
// refusal. The first one's header says 0x2C, its true length of 44, so it is refused for being too
// short and not for a wrong length.
TEST_F(GridPaperToken, ShortOrNonFiniteTokensApplyNothing)
{
    // One field short: 44 bytes.
    EXPECT_EQ(run(kScriptOpExecute, hex("004A 0000 0000002C 00000000 00000000 41400000 41400000 3F800000"
                                        " 008080FF 00FFFFFF 0004 0001 0001 0001")),
              0);
    EXPECT_EQ(grid_paper_settings.kind, 1);
    // A spacing that is not a number (0x7FC00000).
    EXPECT_EQ(run(kScriptOpExecute, hex("004A 0000 0000002E 00000000 00000000 7FC00000 41400000 3F800000"
                                        " 008080FF 00FFFFFF 0004 0001 0001 0001 0000")),
              0);
    EXPECT_EQ(grid_paper_settings.kind, 1);
}

// The payload must be exactly 38 bytes: one less or one more is refused and leaves the settings as
// they were, here kind 3. The array is larger than needed so that the span of 39 stays inside it.
TEST(GridPaperPayload, OnlyThirtyEightBytesRead)
{
    GridSettings s;
    s.kind = 3;
    const uint8_t bytes[40] = {};
    EXPECT_FALSE(grid_paper_from_payload(std::span<const uint8_t>(bytes, 37), &s));
    EXPECT_FALSE(grid_paper_from_payload(std::span<const uint8_t>(bytes, 39), &s));
    EXPECT_EQ(s.kind, 3);
    EXPECT_TRUE(grid_paper_from_payload(std::span<const uint8_t>(bytes, 38), &s));
    // A payload of zeros gives kind 0, so a successful read overwrites the earlier 3 with what the
    // bytes hold.
    EXPECT_EQ(s.kind, 0);
}

} // namespace
