// The colour tokens: stored bytes, text both ways, playback with its run
// collapsing, and recording.
#include "color/color_tokens.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "color/current_colors.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "script/player.h"
#include "shell/front_document.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"

namespace color_tokens_test {

using namespace recorder_test;

// clang-format off
const TextCase kTextCases[] = {
    {"Color", "color red 10 green 20 blue 30", "0007 0001 0000000C 000A141E", "color red 10 green 20 blue 30\n"},
    {"Background", "background_color red 255 green 0 blue 128", "0007 0000 0000000C 00FF0080",
     "background_color red 255 green 0 blue 128\n"},
    {"Clamped", "color red 300 green -4 blue 7", "0007 0001 0000000C 00FF0007", "color red 255 green 0 blue 7\n"},
    {"PaperColor", "set_paper_color red 1 green 2 blue 3", "0126 0000 0000000C 00010203",
     "set_paper_color red 1 green 2 blue 3\n"},
    {"PrintableOn", "printable_colors_only checked", "0006 004D 0000000A 0001", "printable_colors_only checked\n"},
    {"PrintableOff", "printable_colors_only unchecked", "0006 004D 0000000A 0000",
     "printable_colors_only unchecked\n"},
};
// clang-format on

class ColorTokenText : public RecorderTest, public testing::WithParamInterface<TextCase> {};

// Each case gives the line, its token and the line printed from it. The token's length 0x0C is 8
// header bytes and a 4-byte value; red 10, green 20, blue 30 make 000A141E. In "Clamped", 300 is
// held to 255 and -4 to 0 while parsing, so the printed line shows the held numbers.
TEST_P(ColorTokenText, ParsePrintAndParseAgainGiveTheSameBytes)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tokens, ColorTokenText, testing::ValuesIn(kTextCases), text_case_name);

// Words must match in name and number; an empty result means that the line gave no token.
TEST_F(RecorderTest, ColorLinesWithMissingOrExtraWordsAreRefused)
{
    for (const char* line :
         {"color red 1 green 2", "color red 1 green 2 blue 3 alpha 4", "background_color 1 2",
          "set_paper_color red x green 2 blue 3", "printable_colors_only maybe"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// The colour slots are global, so every test starts with them set afresh. The first member of a
// slot is its hls form and the second its rgb form.
class ColorPlayback : public RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        secondary_slot = ColorSlot{0x0000FF00, 0x00FFFFFF};
        init_color_slots();
    }
    // Plays the stored tokens to their end; the number of steps taken.
    int play(const Bytes& bytes)
    {
        // The tokens are stored as a script first, because the player reads from storage and not
        // from memory handed to it.
        EXPECT_TRUE(player_open(store_script(bytes), kPlayerScript));
        int steps = 0;
        // The player is looked up again before each step, as it may be gone after the last one.
        // The limit of 50 ends a script that would never finish. A step that returns false is not
        // counted.
        while (playback_state().current_player != nullptr &&
               player_step(playback_state().current_player, false) && steps < 50)
            ++steps;
        player_close(true);
        return steps;
    }
};

TEST_F(ColorPlayback, ARunOfColoursPlaysAsItsLastColour)
{
    // Three colour tokens of 12 bytes each and one of 8 that is not a colour, so the run has
    // something to stop at.
    const Bytes run =
        hex("0007 0001 0000000C 00110000 0007 0001 0000000C 00220000 0007 0001 0000000C 00330000"
            " 0084 0000 00000008");
    EXPECT_EQ(play(run), 2); // the run of three as one step, then the version mark
    EXPECT_EQ(primary_slot.rgb, 0x00330000u);
    EXPECT_EQ(primary_color, 0x00330000u);
}

TEST_F(ColorPlayback, AColourThenABackgroundColourBothApply)
{
    // Both tokens have the opcode 0007 and differ in the next word: 0001 is the primary colour and
    // 0000 the background. They must not collapse into one step, or the first colour would be
    // lost.
    EXPECT_EQ(play(hex("0007 0001 0000000C 00102030 0007 0000 0000000C 00405060")), 2);
    EXPECT_EQ(primary_slot.rgb, 0x00102030u);
    EXPECT_EQ(secondary_slot.rgb, 0x00405060u);
    EXPECT_EQ(secondary_color, 0x00405060u);
    // Playback goes through the slots, so the hls form follows the rgb form.
    EXPECT_EQ(primary_slot.hls, rgb_to_hls(0x00102030));
}

TEST_F(ColorPlayback, TheColourWordKeepsAZeroTopByte)
{
    EXPECT_EQ(play(hex("0007 0001 0000000C FF102030")), 1);
    EXPECT_EQ(primary_slot.rgb, 0x00102030u);
}

TEST_F(ColorPlayback, ThePaperColourGoesToTheFrontDocument)
{
    DocumentRecord* document = picture_new_default(20, 20, nullptr, 0xFFFFFFFF, 0);
    ASSERT_NE(document, nullptr);
    // Playback finds its document through this global pointer.
    g_front_document = document;
    EXPECT_EQ(play(hex("0126 0000 0000000C 00ABCDEF")), 1);
    EXPECT_EQ(document->paper_color, 0x00ABCDEFu);
    // Cleared before the release, so that the pointer is not left on a freed document.
    g_front_document = nullptr;
    picture_release(document);
}

TEST_F(RecorderTest, ChangingAColourRecordsItsToken)
{
    secondary_slot = ColorSlot{0x0000FF00, 0x00FFFFFF};
    init_color_slots();
    Session* recording = start_recording(false);
    ASSERT_NE(recording, nullptr);
    // Read now, because the session is freed before the stored bytes are fetched by this number.
    const int16_t first_chunk = recording->first_chunk_id;
    // Starts from zero, so the bits seen below come from these calls alone: 1 for the primary
    // colour, then 2 for the secondary, together 3.
    color_recording_state = 0;
    set_current_color(0x00010203, kColorDrawNow);
    EXPECT_EQ(color_recording_state, 1);
    select_color_slot(false);
    set_current_color(0x00040506, kColorDrawNow);
    EXPECT_EQ(color_recording_state, 3);
    // The flush writes out what is still held in the session, so it has to come before the session
    // is freed and the bytes are read.
    session_flush(recording);
    session_free(recording);
    const Bytes recorded = stored_bytes(first_chunk);
    const Bytes tail = hex("0007 0001 0000000C 00010203 0007 0000 0000000C 00040506");
    // Must hold before the subtraction below, which would otherwise step in front of the first
    // byte. Only the end is compared, so tokens ahead of the two colours do not matter.
    ASSERT_GE(recorded.size(), tail.size());
    EXPECT_EQ(Bytes(recorded.end() - std::ptrdiff_t(tail.size()), recorded.end()), tail);
    init_color_slots();
}

} // namespace color_tokens_test
