// The open script library: opening, switching, failures and start-up.
#include "script/script_library.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/okt_backend.h"
#include "platform/okt_files.h"
#include "platform/okt_stdfile.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "tests/platform/dialog_test_support.h"
#include "tests/script/script_library_fixture.h"
#include "tests/support/not_available_notes.h"
#include "toolkit/file_types.h"
#include "toolkit/recorded_paths.h"

namespace script_library_test {
namespace {

namespace fs = std::filesystem;

// Looks at the index only and at the whole log, so an alert logged earlier in the same test counts
// as well.
bool alert_shown(int16_t index)
{
    for (const AlertLogEntry& entry : alert_log())
        if (entry.index == index)
            return true;
    return false;
}

// Whether resource file `reference` is still open.
bool resource_file_open(int16_t reference)
{
    // The update serves as a probe: a reference that is no longer open leaves an error behind, and
    // the next line has to read it before another resource call replaces it.
    OktUpdateResFile(reference);
    return OktResError() == 0;
}

using ScriptLibrary = LibraryTest;

TEST_F(ScriptLibrary, AMissingSessionFileIsCreatedAndHeldByTheLibrary)
{
    open_session_library();
    // 65536 bytes is the size of a session file that has just been made; the tests below use the
    // same number to tell a new file from a kept one.
    EXPECT_EQ(fs::file_size(root_ + "/scripts.ssd"), 65536u);
    const SessionLibraryFiles& files = session_library_files();
    EXPECT_EQ(files.kind, kScriptLibrarySessionFile);
    EXPECT_EQ(files.script_library, -1);
    ASSERT_NE(files.session_file, nullptr);
    // One user means that the library alone holds the file, so letting go of the library also lets
    // go of the file.
    EXPECT_EQ(files.session_file->users, 1);
    EXPECT_EQ(get_script_library_file(), -1);
    EXPECT_EQ(get_script_library_volume(), volume_);
    EXPECT_EQ(get_script_library_folder(), dir_);
    // The name is a counted string: byte 0 holds the length and the text starts at byte 1, without
    // a terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(get_script_library_name() + 1),
                          get_script_library_name()[0]),
              "scripts.ssd");
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(ScriptLibrary, SwitchingLetsGoOfThePreviousLibrary)
{
    open_session_library();
    // Kept only as an address to search for. After the switch the object may be gone, so the
    // pointer must not be followed.
    SessionFile* first = session_library_files().session_file;
    ASSERT_TRUE(open_library("other.ssd", true));
    const auto& open = open_session_files();
    EXPECT_EQ(std::find(open.begin(), open.end(), first), open.end()) << "its last user was the library";
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->users, 1);

    // A resource file the library opened itself is closed when it goes.
    make_resource_file("scripts.ssk");
    ASSERT_TRUE(open_library("scripts.ssk", false));
    // Read before the switch, because afterwards the library no longer reports this reference.
    const int16_t reference = get_script_library_file();
    EXPECT_GT(reference, 0);
    EXPECT_EQ(session_library_files().session_file, nullptr);
    EXPECT_TRUE(open_session_files().empty());
    ASSERT_TRUE(open_library("other.ssd", true));
    EXPECT_FALSE(resource_file_open(reference));
}

TEST_F(ScriptLibrary, AResourceFileOpenBeforeStaysOpen)
{
    make_resource_file("shared.ssk");
    // The test opens the file first, so the library finds it already open, takes over the same
    // reference and does not own it.
    const int16_t reference = OktOpenResFile((root_ + "/shared.ssk").c_str(), kOktResReadWrite);
    ASSERT_GT(reference, 0);
    ASSERT_TRUE(open_library("shared.ssk", false));
    EXPECT_EQ(get_script_library_file(), reference);
    open_session_library();
    EXPECT_TRUE(resource_file_open(reference));
    // The library left the file open, so closing it falls to the test.
    OktCloseResFile(reference);
}

TEST_F(ScriptLibrary, AFailedOpenKeepsThePreviousLibrary)
{
    open_session_library();
    // The same pointer with one user afterwards shows that the old library was neither closed and
    // reopened nor counted twice.
    SessionFile* file = session_library_files().session_file;
    EXPECT_FALSE(open_library("missing.ssk", false));
    EXPECT_TRUE(alert_shown(kAlertLibraryNotOpened));
    EXPECT_EQ(session_library_files().kind, kScriptLibrarySessionFile);
    EXPECT_EQ(session_library_files().session_file, file);
    EXPECT_EQ(file->users, 1);
    // 11 is the length of "scripts.ssd", so the failed open has not replaced the name either.
    EXPECT_EQ(get_script_library_name()[0], 11);
}

TEST_F(ScriptLibrary, ADamagedSessionFileIsRefusedAndLeftAsItIs)
{
    // The damaged file has the full 65536 bytes of a new one, so it is the contents and not the
    // size that get it refused.
    const std::string damaged(65536, '\xFF');
    ASSERT_TRUE(write_file_bytes(root_ + "/damaged.ssd", damaged));
    EXPECT_FALSE(open_library("damaged.ssd", true));
    EXPECT_TRUE(alert_shown(kAlertLibraryNotOpened));
    EXPECT_EQ(read_file_bytes(root_ + "/damaged.ssd"), damaged);
    EXPECT_EQ(session_library_files().session_file, nullptr);
}

