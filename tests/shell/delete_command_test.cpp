// The Delete command on the canvas and on an image layer, through a
// rectangle or a traced selection, and the "delete", "delay" and
// "view_mask" script commands: bytes, text lines, parse errors, execution.
#include "shell/delete_command.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layers/floater_attributes.h"
#include "layers/floater_tree.h"
#include "platform/okt_time.h"
#include "raster/picture.h"
#include "script/player.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"
#include "tests/layers/selection_fixture.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/not_available_notes.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/circular_list.h"

namespace delete_command_test {
namespace {

using recorder_test::Bytes;
using recorder_test::hex;

// The right and bottom edges are exclusive, so this covers x 40 to 89 and y 10 to 49: 50 columns
// by 40 rows, 2000 pixels.
constexpr OktRect kSelection{10, 40, 50, 90}; // top, left, bottom, right
// The top byte is 0. On the canvas that byte is the mask and has to be left out of comparisons or
// merged in; on a layer 0 there means opaque, so a painted layer pixel equals this whole word.
constexpr uint32_t kPaper = 0x00FFEEDDu;

// Half-open test: with kSelection, (40, 10) and (89, 49) are inside while (90, 49) and (89, 50)
// are outside.
bool inside(const OktRect& r, int16_t x, int16_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The document's own undo_list link is the head of a ring, not a step. The walk stops on coming
// back to it, so an empty list, whose head points to itself, counts 0.
int32_t undo_steps(DocumentRecord* document)
{
    int32_t n = 0;
    for (CircularList* link = document->undo_list.next; link != &document->undo_list; link = link->next)
        ++n;
    return n;
}

class DeleteCommand : public SelectionTest {
  protected:
    // The base runs first because the lines after it already use document_. The preferences and
    // the alert log outlive a single test, so they are reset here instead of being taken as found.
    void SetUp() override
    {
        SelectionTest::SetUp();
        document_->paper_color = kPaper;
        clear_alert_log();
        general_prefs().preserve_transparency = 0;
    }
    // The document must let go of the layer before the layer is released: first the current
    // pointer is cleared, then the layer is unlinked, then freed. Only after that may the base
    // dismantle the document.
    void TearDown() override
    {
        if (layer_ != nullptr) {
            document_->current_floater = nullptr;
            list_unlink(layer_);
            picture_release(layer_);
        }
        general_prefs().preserve_transparency = 0;
        SelectionTest::TearDown();
    }
    // Writes the selection fields directly, without the marquee tools. The rectangle is taken as
    // given and may reach past the layer or the canvas.
    void select_rectangle(const OktRect& r)
    {
        document_->has_selection = 1;
        document_->rect_selection = 1;
        document_->selection_rect = r;
    }
    // An opaque 200 x 100 image layer at (h 30, v 20), current and selected.
    void add_layer()
    {
        // Transparent planes with opaque content, as a painted layer has.
        layer_ = layer_new_image(kLayerHeight, kLayerWidth, 0xFF000000u);
        ASSERT_NE(layer_, nullptr);
        // The fill rectangle is in the layer's own coordinates and starts at 0, 0, whereas bounds
        // below is in picture coordinates: top 20, left 30, bottom 120, right 230.
        layer_fill_rect(layer_, OktRect{0, 0, kLayerHeight, kLayerWidth}, kLayerFill, 1, 0);
        layer_->h = kLayerLeft;
        layer_->v = kLayerTop;
        layer_->bounds = OktRect{kLayerTop, kLayerLeft, kLayerTop + kLayerHeight, kLayerLeft + kLayerWidth};
        layer_->selected = 1;
        // In a circular list the head's previous link is the last element, so inserting after it
        // appends the layer at the end.
        list_insert_after(document_->floaters.previous, layer_);
        document_->current_floater = layer_;
    }
    // Subtracts the layer's origin before reading: picture point (130, 50) is column 100, row 30
    // of the layer. A failed read is reported by the expectation and yields 0.
    uint32_t layer_at(int16_t x, int16_t y) // picture coordinates
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&layer_->color_plane, int16_t(y - kLayerTop), int16_t(x - kLayerLeft),
                                      1, &value));
        return value;
    }

    static constexpr int16_t kLayerLeft = 30, kLayerTop = 20, kLayerWidth = 200, kLayerHeight = 100;
    // The top byte counts transparency, not opacity: 0x00 is opaque and 0xFF, as passed to
    // layer_new_image, is fully transparent.
    static constexpr uint32_t kLayerFill = 0x00AA0000u; // opaque
    FloaterRecord* layer_ = nullptr;
};

