// The floater dialogs driven by posted clicks and keys on the headless
// screen: dialog 128's web link and its area, the long name refused, Cancel
// changing nothing; dialogs 542 and 543 switching the web link off; Get
// Info's default-link box and Cancel. Every OK is one undo step (kind 16)
// recorded as floating_name_and_options.
#include "layers/floater_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_input.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_kinds.h"
#include "script/recording.h"
#include "script/session.h"
#include "tests/script/recorder_fixture.h"
#include "tests/shell/front_view_fixture.h"
#include "toolkit/circular_list.h"

namespace floater_dialogs_test {
namespace {

using front_view_test::FrontViewTest;
using front_view_test::set_counted;
using front_view_test::text_of;
using window_test::Script;

using window_test::click_dialog_item;
using window_test::press_key;

// The cast is unchecked, so the helpers built on this one hold only while a dialog is the front
// window, which means inside a script step. With no window open it gives null, and the refusal
// tests use that to tell whether the dialog stayed.
OktDialogRecord* front_dialog()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

// Puts a text into a field, as typing over its selection does.
void set_field(int16_t item, const std::string& text)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(front_dialog(), item, nullptr, &handle, nullptr);
    // A counted text is a length byte followed by its characters, so 256 bytes hold the longest
    // one, 255 characters.
    uint8_t counted[256];
    set_counted(counted, text);
    OktSetDialogItemText(handle, counted);
}

// Reads what the field holds at that moment, typed or filled in by the dialog. Call it before ok()
// or cancel() in a step, since the field is gone once the dialog closes.
std::string field(int16_t item)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(front_dialog(), item, nullptr, &handle, nullptr);
    uint8_t counted[256];
    OktGetDialogItemText(handle, counted);
    return front_view_test::text_of(counted);
}

// For a control item the handle that comes back is the control itself, hence the cast. The item's
// type is not checked, so pass only the number of a check box or radio button.
int16_t control_value(int16_t item)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(front_dialog(), item, nullptr, &handle, nullptr);
    return OktGetControlValue(reinterpret_cast<OktControl*>(handle));
}

// Return accepts whichever dialog is in front, so the same helper serves dialogs whose OK buttons
// may have different item numbers.
void ok()
{
    press_key(kOktKeyReturn, kOktCharReturn);
}

void cancel()
{
    press_key(kOktKeyEscape, kOktCharEscape);
}

// Each test gets a 200 by 300 front document with one image floater, "Layer 1", which is both
// current and selected, and a recorder that collects the token bytes a dialog writes. A test
// passes a dialog and its steps to run(), then compares the floater, the recorded bytes and the
// undo list.
class FloaterDialogs : public FrontViewTest {
  protected:
    void SetUp() override
    {
        FrontViewTest::SetUp();
        document_ = make_document(200, 300, "Doc");
        g_front_document = document_;
        floater_ = layer_new_image(40, 60, 0);
        ASSERT_NE(floater_, nullptr);
        set_counted(floater_->name, "Layer 1");
        floater_->h = 20; // the bounds are where its pixels lie
        floater_->v = 10;
        // Top, left, bottom, right: 10 + 40 rows gives 50 and 20 + 60 columns gives 80, in
        // agreement with v, h and the size the layer was made with.
        floater_->bounds = OktRect{10, 20, 50, 80};
        list_insert_after(&document_->floaters, floater_);
        document_->current_floater = floater_;
        floater_->selected = 1;
        recorder_.SetUp();
    }
    void TearDown() override
    {
        recorder_.TearDown();
        // The head is freed until none is left, so the loop ends only because undo_record_free
        // also takes the record out of the list.
        while (!list_is_empty(&document_->undo_list))
            undo_record_free(document_->undo_list.next);
        // Unlinked before it is released, so that the document's list does not still point at a
        // freed floater when the base fixture takes the document down.
        list_unlink(floater_);
        picture_release(floater_);
        FrontViewTest::TearDown();
    }
    // The script has to exist before the dialog is called, because that call returns only after a
    // step has closed the dialog. The last step must therefore end in ok() or cancel(). The result
    // is true for OK and false for Cancel. Clicks get a step of their own before ok(), while
    // set_field writes at once and can share its step.
    bool run(bool (*dialog)(FloaterRecord*), std::vector<std::function<void()>> steps)
    {
        Script script(std::move(steps));
        return dialog(floater_);
    }
    // The recording target of the recorder fixture, without its test body.
    struct Recorder : recorder_test::RecordingTest {
        // The test base class leaves TestBody pure virtual, so an empty one is needed to hold the
        // fixture as a member. The framework does not run a member's SetUp and TearDown; the outer
        // fixture calls them, and the using lines make them reachable.
        void TestBody() override {}
        using RecordingTest::recorded_;
        using RecordingTest::SetUp;
        using RecordingTest::TearDown;
    } recorder_;
    DocumentRecord* document_ = nullptr;
    FloaterRecord* floater_ = nullptr;
};

