// The New dialog: the memory estimate, the size limits and the unit pop-ups,
// driven by posted keys and clicks on a headless screen.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "shell/app_startup.h"
#include "shell/dialog_units.h"
#include "shell/loop_services.h"
#include "shell/new_document_dialog.h"
#include "shell/new_document_settings.h"
#include "shell/popup_binding.h"
#include "tests/platform/menu_test_support.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/default_folder.h"
#include "tests/support/dialog_resource_checks.h"
#include "tests/support/temp_folder.h"

namespace new_document_dialog_test {
namespace {

// Checks the size estimate as a plain function from a table of cases, then runs the real modal
// dialog against scripted input. In the dialog tests a Script is built first and run() then blocks
// inside new_document_dialog() while the script's steps post input, read the front window and keep
// what they see in locals. The assertions on those locals come after run() returns, when the
// dialog is gone. Each script ends with Return or Escape, which closes the dialog and lets run()
// return.
struct EstimateCase {
    const char* name;
    double width, height;
    bool valid;
    // The amount and unit_message are compared only when valid is true, so the refused cases carry
    // zeros as filler. Message 84 goes with megabytes and 83 with kilobytes, as the captions in
    // the dialog tests show.
    int64_t amount;
    int16_t unit_message;
};

class NewDocumentEstimates : public testing::TestWithParam<EstimateCase> {};

TEST_P(NewDocumentEstimates, ShowTheMemoryTheCanvasTakes)
{
    const NewDocumentEstimate estimate = estimate_new_document(GetParam().width, GetParam().height);
    EXPECT_EQ(estimate.valid, GetParam().valid);
    if (GetParam().valid) {
        EXPECT_EQ(estimate.amount, GetParam().amount);
        EXPECT_EQ(estimate.unit_message, GetParam().unit_message);
    }
}

// The amounts fit four bytes a pixel, rounded up to a whole unit. 2000 x 1500 takes 12,000,000
// bytes, about 11.4 megabytes of 1,048,576 bytes, so 12. 512 x 511 is exactly 1022 kilobytes, and
// one more row reaches 1,048,576 bytes, where the unit changes. 16382 x 16382 comes to just under
// 1024 megabytes and rounds up to it.
INSTANTIATE_TEST_SUITE_P(Sizes, NewDocumentEstimates,
                         testing::Values(EstimateCase{"TwoThousandBy1500", 2000, 1500, true, 12, 84},
                                         EstimateCase{"JustBelowTheMegabyteLimit", 512, 511, true, 1022, 83},
                                         EstimateCase{"AtTheMegabyteLimit", 512, 512, true, 1, 84},
                                         EstimateCase{"OnePixel", 1, 1, true, 1, 83},
                                         EstimateCase{"LargestSizeNeverWraps", 16382, 16382, true, 1024, 84},
                                         EstimateCase{"WidthAboveLimit", 16383, 100, false, 0, 0},
                                         EstimateCase{"HeightAboveLimit", 100, 16383, false, 0, 0},
                                         EstimateCase{"BelowOnePixel", 0.4, 100, false, 0, 0},
                                         EstimateCase{"FarBeyondTheLimit", 1e12, 1e12, false, 0, 0}),
                         [](const testing::TestParamInfo<EstimateCase>& case_info) {
                             // gtest makes this part of the test's name, so a case name has to be
                             // unique and hold only letters, digits or underscores.
                             return std::string(case_info.param.name);
                         });

using alert_screen::AlertScreen;
using window_test::Script;

// The program's resources on a headless screen, with a preferences file of
// the test's own (empty: no remembered 'NEWP').
class NewDialog : public AlertScreen {
  protected:
    void SetUp() override
    {
        AlertScreen::SetUp();
        ASSERT_TRUE(folder_.made());
        ASSERT_TRUE(scope_.ok());
        OktFileSpec spec;
        spec.volume = scope_.volume();
        spec.parID = scope_.dir();
        // A counted string: the length byte 5 and the five letters, six bytes in all, with no
        // terminating zero copied.
        std::memcpy(spec.name, "\x05Prefs", 6);
        OktFSpCreateResFile(&spec, 0, 0, 0);
        // The dialog's settings code finds the file through this global, so it has to be open
        // before run() is called; TearDown closes it and puts back -1.
        prefs_file_refnum = OktFSpOpenResFile(&spec, kOktResReadWrite);
        ASSERT_GT(prefs_file_refnum, 0);
        net_collaboration_state = 0;
    }
    void TearDown() override
    {
        // The collaboration state is a global that one test sets to 1, so it is cleared on both
        // sides of each test to keep the others unaffected.
        net_collaboration_state = 0;
        OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = -1;
        AlertScreen::TearDown();
    }

