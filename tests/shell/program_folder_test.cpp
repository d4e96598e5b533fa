/*
 * Checks how the program's own folder, its library search folders and its preferences folder are
 * found, using real directories on disk. The fixture points LUMARTI_RESOURCE_DIR at a temporary
 * folder, and a test then calls locate_program_folders, which fills the globals program_folder and
 * library_search_folders. Those hold volume and folder numbers, so the tests turn them back into
 * paths before comparing. The environment and program_folder outlive a test, which is why the
 * fixture saves and restores both.
 */
#include "shell/program_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/shell/settings_test_support.h"
#include "toolkit/recorded_paths.h"

namespace {

// A program folder of its own, with string list 3 naming item 65 "Old".
class ProgramFolderTest : public PrefsFileTest {
  protected:
    void SetUp() override
    {
        PrefsFileTest::SetUp();
        const char* resource_dir = std::getenv("LUMARTI_RESOURCE_DIR");
        // Kept apart from the value, so that a variable set to an empty string is restored as set
        // and an absent one is unset.
        had_resource_dir_ = resource_dir != nullptr;
        saved_resource_dir_ = resource_dir ? resource_dir : "";
        setenv("LUMARTI_RESOURCE_DIR", folder_.path().c_str(), 1);
        saved_program_folder_ = program_folder;
        std::vector<std::string> items(65);
        items[64] = "Old";
        Add(OktFourCC("STR#"), 3, string_list(items));
    }
    void TearDown() override
    {
        if (had_resource_dir_)
            setenv("LUMARTI_RESOURCE_DIR", saved_resource_dir_.c_str(), 1);
        else
            unsetenv("LUMARTI_RESOURCE_DIR");
        program_folder = saved_program_folder_;
        PrefsFileTest::TearDown();
    }
    bool had_resource_dir_ = false;
    std::string saved_resource_dir_;
    ProgramFolder saved_program_folder_;
};

TEST_F(ProgramFolderTest, SearchFoldersAreFoundByNameOrMarkedAbsent)
{
    std::filesystem::create_directory(folder_ / "Old");
    std::filesystem::create_directory(folder_ / "Ver 5");
    // A plain file under a searched name: a match by name alone is not enough, so slot 3 must
    // still be marked absent.
    ASSERT_TRUE(write_file_bytes(folder_ / "Ver 4", "a file, not a folder"));
    ASSERT_TRUE(locate_program_folders());

    char path[1024];
    ASSERT_TRUE(build_folder_path(nullptr, program_folder.volume, program_folder.dirID, path, sizeof path));
    EXPECT_EQ(std::string(path), folder_.path() + "/");
    const bool found[kLibrarySearchFolders] = {true, false, true, false}; // Old, Ver 6, Ver 5, Ver 4
    const char* names[kLibrarySearchFolders] = {"Old", "", "Ver 5", ""};
    for (int i = 0; i < kLibrarySearchFolders; ++i) {
        const FolderLocation& f = library_search_folders[i];
        if (!found[i]) {
            EXPECT_EQ(f.volume, kAbsentVolume) << i;
            continue;
        }
        ASSERT_TRUE(build_folder_path(Counted("x.pap"), f.volume, f.folder_id, path, sizeof path)) << i;
        // The / binds before the +, giving for slot 0 the folder's path, then "/Old", then
        // "/x.pap".
        EXPECT_EQ(std::string(path), folder_ / names[i] + "/x.pap");
    }
}

TEST_F(ProgramFolderTest, FolderPathIsCountedWithATrailingSeparator)
{
    ASSERT_TRUE(locate_program_folders());
    uint8_t counted[256];
    file_spec_path(counted, program_folder.volume, program_folder.dirID);
    // Byte 0 is the length and the text starts at byte 1, so the string is built from both and
    // needs no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(counted + 1), counted[0]), folder_.path() + "/");
    file_spec_path(counted, program_folder.volume, 987654); // no such folder
    EXPECT_EQ(counted[0], 0);
}

TEST_F(ProgramFolderTest, PreferencesGoToTheConfigFolderWhenTheProgramFolderCannotBeWritten)
{
    // A folder that is not there cannot be written, whatever the rights the
    // tests run with.
    const std::string program = folder_ / "Missing";
    const std::string config = folder_ / "config";
    // The fixture's TearDown puts this variable back; XDG_CONFIG_HOME is not covered there and is
    // restored below.
    setenv("LUMARTI_RESOURCE_DIR", program.c_str(), 1);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved_xdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    int16_t volume = 0;
    int32_t folder_id = 0;
    // The result is only kept here: a failing ASSERT_TRUE returns at once and would leave
    // XDG_CONFIG_HOME changed for later tests.
    const bool ok = preferences_folder(&volume, &folder_id);
    if (xdg)
        setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(ok);
    char path[1024];
    ASSERT_TRUE(build_folder_path(nullptr, volume, folder_id, path, sizeof path));
    EXPECT_EQ(std::string(path), config + "/lumarti8/");
}

} // namespace
