// tests/materials/resource_library_fixture.h: what the tests of the resource
// libraries (gradations, weaves) start from: the program's resources and
// tile cache, a preferences file and the test's folder as the default
// folder, no playback running; with the library files they make there and
// the resources those hold.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/tile_store.h"
#include "script/player.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/dialog_files.h"
#include "shell/general_prefs.h"
#include "shell/main_event_loop.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/default_folder.h"

namespace resource_library_test {

inline std::string text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

class ResourceLibraryTest : public recorder_test::RecordingTest {
  protected:
    // Library files are made with this type and creator.
    ResourceLibraryTest(uint32_t file_type, uint32_t creator) : file_type_(file_type), creator_(creator) {}

    void SetUp() override
    {
        RecordingTest::SetUp();
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        saved_prefs_ = general_prefs();
        const std::string swap = dir_.path() + "/";
        general_prefs().swap_folder[0] = uint8_t(swap.size());
        std::memcpy(general_prefs().swap_folder + 1, swap.data(), swap.size());
        ASSERT_TRUE(init_tile_cache());
        ASSERT_TRUE(default_.ok());
        volume_ = default_.volume();
        folder_ = default_.dir();
        saved_app_ = app_res_file;
        // The program's resource file, asked for by name: an earlier test of
        // the process may have opened the standard resources already, and
        // opening an open file neither reopens it nor makes it current.
        app_res_file = OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8.rsr", kOktResReadOnly);
        ASSERT_NE(app_res_file, -1);
        prefs_file_refnum = make_library("Prefs.rsr");
        ASSERT_NE(prefs_file_refnum, -1);
        playback_state().playing = 0;
        playback_state().abort = 0;
    }
    void TearDown() override
    {
        close_tile_cache();
        general_prefs() = saved_prefs_;
        if (prefs_file_refnum != -1)
            OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = -1;
        app_res_file = saved_app_;
        playback_state().playing = 0;
        playback_state().abort = 0;
        unsetenv("LUMARTI_RESOURCE_DIR");
        RecordingTest::TearDown();
    }

    // A new, empty resource file in the folder, open read-write.
    int16_t make_library(const char* name)
    {
        if (create_resource_file_at(Counted(name), volume_, folder_, file_type_, creator_) != kOktNoErr)
            return -1;
        return OktHOpenResFile(volume_, folder_, Counted(name), kOktResReadWrite);
    }
    // The ids of the resources of `type` in `file`, in index order, with their names.
    static std::vector<std::pair<int16_t, std::string>> items(int16_t file, OktResType type)
    {
        std::vector<std::pair<int16_t, std::string>> out;
        const int16_t saved = OktCurResFile();
        OktUseResFile(file);
        for (int16_t i = 1; i <= OktCount1Resources(type); ++i) {
            OktSetResLoad(false);
            OktHandle h = OktGet1IndResource(type, i);
            OktSetResLoad(true);
            int16_t id = 0;
            OktResType t = 0;
            uint8_t name[256] = {};
            OktGetResInfo(h, &id, &t, name);
            out.emplace_back(id, text(name));
            OktReleaseResource(h);
        }
        OktUseResFile(saved);
        return out;
    }
    bool exists(const char* name) const { return std::filesystem::exists(dir_ / name); }
    bool alerted(int16_t index) const
    {
        for (const AlertLogEntry& entry : alert_log())
            if (entry.index == index)
                return true;
        return false;
    }

    DefaultFolderScope default_{dir_.path()};
    int16_t volume_ = 0;
    int32_t folder_ = 0;

  private:
    uint32_t file_type_, creator_;
    int16_t saved_app_ = 0;
    GeneralPrefs saved_prefs_{};
};

} // namespace resource_library_test