TEST_F(DeleteCommand, OnTheCanvasFillsExactlyTheRectangleWithThePaperColour)
{
    select_rectangle(kSelection);
    EXPECT_TRUE(edit_delete(document_, false, false));
    const std::vector<uint32_t> pixels = canvas_rows();
    int wrong = 0;
    for (int16_t y = 0; y < kHeight; ++y)
        for (int16_t x = 0; x < kWidth; ++x) {
            // The colour changes; the mask byte stays.
            const uint32_t expected =
                inside(kSelection, x, y) ? (kCanvasFill & 0xFF000000u) | kPaper : kCanvasFill;
            // Mismatches are summed and checked once, so a wrong fill gives one failure with a
            // pixel count and not a message for each pixel.
            wrong += pixels[size_t(y) * kWidth + x] != expected ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(document_->has_selection, 0);
    EXPECT_EQ(document_->changed, 1);
    EXPECT_EQ(undo_steps(document_), 1);
    // Nothing of the command's own steps is recorded, and recording is back on after it.
    EXPECT_TRUE(recorded().empty());
    // Asking for the state goes through suppress_recording() itself, so the next line puts the
    // state back to 0 once the answer has been compared.
    EXPECT_EQ(suppress_recording(), 0);
    set_recording_suppressed(0);
}

// The layer covers x 30 to 229, so only its columns 130 to 229 can change although the selection
// runs on to 260. Point (229, 119) is the layer's last pixel. The painted area stays opaque, which
// is why the bounds must not shrink, and the canvas under it must keep its fill.
TEST_F(DeleteCommand, OnAnImageLayerWithPreserveTransparencyPaintsPaperAndKeepsTheBounds)
{
    add_layer();
    general_prefs().preserve_transparency = 1;
    // The selection reaches past the layer's right edge: x 130 to 260.
    select_rectangle(OktRect{0, 130, 300, 260});
    const OktRect bounds = layer_->bounds;
    EXPECT_TRUE(edit_delete(document_, false, false));
    EXPECT_EQ(layer_at(129, 50), kLayerFill);
    EXPECT_EQ(layer_at(130, 50), kPaper);
    EXPECT_EQ(layer_at(229, 119), kPaper);
    EXPECT_EQ(layer_->bounds, bounds);
    EXPECT_EQ(canvas_at(150, 50), kCanvasFill);
}

// Here the deleted pixels become transparent, so the layer's right bound drops from 230 to 130.
// Top and bottom stay at 20 and 120 because the remaining columns are still filled over their full
// height.
TEST_F(DeleteCommand, OnAnImageLayerWithoutPreserveTransparencyClearsAndRecomputesTheBounds)
{
    add_layer();
    select_rectangle(OktRect{0, 130, 300, 260});
    EXPECT_TRUE(edit_delete(document_, false, false));
    EXPECT_EQ(layer_at(129, 50), kLayerFill);
    EXPECT_EQ(layer_at(130, 50), 0xFF000000u);
    // What remains is the layer's left 100 columns.
    EXPECT_EQ(layer_->bounds, (OktRect{kLayerTop, kLayerLeft, kLayerTop + kLayerHeight, 130}));
    EXPECT_EQ(undo_steps(document_), 1);
}

// A traced selection clears through the canvas's mask: a selected pixel
// takes the paper colour, a half-selected one a mix, the rest stay.
TEST_F(DeleteCommand, AShapedSelectionClearsThroughTheCanvasMask)
{
    document_->has_selection = 1;
    document_->marquee_traced = 1;
    document_->marquee_bounds = kSelection;
    // The mask lives in the canvas pixel's top byte: 0x00 selects fully, 0x80 about half. The two
    // pixels are placed side by side so that one delete shows both results.
    put_canvas(45, 20, kCanvasFill & 0x00FFFFFFu);                 // selected (mask 0)
    put_canvas(46, 20, (kCanvasFill & 0x00FFFFFFu) | 0x80000000u); // half selected
    EXPECT_TRUE(edit_delete(document_, false, false));
    EXPECT_EQ(canvas_at(45, 20) & 0x00FFFFFFu, kPaper);
    // The mix is only required to differ from both the paper and the old colour, which leaves its
    // rounding open.
    const uint32_t half = canvas_at(46, 20) & 0x00FFFFFFu;
    EXPECT_NE(half, kPaper);
    EXPECT_NE(half, kCanvasFill & 0x00FFFFFFu);
    EXPECT_EQ(canvas_at(47, 20) & 0x00FFFFFFu, kCanvasFill & 0x00FFFFFFu);
    EXPECT_EQ(canvas_at(45, 21) & 0x00FFFFFFu, kCanvasFill & 0x00FFFFFFu);
    EXPECT_EQ(undo_steps(document_), 1);
    EXPECT_EQ(document_->changed, 1);
    EXPECT_EQ(suppress_recording(), 0);
}

// Three refusals are covered: no selection and no layer, a selection in button mode without a
// layer, and a null document. The first two must leave pixels and undo list alone and must not
// raise a note either.
TEST_F(DeleteCommand, DoesNothingWithoutASelectionOrALayerAndInButtonModeWithoutALayer)
{
    const std::vector<uint32_t> before = canvas_rows();
    NotAvailableNotes notes;
    EXPECT_FALSE(edit_delete(document_, false, false));
    select_rectangle(kSelection);
    EXPECT_FALSE(edit_delete(document_, true, false));
    EXPECT_EQ(canvas_rows(), before);
    EXPECT_EQ(undo_steps(document_), 0);
    EXPECT_TRUE(NotAvailableNotes::texts().empty());
    EXPECT_FALSE(edit_delete(nullptr, false, false));
}

TEST_F(DeleteCommand, RecordersWriteTheTokens)
{
    record_delete(false);
    record_delete(true);
    record_delay(5);
    // The pairs are token id and aux word in decimal: 49 is 0x31 and carries 0 or 1 for the two
    // delete forms, while 6 with 51 (0x33) is the delay.
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{49, 0}, {49, 1}, {6, 51}}));
}

