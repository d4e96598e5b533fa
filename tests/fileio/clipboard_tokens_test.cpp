// The clipboard's script commands: their bytes and text forms both ways, the
// lines refused, their registration, and a replayed paste putting the layer
// where the token says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fileio/clipboard.h"
#include "layers/floater_lifecycle.h"
#include "layers/floater_tree.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "script/script_registry.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/temp_folder.h"

namespace clipboard_tokens_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;
using recorder_test::TextCase;

// Each TextCase holds a test name, the line to parse, the token's bytes in hex and the line
// printed back. The printed line is kept apart from the parsed one because they may differ.
class ClipboardTokens : public recorder_test::RecorderTest, public testing::WithParamInterface<TextCase> {};

TEST_P(ClipboardTokens, ParseGivesTheBytesAndPrintGivesTheLine)
{
    expect_text_round_trip(GetParam());
}

// A token is a 16-bit id, a zero word and a 32-bit length that counts these eight bytes too, so a
// bare paste is 8 and one with two 16-bit places is 12 (0x0C). Places are clamped while parsing,
// not refused: -32001 is stored as 0x8300 (-32000) and 32001 as 0x7D00 (32000), which is why that
// case prints another line than it read.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ClipboardTokens,
    testing::Values(TextCase{"Cut", "cut", "0025 0000 00000008", "cut\n"},
                    TextCase{"Copy", "copy", "0026 0000 00000008", "copy\n"},
                    TextCase{"BarePasteIsEightBytes", "paste", "0027 0000 00000008", "paste\n"},
                    TextCase{"PasteAtAPlaceIsTwelveBytes", "paste left 5 top 7",
                             "0027 0000 0000000C 0005 0007", "paste left 5 top 7\n"},
                    TextCase{"PastePlacesAreHeldToTheirRange", "paste left -32001 top 32001",
                             "0027 0000 0000000C 8300 7D00", "paste left -32000 top 32000\n"},
                    TextCase{"PasteIntoNewPicture", "paste_into_new_picture", "0028 0000 00000008",
                             "paste_into_new_picture\n"},
                    TextCase{"Clear", "clear", "0029 0000 00000008", "clear\n"}),
    recorder_test::text_case_name);

using ClipboardTokenRules = recorder_test::RecorderTest;

TEST_F(ClipboardTokenRules, LinesWithoutBothPlacesOrWithMoreAreRefused)
{
    // An empty result means refusal. The keywords must come in the order left, top, and anything
    // after a complete command refuses the whole line instead of being dropped.
    for (const char* line :
         {"paste left 5", "paste top 7 left 5", "paste left 5 top 7 8", "cut now", "clear 1"})
        EXPECT_TRUE(parse_line(line).empty()) << line;
}

TEST_F(ClipboardTokenRules, TokensRegisterWithTheirFlags)
{
    struct Want {
        int16_t id;
        uint16_t registration, runtime;
    };
    for (const Want& w : {Want{kTokenCut, 10, 0}, Want{kTokenCopy, 10, 0}, Want{kTokenPaste, 34, 0},
                          Want{kTokenPasteIntoNewPicture, 32, 1}, Want{kTokenClear, 10, 0}}) {
        const ScriptTokenEntry* entry = script_token_entry(w.id);
        // Both checks are ASSERTs because the lines below dereference the entry; a missing token
        // ends the test here.
        ASSERT_NE(entry, nullptr) << w.id;
        ASSERT_NE(entry->handler, nullptr) << w.id;
        EXPECT_EQ(entry->registration_flags, w.registration) << w.id;
        // Only the lowest runtime bit is compared, so the other bits may hold anything without
        // failing the test.
        EXPECT_EQ(entry->runtime_flags & 1, w.runtime) << w.id;
    }
}

// A paste token of another length is skipped and refused when printed.
TEST_F(ClipboardTokenRules, APasteTokenOfAnotherLengthIsRefused)
{
    // Length 10 leaves room for one place only, and length 16 holds four words although its first
    // two would make a valid place. Both give 0, where a token that is carried out gives 1.
    EXPECT_EQ(run(kScriptOpPrintText, hex("0027 0000 0000000A 0005")), 0);
    EXPECT_EQ(run(kScriptOpExecute, hex("0027 0000 00000010 0005 0007 0000 0000")), 0);
}

// A replayed paste, with a tile store and a front document of its own.
class ClipboardReplay : public recorder_test::RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        saved_prefs_ = general_prefs();
        const std::string folder = swap_.path() + "/";
        // The folder is a counted string: its length in byte 0, the text from byte 1, no
        // terminator. It is set before the tile cache starts.
        general_prefs().swap_folder[0] = uint8_t(folder.size());
        std::memcpy(general_prefs().swap_folder + 1, folder.data(), folder.size());
        ASSERT_TRUE(init_tile_cache());
        document_ = picture_new_default(100, 200, nullptr, 0x00FFFFFF, 0);
        ASSERT_NE(document_, nullptr);
        // The origin is x 100, y 50 in 16.16 fixed point, the middle of a picture 100 high and 200
        // wide.
        document_->picture_origin = FixedPoint{100 << 16, 50 << 16};
        g_front_document = document_;
        clipboard_picture = layer_new_image(10, 20, 0x00FF0000);
        ASSERT_NE(clipboard_picture, nullptr);
        clipboard_picture->bounds = OktRect{0, 0, 10, 20};
        clipboard_picture->opacity = 0xFFFF;
    }
    // The globals are cleared before the document they point to is released, and the tile cache
    // closes only after the clipboard and the picture are gone.
    void TearDown() override
    {
        clear_clipboard();
        g_front_document = nullptr;
        g_front_current_floater = nullptr;
        picture_release(document_);
        close_tile_cache();
        general_prefs() = saved_prefs_;
        RecorderTest::TearDown();
    }
    DocumentRecord* document_ = nullptr;
    GeneralPrefs saved_prefs_;
    TempFolder swap_;
};

TEST_F(ClipboardReplay, ARecordedPlaceReplaysThereAndABarePasteCentres)
{
    struct Case {
        const char* stored;
        int16_t left, top;
    };
    // The token stores left before top, while OktRect starts with top: FFF9 0021 is left -7, top
    // 33. The bare paste centres the 20 by 10 layer on (100, 50), giving left 90 and top 45. Both
    // cases run on one document, so the clipboard must survive the first paste and the second must
    // become the current floater.
    for (const Case& c : {Case{"0027 0000 0000000C FFF9 0021", -7, 33}, Case{"0027 0000 00000008", 90, 45}}) {
        ASSERT_EQ(run(kScriptOpExecute, hex(c.stored)), 1) << c.stored;
        const FloaterRecord* pasted = document_->current_floater;
        ASSERT_NE(pasted, nullptr) << c.stored;
        EXPECT_EQ(pasted->bounds, (OktRect{c.top, c.left, int16_t(c.top + 10), int16_t(c.left + 20)}))
            << c.stored;
    }
}

} // namespace
} // namespace clipboard_tokens_test
