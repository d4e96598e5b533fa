/*
 * Checks the helpers that turn a path into a folder reference, turn the reference back into a
 * path, and scan a folder tree for files of given types. The tests run in a real temporary folder.
 * Resolving a path must leave the process-wide default folder as it was, so the fixture saves that
 * folder first and compares it afterwards.
 */
#include "toolkit/folder_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"
#include "toolkit/file_types.h"

namespace {

class FolderHelpers : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.made());
        OktSetFileTypeTable(g_fileTypeTable, nullptr);
        ASSERT_EQ(OktHGetVol(nullptr, &savedVolume_, &savedDir_), kOktNoErr);
    }
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    FolderRef root_ref()
    {
        FolderRef ref;
        EXPECT_EQ(resolve_local_folder(&ref, Counted(root_)), 0);
        return ref;
    }
    void expect_default_unchanged()
    {
        int16_t volume = 0;
        int32_t dir = 0;
        ASSERT_EQ(OktHGetVol(nullptr, &volume, &dir), kOktNoErr);
        EXPECT_EQ(volume, savedVolume_);
        EXPECT_EQ(dir, savedDir_);
    }

    // Must be declared before root_: members are initialised in this order, and root_ reads the
    // path of folder_.
    TempFolder folder_;
    const std::string root_{folder_.path()};
    int16_t savedVolume_ = 0;
    int32_t savedDir_ = 0;
};

TEST_F(FolderHelpers, ResolveLocalFolderNamesTheFolderAndRestoresTheDefault)
{
    const FolderRef ref = root_ref();
    EXPECT_GT(ref.volume, 0);
    char path[PATH_MAX];
    // The reference keeps the volume as a positive number while the path functions take it
    // negated.
    EXPECT_EQ(std::string(get_folder_path(path, int16_t(-ref.volume), ref.dirID, sizeof path)), root_);
    expect_default_unchanged();

    // The nonzero start values show that a failed lookup clears both fields instead of leaving
    // them alone.
    FolderRef out{5, 6};
    EXPECT_EQ(resolve_local_folder(&out, Counted(root_ + "/missing")), kOktFolderNotFound);
    EXPECT_EQ(out.dirID, 0);
    EXPECT_EQ(out.volume, 0);
    expect_default_unchanged();
    out = FolderRef{5, 6};
    EXPECT_EQ(resolve_local_folder(&out, Counted("C:\\Pictures")), kNoDriveRootDir);
    EXPECT_EQ(out.dirID, 0);
    EXPECT_EQ(out.volume, 0);
    out = FolderRef{5, 6};
    EXPECT_EQ(resolve_local_folder(&out, Counted("")), 0);
    EXPECT_EQ(out.dirID, 0);
    EXPECT_EQ(out.volume, 0);
}

TEST_F(FolderHelpers, FolderPathSlash)
{
    uint8_t out[kFolderPathSlashSize];
    // The filler proves that the zeros are written by the call, over the whole buffer.
    std::memset(out, 0xAA, sizeof out);
    get_folder_path_slash(FolderRef{2, 0}, out);
    for (uint8_t b : out)
        EXPECT_EQ(b, 0);

    get_folder_path_slash(root_ref(), out);
    const std::string want = root_ + "/";
    // The result is a counted string: the length, slash included, is in byte 0 and the text starts
    // at byte 1. The size is asserted first because the next line reads that many bytes.
    ASSERT_EQ(out[0], want.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + 1), out[0]), want);

    // A path that cannot fit the 128-byte counted string gives zeros too.
    std::string deep = root_;
    // mkdir makes one level at a time, so each 11-character step is created before the next is
    // added.
    while (deep.size() < 140) {
        deep += "/abcdefghij";
        ASSERT_EQ(mkdir(deep.c_str(), 0777), 0);
    }
    FolderRef deepRef;
    ASSERT_EQ(resolve_local_folder(&deepRef, Counted(deep)), 0);
    // The buffer still holds the path from the earlier call, so it is filled again.
    std::memset(out, 0xAA, sizeof out);
    get_folder_path_slash(deepRef, out);
    for (uint8_t b : out)
        EXPECT_EQ(b, 0);
}

TEST_F(FolderHelpers, MakeFilePath)
{
    const FolderRef ref = root_ref();
    char path[PATH_MAX];
    EXPECT_EQ(std::string(make_file_path("a.txt", int16_t(-ref.volume), ref.dirID, path, sizeof path)),
              root_ + "/a.txt");
    char small[8];
    // A path that does not fit gives an empty string, not a shortened path that could name another
    // file.
    EXPECT_STREQ(make_file_path("a.txt", int16_t(-ref.volume), ref.dirID, small, sizeof small), "");
}

// A multiset keeps repeats, so a file visited twice fails the comparison.
struct Found {
    std::multiset<std::string> names;
};

// The scan hands back the user pointer it was given, here the Found to fill. Names arrive as
// counted strings, and folders must not be reported.
void collect(const uint8_t* name, int16_t, int32_t, const OktCatInfo* entry, void* user)
{
    EXPECT_EQ(entry->attributes & kOktAttrFolder, 0);
    static_cast<Found*>(user)->names.insert(std::string(reinterpret_cast<const char*>(name + 1), name[0]));
}

TEST_F(FolderHelpers, ScanVisitsListedTypesAndStopsAtLinkCycles)
{
    ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root_ + "/sub/deeper").c_str(), 0777), 0);
    ASSERT_TRUE(write_file_bytes(root_ + "/a.txt", "a"));
    ASSERT_TRUE(write_file_bytes(root_ + "/b.tif", "b"));
    ASSERT_TRUE(write_file_bytes(root_ + "/sub/c.txt", "c"));
    ASSERT_TRUE(write_file_bytes(root_ + "/sub/deeper/d.txt", "d"));
    // A link back to the top: followed, it would never end.
    ASSERT_EQ(symlink(root_.c_str(), (root_ + "/sub/deeper/loop").c_str()), 0);

    const FolderRef ref = root_ref();
    const uint32_t types[] = {0x54455854}; // 'TEXT'
    Found found;
    scan_folder_tree(int16_t(-ref.volume), ref.dirID, 1, types, collect, &found);
    // b.tif is left out because its type is not in the list; each text file appears once although
    // the link leads back to the top.
    EXPECT_EQ(found.names, (std::multiset<std::string>{"a.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(OktGetOptionBits(0) & 0x10000, 0u);
}

} // namespace
