// File and volume helpers: resource files made where asked, the open dialog
// with its New button, volumes measured, the program's folder, and file names
// between their stored and displayed forms.
#include "shell/dialog_files.h"

#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/okt_backend.h"
#include "platform/okt_files.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_windows.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"
#include "toolkit/counted_string.h"
#include "toolkit/mb_chars.h"
#include "toolkit/qz_string.h"
#include "toolkit/translit_table.h"

namespace dialog_files_test {
namespace {

const uint32_t kLibraryType = OktFourCC("QWLB");

// The length byte decides where the text ends, so bytes left in the buffer after it play no part
// in a comparison.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Joins the volume, folder and name that a call answers into one path, so a test can compare it
// with root_ plus a file name without knowing the folder number.
std::string full_path(int16_t volume, int32_t folder, const uint8_t* name)
{
    char path[1024];
    EXPECT_EQ(OktGetFullPath(volume, folder, name, path, sizeof path), kOktNoErr);
    return path;
}

// A plain file gives no positive reference here, which is how the tests tell a real resource file
// from other bytes under the same name. The file is closed at once, so the check leaves nothing
// open.
bool opens_as_resource_file(const std::string& path)
{
    const int16_t ref = OktOpenResFile(path.c_str(), kOktResReadOnly);
    if (ref <= 0)
        return false;
    OktCloseResFile(ref);
    return true;
}

// The test's folder as the default folder, the layer's resources (the open
// dialog's templates) and a headless screen on which the dialogs show.
class FileDialogs : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        // The backend, the events and the windows are shared by the whole process. They are reset
        // here and again in TearDown, so no click or window passes from one test to the next.
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        layer_file_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
        ASSERT_GT(layer_file_, 0);
        // This needs the volume and folder that the base SetUp has prepared. Replies still queued
        // from an earlier test would answer this test's dialogs, so the queue is emptied too.
        OktSetFileDialogFolder(volume_, dir_);
        OktStdFileClearQueue();
    }
    void TearDown() override
    {
        OktStdFileClearQueue();
        // GoogleTest runs TearDown even when the assertion in SetUp fails, so the file may not be
        // open here.
        if (layer_file_ > 0)
            OktCloseResFile(layer_file_);
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }

    int16_t layer_file_ = 0;
};

TEST_F(FileDialogs, ResourceFileIsMadeOnceWhereAsked)
{
    EXPECT_EQ(
        create_resource_file_at(Counted("Brushes.lib"), volume_, dir_, kLibraryType, kOktCreatorProgram),
        kOktNoErr);
    EXPECT_TRUE(opens_as_resource_file(root_ + "/Brushes.lib"));
    EXPECT_EQ(
        create_resource_file_at(Counted("Brushes.lib"), volume_, dir_, kLibraryType, kOktCreatorProgram), -48)
        << "an existing file is not replaced";
    // Only a failure is required, not a particular error code.
    EXPECT_NE(create_resource_file_at(Counted("no/such"), volume_, dir_, kLibraryType, kOktCreatorProgram),
              kOktNoErr);
}

TEST_F(FileDialogs, ChosenFileIsAnsweredWithItsFolder)
{
    ASSERT_TRUE(write_file_bytes(root_ + "/picked.any", "x"));
    // The reply is queued before the call, because choose_or_create_file returns only once its
    // dialog has been answered.
    OktStdFileQueueReply(root_ + "/picked.any");
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t folder = 0;
    ASSERT_TRUE(choose_or_create_file(Counted("Pick one"), name, &volume, &folder, 0, 0, kOktCreatorProgram));
    EXPECT_EQ(text_of(name), "picked.any");
    EXPECT_EQ(full_path(volume, folder, name), root_ + "/picked.any");
}

TEST_F(FileDialogs, CancelAnswersFalse)
{
    OktStdFileQueueCancel();
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t folder = 0;
    EXPECT_FALSE(
        choose_or_create_file(Counted("Pick one"), name, &volume, &folder, 0, 0, kOktCreatorProgram));
    // The name was empty before the call and a cancel must leave it so.
    EXPECT_EQ(name[0], 0);
}

