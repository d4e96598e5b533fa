// The script command "create_drop_shadow" (token 130): its text form, the
// parse ranges, damaged tokens and the dialog's values and checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/drop_shadow.h"
#include "script/text_form_describe.h"
#include "shell/alerts.h"
#include "tests/script/recorder_fixture.h"

namespace drop_shadow_token_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::RecorderTest;
using recorder_test::TextCase;

// The defaults: 5, 7, not collapsed, 0xA000 (0.625), 10.0 (0x41200000), 2.0
// (0x40000000), 0.45 (0x3EE66666). Values that print exactly parse back to
// the same bytes.
const TextCase kShadowRoundTrips[] = {
    {"Defaults", "create_drop_shadow dx 5 dy 7 collapse 0 opacity 0.625 radius 10 angle 2 thinness 0.45",
     "0082 0000 0000001C 0005 0007 0000 A000 41200000 40000000 3EE66666",
     "create_drop_shadow dx 5 dy 7 collapse 0 opacity 0.625 radius 10.000 angle    2.00 thinness 0.450\n"},
    {"Halves", "create_drop_shadow dx -3 dy 12 collapse 1 opacity 0.5 radius 2.5 angle 1.25 thinness 0.5",
     "0082 0000 0000001C FFFD 000C 0001 8000 40200000 3FA00000 3F000000",
     "create_drop_shadow dx -3 dy 12 collapse 1 opacity 0.500 radius  2.500 angle    1.25 thinness 0.500\n"},
};

class DropShadowText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(DropShadowText, ParsesPrintsAndParsesBackToTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, DropShadowText, testing::ValuesIn(kShadowRoundTrips),
                         recorder_test::text_case_name);

// Each value is held to its range: dx and dy to +-32767, collapse to 0..1,
// opacity 1.0 to 65535 (not 65536), radius to 1000, angle to 2 pi, thinness
// to 0.01.
TEST_F(RecorderTest, DropShadowValuesAreHeldToTheirRanges)
{
    // Finite values outside a range move to the nearest limit and the line still parses. The
    // lowest offset is -32767, so -40000 becomes 0x8001 and not 0x8000. The length 0x1C is 28: 8
    // bytes of header, four 2-byte fields and three 4-byte floats.
    const Bytes high = parse_line("create_drop_shadow dx -40000 dy 40000 collapse 5 opacity 1.0 radius 5000 "
                                  "angle 9 thinness 0.001");
    EXPECT_EQ(high, hex("0082 0000 0000001C 8001 7FFF 0001 FFFF 447A0000 40C90FDB 3C23D70A"));
    EXPECT_EQ(print_tokens(high),
              "create_drop_shadow dx -32767 dy 32767 collapse 1 opacity 1.000 radius 1000.000 "
              "angle    6.28 thinness 0.010\n");
    // The negative collapse, opacity, radius and angle all become 0, while thinness 7 comes down
    // to its upper limit 1.0 (0x3F800000).
    const Bytes low = parse_line("create_drop_shadow dx 0 dy 0 collapse -1 opacity -2 radius -1 angle -1 "
                                 "thinness 7");
    EXPECT_EQ(low, hex("0082 0000 0000001C 0000 0000 0000 0000 00000000 00000000 3F800000"));
}