// ---- The script commands

class DeleteScripts : public recorder_test::RecorderTest {
  protected:
    // Runs the one token of `bytes` as a player of `version` would.
    bool execute(const Bytes& bytes, int16_t version)
    {
        Session* s = reading(bytes);
        EXPECT_NE(s, nullptr);
        ScriptToken header{};
        // The header has to be read off the session first; the handler then continues from the
        // bytes behind it, such as the two-byte delay count.
        EXPECT_EQ(session_get_bytes(s, &header, sizeof header, kItemHeader), kSessionReadDone);
        ScriptPlayer player;
        player.script_version = version;
        // An id that is neither delete nor view_mask goes to the delay handler, so a token of
        // another kind needs its own branch here.
        ScriptHandler handler = header.id == kTokenDelete     ? script_cmd_delete
                                : header.id == kTokenViewMask ? script_cmd_view_mask
                                                              : script_cmd_delay;
        const bool ok = handler(kScriptOpExecute, s, &header, ScriptContext{nullptr, &player}, 0) != 0;
        session_close(s);
        session_free(s);
        return ok;
    }
};

class DeleteScriptText : public DeleteScripts, public testing::WithParamInterface<recorder_test::TextCase> {};

TEST_P(DeleteScriptText, ParsesToTheBytesAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}

// Each row gives a name, the typed line, the token in hex and the line printed back. The third hex
// group is the total length: 8 for a bare header, 0000000A (10) with a two-byte argument. Minus 3
// is stored as FFFD, and view_mask stores 5 as 1, so it prints back as 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, DeleteScriptText,
    testing::Values(
        recorder_test::TextCase{"Delete", "delete", "0031 0000 00000008", "delete\n"},
        recorder_test::TextCase{"DeleteButton", "delete_btn", "0031 0001 00000008", "delete_btn\n"},
        recorder_test::TextCase{"Delay", "delay 10", "0006 0033 0000000A 000A", "delay 10\n"},
        recorder_test::TextCase{"NegativeDelay", "delay -3", "0006 0033 0000000A FFFD", "delay -3\n"},
        recorder_test::TextCase{"ViewMask", "view_mask is_on 0", "00DB 0000 0000000A 0000",
                                "view_mask is_on 0\n"},
        recorder_test::TextCase{"ViewMaskFiveIsOne", "view_mask is_on 5", "00DB 0000 0000000A 0001",
                                "view_mask is_on 1\n"}),
    recorder_test::text_case_name);

TEST_F(DeleteScripts, TextAfterDeleteIsError12)
{
    for (const char* line : {"delete x", "delete_btn 1"}) {
        // Clears the error left by the preceding line; otherwise the second check could pass on
        // the first line's error.
        script_parse_clear();
        EXPECT_TRUE(parse_line(line).empty()) << line;
        EXPECT_EQ(script_parse_state().error, kParseTextAfterArguments) << line;
    }
}