TEST_F(FileDialogs, NewButtonMakesAFreshResourceFile)
{
    // A file of the chosen name is replaced by an empty resource file.
    ASSERT_TRUE(write_file_bytes(root_ + "/fresh.lib", "not a resource file"));
    ASSERT_FALSE(opens_as_resource_file(root_ + "/fresh.lib"));
    // Two dialogs are answered in the order queued: the open dialog is shown on the screen so that
    // the script can click New, then the save dialog takes the queued path as its answer.
    OktStdFileQueueOnScreen();
    OktStdFileQueueReply(root_ + "/fresh.lib");
    const OktPoint new_button{40 + 122, 40 + 326}; // the New button's centre
    // The press and the release are posted together, making one complete click. The script refers
    // to new_button by reference, so the point has to outlive it.
    window_test::Script script({[&] {
        OktHeadlessPostMouse(new_button.h, new_button.v, 1, true);
        OktHeadlessPostMouse(new_button.h, new_button.v, 1, false);
    }});
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t folder = 0;
    ASSERT_TRUE(choose_or_create_file(Counted("Pick one"), name, &volume, &folder, kLibraryType, 0,
                                      kOktCreatorProgram));
    EXPECT_EQ(text_of(name), "fresh.lib");
    EXPECT_EQ(full_path(volume, folder, name), root_ + "/fresh.lib");
    // The same path failed this check before the call, so success here means that the old bytes
    // were really replaced.
    EXPECT_TRUE(opens_as_resource_file(root_ + "/fresh.lib"));
    EXPECT_EQ(OktFileDialogTypeCount(), 0) << "the save dialog's type menu is reset afterwards";
}

// The New item is turned into Cancel, which closes the dialog, so the item number alone no longer
// tells the two apart. Other items pass through unchanged, among them the first-call and selection
// notices and an unrelated 7.
TEST(FileDialogHook, NewButtonClosesTheDialogAsCancelled)
{
    EXPECT_EQ(file_dialog_hook(kChooseFileNewItem, nullptr), kOktSFCancelItem);
    for (const int16_t item : std::vector<int16_t>{kOktSFHookFirstCall, kOktSFHookSelection, kOktSFOpenItem,
                                                   kOktSFCancelItem, kOktSFListItem, 7})
        EXPECT_EQ(file_dialog_hook(item, nullptr), item) << item;
}

TEST_F(FileDialogs, VolumeOfTheFolderIsMeasured)
{
    struct statvfs figures {};
    ASSERT_EQ(statvfs(root_.c_str(), &figures), 0);
    // The block count is in units of f_frsize, and the product is taken in 64 bits so that a large
    // volume does not overflow.
    EXPECT_EQ(volume_total_bytes(volume_), uint64_t(figures.f_blocks) * figures.f_frsize);
    // Free space can change between two calls as other programs write, so it is checked against
    // bounds and not against an exact figure.
    const uint64_t free_bytes = volume_free_bytes(volume_);
    EXPECT_GT(free_bytes, 0u);
    EXPECT_LE(free_bytes, volume_total_bytes(volume_));
    EXPECT_EQ(volume_is_locked(volume_), (figures.f_flag & ST_RDONLY) != 0);
    EXPECT_EQ(flush_volume(volume_), kOktNoErr);
}

// There is no error code to look at: a volume that does not exist reports 0 bytes and counts as
// unlocked.
TEST(Volumes, UnknownVolumeMeasuresNothing)
{
    EXPECT_EQ(volume_total_bytes(-30000), 0u);
    EXPECT_EQ(volume_free_bytes(-30000), 0u);
    EXPECT_FALSE(volume_is_locked(-30000));
}

TEST(ProgramFolder, NamesAFileBesideTheProgram)
{
    // On Linux this link leads to the running program, so the expected folder does not depend on
    // the current directory.
    const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    TQZDynamicString path;
    program_folder_path("Plug-ins", path);
    EXPECT_EQ(std::string(path.Text(), path.ByteLength()), folder + "/Plug-ins");
    // A null name gives the folder with its closing slash, ready for a file name to be appended.
    program_folder_path(nullptr, path);
    EXPECT_EQ(std::string(path.Text(), path.ByteLength()), folder + "/");
}