TEST_F(ScriptLibrary, AChosenSessionFileOf500BytesIsMadeAnew)
{
    ASSERT_TRUE(write_file_bytes(root_ + "/short.ssd", std::string(500, 'x')));
    OktFileSpec file;
    file.volume = volume_;
    file.parID = dir_;
    // Copies 10 bytes: the length byte and the 9 characters of "short.ssd".
    std::memcpy(file.name, Counted("short.ssd").bytes, 10);
    ASSERT_TRUE(open_chosen_script_library(file, kScriptLibrarySessionType));
    EXPECT_EQ(fs::file_size(root_ + "/short.ssd"), 65536u);
    ASSERT_NE(session_library_files().session_file, nullptr);
    // A used count of 0 shows that nothing was taken over from the 500 bytes of old content.
    EXPECT_EQ(session_file_used_count(session_library_files().session_file), 0);
    EXPECT_TRUE(alert_log().empty());
}

// The library chooser is the open dialog of the script kind: a cancelled
// dialog keeps the open library, a chosen session file becomes the library.
TEST_F(ScriptLibrary, TheChooserKeepsTheLibraryOnCancelAndOpensTheChosenFile)
{
    open_resource_library();
    // A copy and not a reference, since the commands below may change the library's own record.
    const SessionLibraryFiles before = session_library_files();
    // The file type table is shared by the whole program, so the current one is remembered here
    // and put back at the end.
    const OktFileTypeEntry* saved_types = OktGetFileTypeTable();
    OktSetFileTypeTable(g_fileTypeTable, nullptr);
    OktStdFileClearQueue();
    // The answer has to be queued before the command runs, because the dialog takes its reply from
    // the queue and not from a user.
    OktStdFileQueueCancel();
    open_script_library_command();
    EXPECT_EQ(session_library_files().script_library, before.script_library);
    // Without this check the comparison above would also hold if no resource library had been open
    // at all.
    EXPECT_NE(before.script_library, -1);
    EXPECT_TRUE(alert_log().empty());

    ASSERT_TRUE(session_file_create(Counted("chosen.ssd").bytes, volume_, dir_));
    OktStdFileQueueReply(root_ + "/chosen.ssd");
    open_script_library_command();
    EXPECT_EQ(OktStdFileLastRefusal(), "");
    ASSERT_NE(session_library_files().session_file, nullptr);
    EXPECT_EQ(session_library_files().session_file->path, root_ + "/chosen.ssd");
    OktStdFileClearQueue();
    OktSetFileTypeTable(saved_types, nullptr);
}

// Start-up reads the library's name from string 10 of string list 3.
class StartupLibrary : public LibraryTest {
  protected:
    // The base fixture goes first, because the program folder is built from the volume and folder
    // it sets up.
    void SetUp() override
    {
        LibraryTest::SetUp();
        saved_folder_ = program_folder;
        program_folder = {volume_, dir_};
        dialog_test::Bytes list;
        // The list starts with its count, 10. Nine empty strings follow, so that kName lands at
        // string 10.
        dialog_test::put16(list, 10);
        for (int i = 1; i <= 9; ++i)
            dialog_test::put_counted(list, "");
        dialog_test::put_counted(list, kName);
        strings_ = std::make_unique<dialog_test::ResourceFile>(
            std::vector<OktResItem>{dialog_test::resource("STR#", 3, list)});
    }
    void TearDown() override
    {
        // Undone before the base fixture is taken down, in the reverse order of SetUp.
        strings_.reset();
        program_folder = saved_folder_;
        LibraryTest::TearDown();
    }
    static constexpr const char* kName = "Startup Sessions.ssd";
    ProgramFolder saved_folder_;
    std::unique_ptr<dialog_test::ResourceFile> strings_;
};

TEST_F(StartupLibrary, OpensTheNamedSessionFileInTheProgramFolder)
{
    ASSERT_TRUE(open_startup_script_library());
    EXPECT_EQ(fs::file_size(root_ + "/" + kName), 65536u);
    EXPECT_EQ(session_library_files().kind, kScriptLibrarySessionFile);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(StartupLibrary, AProgramFolderThatCannotBeWrittenKeepsTheSessionFileWithThePreferences)
{
    // A folder that is not there cannot be written, whatever the rights the
    // tests run with.
    program_folder = {volume_, 987654};
    const std::string config = root_ + "/config";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text that getenv returned; later the pointer itself
    // is only compared with null.
    const std::string saved_xdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The result is kept and checked after the environment is restored, since a failed ASSERT
    // leaves the test at once and would skip the restoring.
    const bool opened = open_startup_script_library();
    if (xdg)
        setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(opened);
    // The test creates no folder below root_ for this, so start-up has to make the path as well as
    // the file.
    EXPECT_EQ(fs::file_size(config + "/lumarti8/" + kName), 65536u);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(StartupLibrary, AFileThatCannotBeMadeFailsStartUpNamingIt)
{
    // A folder with the library's name occupies the path, so a file can be neither opened nor
    // created there.
    fs::create_directory(root_ + "/" + kName);
    EXPECT_FALSE(open_startup_script_library());
    // Two alerts in a fixed order: the open reports its own failure first, then start-up adds one
    // that carries the file's name.
    ASSERT_EQ(alert_log().size(), 2u);
    EXPECT_EQ(alert_log()[0].index, kAlertLibraryNotOpened);
    EXPECT_EQ(alert_log()[1].index, kAlertStartupLibraryFailed);
    EXPECT_EQ(alert_log()[1].params[0], kName);
    EXPECT_EQ(session_library_files().session_file, nullptr);
}

} // namespace
} // namespace script_library_test
