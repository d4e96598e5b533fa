// The mask attribute dialogs driven by posted keys and clicks on the
// headless screen: dialog 523 renames a mask, sets its polarity and takes a
// colour from the picker as one undo step; a 32-character name gives alert
// 335 and keeps the dialog open; an empty name leaves OK inactive; Cancel
// changes nothing. Dialog 524 sets a layer mask's colour.
#include "layers/channel_list.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_colorpicker.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_input.h"
#include "raster/undo/undo_kinds.h"
#include "raster/undo/undo_record.h"
#include "tests/layers/channel_list_fixture.h"

namespace channel_list_test {
namespace {

using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

OktDialogRecord* front_dialog()
{
    // A null front window stays null through the cast, which lets tests use this to check that no
    // dialog is open.
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

OktHandle item_handle(int16_t item)
{
    // The item is looked up in whatever dialog is in front at the time, so this and the helpers
    // built on it belong inside a script step, while the dialog is up.
    OktHandle handle = nullptr;
    OktGetDialogItem(front_dialog(), item, nullptr, &handle, nullptr);
    return handle;
}

void set_name_field(const std::string& text)
{
    // One length byte and up to 255 characters, the most a counted string can hold.
    uint8_t counted[256];
    set_counted(counted, text);
    OktSetDialogItemText(item_handle(4), counted);
}

std::string name_field()
{
    uint8_t counted[256];
    OktGetDialogItemText(item_handle(4), counted);
    return text_of(counted);
}

int16_t control_value(int16_t item)
{
    // For a control item the dialog hands back the control itself in place of a text handle, hence
    // the cast.
    return OktGetControlValue(reinterpret_cast<OktControl*>(item_handle(item)));
}

uint8_t ok_hilite()
{
    return reinterpret_cast<OktControl*>(item_handle(1))->hilite;
}

void ok()
{
    // This posts a key and does not wait for the dialog to act on it, so a result is read in a
    // later script step or after the dialog call returns.
    press_key(kOktKeyReturn, kOktCharReturn);
}

void cancel()
{
    press_key(kOktKeyEscape, kOktCharEscape);
}

class MaskDialogs : public ChannelListTest {
  protected:
    void SetUp() override
    {
        ChannelListTest::SetUp();
        mask_ = add_document_mask("Sky");
        rebuild_channel_list();
        // The dialog works on the current channel, so the mask's row has to be selected first. The
        // recorder is emptied afterwards so that the tests see just what the dialog records.
        select_channel(document_, row(1));
        forget_recorded();
        // Queued picker replies are shared state outside the fixture; they are cleared here and
        // again in TearDown so that an unused one can't answer another test's picker.
        OktHeadlessResetColorReplies();
    }
    void TearDown() override
    {
        OktHeadlessResetColorReplies();
        ChannelListTest::TearDown();
    }
    MaskRecord* mask_ = nullptr;
};

TEST_F(MaskDialogs, OkRenamesSetsPolarityAndColourAsOneStepAndRecordsIt)
{
    std::string shown;
    int16_t selected_values = 0;
    // The reply must be queued before the dialog runs, because the picker opened by item 7 takes
    // it from the queue.
    OktHeadlessQueueColorReply(true, OktRGBColor{0x3333, 0x6666, 0x9999});
    {
        // The dialog call below does not return until the dialog closes, so the steps are set up
        // beforehand and run one after another inside it. Item 9 is on for polarity 0, and
        // clicking item 10 switches to 1.
        Script script({[&] {
                           shown = name_field();
                           selected_values = control_value(9);
                           set_name_field("Clouds");
                           click_dialog_item(10);
                       },
                       [] { click_dialog_item(7); }, [] { ok(); }});
        mask_attributes_dialog();
    }
    EXPECT_EQ(shown, "Sky");
    EXPECT_EQ(selected_values, 1);
    EXPECT_EQ(text_of(mask_->mask_name), "Clouds");
    EXPECT_EQ(text_of(row(1)->name), "Clouds");
    EXPECT_EQ(mask_->viewMasked, 1);
    EXPECT_EQ(mask_->mask_color, 0x00336699u); // the picker's 16 bits a channel / 257
    EXPECT_EQ(mask_->mask_opacity, 0x8000);
    EXPECT_EQ(document_->changed, 1);
    ASSERT_FALSE(list_is_empty(&document_->undo_list));
    const UndoRecord* step = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(step->kind, UNDO_MASK_ATTRIBUTES);
    EXPECT_EQ(step->attr_mask, mask_);
    // The step holds the values from before the change, the old name and polarity 0, which is what
    // an undo has to put back.
    EXPECT_EQ(text_of(step->saved_mask_name), "Sky");
    EXPECT_EQ(step->saved_mask_polarity, 0);
    // The length 0x20 is 8 bytes of header, 16 of fixed fields and 8 of name: the count 06, six
    // letters and a zero that pads 7 bytes to an even 8.
    EXPECT_EQ(recorded(), recorder_test::hex(
                              "0122 0000 00000020 0002 0001 00336699 8000 0000 0001 0001 06436C6F75647300"));
}

TEST_F(MaskDialogs, AThirtyTwoCharacterNameGivesAlert335AndTheDialogStays)
{
    bool still_open = false;
    {
        Script script({[] {
                           set_name_field(std::string(32, 'x'));
                           ok();
                       },
                       [&] {
                           // This step runs after Return has been handled. Cancel is then needed
                           // to close the dialog, or mask_attributes_dialog would not return.
                           still_open = front_dialog() != nullptr;
                           cancel();
                       }});
        mask_attributes_dialog();
    }
    EXPECT_TRUE(still_open);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, kMaskNameLengthAlert);
    EXPECT_EQ(text_of(mask_->mask_name), "Sky");
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_TRUE(recorded().empty());
}

TEST_F(MaskDialogs, AnEmptyNameLeavesOkInactive)
{
    uint8_t with_name = 0, without = 0;
    {
        Script script({[&] {
                           with_name = ok_hilite();
                           // The field is emptied directly, not by typing. The button is read two
                           // steps later, once the click on item 3 has passed through the dialog
                           // and given it a chance to update OK.
                           set_name_field("");
                       },
                       [] { click_dialog_item(3); }, [&] { without = ok_hilite(); }, [] { cancel(); }});
        mask_attributes_dialog();
    }
    EXPECT_EQ(with_name, kOktControlActive);
    EXPECT_EQ(without, kOktControlInactive);
    EXPECT_EQ(text_of(mask_->mask_name), "Sky");
}

TEST_F(MaskDialogs, CancelAndAPickerLeftWithoutAChoiceChangeNothing)
{
    // False stands for a picker closed without a choice, so the mask must keep its starting colour
    // 0xFFFF0000, and the name typed before Cancel is dropped as well.
    OktHeadlessQueueColorReply(false, OktRGBColor{});
    {
        Script script({[] {
                           set_name_field("Other");
                           click_dialog_item(7);
                       },
                       [] { cancel(); }});
        mask_attributes_dialog();
    }
    EXPECT_EQ(text_of(mask_->mask_name), "Sky");
    EXPECT_EQ(mask_->mask_color, 0xFFFF0000u);
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    EXPECT_EQ(document_->changed, 0);
}

TEST_F(MaskDialogs, TheCompositeAndALayerMaskOpenNoMaskDialog)
{
    add_floater();
    give_layer_mask();
    // After the rebuild the layer mask has row 1, where "Sky" was before; a document mask there
    // would open the dialog.
    rebuild_channel_list();
    for (int16_t n : {0, 1}) {
        select_channel(document_, row(n));
        mask_attributes_dialog(); // returns at once: no dialog to answer
        EXPECT_EQ(front_dialog(), nullptr);
    }
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

TEST_F(MaskDialogs, TheLayerMaskDialogSetsTheColourAsOneStep)
{
    add_floater();
    LayerMaskRecord* layer_mask = give_layer_mask();
    // Each 16-bit channel is divided by 257, so 0x8080 becomes 0x80 and the stored colour is
    // 0x00FF0080.
    OktHeadlessQueueColorReply(true, OktRGBColor{0xFFFF, 0, 0x8080});
    {
        Script script({[] { click_dialog_item(5); }, [] { ok(); }});
        layer_mask_attributes();
    }
    EXPECT_EQ(layer_mask->mask_color, 0x00FF0080u);
    const UndoRecord* step = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(step->kind, UNDO_MASK_ATTRIBUTES);
    // A layer mask is kept in its own field of the undo record, apart from attr_mask, although
    // both dialogs make the same kind of step.
    EXPECT_EQ(step->attr_layer_mask, layer_mask);
    EXPECT_EQ(step->saved_mask_flag, 1);
}

} // namespace
} // namespace channel_list_test
