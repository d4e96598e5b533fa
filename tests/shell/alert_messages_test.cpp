// The alert helpers on a headless screen with the program's resources: which
// alert each shows, with which text and icon, where, and what it answers.
#include "shell/alerts.h"

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_geometry.h"
#include "tests/shell/alert_screen_fixture.h"

#include <string>

namespace alert_messages_test {
namespace {

using alert_screen::AlertScreen;
using window_test::Script;

// The generic alert is 400 x 130. On the 640 x 400 screen with its 20-row
// menu bar a placed alert lies centred in the 380 rows below the bar; an
// unplaced one keeps the resource's top (0), which the layer keeps below the bar.
constexpr OktRect kPlacedAlert{145, 120, 275, 520};
constexpr OktRect kUnplacedAlert{20, 120, 150, 520};

// What the front alert showed when the user first looked at it.
struct Seen {
    int looks = 0;
    OktRect content{};
    OktHandle icon = nullptr; // the icon item's resource; null when it has none
    int16_t item2_type = 0;
};
Seen g_seen;

// Looks at the front alert (once), then answers it with `answer`.
std::function<void()> look_then(std::function<void()> answer)
{
    return [answer] {
        auto* front = static_cast<OktDialogRecord*>(OktFrontWindow());
        if (front != nullptr && g_seen.looks++ == 0) {
            g_seen.content = front->contentRect;
            OktGetDialogItem(front, 2, &g_seen.item2_type, nullptr, nullptr);
            for (int16_t item = 1;; ++item) {
                int16_t type = 0;
                OktHandle handle = nullptr;
                OktRect box{};
                OktGetDialogItem(front, item, &type, &handle, &box);
                if (OktEmptyRect(&box))
                    break;
                if ((type & ~kOktItemDisable) == kOktIconItem)
                    g_seen.icon = handle;
            }
        }
        answer();
    };
}

OktHandle icon(int16_t id)
{
    return id < 0 ? nullptr : OktGetResource(OktFourCC("ICON"), id);
}

struct VariantCase {
    const char* name;
    std::function<uint32_t()> show;
    uint32_t result;
    int16_t alert_id;
    int16_t icon_id; // -1: none
    bool placed;
    int16_t list;
    int16_t index;
    const char* text;
};

const VariantCase kVariants[] = {
    {"AlertMessage", [] { return uint32_t(alert_message(11)); }, 1, 6, 0, true, 1, 11,
     "There is not enough memory to complete this operation."},
    {"NoteMessage", [] { return uint32_t(note_alert_message(13)); }, 1, 6, 1, true, 1, 13,
     "Please enter a value within the allowed range."},
    {"NoteMessageInOwnAlert", [] { return uint32_t(note_alert_message_in(13, 146)); }, 1, 146, 1, true, 1, 13,
     "Please enter a value within the allowed range."},
    {"CautionMessage", [] { return uint32_t(caution_alert_message(11)); }, 1, 6, 2, true, 1, 11,
     "There is not enough memory to complete this operation."},
    {"StopMessage146", [] { return uint32_t(stop_alert_message_146(11)); }, 1, 146, 0, true, 1, 11,
     "There is not enough memory to complete this operation."},
    {"StopString", [] { return uint32_t(stop_alert_string(32, 3)); }, 1, 6, 0, true, 32, 3,
     "The session file's index has a wrong size."},
    {"ScriptMessageUnplaced", [] { return uint32_t(alert_script_message(5)); }, 1, 6, 0, false, 32, 5,
     "The session file's index could not be read."},
    {"TextUnplaced", [] { return uint32_t(alert_text("The disk is on fire.")); }, 1, 6, 0, false, 0, 0,
     "The disk is on fire."},
    {"ResultCode", [] { return uint32_t(alert_with_code(1, 0x41424344, "Try again.")); }, 1, 6, 1, true, 25,
     1, "The operation failed (result 'ABCD'). Try again."},
    {"ResultCodeWithoutExtra", [] { return uint32_t(alert_with_code(3, 0x6E6F7065, nullptr)); }, 1, 6, 1,
     true, 25, 3, "The file could not be written (result 'nope'). "},
    {"Unimplemented", [] { return report_unimplemented(4, 0x45525221, "FilterProc"); }, kResultNotImplemented,
     6, 1, true, 25, 4,
     "The plug-in reported an error (result 'ERR!'). The function FilterProc is not implemented."},
    {"UnimplementedCallback", [] { return report_unimplemented_callback(); }, kResultNotImplemented, 6, 1,
     true, 25, 8,
     "A plug-in asked for something this program does not provide (result '!IMP'). The function CALLBACK is "
     "not implemented."},
};

class AlertVariants : public AlertScreen, public testing::WithParamInterface<VariantCase> {};

TEST_P(AlertVariants, ShowTheirMessageInTheirAlertAndAnswerTheItemHit)
{
    const VariantCase& c = GetParam();
    g_seen = Seen{};
    uint32_t result = 0;
    {
        Script answer({look_then(press_return())});
        result = c.show();
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_seen.looks, 1);
    const OktRect expected = c.placed ? kPlacedAlert : kUnplacedAlert;
    EXPECT_EQ(g_seen.content, expected) << g_seen.content.top << "," << g_seen.content.left << ","
                                        << g_seen.content.bottom << "," << g_seen.content.right;
    EXPECT_EQ(g_seen.icon, icon(c.icon_id));
    EXPECT_NE(g_seen.icon, nullptr);
    EXPECT_EQ(OktFrontWindow(), nullptr); // the alert is gone
    ASSERT_EQ(alert_log().size(), 1u);
    const AlertLogEntry& entry = alert_log()[0];
    EXPECT_EQ(entry.alert_id, c.alert_id);
    EXPECT_EQ(entry.list, c.list);
    EXPECT_EQ(entry.index, c.index);
    EXPECT_EQ(entry.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Helpers, AlertVariants, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<VariantCase>& param_info) {
                             return param_info.param.name;
                         });

TEST_F(AlertScreen, ParametersFillTheMessageAndAreUsedUpByIt)
{
    static const uint8_t kSwap[] = "\x08"
                                   "swap.tmp";
    static const uint8_t kName[] = "\x04"
                                   "Brus";
    set_alert_param(3, kSwap);
    set_alert_param(1, kName);
    set_alert_param(4, kName); // no such parameter: ignored
    set_alerts_silent(true);
    EXPECT_EQ(alert_message(603), 1);
    EXPECT_EQ(alert_message(251), 1);
    ASSERT_EQ(alert_log().size(), 2u);
    EXPECT_EQ(alert_log()[0].text, "The swap file swap.tmp cannot be created.");
    EXPECT_EQ(alert_log()[0].params[0], "Brus");
    EXPECT_EQ(alert_log()[0].params[1], "");
    EXPECT_EQ(alert_log()[0].params[2], "swap.tmp");
    // The second message names ^1, which the first alert used up.
    EXPECT_EQ(alert_log()[1].text, "The file  could not be opened, so the program cannot start.");
    EXPECT_EQ(alert_log()[1].params[0], "");
}

// String lists keep the stored set; the alert draws the system set: the
// message's curly quotes (stored 0xD2, 0xD3) reach it as 0x93 and 0x94.
TEST_F(AlertScreen, AMessageReachesTheAlertInTheSystemSet)
{
    static const uint8_t kName[] = "\x04"
                                   "Dash";
    set_alert_param(1, kName);
    set_alerts_silent(true);
    EXPECT_EQ(alert_message(710), 1);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].text, "The saved stroke \x93"
                                   "Dash\x94 is damaged and was not loaded.");
}