// ---- Stored and displayed names

// A table whose map 1 (display) writes 'a' as 'b', drops '~' and spells 0x9F
// "oe", and whose map 0 (storage) writes 'b' as 'a'.
std::vector<uint8_t> name_table()
{
    std::vector<uint8_t> bytes(512);
    auto set = [&](int map, uint8_t c, uint8_t to) {
        // Each map takes 256 bytes, ordered by the low four bits of the code first and the high
        // four second. For 'a' (0x61) in map 1 the place is 256 + 16 * 1 + 6 = 278.
        bytes[size_t(map * 256 + 16 * (c % 16) + c / 16)] = to;
    };
    // Both maps start by keeping every byte, so only the codes set below are changed.
    for (int map = 0; map < 2; ++map)
        for (int c = 0; c < 256; ++c)
            set(map, uint8_t(c), uint8_t(c));
    set(1, 'a', 'b');
    set(1, '~', kTranslitDrop);
    set(1, 0x9F, kTranslitReplace);
    set(0, 'b', 'a');
    // The replacement lists follow the maps, each led by its length. List 1 has length 4: the
    // code, its two letters and the closing 0, without the length byte itself.
    bytes.push_back(0); // list 0: empty
    const std::vector<uint8_t> list1 = {0x9F, 'o', 'e', 0};
    bytes.push_back(uint8_t(list1.size()));
    bytes.insert(bytes.end(), list1.begin(), list1.end());
    return bytes;
}

class NameForms : public testing::Test {
  protected:
    void SetUp() override
    {
        // The flag and the installed table are global, so the flag is saved before it is changed.
        // It must be 0 for these tests, since a value of 1 switches the conversion off.
        saved_japanese_ = g_isJapanese;
        g_isJapanese = 0;
        const std::vector<uint8_t> table = name_table();
        ASSERT_TRUE(install_translit_table(table.data(), uint32_t(table.size())));
    }
    void TearDown() override
    {
        remove_translit_table();
        g_isJapanese = saved_japanese_;
    }
    int8_t saved_japanese_ = -1;
};

TEST_F(NameForms, DisplayAndStorageUseTheirDirections)
{
    uint8_t out[256];
    // 'a' becomes 'b', '~' disappears and 0x9F grows to "oe". The storage direction below turns
    // each 'b' into 'a' and keeps 'a', so "bab" gives "aaa" and the original name cannot be
    // recovered from it.
    file_name_to_display(Counted("a~\x9f.rif"), out);
    EXPECT_EQ(text_of(out), "boe.rif");
    file_name_to_storage(Counted("bab"), out);
    EXPECT_EQ(text_of(out), "aaa");
    uint8_t in_place[256];
    pstr_copy(in_place, Counted("cab"));
    // Source and destination may be the same buffer. The 'b' made from 'a' is not mapped a second
    // time, so "cab" gives "cbb".
    file_name_to_display(in_place, in_place);
    EXPECT_EQ(text_of(in_place), "cbb");
}

// The table is still installed here, and without the flag display would change 'a' and drop '~'.
// The flag alone makes both directions copy the name as it is.
TEST_F(NameForms, JapaneseSystemsKeepTheName)
{
    g_isJapanese = 1;
    uint8_t out[256];
    file_name_to_display(Counted("a~b"), out);
    EXPECT_EQ(text_of(out), "a~b");
    file_name_to_storage(Counted("a~b"), out);
    EXPECT_EQ(text_of(out), "a~b");
}

TEST_F(NameForms, GrownNameIsCutAt255Bytes)
{
    uint8_t name[256];
    name[0] = 200;
    std::fill(name + 1, name + 201, uint8_t(0x9F)); // 400 bytes once spelled out
    uint8_t out[256];
    file_name_to_display(name, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(text_of(out).substr(0, 4), "oeoe");
    // 255 bytes hold 127 whole pairs and one byte more, so the cut falls inside the 128th pair and
    // keeps its 'o' without the 'e'.
    EXPECT_EQ(out[255], 'o');
}

} // namespace
} // namespace dialog_files_test