    static OktDialogRecord* front() { return static_cast<OktDialogRecord*>(OktFrontWindow()); }
    // Reads from whatever window is in front, so it works only from a script step, while the
    // dialog is up. The text comes back counted: byte 0 is the length and the characters start at
    // byte 1, which is why 256 bytes hold the longest one.
    static std::string item_text(int16_t item)
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(front(), item, nullptr, &handle, nullptr);
        uint8_t text[256];
        OktGetDialogItemText(handle, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    static OktControl* control(int16_t item)
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(front(), item, nullptr, &handle, nullptr);
        return reinterpret_cast<OktControl*>(handle);
    }
    // Gives back a step that posts a key down and a key up for each character. The text is
    // captured by value because the step runs later, inside run(), when the argument may be gone.
    static std::function<void()> type(const std::string& text)
    {
        return [text] {
            for (char c : text) {
                OktHeadlessPostKey(0, uint8_t(c), 0, true);
                OktHeadlessPostKey(0, uint8_t(c), 0, false);
            }
        };
    }
    static std::function<void()> tab() { return key(kOktKeyTab, '\t'); }

    // Returns true when the dialog was accepted and false when it was cancelled. The members below
    // are both the values the dialog opens with and the place where accepted ones are written, so
    // a test sets them before the call.
    bool run()
    {
        return new_document_dialog(&width_, &height_, &resolution_, &units_[0], &units_[1], &units_[2],
                                   &paper_, &movie_, &frames_);
    }