TEST_F(FloaterDialogs, OkWithoutAMoveRecordsOffsetsZeroAndOpensOneAttributesStep)
{
    EXPECT_TRUE(run(floater_attributes_dialog, {[] { ok(); }}));
    // The length 0x16 is 22 bytes: 8 of header, three words for the top offset, left offset and
    // method, then the counted name, 07 and the seven letters of "Layer 1".
    EXPECT_EQ(recorder_.recorded_.got,
              recorder_test::hex("005B 0000 00000016 0000 0000 0000 074C617965722031"));
    ASSERT_FALSE(list_is_empty(&document_->undo_list));
    const UndoRecord* step = undo_record_of(document_->undo_list.next);
    EXPECT_EQ(step->kind, UNDO_LAYER_ATTRIBUTES);
    EXPECT_EQ(step->label, kTokenFloatingNameAndOptions);
}

TEST_F(FloaterDialogs, UndoTakesTheNameAndThePlaceBackAndRedoGivesThemAgain)
{
    // A copy, not a reference, because OK and undo both change the floater's bounds while the test
    // runs.
    const OktRect before = floater_->bounds;
    EXPECT_TRUE(run(floater_attributes_dialog, {[&] {
                        set_field(3, "Sky");
                        set_field(4, std::to_string(before.top + 5));
                        set_field(5, std::to_string(before.left - 12));
                        ok();
                    }}));
    // A single undo has to bring back both the name and the place, which shows that they share one
    // step.
    ASSERT_TRUE(undo_perform(0));
    EXPECT_EQ(text_of(floater_->name), "Layer 1");
    EXPECT_EQ(floater_->bounds, before);
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(text_of(floater_->name), "Sky");
    EXPECT_EQ(floater_->bounds.top, before.top + 5);
    EXPECT_EQ(floater_->bounds.left, before.left - 12);
}

TEST_F(FloaterDialogs, TheNewPlaceIsRecordedAsOffsetsFromTheOld)
{
    std::string top, left;
    OktRect shown{};
    EXPECT_TRUE(run(floater_attributes_dialog, {[&] {
                        // Taken before ok() in the same step, as OK moves the floater and closes
                        // the fields. The variables live outside the lambda so that they can be
                        // checked after the dialog has returned.
                        shown = floater_->bounds;
                        top = field(4);
                        left = field(5);
                        set_field(3, "Sky");
                        set_field(4, std::to_string(floater_->bounds.top + 5));
                        set_field(5, std::to_string(floater_->bounds.left - 12));
                        ok();
                    }}));
    // The fields show the floater's place as its bounds give it; OK moves it.
    EXPECT_EQ(top, std::to_string(shown.top));
    EXPECT_EQ(left, std::to_string(shown.left));
    EXPECT_EQ(floater_->bounds.top, shown.top + 5);
    EXPECT_EQ(floater_->bounds.left, shown.left - 12);
    EXPECT_EQ(text_of(floater_->name), "Sky");
    // Top moved by +5 gives 0005 and left by -12 gives FFF4, its two's complement. The shorter
    // name makes the length 8 + 6 + 4 = 18, or 0x12.
    EXPECT_EQ(recorder_.recorded_.got, recorder_test::hex("005B 0000 00000012 0005 FFF4 0000 03536B79"));
}

TEST_F(FloaterDialogs, SwitchingTheWebLinkOffKeepsItsArea)
{
    floater_->flags = kFloaterWebLink | kFloaterLinkCircle;
    int16_t circle = 0, web = 0;
    EXPECT_TRUE(run(floater_attributes_dialog, {[&] {
                                                    // Both controls are read before the click, so they
                                                    // show what the dialog made of the flags: item 9 is
                                                    // the circle and item 7 the web link box.
                                                    circle = control_value(9);
                                                    web = control_value(7);
                                                    click_dialog_item(7);
                                                },
                                                [] { ok(); }}));
    EXPECT_EQ(circle, 1);
    EXPECT_EQ(web, 1);
    EXPECT_EQ(floater_->flags, kFloaterLinkCircle);
    // On again, the rectangle chosen: the area bits are replaced.
    EXPECT_TRUE(run(floater_attributes_dialog,
                    {[] { click_dialog_item(7); }, [] { click_dialog_item(8); }, [] { ok(); }}));
    EXPECT_EQ(floater_->flags, kFloaterWebLink | kFloaterLinkRectangle);
}

// Item 10 is the polygon, and the floater here is an image. The flags start with no area bit, yet
// OK stores the rectangle along with the web link, and not the polygon.
TEST_F(FloaterDialogs, ThePolygonAreaIsOnlyForShapes)
{
    floater_->flags = kFloaterWebLink;
    EXPECT_TRUE(run(floater_attributes_dialog, {[] { click_dialog_item(10); }, [] { ok(); }}));
    EXPECT_EQ(floater_->flags, kFloaterWebLink | kFloaterLinkRectangle);
}

