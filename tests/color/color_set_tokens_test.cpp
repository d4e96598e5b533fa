// The colour set's script tokens: stored bytes and text both ways, damaged
// tokens refused, what executing records, and the recorded set name kept to
// the program folder.
#include "color/color_set_commands_tokens.h"

#include <string>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "color/color_set_palette.h"
#include "script/player.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"

namespace color_set_tokens_test {

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"NewSet", "new_color_set", "0076 0000 00000008", "new_color_set\n"},
    {"AddColor", "add_color", "0077 0000 00000008", "add_color\n"},
    {"Posterize", "posterize_using_color_set", "007E 0000 00000008", "posterize_using_color_set\n"},
    {"Store", "color_set_square_store index 5", "0085 0000 0000000A 0005", "color_set_square_store index 5\n"},
    {"StoreTop", "color_set_square_store index 255", "0085 0000 0000000A 00FF",
     "color_set_square_store index 255\n"},
    // A counted string padded to an even length.
    {"OpenOdd", "open_color_set \"Warm\"", "007A 0000 0000000E 04 5761726D 00", "open_color_set \"Warm\"\n"},
    {"OpenEven", "open_color_set \"Pastels\"", "007A 0000 00000010 07 50617374656C73",
     "open_color_set \"Pastels\"\n"},
};
// clang-format on

class ColorSetTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// A stored token is a two-byte id, two zero bytes and a four-byte length that counts the whole
// token, so a plain one has length 8. The index adds two bytes, giving 0x0A. "Warm" adds a count
// byte, four letters and a padding byte, giving 0x0E; "Pastels" needs no padding and gives 0x10.
TEST_P(ColorSetTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, ColorSetTokenText, testing::ValuesIn(kTextCases), text_case_name);