// Delete takes exactly the 8-byte header, so 10 bytes are refused; view_mask needs its two-byte
// argument, so 8 bytes are refused.
TEST_F(DeleteScripts, ATokenOfTheWrongLengthIsRefused)
{
    EXPECT_FALSE(execute(hex("0031 0000 0000000A 0000"), 6));
    EXPECT_FALSE(execute(hex("00DB 0000 00000008"), 6));
}

// What a played "delete" does, seen from the recording and the picture.
class PlayedDelete : public DeleteCommand {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(script_init_handlers());
        DeleteCommand::SetUp();
    }
    // A header-only token of `stored` (hex), played.
    bool play(const char* stored, int16_t version)
    {
        // Assembles the header high byte first: "0031 0001 00000008" gives id 49 and aux 1. The
        // length comes from the constant, not from the text, and the session is null because
        // nothing follows the header.
        const Bytes bytes = hex(stored);
        ScriptToken header{int16_t((bytes[0] << 8) | bytes[1]), uint16_t((bytes[2] << 8) | bytes[3]),
                           kScriptTokenHeaderSize};
        ScriptPlayer player;
        player.script_version = version;
        return script_cmd_delete(kScriptOpExecute, nullptr, &header, ScriptContext{nullptr, &player}, 0) != 0;
    }
};

struct PlayedCase {
    const char* name;
    const char* stored;
    int16_t version;
    bool pixels_cleared;
};

class PlayedDeleteCases : public PlayedDelete, public testing::WithParamInterface<PlayedCase> {};

// The canvas is current: old sessions delete the selected area for both
// forms; newer ones leave the button form to layers alone.
TEST_P(PlayedDeleteCases, ClearTheSelectionAsTheVersionSays)
{
    select_rectangle(kSelection);
    ASSERT_TRUE(play(GetParam().stored, GetParam().version));
    // The top left corner of the rectangle stands for the whole area; the exact extent of the fill
    // is checked by the canvas test above.
    EXPECT_EQ(canvas_at(kSelection.left, kSelection.top) != kCanvasFill, GetParam().pixels_cleared);
    // The step is recorded again as it came.
    const uint16_t aux = GetParam().stored[8] == '1' ? 1 : 0;
    // Character 8 of the stored text is the last digit of the second group, as in "0031 0001", so
    // aux is 1 for the button form. The token is recorded even when no pixel was cleared.
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{49, aux}}));
}

INSTANTIATE_TEST_SUITE_P(Versions, PlayedDeleteCases,
                         testing::Values(PlayedCase{"DeleteVersion5", "0031 0000 00000008", 5, true},
                                         PlayedCase{"ButtonVersion5", "0031 0001 00000008", 5, true},
                                         PlayedCase{"DeleteVersion6", "0031 0000 00000008", 6, true},
                                         PlayedCase{"ButtonVersion6", "0031 0001 00000008", 6, false}),
                         [](const testing::TestParamInfo<PlayedCase>& c) {
                             return std::string(c.param.name);
                         });

// A played delay waits its seconds and is recorded again; a negative one waits nothing.
class PlayedDelay : public DeleteScripts {
  protected:
    void SetUp() override
    {
        DeleteScripts::SetUp();
        recorder_.attach();
    }
    // Detaching comes before the base teardown, the reverse of the order in SetUp.
    void TearDown() override
    {
        recorder_.detach();
        DeleteScripts::TearDown();
    }
    HeaderRecorder recorder_;
};

TEST_F(PlayedDelay, TwoSecondsWait120TicksAndAreRecordedAgain)
{
    const uint32_t start = OktTickCount();
    ASSERT_TRUE(execute(hex("0006 0033 0000000A 0002"), 6));
    // A second is 60 ticks, so a count of 2 means at least 120. The unsigned subtraction stays
    // right even if the tick counter wraps in between.
    EXPECT_GE(OktTickCount() - start, 120u);
    EXPECT_EQ(recorder_.headers(), (std::vector<RecordedHeader>{{6, 51}}));

    const uint32_t again = OktTickCount();
    ASSERT_TRUE(execute(hex("0006 0033 0000000A FFFE"), 6));
    // FFFE is -2 as a signed 16-bit count. The limit of 30 ticks leaves room for a slow machine
    // and is still well under one second.
    EXPECT_LT(OktTickCount() - again, 30u);
}

} // namespace
} // namespace delete_command_test