TEST_F(AlertScreen, SilentAlertsOnlyBeepButTextAndScriptAlertsStillShow)
{
    set_alerts_silent(true);
    g_seen = Seen{};
    Script answer({look_then(press_return()), look_then(press_return())});
    const int32_t beeps = OktHeadlessBeepCount();
    EXPECT_EQ(alert_message(11), 1);
    EXPECT_EQ(note_alert_message(11), 1);
    EXPECT_EQ(caution_alert(6), 1);
    EXPECT_EQ(stop_alert(146), 1);
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, 4);
    EXPECT_EQ(Script::played(), 0u); // nothing was shown
    EXPECT_EQ(alert_text("Shown all the same."), 1);
    EXPECT_EQ(alert_script_message(5), 1);
    EXPECT_EQ(Script::played(), 2u);
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, 4);
    ASSERT_EQ(alert_log().size(), 4u); // every message and text, shown or not
    EXPECT_EQ(alert_log()[1].index, 11);
    EXPECT_EQ(alert_log()[2].text, "Shown all the same.");
}

TEST_F(AlertScreen, EscapePressesTheSecondItemOnlyWhenItIsAButton)
{
    // Alert 146's item 2 is its Cancel button.
    {
        Script answer({press_escape()});
        EXPECT_EQ(stop_alert_message_146(11), 2);
        EXPECT_EQ(Script::played(), 1u);
    }
    // Alert 6's item 2 is the message: Escape does nothing, Return answers.
    {
        Script answer({press_escape(), press_return()});
        EXPECT_EQ(alert_message(11), 1);
        EXPECT_EQ(Script::played(), 2u);
    }
}