TEST_F(RecorderTest, DropShadowRefusesBadLinesAndDamagedTokens)
{
    // Limits apply to finite numbers only: nan and inf fail the whole line, as do a missing value,
    // an extra word or a word in place of a number. A failed line yields no bytes, not a partial
    // token.
    for (const char* line :
         {"create_drop_shadow", "create_drop_shadow dx 5 dy 7 collapse 0 opacity 0.5 radius 10 angle 2",
          "create_drop_shadow dx 5 dy 7 collapse 0 opacity 0.5 radius 10 angle 2 thinness 0.5 more",
          "create_drop_shadow dx 5 dy 7 collapse 0 opacity nan radius 10 angle 2 thinness 0.5",
          "create_drop_shadow dx 5 dy 7 collapse 0 opacity 0.5 radius inf angle 2 thinness 0.5",
          "create_drop_shadow dx x dy 7 collapse 0 opacity 0.5 radius 10 angle 2 thinness 0.5"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
    // Stored tokens are judged more strictly than typed lines: collapse 2 is refused here, though
    // a typed collapse 5 becomes 1. The first two entries fail by size, one being the 8-byte
    // header alone and the other 26 bytes, which cuts the last float in half.
    for (const char* stored : {
             "0082 0000 00000008", "0082 0000 0000001A 0005 0007 0000 A000 41200000 40000000 3EE6",
             "0082 0000 0000001C 0005 0007 0002 A000 41200000 40000000 3EE66666", // collapse 2
             "0082 0000 0000001C 0005 0007 0000 A000 7FC00000 40000000 3EE66666", // radius NaN
             "0082 0000 0000001C 0005 0007 0000 A000 C1200000 40000000 3EE66666", // radius -10
             "0082 0000 0000001C 0005 0007 0000 A000 41200000 7F800000 3EE66666", // angle inf
             "0082 0000 0000001C 0005 0007 0000 A000 41200000 40000000 00000000", // thinness 0
         }) {
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
        EXPECT_EQ(run(kScriptOpExecute, hex(stored)), 0) << stored;
    }
}

TEST_F(RecorderTest, DropShadowWithoutALayerDoesNothingAndFails)
{
    // These settings outlive the test. Starting from the defaults, x_offset 5 and collapse 0,
    // means the -3 and 1 found below can only come from this token.
    drop_shadow_settings() = DropShadowSettings{};
    EXPECT_EQ(run(kScriptOpExecute, hex("0082 0000 0000001C FFFD 000C 0001 8000 40200000 3FA00000 3F000000")),
              0);
    // The settings are stored all the same, as the next dialog shows them.
    EXPECT_EQ(drop_shadow_settings().x_offset, -3);
    EXPECT_EQ(drop_shadow_settings().collapse, 1);
    drop_shadow_settings() = DropShadowSettings{};
}

// Collects the rows of the describe walk, at namespace scope because the row callback captures
// nothing and so can't reach a local of the test.
std::vector<ParamDescriptor> g_shadow_described;

TEST_F(RecorderTest, DropShadowDescribesItsSevenValuesInPayloadOrder)
{
    g_shadow_described.clear();
    describe_walk() = DescribeWalk{};
    describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_shadow_described.push_back(d); };
    describe_walk().opened[0] = 1;
    EXPECT_EQ(
        run(kScriptOpDescribe, hex("0082 0000 0000001C 0005 0007 0000 A000 41200000 40000000 3EE66666")), 1);
    // Remove the callback before the ASSERT below, which leaves the test at once on failure and
    // would keep it installed for later tests.
    describe_walk() = DescribeWalk{};
    ASSERT_EQ(g_shadow_described.size(), 7u);
    const int32_t offsets[] = {8, 10, 12, 14, 16, 20, 24};
    // Opacity is described with 4 bytes although the next field starts 2 bytes later, so these
    // sizes add up to 22, not to the payload's 20.
    const int32_t sizes[] = {2, 2, 2, 4, 4, 4, 4}; // the kit's unsigned range covers 4
    const int16_t kinds[] = {kDescribeShortRange,  kDescribeShortRange, kDescribeCheckbox,
                             kDescribeFloatSlider, kDescribeFloat,      kDescribeFloat,
                             kDescribeFloat};
    for (size_t i = 0; i < 7; ++i) {
        const ParamDescriptor& d = g_shadow_described[i];
        EXPECT_EQ(d.position & 0xFFFF, offsets[i]) << i;
        EXPECT_EQ(d.size, sizes[i]) << i;
        EXPECT_EQ(d.kind, kinds[i]) << i;
    }
    EXPECT_EQ(g_shadow_described[0].a, -32767);
    EXPECT_EQ(g_shadow_described[0].b, 32767);
    // The limit is a float widened to double, about 0.00999999978, so comparing it with the double
    // 0.01 would fail.
    EXPECT_EQ(g_shadow_described[6].e, double(0.01f));
    EXPECT_EQ(g_shadow_described[6].f, 1.0);
}

TEST_F(RecorderTest, DropShadowIsRegisteredAsToken130)
{
    const ScriptTokenEntry* entry = script_token_entry(kDropShadowToken);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->handler, &script_create_drop_shadow);
    EXPECT_EQ(entry->registration_flags, kDropShadowTokenFlags);
}

TEST(DropShadowPayload, IsTheSevenFieldsBigEndian)
{
    const std::vector<uint8_t> payload = drop_shadow_payload(DropShadowSettings{});
    EXPECT_EQ(payload, hex("0005 0007 0000 A000 41200000 40000000 3EE66666"));
    DropShadowSettings back;
    // 99 differs from the default 5, so the comparison below fails unless the reader writes this
    // field.
    back.x_offset = 99;
    ASSERT_TRUE(drop_shadow_from_payload(payload.data(), payload.size(), &back));
    EXPECT_EQ(drop_shadow_payload(back), payload);
    EXPECT_FALSE(drop_shadow_from_payload(payload.data(), payload.size() - 1, &back));
}

// ---- dialog 161 ----

TEST(DropShadowDialogValues, ShowTheDefaultsInTheirUnits)
{
    // The dialog shows the stored radians as degrees, and thinness and opacity as whole
    // percentages. Opacity 0xA000 is about 62.5 percent and rounds up to 63.
    const DropShadowDialogValues shown = drop_shadow_dialog_values(DropShadowSettings{});
    EXPECT_EQ(shown.x_offset, "5");
    EXPECT_EQ(shown.y_offset, "7");
    EXPECT_EQ(shown.radius, "10.0");
    EXPECT_EQ(shown.angle, "114.6"); // 2.0 x 57.2957...
    EXPECT_EQ(shown.thinness, "45");
    EXPECT_EQ(shown.opacity, "63"); // (0xA000 x 100 + 0x7FFF) / 0xFFFF
    EXPECT_FALSE(shown.collapse);
}