    TempFolder folder_;
    // Built from folder_'s path, so it has to be declared after folder_; members are constructed
    // in order of declaration and destroyed in reverse.
    DefaultFolderScope scope_{folder_.path()};
    int16_t width_ = 640, height_ = 480;
    double resolution_ = 75.0;
    int16_t units_[3] = {2, 2, 1};
    uint32_t paper_ = 0x00FFFFFF;
    uint8_t movie_ = 0;
    int16_t frames_ = 1;
};

TEST_F(NewDialog, TypedSizesShowTheirEstimateAndOkTakesThem)
{
    std::string caption;
    // The caption is read before Return, since item_text() needs the dialog still in front. Typing
    // replaces the 640 and 480 the fields open with, so no deleting is needed first.
    Script script({type("2000"), tab(), type("1500"), [&] { caption = item_text(kNewItemSizeCaption); },
                   press_return()});
    ASSERT_TRUE(run());
    EXPECT_EQ(caption, "Image size: 12MB");
    EXPECT_EQ(width_, 2000);
    EXPECT_EQ(height_, 1500);
    EXPECT_EQ(resolution_, 75.0);
    EXPECT_EQ(movie_, 0);
    // What was accepted comes back from the preferences file next time.
    NewDocumentPrefs stored;
    ASSERT_TRUE(load_new_document_prefs(&stored));
    // The record keeps sizes and resolution as 16.16 fixed point, with the whole number in the
    // upper 16 bits.
    EXPECT_EQ(stored.width, 2000 << 16);
    EXPECT_EQ(stored.height, 1500 << 16);
    EXPECT_EQ(stored.resolution, 75 << 16);
}

// The dialog as the headless screen shows it: every item of its resource,
// the program's drawing in the user items (the unit pop-ups, the swatch, the
// group boxes) included, with the dialog's title above it.
TEST_F(NewDialog, ShowsEveryItemOnTheScreen)
{
    const dialog_checks::Dialog dialog = dialog_checks::read_dialog(false, kNewDocumentDialog);
    std::vector<std::string> faults;
    Script script({[&] {
                       const OktRect& content = front()->contentRect;
                       // Item rectangles are relative to the dialog's content, so its top-left
                       // corner on the screen is passed along to find their pixels.
                       const OktPoint origin{content.top, content.left};
                       const dialog_checks::Pixels at = dialog_checks::screen_pixels();
                       // The pixels have to be compared while the dialog is showing. The faults
                       // are only collected here and reported after it has closed, one failure for
                       // each.
                       faults = dialog_checks::picture_faults(dialog, at, origin);
                       const std::vector<std::string> drawn =
                           dialog_checks::user_item_faults(dialog, at, origin);
                       faults.insert(faults.end(), drawn.begin(), drawn.end());
                   },
                   press_escape()});
    EXPECT_FALSE(run());
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

TEST_F(NewDialog, AKilobyteEstimateReadsK)
{
    std::string caption;
    Script script(
        {type("512"), tab(), type("511"), [&] { caption = item_text(kNewItemSizeCaption); }, press_escape()});
    EXPECT_FALSE(run());
    EXPECT_EQ(caption, "Image size: 1022K");
}

TEST_F(NewDialog, AWidthOf16383DimsOkAnd16382AllowsIt)
{
    // Both start at the opposite of the value expected, so a step that never ran cannot pass for a
    // correct reading. A dimmed control has hilite 255, an active one 0.
    uint8_t dimmed = 0, allowed = 1;
    Script script({type("16383"), [&] { dimmed = control(kNewItemOk)->hilite; },
                   press_return(), // ignored: OK is dimmed
                   key(kOktKeyDelete, 8), type("2"), [&] { allowed = control(kNewItemOk)->hilite; },
                   press_return()});
    ASSERT_TRUE(run());
    EXPECT_EQ(dimmed, 255);
    EXPECT_EQ(allowed, 0);
    EXPECT_EQ(width_, 16382);
}

// A field that is no number leaves OK active, so that pressing it says why
// with the real-number reader's message and the dialog stays; the caption
// shows no estimate meanwhile.
TEST_F(NewDialog, ATextThatIsNoNumberIsRefusedByOkWithItsMessage)
{
    uint8_t ok_hilite = 255;
    std::string caption;
    size_t messages_before_ok = 1;
    Script script({type("abc"),
                   [&] {
                       ok_hilite = control(kNewItemOk)->hilite;
                       caption = item_text(kNewItemSizeCaption);
                       messages_before_ok = alert_log().size();
                   },
                   press_return(),   // OK
                   press_return(),   // the alert's OK
                   press_escape()}); // the dialog stayed up: Cancel
    EXPECT_FALSE(run());
    EXPECT_EQ(ok_hilite, 0);
    EXPECT_EQ(caption, "Image size: ");
    EXPECT_EQ(messages_before_ok, 0u);
    // The log must hold exactly one entry before it is indexed below; a second would mean the
    // message had been shown twice.
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 87);
}

// A size outside 1..16382 pixels dims OK and the caption says why instead of
// keeping the estimate of the last size that could be made.
TEST_F(NewDialog, ASizeOutOfRangeDimsOkAndTheCaptionSaysWhy)
{
    std::string before, after;
    uint8_t ok_hilite = 0;
    Script script({[&] { before = item_text(kNewItemSizeCaption); }, type("99999999"),
                   [&] {
                       after = item_text(kNewItemSizeCaption);
                       ok_hilite = control(kNewItemOk)->hilite;
                   },
                   press_escape()});
    EXPECT_FALSE(run());
    // 640 x 480 at four bytes a pixel is 1,228,800 bytes, about 1.17 megabytes, rounded up to 2.
    EXPECT_EQ(before, "Image size: 2MB"); // 640 x 480
    EXPECT_EQ(after, "Width and height must be 1 to 16382 pixels.");
    EXPECT_EQ(ok_hilite, 255);
}

TEST_F(NewDialog, ChangingTheWidthUnitToInchesConvertsTheField)
{
    std::string shown;
    int16_t chosen_unit = 0;
    menu_test::Laid placed;
    OktPoint press_at{};
    // Works out where the unit menu will open and presses the mouse in its box. Laying the menu
    // out at 0, 0 first tells how far its first item lies from the menu's origin; the second
    // layout subtracts that offset, so the first item falls on the box. The results go into locals
    // that the later steps read.
    const auto find_inches = [&] {
        PopupBinding* binding = dialog_find_popup(front(), kNewItemWidthUnit);
        const OktRect& r = binding->item_rect;
        const OktRect& content = front()->contentRect;
        const OktPoint at{int16_t(content.top + r.top), int16_t(content.left + r.left)};
        press_at = OktPoint{int16_t(at.v + 4), int16_t(at.h + 4)};
        const menu_test::Laid laid = menu_test::lay_out(binding->menu, OktPoint{0, 0});
        placed = menu_test::lay_out(
            binding->menu, OktPoint{int16_t(at.v - laid.items[0].top), int16_t(at.h - laid.items[0].left)});
        OktHeadlessPostMouse(press_at.h, press_at.v, 1, true);
    };
    // Two tabs lead from the width past the height to the resolution, so the 720 pixels are at 72
    // to the inch and become 720 / 72 = 10.0 inches. Press, move and release are separate steps
    // because the menu is tracked while the button is held.
    Script script({type("720"), tab(), tab(), type("72"), find_inches,
                   [&] { OktHeadlessPostMove(placed.center(2).h, placed.center(2).v); },
                   [&] { OktHeadlessPostMouse(placed.center(2).h, placed.center(2).v, 1, false); },
                   [&] {
                       shown = item_text(kNewItemWidth);
                       chosen_unit = *dialog_find_popup(front(), kNewItemWidthUnit)->value;
                   },
                   press_escape()});
    EXPECT_FALSE(run());
    EXPECT_EQ(chosen_unit, kUnitInches);
    EXPECT_EQ(shown, "10.0");
}

// Tab passes through the frames field on its way round the fields without
// choosing a movie; a frame count typed there chooses one.
TEST_F(NewDialog, TabbingIntoTheFramesFieldChoosesNoMovieTypingThereDoes)
{
    int16_t movie_after_tabs = -1;
    // Three tabs go through height and resolution to the frames field. The Movie button is read
    // before the 3 is typed, which separates the effect of entering the field from that of typing
    // in it.
    Script script({tab(), tab(), tab(),
                   [&] { movie_after_tabs = OktGetControlValue(control(kNewItemMovie)); }, type("3"),
                   press_return()});
    ASSERT_TRUE(run());
    EXPECT_EQ(movie_after_tabs, 0);
    EXPECT_EQ(movie_, 1);
    EXPECT_EQ(frames_, 3);
}

TEST_F(NewDialog, DuringACollaborationTheMovieChoiceIsDimmed)
{
    net_collaboration_state = 1;
    // A movie is asked for on purpose: the dialog has to open with Picture chosen instead, and OK
    // has to write 0 back over this 1.
    movie_ = 1;
    uint8_t movie_hilite = 0;
    int16_t picture_value = 0;
    Script script({[&] {
                       movie_hilite = control(kNewItemMovie)->hilite;
                       picture_value = OktGetControlValue(control(kNewItemPicture));
                   },
                   press_return()});
    ASSERT_TRUE(run());
    EXPECT_EQ(movie_hilite, 255);
    EXPECT_EQ(picture_value, 1);
    EXPECT_EQ(movie_, 0);
}

} // namespace
} // namespace new_document_dialog_test