TEST_F(AlertScreen, TheSecondButtonAnswersAClick)
{
    // Cancel of alert 146 lies at (88, 216)-(108, 296) in the placed alert.
    const auto h = int16_t(kPlacedAlert.left + 250);
    const auto v = int16_t(kPlacedAlert.top + 98);
    Script answer({[=] {
        OktHeadlessPostMouse(h, v, 1, true);
        OktHeadlessPostMouse(h, v, 1, false);
    }});
    EXPECT_EQ(stop_alert_message_146(11), 2);
}

TEST_F(AlertScreen, AMissingAlertAnswersTwo)
{
    constexpr int16_t kNoSuchAlert = 7777;
    g_seen = Seen{};
    Script answer({look_then(press_return()), look_then(press_return())});
    const int32_t beeps = OktHeadlessBeepCount();
    // A stop alert only beeps.
    EXPECT_EQ(stop_alert(kNoSuchAlert), 2);
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, 1);
    EXPECT_EQ(Script::played(), 0u);
    // Note and caution alerts say so in alert 6 where its resource puts it.
    EXPECT_EQ(note_alert(kNoSuchAlert), 2);
    EXPECT_EQ(g_seen.content, kUnplacedAlert);
    EXPECT_EQ(caution_alert(kNoSuchAlert), 2);
    EXPECT_EQ(Script::played(), 2u);
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, 1);
    EXPECT_TRUE(alert_log().empty()); // the fallback message is no message of the caller's
}

TEST_F(AlertScreen, WithoutTheLibraryAMessageBeepsAndAnswersTwo)
{
    close_resources();
    const int32_t beeps = OktHeadlessBeepCount();
    Script answer({press_return()});
    EXPECT_EQ(alert_message(11), 2);
    EXPECT_EQ(OktHeadlessBeepCount() - beeps, 1);
    EXPECT_EQ(Script::played(), 0u);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 11);
    EXPECT_EQ(alert_log()[0].text, ""); // the message could not be read either
}

TEST_F(AlertScreen, ThePlainMessageBoxShowsWithoutIconAndCopiesToStandardError)
{
    g_seen = Seen{};
    set_alerts_silent(true); // the message box ignores it
    Script answer({look_then(press_return())});
    testing::internal::CaptureStderr();
    show_message_box("no cursor - application may be in use - exitting");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no cursor - application may be in use - exitting\n");
    EXPECT_EQ(g_seen.looks, 1);
    EXPECT_EQ(g_seen.icon, nullptr);
    EXPECT_EQ(g_seen.content, kUnplacedAlert);
}

TEST(AlertResults, NotImplementedIsBangIMP)
{
    EXPECT_EQ(result_not_implemented(), 0x21494D50u);
}

} // namespace
} // namespace alert_messages_test
