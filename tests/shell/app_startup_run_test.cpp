#include <chrono>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "shell/main_event_loop.h"
#include "shell/settings_resources.h"
#include "tests/shell/headless_program_fixture.h"
#include "tests/shell/settings_test_support.h"
#include "tests/shell/startup_file_names.h"
#include "tests/support/open_resource_files.h"

namespace {

// The program in a copy of the runtime folder whose application resource
// file carries the file names.
class AppRun : public headless_program::HeadlessProgramTest {
  protected:
    void prepare_folder() override { put_startup_file_names(folder_.path()); }
};

// The whole life of the program: every start-up step runs, the loop ends at
// once on a quit already asked for, and the settings resources are in the
// new preferences file.
TEST_F(AppRun, StartsEveryStepAndEndsWhenQuitIsAsked)
{
    quit_requested = 1;
    const auto start = std::chrono::steady_clock::now();
    const bool ran = app_run();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("start-up and quit: %.1f ms\n", ms);
    quit_requested = 0;

    EXPECT_TRUE(ran);
    EXPECT_EQ(starting_up, 0);
    for (const AlertLogEntry& alert : alert_log())
        ADD_FAILURE() << "alert " << alert.index << " " << alert.params[0];
    EXPECT_GT(separations_res_file, 0);
    EXPECT_NE(popup_window, nullptr);

    // The preferences file holds the defaults written at once.
    ASSERT_GT(prefs_file_refnum, 0);
    OktUseResFile(prefs_file_refnum);
    OktHandle prefs = OktGet1Resource(OktFourCC("PTRP"), kGeneralPrefsId);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(OktSizeResource(prefs), kGeneralPrefsSize);
    OktHandle shapes = OktGet1Resource(OktFourCC("SHPF"), kShapePrefsId);
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(OktSizeResource(shapes), kShapePrefsSize);
    EXPECT_TRUE(save_settings_resources());
    close_open_resource_files();
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Lumarti8 Prefs.rsr"));
}

} // namespace
