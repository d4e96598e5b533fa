/*
 * Checks start-up pieces one at a time: the cursors, the splash dialog and the separations file
 * against the runtime folder, then the opening of the program's own files in a scratch folder.
 * Both fixtures steer the resource lookup through LUMARTI_RESOURCE_DIR, which is process-wide, as
 * are the open resource files and the alert log. The scratch fixture therefore puts back what it
 * found, and the cases clean up after themselves so that the next one starts from a known state.
 */
#include "shell/app_startup.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_cursors.h"
#include "shell/app_init_steps.h"
#include "shell/splash.h"
#include "tests/shell/settings_test_support.h"
#include "tests/support/open_resource_files.h"
#include "toolkit/recorded_paths.h"

namespace {

// The program's runtime files as the build lays them out.
class RuntimeResources : public testing::Test {
  protected:
    void SetUp() override
    {
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    }
    void TearDown() override { close_open_resource_files(); }
};

TEST_F(RuntimeResources, EveryCursorLoadsAndDirectionsFollowTheirTable)
{
    ASSERT_TRUE(load_app_cursors());
    // The index is the direction and the value the cursor's resource id. The ids follow no
    // formula: direction 1 gives 213 and direction 4 gives 135, so a change to the table must be
    // made here too.
    const int16_t by_direction[9] = {128, 213, 132, 130, 135, 129, 134, 131, 133};
    for (int i = 0; i < 9; ++i) {
        ASSERT_NE(direction_cursor(i), nullptr) << i;
        EXPECT_EQ(direction_cursor(i)->id, by_direction[i]) << i;
    }
    ASSERT_NE(app_cursor(406), nullptr);
    EXPECT_EQ(app_cursor(406)->id, 406);
    EXPECT_EQ(app_cursor(300), nullptr); // not one of the program's
    ASSERT_NE(color_cursor_200(), nullptr);
    EXPECT_EQ(color_cursor_200()->id, 200);
}

TEST_F(RuntimeResources, SplashDialogHasItsVersionItem)
{
    OktDialogRecord* dialog = open_splash_dialog();
    ASSERT_NE(dialog, nullptr);
    int16_t type = -1;
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, kSplashTextItem, &type, &handle, nullptr);
    // The mask drops bit 7 of the item type, so the check holds whether or not that bit is set.
    EXPECT_EQ(type & 0x7F, kOktUserItem);
    // For a user item the handle slot carries the drawing procedure, not a memory block, hence the
    // cast.
    EXPECT_EQ(reinterpret_cast<OktUserItemProc>(handle), splash_text_item_proc);
    close_splash_dialog(dialog);
    EXPECT_STREQ(build_splash_text(), "8 ");
}

TEST_F(RuntimeResources, SeparationsFileOpens)
{
    const int16_t ref = OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8 Separations.rsr", kOktResReadOnly);
    EXPECT_GT(ref, 0);
    OktCloseResFile(ref);
}

TEST(AppCursors, MissingCursorStopsStartUp)
{
    // This case has no fixture, so resource files left open earlier in the process could still
    // supply the cursors.
    close_open_resource_files();
    EXPECT_FALSE(load_app_cursors());
}

// Start-up in a program folder of its own, whose string list 3 names the
// files; the folder holds only what a case puts there.
class AppInitFiles : public PrefsFileTest {
  protected:
    void SetUp() override
    {
        // The base set-up comes first because folder_, scope_ and spec_ are used from here on.
        PrefsFileTest::SetUp();
        const char* resource_dir = std::getenv("LUMARTI_RESOURCE_DIR");
        // An empty string cannot tell an unset variable from an empty one, so the flag records
        // which it was for TearDown.
        had_resource_dir_ = resource_dir != nullptr;
        saved_resource_dir_ = resource_dir ? resource_dir : "";
        setenv("LUMARTI_RESOURCE_DIR", folder_.path().c_str(), 1);
        saved_program_folder_ = program_folder;
        program_folder = ProgramFolder{scope_.volume(), scope_.dir()};
        // Indexes count from 0: items[7] names the preferences file and items[67], the last, the
        // application resource file.
        std::vector<std::string> items(68);
        items[7] = "Fresh Prefs";
        items[67] = "Program.rsr";
        Add(OktFourCC("STR#"), 3, string_list(items));
        clear_alert_log();
    }
    void TearDown() override
    {
        if (had_resource_dir_)
            setenv("LUMARTI_RESOURCE_DIR", saved_resource_dir_.c_str(), 1);
        else
            unsetenv("LUMARTI_RESOURCE_DIR");
        program_folder = saved_program_folder_;
        clear_alert_log();
        PrefsFileTest::TearDown();
    }
    // A resource file named `name` in the folder.
    void MakeResourceFile(const char* name)
    {
        OktFileSpec spec = spec_;
        // One byte more than the text is copied, for the length byte in front: 12 bytes for
        // "Program.rsr".
        std::memcpy(spec.name, Counted(name), std::strlen(name) + 1);
        OktFSpCreateResFile(&spec, kOktCreatorProgram, 0, 0);
        ASSERT_EQ(OktResError(), kOktNoErr);
    }

    bool had_resource_dir_ = false;
    std::string saved_resource_dir_;
    ProgramFolder saved_program_folder_;
};

TEST_F(AppInitFiles, MissingApplicationResourceFileFailsWithItsName)
{
    EXPECT_FALSE(app_init_open_files());
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kAlertCannotOpenFile);
    EXPECT_EQ(alert_log()[0].params[0], "Program.rsr");
}

TEST_F(AppInitFiles, PreferencesFileIsCreatedOnAFreshMachine)
{
    MakeResourceFile("Program.rsr");
    // Opening the files replaces prefs_file_refnum. The fixture's own number is kept and put back
    // at the end, so that the base tear-down meets the file it knows.
    const int16_t fixture_file = prefs_file_refnum;
    ASSERT_FALSE(std::filesystem::exists(folder_ / "Fresh Prefs"));
    ASSERT_TRUE(app_init_open_files());
    EXPECT_TRUE(alert_log().empty());
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Fresh Prefs"));
    EXPECT_NE(prefs_file_refnum, fixture_file);
    // The application file must be the current one afterwards, even though the preferences file
    // was created and opened in the same step.
    EXPECT_EQ(OktCurResFile(), app_res_file);
    OktCloseResFile(prefs_file_refnum);
    OktCloseResFile(app_res_file);
    prefs_file_refnum = fixture_file;
}

} // namespace
