// The header tokens: their stored bytes, their text both ways, what they do
// when played, and how they describe themselves.
#include "script/header_tokens.h"

#include <vector>

#include "raster/engine_random.h"
#include "script/recording_state_services.h"
#include "script/text_form_describe.h"
#include "shell/alerts.h"
#include "tests/script/recorder_fixture.h"
#include "toolkit/random.h"

namespace {

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Version", "script_version_number version 8", "0107 0000 0000000A 0008",
     "script_version_number version 8\n"},
    {"VersionClampedTo8", "script_version_number version 12", "0107 0000 0000000A 0008",
     "script_version_number version 8\n"},
    {"Artist", "artist_name \"Ruth\"", "000D 0000 0000000E 04 52757468 00", "artist_name \"Ruth\"\n"},
    {"StartTime", "start_time date Mon, Jan 5, 2004 time 14:05:09",
     "000B 0000 00000016 07D4 0001 0005 000E 0005 0009 0002",
     "start_time date Mon, Jan 5, 2004 time 14:05:09\n"},
    {"EndTimeMidnight", "end_time date Sep 28, 2031 time 0:00",
     "000C 0000 00000016 07EF 0009 001C 0000 0000 0000 0001",
     "end_time date Sun, Sep 28, 2031 time 0:00:00\n"},
    {"ReferenceRectangle", "playback_reference_rectangle top 10 left -20 bottom 300 right 400",
     "0036 0000 00000010 000A FFEC 012C 0190",
     "playback_reference_rectangle top 10 left -20 bottom 300 right 400\n"},
    {"StartRandom", "start_random 12345 678", "0069 0000 00000010 00003039 000002A6", "start_random 12345 678\n"},
    {"VersionMark", "is_lumarti_3", "0084 0000 00000008", "is_lumarti_3\n"},
    {"PlaybackSession", "playback_session \"Sky\"", "002F 0000 0000000C 03536B79", "playback_session \"Sky\"\n"},
    {"Instruction", "instruction_string \"Paint\"", "0051 0000 0000000E 055061696E74",
     "instruction_string \"Paint\"\n"},
    // The angle reads back as it is printed: radians, quoted.
    {"ViewRotation", "view_rot_angle \"1.570786\"", "0050 0000 0000000C 0001921F", "view_rot_angle \"1.570786\"\n"},
    {"ViewRotationBare", "view_rot_angle -0.5", "0050 0000 0000000C FFFF8000", "view_rot_angle \"-0.500000\"\n"},
};
// clang-format on

class HeaderTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// A row gives the typed line, the stored bytes and the line printed from them, which may differ
// from the typed one: version 12 is stored and printed as 8. In the bytes, the long after the
// first two words is the token's size with its 8-byte header included: the artist "Ruth" has 8 + 1
// + 4 + 1 pad byte = 14, or 0E. Angles are stored in 16.16, so -0.5 becomes FFFF8000.
TEST_P(HeaderTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, HeaderTokenText, testing::ValuesIn(kTextCases), text_case_name);