TEST_F(FloaterDialogs, ANameLongerThan31IsRefusedAndTheDialogStays)
{
    bool still_open = false;
    EXPECT_FALSE(run(floater_attributes_dialog, {[] {
                                                     // One character more than the 31 allowed. The false
                                                     // result comes from the later cancel(), so
                                                     // still_open is what proves the refusal itself left
                                                     // the dialog up.
                                                     set_field(3, std::string(32, 'x'));
                                                     ok();
                                                 },
                                                 [&] {
                                                     still_open = front_dialog() != nullptr;
                                                     cancel();
                                                 }}));
    EXPECT_TRUE(still_open);
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().index, 335);
    EXPECT_TRUE(recorder_.recorded_.got.empty());
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
}

TEST_F(FloaterDialogs, APlaceThatIsNoNumberKeepsTheDialogOpen)
{
    bool still_open = false;
    EXPECT_FALSE(run(floater_attributes_dialog, {[] {
                                                     // Item 4 is the top field. Its text is read as a
                                                     // number only at OK, and a failure there must leave
                                                     // nothing recorded.
                                                     set_field(4, "top");
                                                     ok();
                                                 },
                                                 [&] {
                                                     still_open = front_dialog() != nullptr;
                                                     cancel();
                                                 }}));
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(recorder_.recorded_.got.empty());
}

TEST_F(FloaterDialogs, CancelChangesNothing)
{
    floater_->flags = kFloaterWebLink;
    // The click does switch the box, but the flags stay as they were because the controls are
    // carried over to the floater only by OK.
    EXPECT_FALSE(run(floater_attributes_dialog, {[] { click_dialog_item(7); }, [] { cancel(); }}));
    EXPECT_EQ(floater_->flags, kFloaterWebLink);
    EXPECT_TRUE(recorder_.recorded_.got.empty());
    EXPECT_TRUE(list_is_empty(&document_->undo_list));
    // No script is set up for this call, so with a null floater it has to return false without
    // waiting for input.
    EXPECT_FALSE(floater_attributes_dialog(nullptr));
}

TEST_F(FloaterDialogs, TheWetLayerDialogsSwitchTheWebLinkOff)
{
    floater_->type = kFloaterWaterColor;
    floater_->composite_method = 1;
    floater_->flags = kFloaterWebLink | kFloaterLinkCircle;
    EXPECT_TRUE(run(watercolor_layer_attributes_dialog, {[] { ok(); }}));
    EXPECT_EQ(floater_->flags, kFloaterLinkCircle);
    // The water-colour layer's own method is recorded.
    EXPECT_EQ(recorder_.recorded_.got,
              recorder_test::hex("005B 0000 00000016 0000 0000 0001 074C617965722031"));

    // The recorder appends, so the first dialog's bytes must go before the second dialog's are
    // compared.
    recorder_.recorded_.got.clear();
    floater_->type = kFloaterLiquidInk;
    // No area bit is set here, and none is added: the flags end at 0, whereas the ordinary dialog
    // would store the rectangle.
    floater_->flags = kFloaterWebLink;
    floater_->liquid_ink_threshold = 0.5f;
    floater_->liquid_ink_amount = 2.0f;
    EXPECT_TRUE(run(liquid_ink_options_dialog, {[] { ok(); }}));
    EXPECT_EQ(floater_->flags, 0u);
    EXPECT_FLOAT_EQ(floater_->liquid_ink_threshold, 0.5f);
    EXPECT_FLOAT_EQ(floater_->liquid_ink_amount, 2.0f);
    // Method 0, then liquid_ink_options with the two floats.
    EXPECT_EQ(recorder_.recorded_.got, recorder_test::hex("005B 0000 00000016 0000 0000 0000 074C617965722031"
                                                          "0145 0000 00000010 3F000000 40000000"));
}

TEST_F(FloaterDialogs, GetInfoSetsTheDefaultLinkAndCancelLeavesTheDocumentAlone)
{
    // Cleared so that a mark left by the setup cannot hide a change made by Cancel or stand in for
    // the one OK must make.
    document_->changed = 0;
    // run() would pass the floater, but Get Info takes no argument and works on the front
    // document, so the script is built here directly.
    Script cancelled({[] { click_dialog_item(5); }, [] { cancel(); }});
    get_info_dialog();
    EXPECT_EQ(document_->flags & kDocumentDefaultLink, 0u);
    EXPECT_EQ(document_->changed, 0);

    EXPECT_EQ(document_->link_text, nullptr);

    Script accepted({[] { click_dialog_item(5); },
                     [] {
                         set_field(3, "A note");
                         ok();
                     }});
    get_info_dialog();
    EXPECT_NE(document_->flags & kDocumentDefaultLink, 0u);
    EXPECT_NE(document_->changed, 0);
    // Cancel left this pointer null, so it must be checked before the text is read through it.
    ASSERT_NE(document_->link_text, nullptr);
    EXPECT_EQ(text_of(document_->link_text), "A note");
}

} // namespace
} // namespace floater_dialogs_test
