// The about box: dialog 15 from the program's resources with its two
// version texts, open until its OK button is pressed.
#include "shell/about_box.h"

#include <gtest/gtest.h>

#include "platform/okt_dialogs.h"
#include "platform/plat_shell.h"
#include "shell/main_event_loop.h"
#include "tests/platform/window_test_support.h"
#include "tests/shell/alert_screen_fixture.h"

namespace about_box_test {
namespace {

using window_test::Script;

class AboutBox : public alert_screen::AlertScreen {
  protected:
    void SetUp() override
    {
        AlertScreen::SetUp();
        // The box makes the application's own file current while it shows.
        saved_app_file_ = app_res_file;
        app_res_file = OktCurResFile();
    }
    void TearDown() override
    {
        app_res_file = saved_app_file_;
        AlertScreen::TearDown();
    }
    static OktDialogRecord* front_dialog()
    {
        OktWindowRecord* window = OktFrontWindow();
        return window != nullptr && window->windowKind == kOktDialogKind
                   ? static_cast<OktDialogRecord*>(window)
                   : nullptr;
    }
    static std::string item_text(int16_t item)
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(front_dialog(), item, nullptr, &handle, nullptr);
        uint8_t text[256] = {};
        OktGetDialogItemText(handle, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    int16_t saved_app_file_ = 0;
};

TEST_F(AboutBox, ShowsBothVersionsAndClosesOnlyWithItsButton)
{
    std::vector<std::string> seen;
    bool open_after_escape = false;
    Script script({[&] {
                       ASSERT_NE(front_dialog(), nullptr);
                       seen = {item_text(kAboutVersionItem), item_text(kAboutBuildItem)};
                       press_escape()();
                   },
                   [&] {
                       open_after_escape = front_dialog() != nullptr;
                       press_return()();
                   }});
    const int16_t current = OktCurResFile();
    about_box(0);
    EXPECT_EQ(Script::played(), 2u) << "the box waited for its answers";
    // The start-up text ("%s%s %s%s" of "8" and three empty texts) and the build's version.
    EXPECT_EQ(seen, (std::vector<std::string>{"8 ", plat_program_version_text()}));
    EXPECT_TRUE(open_after_escape) << "only its OK button closes it";
    EXPECT_EQ(front_dialog(), nullptr);
    EXPECT_EQ(OktCurResFile(), current);
}

} // namespace
} // namespace about_box_test