// An empty result means the line was refused. The lines fail in turn for a name without quotes, a
// rectangle with three sides, a missing number, a missing word "version", a word too many, a
// letter after the number, and a date without its keyword.
TEST_F(RecorderTest, ParseRefusesBadArguments)
{
    for (const char* line :
         {"artist_name Ruth", "playback_reference_rectangle top 1 left 2 bottom 3", "start_random",
          "script_version_number 8", "is_lumarti_3 now", "view_rot_angle \"1.5x\"", "start_time 2004"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

TEST_F(RecorderTest, StartRandomWithOneValueWritesTheBrushSeedToo)
{
    // The seed must be set before the line is parsed, because the parser takes the missing second
    // value from it: 4242 is 00001092 in the stored token.
    brush_random_set_seed(4242);
    EXPECT_EQ(parse_line("start_random 7"), hex("0069 0000 00000010 00000007 00001092"));
    // A stored one-value token prints its one value.
    EXPECT_EQ(print_tokens(hex("0069 0000 0000000C 00000007")), "start_random 7\n");
}

TEST_F(RecorderTest, DamagedPayloadsEndTheExport)
{
    // A version token without its version, and an artist whose string runs
    // past the token.
    EXPECT_EQ(print_tokens(hex("0107 0000 00000008 0084 0000 00000008")), "");
    // The length byte promises five characters, but the size 0A leaves room for one.
    EXPECT_EQ(print_tokens(hex("000D 0000 0000000A 05 41")), "");
}

// ---- Execution

class HeaderTokenPlay : public recorder_test::RecordingTest {
  protected:
    // Runs the first token of `bytes` through its handler on `player`.
    bool run(const Bytes& bytes, ScriptPlayer* player)
    {
        Session* s = reading(bytes);
        ScriptToken header;
        // The header is consumed here because a handler expects the session to stand at the first
        // payload byte.
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        // The entry is used without a check, so the token id in `bytes` must be one the table
        // knows.
        const ScriptHandler handler = script_token_entry(header.id)->handler;
        const bool ok = handler(kScriptOpExecute, s, &header, ScriptContext{nullptr, player}, 0) != 0;
        // The handler read its whole payload: nothing is left.
        uint8_t byte = 0;
        // This also holds for a payload that the handler refuses, so the tests with wrong sizes
        // check it as well.
        EXPECT_EQ(session_get_bytes(s, &byte, 1, kItemBytes), kSessionNoMoreData);
        session_close(s);
        session_free(s);
        return ok;
    }
};

// A version below 8 is kept as it is. The token also sets `versioned`, just as the bare mark does
// in the next test.
TEST_F(HeaderTokenPlay, VersionGoesIntoThePlayerAndIsRecordedAgain)
{
    ScriptPlayer player;
    ASSERT_TRUE(run(hex("0107 0000 0000000A 0005"), &player));
    EXPECT_EQ(player.script_version, 5);
    EXPECT_EQ(player.versioned, 1);
    EXPECT_EQ(recorded_.got, hex("0107 0000 0000000A 0005"));
}

TEST_F(HeaderTokenPlay, VersionMarkMarksAndIsRecordedAgain)
{
    ScriptPlayer player;
    ASSERT_TRUE(run(hex("0084 0000 00000008"), &player));
    EXPECT_EQ(player.versioned, 1);
    // The mark has no payload, so it says nothing about the version number, which stays 0.
    EXPECT_EQ(player.script_version, 0);
    EXPECT_EQ(recorded_.got, hex("0084 0000 00000008"));
}

// The first value, 3039 hex, is 12345 and goes to the general generator; the second, 2A6 hex, is
// 678 and goes to the brush generator. The token recorded again carries both.
TEST_F(HeaderTokenPlay, StartRandomRestoresBothGeneratorsAndRecordsThem)
{
    ScriptPlayer player;
    ASSERT_TRUE(run(hex("0069 0000 00000010 00003039 000002A6"), &player));
    EXPECT_EQ(g_randomState, 12345);
    EXPECT_EQ(g_randomSeeded, 1);
    EXPECT_EQ(brush_random_seed(), 678);
    EXPECT_EQ(recorded_.got, hex("0069 0000 00000010 00003039 000002A6"));
    // The same sequence follows from the same token.
    const int32_t first = random_next();
    // The draw above has moved the state on. The short token, with 4 payload bytes instead of 8,
    // sets it back to 12345, so the next draw must repeat `first`.
    ASSERT_TRUE(run(hex("0069 0000 0000000C 00003039"), &player));
    EXPECT_EQ(random_next(), first);
    EXPECT_EQ(brush_random_seed(), 678); // one value leaves the brush seed alone
}

TEST_F(HeaderTokenPlay, StartRandomRestartsTheEngineGeneratorFromTheBrushSeed)
{
    // What the engine draws after the token (water-colour diffusion,
    // dissolve) is the same however far it had run before.
    ScriptPlayer player;
    // Two different amounts of earlier drawing must both end in state 678. If the token left the
    // engine generator alone, the two rounds would end in different states.
    for (int32_t before : {1, 5000}) {
        for (int32_t i = 0; i < before; ++i)
            (void)engine_random_next();
        ASSERT_TRUE(run(hex("0069 0000 00000010 00003039 000002A6"), &player));
        EXPECT_EQ(g_engineRandomSeeded, 1);
        EXPECT_EQ(g_engineRandomState, 678) << before;
    }
    // A brush seed that is no state starts the engine at the fallback seed.
    ASSERT_TRUE(run(hex("0069 0000 00000010 00003039 00000000"), &player));
    // A brush seed of 0 is replaced by 0x1234567, not stored.
    EXPECT_EQ(g_engineRandomState, 0x1234567);
}

// The first value of the tokens is 0 and then -1, the second 0x7FFFFFFF and then the lowest 32-bit
// integer. In all four places the fallback seed 0x1234567 must come out instead.
TEST_F(HeaderTokenPlay, StartRandomNeverStoresADeadState)
{
    ScriptPlayer player;
    for (const char* token :
         {"0069 0000 00000010 00000000 7FFFFFFF", "0069 0000 00000010 FFFFFFFF 80000000"}) {
        ASSERT_TRUE(run(hex(token), &player));
        EXPECT_EQ(g_randomState, 0x1234567) << token;
        EXPECT_EQ(brush_random_seed(), 0x1234567) << token;
    }
}

// The payloads have 4 bytes where a version takes 2, 2 where a start time takes 14, and 12 where
// start_random takes 4 or 8. A refused token must not be recorded either, so the recording stays
// empty.
TEST_F(HeaderTokenPlay, PayloadsOfTheWrongSizeStopThePlayback)
{
    ScriptPlayer player;
    EXPECT_FALSE(run(hex("0107 0000 0000000C 0005 0000"), &player));
    EXPECT_FALSE(run(hex("000B 0000 0000000A 07D4"), &player));
    EXPECT_FALSE(run(hex("0069 0000 00000014 00000001 00000002 00000003"), &player));
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(HeaderTokenPlay, ReferenceRectangleWithoutRectangularSelectionTurnsTheMappingOff)
{
    ScriptPlayer player;
    // Switched on first, so that the 0 below shows that the handler switched it off.
    player.map_to_selection = 1;
    // The token still succeeds, so playback goes on without the mapping. Unlike the version and
    // random tokens, it is not recorded again here.
    ASSERT_TRUE(run(hex("0036 0000 00000010 000A FFEC 012C 0190"), &player));
    EXPECT_EQ(player.map_to_selection, 0);
    EXPECT_TRUE(recorded_.got.empty());
}

TEST(ReferenceMapping, MapsTheRecordedRectangleOntoTheSelection)
{
    FixedMapping mapping;
    // 200 x 100 recorded at (10, 20); the selection is 100 x 300 at (-5, 40).
    ASSERT_TRUE(reference_mapping(OktRect{20, 10, 120, 210}, OktRect{40, -5, 340, 95}, &mapping));
    EXPECT_EQ(mapping.srcX, 10 << 16);
    EXPECT_EQ(mapping.srcY, 20 << 16);
    // The scale is selection size over recorded size in 16.16: 100 / 200 = 0.5 is 0x8000, and 300
    // / 100 = 3 is 3 << 16.
    EXPECT_EQ(mapping.scaleX, 0x8000);
    EXPECT_EQ(mapping.scaleY, 3 << 16);
    // Written as a product because shifting a negative number left is undefined before C++20.
    EXPECT_EQ(mapping.dstX, -5 * 65536);
    EXPECT_EQ(mapping.dstY, 40 << 16);
    OktPoint corner{120, 210}; // v, h: the recorded bottom right
    // The point is changed in place: h becomes (210 - 10) * 0.5 - 5 = 95 and v becomes (120 - 20)
    // * 3 + 40 = 340, the selection's bottom right corner.
    mapping.MapMacPoint(corner);
    EXPECT_EQ(corner.h, 95);
    EXPECT_EQ(corner.v, 340);
    // An empty reference gives no mapping.
    FixedMapping untouched;
    // Top and bottom are both 20, so there is no height to scale from. The output keeps its
    // default scale of 1.0, which shows that a refused call does not set it.
    EXPECT_FALSE(reference_mapping(OktRect{20, 10, 20, 210}, OktRect{0, 0, 10, 10}, &untouched));
    EXPECT_EQ(untouched.scaleX, 0x10000);
}

// A script that plays itself nests 12 deep; the 13th is refused with alert
// 557 and the playback ends.
TEST_F(RecorderTest, PlaybackSessionNestsUpToTwelvePlayers)
{
    // A counted string: the length 4, then the text. The escape ends before the L because that is
    // no hex digit; a letter from A to F there would be read as part of the number.
    const uint8_t name[] = "\x04Loop";
    // The script's one token plays the script of the same name, "Loop", so each nested player
    // starts the next.
    const int16_t id = store_script(hex("002F 0000 0000000E 044C6F6F7000"), name);
    ASSERT_TRUE(player_open(id, kPlayerScript));
    int deepest = 0;
    // The current player is fetched anew for each step because a nested session puts a new player
    // on top. The limit of 100 steps ends the loop even if the nesting never stops.
    for (int steps = 0; steps < 100 && player_step(playback_state().current_player, false); ++steps) {
        int depth = 0;
        // Each player points to the one it interrupted, so the length of this chain is the nesting
        // depth.
        for (const ScriptPlayer* p = playback_state().current_player; p != nullptr; p = p->previous)
            ++depth;
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(deepest, kPlayerStackLimit);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertPlaybackTooDeep);
    player_close(true);
    EXPECT_EQ(playback_state().current_player, nullptr);
}

TEST_F(RecorderTest, PlaybackSessionOfAMissingScriptIsIgnored)
{
    // No script named "Sky" is stored. The mark token behind it shows whether the player moves on.
    const int16_t id = store_script(hex("002F 0000 0000000C 03536B79 0084 0000 00000008"));
    ASSERT_TRUE(player_open(id, kPlayerScript));
    ScriptPlayer* player = playback_state().current_player;
    EXPECT_TRUE(player_step(player, false));
    EXPECT_EQ(playback_state().current_player, player);
    EXPECT_TRUE(player_step(player, false)); // the next token runs
    EXPECT_EQ(player->versioned, 1);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(RecorderTest, PlaybackSessionFromAnotherSiteIsReadPastAndNotRun)
{
    // A script named "Loop" is stored, so the lookup by name could succeed. That no player starts
    // is therefore due to the player's network session.
    const uint8_t name[] = "\x04Loop";
    (void)store_script(hex("0084 0000 00000008"), name);
    ByteSink sink;
    Session* stream = session_open(kSessionNetworkStream, 0, 0, nullptr);
    stream->stream = &sink;
    ScriptPlayer player;
    // Two sessions are at work: `stream` tells where the player's script comes from, while the
    // token itself is read from `s`.
    player.session = stream;
    const Bytes token = hex("002F 0000 0000000E 044C6F6F7000");
    Session* s = reading(token);
    ScriptToken header;
    ASSERT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
    EXPECT_TRUE(script_playback_session(kScriptOpExecute, s, &header, ScriptContext{nullptr, &player}, 0));
    EXPECT_EQ(playback_state().current_player, nullptr);
    session_close(s);
    session_free(s);
    session_free(stream);
}

// ---- Describing

std::vector<ParamDescriptor> g_described;

class HeaderTokenDescribe : public RecorderTest {
  protected:
    // Runs a token's describe operation and collects the rows it reports. The row callback is a
    // lambda without captures, so it reaches its list through the global g_described. The walk
    // state is global too and is reset before and after, which keeps the callback from outliving
    // the call. The result is a copy, so a later call does not change it.
    std::vector<ParamDescriptor> describe(const Bytes& bytes)
    {
        g_described.clear();
        describe_walk() = DescribeWalk{};
        describe_walk().row = [](const ParamDescriptor& d, int32_t) { g_described.push_back(d); };
        describe_walk().opened[0] = 1;
        Session* s = reading(bytes);
        ScriptToken header;
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        EXPECT_TRUE(
            script_token_entry(header.id)->handler(kScriptOpDescribe, s, &header, ScriptContext{}, 0));
        session_close(s);
        session_free(s);
        describe_walk() = DescribeWalk{};
        return g_described;
    }
};

TEST_F(HeaderTokenDescribe, DateTimeFieldsWithTheirRanges)
{
    const auto d = describe(hex("000B 0000 00000016 07D4 0001 0005 000E 0005 0009 0002"));
    // Seven 16-bit fields make 14 payload bytes, hence the size 16 hex, or 22, with the header.
    ASSERT_EQ(d.size(), 7u);
    EXPECT_EQ(d[0].position & 0xFFFF, 8); // just after the header in the first chunk
    const int16_t ranges[7][3] = {{237, 1904, 2040}, {238, 1, 12}, {239, 1, 31}, {240, 0, 23},
                                  {241, 0, 59},      {242, 0, 59}, {243, 1, 7}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(d[i].kind, kDescribeShortRange) << i;
        EXPECT_EQ(d[i].position - d[0].position, 2 * i) << i;
        // Columns 1 and 2 of `ranges` are the lowest and highest value allowed for the field.
        EXPECT_EQ(d[i].a, ranges[i][1]) << i;
        EXPECT_EQ(d[i].b, ranges[i][2]) << i;
    }
}

// A token reports one row per stored field: the mark has no payload and gives none, and
// start_random gives one or two rows depending on how many values it holds.
TEST_F(HeaderTokenDescribe, EachTokenItsFields)
{
    struct Case {
        const char* stored;
        std::vector<int16_t> kinds;
    } cases[] = {
        {"0107 0000 0000000A 0008", {kDescribeShortRange}},
        {"000D 0000 0000000E 04 52757468 00", {kDescribeBytes}},
        {"0036 0000 00000010 000A FFEC 012C 0190",
         {kDescribeShortRange, kDescribeShortRange, kDescribeShortRange, kDescribeShortRange}},
        {"0069 0000 00000010 00003039 000002A6", {kDescribeLong, kDescribeLong}},
        {"0069 0000 0000000C 00003039", {kDescribeLong}},
        {"0084 0000 00000008", {}},
        {"0050 0000 0000000C 0001921F", {kDescribeSlider}},
    };
    for (const Case& c : cases) {
        const auto d = describe(hex(c.stored));
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(d.size(), c.kinds.size()) << c.stored;
        for (size_t i = 0; i < d.size(); ++i)
            EXPECT_EQ(d[i].kind, c.kinds[i]) << c.stored;
    }
    const auto bytes = describe(hex("000D 0000 0000000E 04 52757468 00"));
    // The size covers the whole string field: the length byte, four letters and the pad byte.
    EXPECT_EQ(bytes[0].size, 6);
    const auto slider = describe(hex("0050 0000 0000000C 0001921F"));
    EXPECT_EQ(slider[0].a, 248);
    EXPECT_EQ(slider[0].b, 2);
    EXPECT_EQ(slider[0].c, 0);
    EXPECT_EQ(slider[0].d, 411776);
}

} // namespace
