#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "shell/main_event_loop.h"
#include "shell/settings_resources.h"
#include "tests/shell/headless_program_fixture.h"
#include "tests/shell/settings_test_support.h"

namespace {

// The names of string list 3 the start-up opens files by.
std::vector<std::string> file_names()
{
    std::vector<std::string> items(68);
    items[0] = "Lumarti8 Brushes";
    items[3] = "Lumarti8 Papers.pap";
    items[5] = "Lumarti8 Paths.frs";
    items[7] = "Lumarti8 Prefs.rsr";
    items[9] = "Lumarti8 Scripts.ssd";
    items[11] = "Lumarti8 Separations.rsr";
    items[16] = "Lumarti8 Swap";
    items[26] = "Lumarti8 Portfolio.por";
    items[28] = "Lumarti8 Colors.pcs";
    items[39] = "Lumarti8 Patterns.ptl";
    items[41] = "Lumarti8 Nozzles.nzl";
    items[64] = "Old";
    items[67] = "Lumarti8.rsr";
    return items;
}

// The program in a copy of the runtime folder whose application resource
// file carries the file names.
class AppRun : public headless_program::HeadlessProgramTest {
  protected:
    void prepare_folder() override
    {
        const int16_t app_file = OktOpenResFile((folder_ / "Lumarti8.rsr").c_str(), kOktResReadWrite);
        ASSERT_GT(app_file, 0);
        const std::vector<uint8_t> names = string_list(file_names());
        OktHandle h = OktNewHandle(int32_t(names.size()));
        std::memcpy(*h, names.data(), names.size());
        OktRemoveResource(OktGet1Resource(OktFourCC("STR#"), 3));
        OktAddResource(h, OktFourCC("STR#"), 3, Counted(""));
        OktCloseResFile(app_file);
    }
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
    while (OktCurResFile() != 0)
        OktCloseResFile(OktCurResFile());
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Lumarti8 Prefs.rsr"));
}

} // namespace