TEST_F(RecorderTest, ColorSetLinesOutOfRangeOrIncompleteAreRefused)
{
    // An index outside 0..255 is held to it, as the other tokens' numbers are.
    EXPECT_EQ(parse_line("color_set_square_store index 300"), hex("0085 0000 0000000A 00FF"));
    // Held to the lower end, as 300 is held to 255 above; the line is still accepted.
    EXPECT_EQ(parse_line("color_set_square_store index -1"), hex("0085 0000 0000000A 0000"));
    // In turn: a missing argument, a wrong keyword, an extra word, a missing name and a name
    // without quotes. Such errors of form give no token, unlike a number out of range.
    for (const char* line : {"color_set_square_store", "color_set_square_store slot 3", "new_color_set extra",
                             "open_color_set", "open_color_set Warm"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

TEST_F(RecorderTest, ColorSetTokensAreRegisteredWithTheirFlags)
{
    // The ids are decimal here: 118, 119, 122, 126 and 133 are 0x76, 0x77, 0x7A, 0x7E and 0x85 in
    // the stored bytes.
    const struct {
        int16_t id;
        uint16_t flags;
    } rows[] = {{118, 0x0001}, {119, 0x0001}, {122, 0x0201}, {126, 0x0002}, {133, 0x0001}};
    for (const auto& row : rows) {
        const ScriptTokenEntry* entry = script_token_entry(row.id);
        // Stops the test when an id is not registered, since the next lines read through the
        // pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_NE(entry->handler, nullptr) << row.id;
        EXPECT_EQ(entry->registration_flags, row.flags) << row.id;
    }
}

TEST_F(RecorderTest, DamagedColorSetTokensAreRefused)
{
    // A store token two bytes long, a plain token with a payload, a name
    // whose length runs past the payload.
    for (const char* stored :
         {"0085 0000 0000000C 0005 0000", "0076 0000 0000000A 0000", "007A 0000 0000000C 20616263"}) {
        // Each stored length agrees with the bytes present, so the fault has to be found in the
        // payload. In the last token the count byte 0x20 claims 32 characters where three follow.
        EXPECT_EQ(run(kScriptOpPrintText, hex(stored)), 0) << stored;
        EXPECT_EQ(run(kScriptOpDescribe, hex(stored)), 0) << stored;
    }
}

TEST(ColorSetTokenName, OnlyBareNamesAreOpened)
{
    // A name is plain when it is not empty, is neither "." nor ".." and holds no slash, backslash
    // or colon. Dots within a name and spaces are accepted.
    const struct {
        const char* name;
        bool plain;
    } cases[] = {{"Pastels.PCS", true},  {"my set", true}, {"", false},
                 {".", false},           {"..", false},    {"../Pastels.PCS", false},
                 {"sub/set.PCS", false}, {"a\\b", false},  {"C:set", false}};
    for (const auto& c : cases) {
        // Room for the count byte and the longest counted string, 255 characters.
        uint8_t counted[256];
        counted[0] = uint8_t(std::strlen(c.name));
        std::memcpy(counted + 1, c.name, counted[0]);
        EXPECT_EQ(color_set_token_name_is_plain(counted), c.plain) << c.name;
    }
    EXPECT_FALSE(color_set_token_name_is_plain(nullptr));
    const uint8_t outside[] = {6, '.', '.', '/', 'e', 't', 'c'};
    // The opener is given a name that the check refuses, and must fail as well.
    EXPECT_FALSE(open_color_set_named(outside));
}

// Gives every case an open, unlocked set with the single swatch 0x112233, so index 0 is the only
// one that can be stored to.
class ColorSetTokenRecording : public RecordingTest {
  protected:
    void SetUp() override
    {
        RecordingTest::SetUp();
        color_set_free(color_set());
        ASSERT_TRUE(color_set_make_empty(color_set()));
        ColorSetEntry e;
        e.rgb = 0x112233;
        ASSERT_TRUE(color_set_append_entry(color_set(), e, "one"));
        color_set().locked = 0;
    }
    void TearDown() override
    {
        color_set_free(color_set());
        RecordingTest::TearDown();
    }
};

TEST_F(ColorSetTokenRecording, ExecutingStoreRecordsItAndAnIndexPastTheSetRecordsNothing)
{
    primary_color = 0x00ABCDEF;
    // Index 3 is past the one swatch. Executing still answers 1, so the result alone does not tell
    // whether anything was stored; the recording and the swatch do.
    EXPECT_EQ(run(kScriptOpExecute, hex("0085 0000 0000000A 0003")), 1);
    EXPECT_TRUE(recorded_.got.empty());
    ColorSetEntry e;
    ASSERT_TRUE(color_set_entry(color_set(), 0, &e));
    EXPECT_EQ(e.rgb, 0x112233u);
    EXPECT_EQ(run(kScriptOpExecute, hex("0085 0000 0000000A 0000")), 1);
    // The recorded bytes equal the executed ones, so playing the recording repeats the same store.
    EXPECT_EQ(recorded_.got, hex("0085 0000 0000000A 0000"));
    ASSERT_TRUE(color_set_entry(color_set(), 0, &e));
    EXPECT_EQ(e.rgb, 0xABCDEFu);
}

TEST_F(ColorSetTokenRecording, ExecutingNewAndAddRecordThemselves)
{
    // Differs from the swatch already in the set, since adding a duplicate is refused.
    primary_color = 0x00445566;
    EXPECT_EQ(run(kScriptOpExecute, hex("0077 0000 00000008")), 1);
    EXPECT_EQ(color_set().count, 2);
    // Run after the add, because the new set replaces the open one and takes the count from 2 to
    // 0.
    EXPECT_EQ(run(kScriptOpExecute, hex("0076 0000 00000008")), 1);
    EXPECT_EQ(color_set().count, 0);
    // Both tokens stand in the recording in the order they were executed.
    EXPECT_EQ(recorded_.got, hex("0077 0000 00000008 0076 0000 00000008"));
}

} // namespace color_set_tokens_test