// The order differs from the script line's: radius comes third and opacity last. All arguments
// have one type, so swapped ones still compile. Collapse is left for the caller to set.
DropShadowDialogValues typed(const char* dx, const char* dy, const char* radius, const char* angle,
                             const char* thinness, const char* opacity)
{
    DropShadowDialogValues v;
    v.x_offset = dx;
    v.y_offset = dy;
    v.radius = radius;
    v.angle = angle;
    v.thinness = thinness;
    v.opacity = opacity;
    return v;
}

TEST(DropShadowDialogValues, OkStoresWhatWasTyped)
{
    DropShadowSettings s;
    DropShadowDialogValues v = typed("-4", "12", "3.5", "90", "50", "100");
    v.collapse = true;
    // The result is 0 when the values are stored, otherwise a message number. Degrees become
    // radians and percentages fractions, so angle 90 is stored as about 1.5708.
    ASSERT_EQ(drop_shadow_read_dialog_values(v, &s), 0);
    EXPECT_EQ(s.x_offset, -4);
    EXPECT_EQ(s.y_offset, 12);
    EXPECT_EQ(s.radius, 3.5f);
    EXPECT_EQ(s.angle, float(90 * 0.017453292519943295));
    EXPECT_EQ(s.thinness, 0.5f);
    EXPECT_EQ(s.opacity, 65535); // (100 x 65535 + 50) / 100
    EXPECT_EQ(s.collapse, 1);
    ASSERT_EQ(drop_shadow_read_dialog_values(typed("0", "0", "0", "-90", "1", "0"), &s), 0);
    EXPECT_EQ(s.opacity, 0);
    EXPECT_EQ(s.thinness, 0.01f);
    EXPECT_EQ(s.angle, float(270 * 0.017453292519943295))
        << "a negative angle is the same direction, kept in [0, 2 pi)";
    // 62 percent is 40631.7 steps; adding 50 before dividing by 100 gives 40632, where plain
    // integer division would give 40631.
    ASSERT_EQ(drop_shadow_read_dialog_values(typed("0", "0", "0", "0", "1", "62"), &s), 0);
    EXPECT_EQ(s.opacity, (62 * 65535 + 50) / 100);
}

struct DialogRangeCase {
    const char* name;
    DropShadowDialogValues values;
    int16_t message;
};

// Each row spoils one entry, so the message can only come from that one. The dialog is narrower
// than the script line, refusing radius 100.5 where a token may hold 1000, and it moves nothing to
// a limit: offset 40000 is an error. The offsets and the angle share message 12.
const DialogRangeCase kDialogRanges[] = {
    {"OpacityAbove", typed("5", "7", "10", "114.6", "45", "101"), kAlertDropShadowOpacity},
    {"OpacityBelow", typed("5", "7", "10", "114.6", "45", "-1"), kAlertDropShadowOpacity},
    {"OpacityNoNumber", typed("5", "7", "10", "114.6", "45", "lots"), kAlertDropShadowOpacity},
    {"RadiusAbove", typed("5", "7", "100.5", "114.6", "45", "63"), kAlertDropShadowRadius},
    {"RadiusBelow", typed("5", "7", "-0.1", "114.6", "45", "63"), kAlertDropShadowRadius},
    {"ThinnessBelow", typed("5", "7", "10", "114.6", "0.5", "63"), kAlertDropShadowThinness},
    {"ThinnessAbove", typed("5", "7", "10", "114.6", "101", "63"), kAlertDropShadowThinness},
    {"OffsetNoNumber", typed("5x", "7", "10", "114.6", "45", "63"), 12},
    {"OffsetTooFar", typed("5", "40000", "10", "114.6", "45", "63"), 12},
    {"AngleNoNumber", typed("5", "7", "10", "", "45", "63"), 12},
};

class DropShadowDialogRanges : public testing::TestWithParam<DialogRangeCase> {};

TEST_P(DropShadowDialogRanges, AValueOutOfRangeNamesItsMessageAndStoresNothing)
{
    DropShadowSettings s;
    // 77 is neither the default nor a typed offset. The opacity rows carry a valid dx of 5, so 77
    // survives them only if nothing is stored before all values have passed.
    s.x_offset = 77;
    EXPECT_EQ(drop_shadow_read_dialog_values(GetParam().values, &s), GetParam().message);
    EXPECT_EQ(s.x_offset, 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, DropShadowDialogRanges, testing::ValuesIn(kDialogRanges),
                         [](const testing::TestParamInfo<DialogRangeCase>& param_info) {
                             // GoogleTest builds the test's name from this, so the names in the
                             // table must be unique and hold only letters, digits or underscores.
                             return std::string(param_info.param.name);
                         });

} // namespace
} // namespace drop_shadow_token_test
