// The save question: its keys, its answers and the alert it shows.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "raster/picture.h"
#include "shell/monitors.h"
#include "shell/save_questions.h"
#include "tests/shell/alert_screen_fixture.h"

namespace save_questions_test {
namespace {

struct KeyCase {
    const char* name;
    char character;
    int16_t item; // 0: left to the alert
};

class SaveQuestionKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SaveQuestionKeys, ChooseTheirItem)
{
    OktEventRecord event;
    event.what = kOktKeyDown;
    event.message = uint8_t(GetParam().character);
    // No case expects -7, so finding it afterwards shows that the filter left the item alone. For
    // 'y' the filter returns true and writes 1; for 's' it returns false and -7 stays.
    int16_t item = -7;
    EXPECT_EQ(yes_no_cancel_filter(nullptr, &event, &item), GetParam().item != 0);
    EXPECT_EQ(item, GetParam().item != 0 ? GetParam().item : -7);
    // The same character outside a key-down is never taken.
    event.what = kOktAutoKey;
    // The first call may have overwritten the marker, so it is set again before the second check.
    item = -7;
    EXPECT_FALSE(yes_no_cancel_filter(nullptr, &event, &item));
    EXPECT_EQ(item, -7);
}

// The item numbers do not follow the order yes, no, cancel: N gives 3 and C gives 2. Return and
// Enter share item 1 with Y, and Escape shares item 2 with C.
INSTANTIATE_TEST_SUITE_P(
    Keys, SaveQuestionKeys,
    testing::Values(KeyCase{"UpperY", 'Y', 1}, KeyCase{"LowerY", 'y', 1}, KeyCase{"Return", 13, 1},
                    KeyCase{"Enter", 3, 1}, KeyCase{"UpperN", 'N', 3}, KeyCase{"LowerN", 'n', 3},
                    KeyCase{"UpperC", 'C', 2}, KeyCase{"LowerC", 'c', 2}, KeyCase{"Escape", 27, 2},
                    KeyCase{"OtherLetter", 's', 0}, KeyCase{"Space", ' ', 0}),
    [](const testing::TestParamInfo<KeyCase>& case_info) { return std::string(case_info.param.name); });

using alert_screen::AlertScreen;
using window_test::Script;

class SaveQuestion : public AlertScreen {
  protected:
    void SetUp() override
    {
        AlertScreen::SetUp();
        saved_monitor_ = monitor_rects[0];
        // The fields run top, left, bottom, right, so the vertical size comes before the
        // horizontal one.
        monitor_rects[0] = OktRect{0, 0, window_test::kScreen.v, window_test::kScreen.h};
        document_.changed = 1;
        const char name[] = "sky.rif";
        // The name is a counted string: a length byte of 7, then the seven characters of "sky.rif"
        // with no terminator.
        document_.file_name[0] = uint8_t(std::strlen(name));
        std::memcpy(document_.file_name + 1, name, std::strlen(name));
    }
    void TearDown() override
    {
        // The monitor list is global, so the rectangle saved in SetUp goes back before the next
        // test runs.
        monitor_rects[0] = saved_monitor_;
        AlertScreen::TearDown();
    }
    static std::function<void()> type(char character) { return key(0, uint8_t(character)); }

    DocumentRecord document_;
    OktRect saved_monitor_{};
};

TEST_F(SaveQuestion, NoChangesAndBrushCreatorCanvasesAskNothing)
{
    Script none({});
    document_.changed = 0;
    EXPECT_TRUE(ask_save_changes(&document_));
    // Setting the change flag again leaves brush_creator_canvas as the only reason for the second
    // call to return true.
    document_.changed = 1;
    document_.brush_creator_canvas = 1;
    EXPECT_TRUE(ask_save_changes(&document_));
    EXPECT_EQ(Script::played(), 0u);
}

TEST_F(SaveQuestion, DontSaveClosesAndCancelKeepsTheDocument)
{
    {
        Script answer({type('n')});
        EXPECT_TRUE(ask_save_changes(&document_));
    }
    {
        Script answer({type('C')});
        EXPECT_FALSE(ask_save_changes(&document_));
    }
    {
        Script answer({press_escape()});
        EXPECT_FALSE(ask_save_changes(&document_));
    }
}

TEST_F(SaveQuestion, SaveThatCannotSaveKeepsTheDocument)
{
    // The document has no format to save in, so Save As asks for one; with
    // no user to answer, its dialog is cancelled and the close stops.
    Script answer({type('y')});
    EXPECT_FALSE(ask_save_changes(&document_));
    // Only the 'y' was played from the script, so the false result does not come from a scripted
    // cancel.
    EXPECT_EQ(Script::played(), 1u);
}

TEST_F(SaveQuestion, TheAlertIsCentredOnTheFirstMonitorBelowTheMenuBar)
{
    OktRect shown{};
    // The first step runs while the alert is in front and copies its rectangle; the second closes
    // it. Without a front window the rectangle stays zero and the size check fails.
    Script answer({[&] {
                       if (auto* front = static_cast<OktDialogRecord*>(OktFrontWindow()))
                           shown = front->contentRect;
                   },
                   type('n')});
    EXPECT_EQ(save_changes_alert(kSaveChangesAlert), kSaveChangesDontSave);
    // Alert 210 is 420 x 120; the first monitor is the 640 x 400 screen with a
    // 20-row menu bar: left (640 - 420) / 2, top 20 + (380 - 120) / 2.
    EXPECT_EQ(shown.left, 110);
    EXPECT_EQ(shown.top, 150);
    EXPECT_EQ(shown.right - shown.left, 420);
}

TEST_F(SaveQuestion, AMissingAlertCountsAsCancel)
{
    Script answer({press_return()});
    // Return would choose item 1 if an alert came up, so a cancel result here cannot come from the
    // scripted key.
    EXPECT_EQ(save_changes_alert(9999), kSaveChangesCancel);
}

} // namespace
} // namespace save_questions_test
