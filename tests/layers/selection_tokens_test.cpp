// The selection commands' script tokens: each line's bytes and printed form
// (token 25 in its current and old lengths), damaged tokens refused, and
// "deselect" and "sel_none" played by script version.
#include "layers/selection_commands.h"

#include <gtest/gtest.h>

#include "layers/selection_state.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/player.h"
#include "tests/layers/headless_screen.h"
#include "tests/layers/played_document_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/not_available_notes.h"

namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

class SelectionTokenText : public recorder_test::RecorderTest,
                           public testing::WithParamInterface<TextCase> {};

TEST_P(SelectionTokenText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SelectionTokenText,
    testing::Values(
        TextCase{"RectangleWithStyle", "rectangle_selection top 1 left 2 bottom 30 right 40 style 1",
                 "0019 0000 00000012 0001 0002 001E 0028 0001",
                 "rectangle_selection top 1 left 2 bottom 30 right 40 style 1\n"},
        // Without a style the old scripts' length 16: printed without "style".
        TextCase{"RectangleOldLength", "rectangle_selection top -3 left 0 bottom 300 right 32767",
                 "0019 0000 00000010 FFFD 0000 012C 7FFF",
                 "rectangle_selection top -3 left 0 bottom 300 right 32767\n"},
        // Out-of-range values are clamped by the text form.
        TextCase{"RectangleClamped", "rectangle_selection top -40000 left 0 bottom 1 right 1 style 9",
                 "0019 0000 00000012 8001 0000 0001 0001 0002",
                 "rectangle_selection top -32767 left 0 bottom 1 right 1 style 2\n"},
        TextCase{"ShowMarquee", "show_marquee", "001D 0000 00000008", "show_marquee\n"},
        TextCase{"HideMarquee", "hide_marquee", "001D 0001 00000008", "hide_marquee\n"},
        TextCase{"Deselect", "deselect", "001E 0000 00000008", "deselect\n"},
        TextCase{"SelNone", "sel_none", "001E 0001 00000008", "sel_none\n"},
        TextCase{"Invert", "invert_selection", "0117 0000 00000008", "invert_selection\n"},
        TextCase{"Transform", "transform_selection", "011D 0000 00000008", "transform_selection\n"},
        TextCase{"Remove", "remove_selection", "0147 0000 00000008", "remove_selection\n"},
        TextCase{"Reselect", "reselect", "0148 0000 00000008", "reselect\n"}),
    recorder_test::text_case_name);

TEST_F(SelectionTokenText, BadLinesWriteNothing)
{
    for (const char* line :
         {"rectangle_selection top 1 left 2 bottom 3",
          "rectangle_selection top 1 left 2 "
          "bottom 3 right 4 style",
          "rectangle_selection top 1 left 2 bottom 3 right 4 shape 1", "reselect now", "hide_marquee 1"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

// Token 25 of any length but 16 and 18, and bare tokens with a payload, are
// refused when printed.
TEST_F(SelectionTokenText, DamagedTokensAreRefused)
{
    for (const char* stored :
         {"0019 0000 0000000E 0001 0002 0003", "0019 0000 00000014 0001 0002 0003 0004 0000 0000",
          "001E 0001 0000000A 0000", "0117 0000 0000000A 0000", "0148 0000 0000000C 0000 0000"})
        EXPECT_EQ(print_tokens(hex(stored)), "") << stored;
}

// Played into a document: a binary mode outside 0..2 is refused, and the
// two deselect keywords split their work from script version 6 on.
class SelectionTokensPlayed : public recorder_test::PlayedDocumentTest {
  protected:
    // Plays the token through its registered handler in a script of `version`.
    bool play(const Bytes& bytes, int16_t version)
    {
        ScriptPlayer player;
        player.script_version = version;
        const ScriptTokenEntry* entry = script_token_entry(int16_t(bytes.at(0) << 8 | bytes.at(1)));
        EXPECT_NE(entry, nullptr);
        return entry != nullptr &&
               PlayedDocumentTest::play(entry->handler, bytes, ScriptContext{nullptr, &player});
    }
    // A traced selection and a current floater, for the deselect keywords.
    void select_and_float()
    {
        set_mask_mode(kMaskModeOutside);
        document_->marquee_traced = 1;
        document_->current_floater = &floater_;
    }

    FloaterRecord floater_;
};

TEST_F(SelectionTokensPlayed, ABinaryModeOutsideTheThreeIsRefused)
{
    EXPECT_FALSE(play(hex("0019 0000 00000012 0001 0002 001E 0028 0003"), 8));
    EXPECT_FALSE(play(hex("0019 0000 00000012 0001 0002 001E 0028 FFFF"), 8));
    // A valid one plays and selects, saying nothing.
    HeadlessScreen screen;
    NotAvailableNotes notes;
    EXPECT_TRUE(play(hex("0019 0000 00000012 0001 0002 001E 0028 0002"), 8));
    EXPECT_TRUE(play(hex("0019 0000 00000010 0001 0002 001E 0028"), 8));
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
    EXPECT_TRUE(doc_has_selection(document_, nullptr));
}

TEST_F(SelectionTokensPlayed, DeselectKeywordsByScriptVersion)
{
    struct Case {
        const char* stored;
        int16_t version;
        bool selection_kept, floater_kept;
    };
    const Case cases[] = {
        {"001E 0000 00000008", 6, true, false},  // "deselect": the canvas made current
        {"001E 0001 00000008", 6, false, true},  // "sel_none": the selection dropped
        {"001E 0000 00000008", 5, false, false}, // older scripts: both, whichever keyword
        {"001E 0001 00000008", 5, false, false},
    };
    for (const Case& c : cases) {
        select_and_float();
        ASSERT_TRUE(play(hex(c.stored), c.version)) << c.stored;
        EXPECT_EQ(doc_has_selection(document_, nullptr), c.selection_kept) << c.stored << " v" << c.version;
        EXPECT_EQ(document_->current_floater != nullptr, c.floater_kept) << c.stored << " v" << c.version;
        document_->current_floater = nullptr;
    }
}

} // namespace
