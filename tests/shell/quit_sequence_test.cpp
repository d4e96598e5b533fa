// The quit request: when it is refused and leaves the program running.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_menus.h"
#include "shell/app_init_steps.h"
#include "shell/filecmds_services.h"
#include "shell/main_event_loop.h"
#include "shell/quit_sequence.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace quit_sequence_test {
namespace {

// A request that gets past the custom palettes writes their file into the
// program's folder: the test's own folder stands in for it.
class QuitRequest : public testing::Test {
  protected:
    void SetUp() override
    {
        OktHeadlessResetMenus();
        quit_requested = shutdown_done = 0;
        in_wait_next_event = 1;
    }
    void TearDown() override
    {
        mosaic_in_progress = frame_stack_busy = 0;
        quit_requested = shutdown_done = 0;
        in_wait_next_event = 0;
        OktHeadlessResetMenus();
    }

    TempFolder folder_;
    ScopedEnv program_folder_{"LUMARTI_RESOURCE_DIR", folder_.path().c_str()};
};

struct Refusal {
    const char* name;
    void (*arrange)();
    bool palettes_saved; // refused after the custom palettes were written
};

class QuitRefusals : public QuitRequest, public testing::WithParamInterface<Refusal> {};

// A File menu of 24 items, as the program's.
OktMenuHandle file_menu()
{
    const uint8_t title[] = {4, 'F', 'i', 'l', 'e'};
    OktMenuHandle menu = OktNewMenu(kFileMenuId, title);
    for (int i = 0; i < 24; ++i) {
        const uint8_t item[] = {4, 'I', 't', 'e', 'm'};
        OktAppendMenu(menu, item);
    }
    OktInsertMenu(menu, 0);
    return menu;
}

TEST_P(QuitRefusals, LeaveTheProgramRunning)
{
    GetParam().arrange();
    EXPECT_FALSE(app_request_quit());
    EXPECT_EQ(quit_requested, 0);
    EXPECT_EQ(shutdown_done, 0);
    EXPECT_EQ(std::filesystem::exists(folder_.path() + "/CustomPalettes.pal"), GetParam().palettes_saved);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, QuitRefusals,
    testing::Values(Refusal{"OutsideTheLoopsWait", [] { in_wait_next_event = 0; }, false},
                    Refusal{"WhileAMosaicIsMade", [] { mosaic_in_progress = 1; }, false},
                    Refusal{"WhileAFrameStackOperationRuns", [] { frame_stack_busy = 1; }, false},
                    Refusal{"WithTheFileMenuDisabled", [] { OktDisableMenuItem(file_menu(), 0); }, true},
                    Refusal{"WithItem24Disabled", [] { OktDisableMenuItem(file_menu(), 24); }, true}),
    [](const testing::TestParamInfo<Refusal>& case_info) { return std::string(case_info.param.name); });

TEST_F(QuitRequest, AfterTheShutdownItOnlyEndsTheLoop)
{
    shutdown_done = 1;
    mosaic_in_progress = 1; // nothing is asked again
    EXPECT_TRUE(app_request_quit());
    EXPECT_EQ(quit_requested, 1);
}

} // namespace
} // namespace quit_sequence_test
