// The weave editor on a headless screen: lengths and "!" as the texts are
// typed, no alert before OK, a rejected text keeping the dialog open, the
// tie-up grid toggled and dragged, Cancel changing nothing, and the grid's
// geometry.
#include "materials/weave_edit_dialog.h"

#include <string>

#include <gtest/gtest.h>

#include "materials/weave_commands.h"
#include "materials/weave_record.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_resources.h"
#include "script/recording.h"
#include "tests/platform/window_test_support.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/silent_alerts.h"

namespace weave_edit_dialog_test {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

// The cast holds only while the weave dialog is the front window, so the helpers built on this
// belong inside script steps, which run while edit_weave() has its dialog up.
OktDialogRecord* front_dialog()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

std::string shown_text(int16_t item)
{
    // Item texts are counted strings: out[0] is the length and the characters start at out + 1.
    // With no handle the zeroed buffer stays as it is and the answer is an empty string.
    OktHandle handle = nullptr;
    OktGetDialogItem(front_dialog(), item, nullptr, &handle, nullptr);
    uint8_t out[256] = {};
    if (handle != nullptr)
        OktGetDialogItemText(handle, out);
    return std::string(reinterpret_cast<const char*>(out + 1), out[0]);
}

// Replaces the text of edit item `item` by typing `text` over its selection.
void type_into(int16_t item, const std::string& text)
{
    // The range 0 to 32767 takes in the whole text, so the first typed character replaces it. An
    // empty `text` types nothing and would leave the old one standing.
    OktSelectDialogItemText(front_dialog(), item, 0, 32767);
    for (char c : text)
        press_key(0, uint8_t(c));
}

OktRect grid_box()
{
    OktRect box{};
    OktGetDialogItem(front_dialog(), kWeaveEditTieup, nullptr, nullptr, &box);
    return box;
}

// The global point at the middle of a tie-up cell of the front dialog.
OktPoint cell_point(int16_t treadle, int16_t shaft)
{
    const OktRect box = grid_box();
    // The same sum as the grid's own: the width less the 8 pixel margin, shared by eight treadles.
    // An item 120 wide gives (120 - 8) / 8 = 14. It holds only for a weave of eight treadles.
    const int16_t cell = int16_t((box.right - box.left - 8) / 8);
    const OktRect& content = front_dialog()->contentRect;
    // Points are vertical first. The item's box is local to the window, so the content rectangle's
    // corner is added to make the point global, as posted mouse events need it.
    return {int16_t(content.top + box.top + 10 + shaft * cell + cell / 2),
            int16_t(content.left + box.left + 8 + treadle * cell + cell / 2)};
}

class WeaveEditDialog : public recorder_test::RecordingTest {
  protected:
    void SetUp() override
    {
        // The backend comes first because the resets, the base fixture and the resource files that
        // follow are used with it. Its size is also vertical first: 600 high, 800 wide.
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{600, 800}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        RecordingTest::SetUp();
        layer_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        intl_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
        ASSERT_GT(layer_, 0);
        ASSERT_GT(intl_, 0);
        // Each test starts from the default weave, and the expected lengths of 400 and the tie-up
        // cells named below rest on that.
        set_current_weave(new_weave());
        ASSERT_NE(current_weave(), nullptr);
    }
    void TearDown() override
    {
        // Tear-down runs against the order of SetUp, with the backend dropped last. The idle hook
        // goes before the rest so that no hook runs on a half-closed fixture.
        OktHeadlessSetIdleHook(nullptr);
        set_current_weave(nullptr);
        OktCloseResFile(intl_);
        OktCloseResFile(layer_);
        RecordingTest::TearDown();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }
    WeaveRecord& weave() { return *current_weave(); }
    int16_t layer_ = -1, intl_ = -1;
};

TEST_F(WeaveEditDialog, LengthsFollowTheTextsAndABadTextWaitsForOk)
{
    std::string lengths, after_bad, after_copy;
    uint32_t beeps_while_typing = 0, beeps_after_ok = 0;
    bool open_after_ok = false;
    // The beep count runs on from earlier tests, so only differences from this starting value mean
    // anything.
    const uint32_t beeps = uint32_t(OktHeadlessBeepCount());
    Script script({
        [&] {
            // Texts are read inside the steps, since the dialog's items exist only while
            // edit_weave() is running; the checks wait until it has returned.
            lengths = shown_text(kWeaveEditWarpLength) + " " + shown_text(kWeaveEditWeftLength) + " " +
                      shown_text(kWeaveEditWarpColorLength) + " " + shown_text(kWeaveEditWeftColorLength);
            type_into(kWeaveEditWarpText, "1-4)");
        },
        [&] {
            // The closing parenthesis has no opening one, so the text does not compile and the
            // length item shows "!" in place of a number.
            after_bad = shown_text(kWeaveEditWarpLength);
            beeps_while_typing = uint32_t(OktHeadlessBeepCount()) - beeps;
            click_dialog_item(kWeaveEditOk);
        },
        [&] {
            beeps_after_ok = uint32_t(OktHeadlessBeepCount()) - beeps;
            // Finding the bad text still in the front dialog shows that OK neither closed it nor
            // put the old pattern back.
            open_after_ok = front_dialog() != nullptr && shown_text(kWeaveEditWarpText) == "1-4)";
            type_into(kWeaveEditWarpText, "1-4");
        },
        [] { click_dialog_item(kWeaveEditCopyWarp); },
        [&] {
            // Copying the warp must also refresh the weft's length: "1-4" is four threads, so the
            // pair reads "1-4 4".
            after_copy = shown_text(kWeaveEditWeftText) + " " + shown_text(kWeaveEditWeftLength);
            click_dialog_item(kWeaveEditOk);
        },
    });
    ASSERT_TRUE(edit_weave());
    EXPECT_EQ(lengths, "400 400 400 400");
    EXPECT_EQ(after_bad, "!");
    EXPECT_EQ(beeps_while_typing, 0u) << "no alert while typing";
    EXPECT_GT(beeps_after_ok, 0u) << "OK showed the pattern alert";
    EXPECT_TRUE(open_after_ok);
    EXPECT_EQ(after_copy, "1-4 4");
    EXPECT_EQ(weave().warp.pattern, "1-4");
    EXPECT_EQ(weave().weft.pattern, "1-4");
    EXPECT_EQ(weave().warp.length, 4);
    EXPECT_EQ(weave().modified, 1);
    // The edit is recorded as a weaving draft of the new texts.
    ASSERT_GT(recorded_.got.size(), 8u);
    // The token's header takes 8 bytes and the draft follows it. The size check above comes first
    // because the unsigned subtraction would wrap on a shorter record.
    WeavingDraft draft;
    ASSERT_TRUE(decode_weaving_draft(recorded_.got.data() + 8, recorded_.got.size() - 8, draft));
    EXPECT_EQ(draft.texts[0], "1-4");
    EXPECT_EQ(draft.texts[1], "1-4");
}

TEST_F(WeaveEditDialog, APressTogglesACellAndADragPaintsTheSameValue)
{
    // Treadle 0 raises shafts 0, 1 and 3: the press on shaft 2 sets it, and
    // the drag down to shaft 5 sets 3 (already set), 4 and 5 too.
    ASSERT_EQ(weave().tieup[0][2], 0);
    // One input a step: the grid follows the mouse while the button is down.
    const auto move_to = [](int16_t shaft) {
        const OktPoint to = cell_point(0, shaft);
        OktHeadlessPostMove(to.h, to.v);
    };
    // The first press fixes the painted value, here 1. Shaft 3 is already set and has to stay set,
    // which tells painting from toggling each cell the mouse crosses.
    Script script({
        [] {
            const OktPoint from = cell_point(0, 2);
            OktHeadlessPostMouse(from.h, from.v, 1, true);
        },
        [&] { move_to(3); },
        [&] { move_to(4); },
        [&] { move_to(5); },
        [] {
            const OktPoint last = cell_point(0, 5);
            // The release ends the drag, so the next press picks its own value from the cell it
            // lands on.
            OktHeadlessPostMouse(last.h, last.v, 1, false);
        },
        [] {
            // A press on a set cell clears it: treadle 1 raises shaft 1.
            const OktPoint at = cell_point(1, 1);
            OktHeadlessPostMouse(at.h, at.v, 1, true);
            OktHeadlessPostMouse(at.h, at.v, 1, false);
        },
        [] { click_dialog_item(kWeaveEditOk); },
    });
    ASSERT_TRUE(edit_weave());
    // Shafts 0 to 5 are raised afterwards: 0, 1 and 3 from the start, 2, 4 and 5 by the drag. Only
    // 6 and 7 stay down.
    for (int shaft = 0; shaft < 8; ++shaft)
        EXPECT_EQ(weave().tieup[0][shaft], shaft == 6 || shaft == 7 ? 0 : 1) << shaft;
    EXPECT_EQ(weave().tieup[1][1], 0);
    // The neighbouring cell keeps its value, so a press and release in one place changes a single
    // cell.
    EXPECT_EQ(weave().tieup[1][2], 1);
}

TEST_F(WeaveEditDialog, CancelKeepsTheWeaveAndRecordsNothing)
{
    const uint8_t before = weave().tieup[0][2];
    // Both kinds of edit are pending at Cancel, a valid new text and a toggled cell, and neither
    // may have reached the weave.
    Script script({
        [] { type_into(kWeaveEditWarpText, "1-3"); },
        [] {
            const OktPoint at = cell_point(0, 2);
            OktHeadlessPostMouse(at.h, at.v, 1, true);
            OktHeadlessPostMouse(at.h, at.v, 1, false);
        },
        [] { click_dialog_item(kWeaveEditCancel); },
    });
    EXPECT_FALSE(edit_weave());
    EXPECT_EQ(weave().warp.pattern, kWeaveDefaultThreadPattern);
    EXPECT_EQ(weave().tieup[0][2], before);
    EXPECT_TRUE(recorded_.got.empty());
}

TEST_F(WeaveEditDialog, MissingTextsStartFromTheDefaults)
{
    // One thread text and one colour text are emptied, because the two kinds have different
    // defaults.
    weave().warp.color_pattern.clear();
    weave().weft.pattern.clear();
    std::string shown;
    Script script({[&] {
        shown = shown_text(kWeaveEditWeftText) + "|" + shown_text(kWeaveEditWarpColorText);
        click_dialog_item(kWeaveEditCancel);
    }});
    EXPECT_FALSE(edit_weave());
    EXPECT_EQ(shown, "1-8 -> 400|K -> 400");
}

TEST_F(WeaveEditDialog, ATextLongerThanTheFieldIsKeptWhenLeftAlone)
{
    // The field holds 255 characters: the blanks push the end out of it.
    const std::string long_text = "1-8" + std::string(300, ' ') + "-> 400";
    // The text has 3 + 300 + 6 = 309 characters, so the field can show only "1-8" and 252 blanks.
    // Reading the field back on OK would lose "-> 400".
    weave().warp.pattern = long_text;
    ASSERT_TRUE(recompile_weave(weave()));
    Script script({[] { click_dialog_item(kWeaveEditOk); }});
    ASSERT_TRUE(edit_weave());
    EXPECT_EQ(weave().warp.pattern, long_text);
}

TEST(TieupGrid, CellsAreSquaresOfTheWidthOverTheTreadles)
{
    // 8 + 8 cells of 14 pixels across; the grid starts 8 right and 10 below
    // the item's corner.
    const OktRect item{20, 100, 150, 220};
    // The grid's corner is (20 + 10, 100 + 8) = (30, 108). Cell 0 covers 30 to 43 downwards and 44
    // begins cell 1; the far edge, 30 + 8 * 14 = 142, is already outside.
    const struct {
        OktPoint where;
        bool inside;
        int16_t treadle, shaft;
    } cases[] = {
        {{30, 108}, true, 0, 0},           {{43, 121}, true, 0, 0},
        {{44, 122}, true, 1, 1},           {{30 + 7 * 14, 108 + 7 * 14}, true, 7, 7},
        {{29, 108}, false, 0, 0},          {{30, 107}, false, 0, 0},
        {{30 + 8 * 14, 108}, false, 0, 0}, {{30, 108 + 8 * 14}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that a hit writes both fields. After a miss the cell is not
        // looked at.
        TieupCell cell{-1, -1};
        EXPECT_EQ(tieup_cell_at(item, 8, 8, c.where, cell), c.inside) << c.where.h << "," << c.where.v;
        if (c.inside) {
            EXPECT_EQ(cell.treadle, c.treadle);
            EXPECT_EQ(cell.shaft, c.shaft);
        }
    }
    // Four treadles make cells twice as wide; no treadles, no grid.
    TieupCell cell;
    // Four treadles give 112 / 4 = 28 pixels a cell, so 28 pixels in from the grid's left edge is
    // the first column of treadle 1.
    ASSERT_TRUE(tieup_cell_at(item, 4, 8, OktPoint{30, 108 + 28}, cell));
    EXPECT_EQ(cell.treadle, 1);
    EXPECT_FALSE(tieup_cell_at(item, 0, 8, OktPoint{30, 108}, cell));
}

TEST_F(WeaveEditDialog, TheGridPaintsTheRaisedShafts)
{
    uint32_t raised = 0, lowered = 0;
    Script script({[&] {
        // In the default tie-up treadle 0 raises shaft 0 and leaves shaft 2 down, which gives one
        // black and one white cell to sample. The pixels are read before Cancel takes the window
        // away.
        const OktPoint on = cell_point(0, 0), off = cell_point(0, 2);
        raised = window_test::pixel(on.h, on.v);
        lowered = window_test::pixel(off.h, off.v);
        click_dialog_item(kWeaveEditCancel);
    }});
    EXPECT_FALSE(edit_weave());
    EXPECT_EQ(raised, 0x000000u);
    EXPECT_EQ(lowered, 0xFFFFFFu);
}

} // namespace weave_edit_dialog_test
