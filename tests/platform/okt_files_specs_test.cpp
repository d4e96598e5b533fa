// File places (OktFileSpec), exclusive creation and the temporary folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "tests/support/default_folder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace okt_files_specs_test {

// A counted name.
struct Counted255 {
    // Byte 0 holds the length and the text follows without a terminator, so 256 bytes cover the
    // longest name of 255.
    uint8_t bytes[256] = {};
    // The text may be at most 255 bytes long: that is what one length byte can count and what the
    // array holds behind it.
    explicit Counted255(const std::string& text)
    {
        bytes[0] = uint8_t(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
};

class OktFileSpecs : public DefaultFolderTest {};

TEST_F(OktFileSpecs, MakeSpecTellsAnExistingFileFromAMissingName)
{
    ASSERT_TRUE(write_file_bytes(folder_ / "there.txt", "x"));
    OktFileSpec spec;
    // Zero for volume and folder means the default folder.
    EXPECT_EQ(OktFSMakeFSSpec(0, 0, Counted255("there.txt").bytes, &spec), kOktNoErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "there.txt");
    // The default folder becomes the real volume and folder of the file.
    char path[4096] = {};
    ASSERT_EQ(OktGetFullPath(spec.volume, spec.parID, spec.name, path, sizeof path), kOktNoErr);
    // Both sides are made canonical, so a symbolic link on the way to the temporary folder does
    // not make equal places look different.
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(folder_ / "there.txt"));
    EXPECT_NE(spec.volume, 0);
    EXPECT_NE(spec.parID, 0);

    OktFileSpec missing;
    // Not found is a usable result: the spec names the place where a file could be created, as the
    // next test does. The length 10 is that of "absent.txt".
    EXPECT_EQ(OktFSMakeFSSpec(volume_, dir_, Counted255("absent.txt").bytes, &missing), kOktFileNotFound);
    EXPECT_EQ(missing.name[0], 10) << "filled all the same";

    OktFileSpec untouched;
    // The 7 is a marker. A bad name or an unknown folder must fail without writing to the spec, so
    // it has to survive both calls.
    untouched.name[0] = 7;
    EXPECT_EQ(OktFSMakeFSSpec(0, 0, Counted255("a/b").bytes, &untouched), kOktBadName);
    EXPECT_EQ(OktFSMakeFSSpec(0, 987654, Counted255("x").bytes, &untouched), kOktFolderNotFound);
    EXPECT_EQ(untouched.name[0], 7);
}

TEST_F(OktFileSpecs, CreationIsExclusiveAndDeleteRemoves)
{
    OktFileSpec spec;
    ASSERT_EQ(OktFSMakeFSSpec(0, 0, Counted255("new.tmp").bytes, &spec), kOktFileNotFound);
    EXPECT_EQ(OktFSpCreate(&spec, kOktUnknownType, kOktUnknownType, 0), kOktNoErr);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "new.tmp"));
    EXPECT_EQ(OktFSpCreate(&spec, kOktUnknownType, kOktUnknownType, 0), kOktDuplicateName);
    // A link in the way is refused too, and what it points at stays untouched.
    ASSERT_TRUE(write_file_bytes(folder_ / "target", "keep"));
    // Creation must not follow the link. If it did, it could open or empty the target, so the
    // content is read back afterwards.
    ASSERT_EQ(symlink((folder_ / "target").c_str(), (folder_ / "link.tmp").c_str()), 0);
    OktFileSpec link;
    EXPECT_EQ(OktFSMakeFSSpec(0, 0, Counted255("link.tmp").bytes, &link), kOktNoErr);
    EXPECT_EQ(OktFSpCreate(&link, 0, 0, 0), kOktDuplicateName);
    EXPECT_EQ(read_file_bytes(folder_ / "target"), "keep");

    EXPECT_EQ(OktFSpDelete(&spec), kOktNoErr);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "new.tmp"));
    // The spec is only a name and a place, so it can still be used after the file is gone, and a
    // second delete reports the missing file.
    EXPECT_EQ(OktFSpDelete(&spec), kOktFileNotFound);
    EXPECT_EQ(OktFSpCreate(nullptr, 0, 0, 0), kOktParamError);
    EXPECT_EQ(OktFSpDelete(nullptr), kOktParamError);
}

TEST_F(OktFileSpecs, TheTemporaryFolderIsTmpdirOrElseTmp)
{
    const std::string mine = folder_.path() + "/scratch";
    struct Case {
        const char* tmpdir;
        std::string expected;
        bool create;
        OktErr result;
    };
    // The order matters: the first row creates the scratch folder that the second expects to find.
    // The last row shows that a missing absolute folder is an error and does not fall back to
    // /tmp.
    const Case cases[] = {
        {mine.c_str(), mine, true, kOktNoErr},         // made when missing
        {mine.c_str(), mine, false, kOktNoErr},        // found when there
        {"relative/folder", "/tmp", false, kOktNoErr}, // only an absolute path counts
        {nullptr, "/tmp", false, kOktNoErr},           // unset
        {"/no/such/folder/here", "", false, kOktFolderNotFound},
    };
    for (const Case& c : cases) {
        const ScopedEnv scope("TMPDIR", c.tmpdir);
        int16_t volume = 0;
        // A marker that no successful row leaves in place; a failed lookup must not overwrite it.
        int32_t dir = -5;
        EXPECT_EQ(OktFindFolder(kOktOnSystemDisk, kOktTemporaryFolderType, c.create, &volume, &dir), c.result)
            << (c.tmpdir ? c.tmpdir : "(unset)");
        if (c.result != kOktNoErr) {
            EXPECT_EQ(dir, -5);
            continue;
        }
        char path[4096] = {};
        // Without a name the path is that of the folder itself.
        ASSERT_EQ(OktGetFullPath(volume, dir, nullptr, path, sizeof path), kOktNoErr);
        EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(c.expected));
    }
    // Only the temporary folder of the system disk is known.
    int16_t volume = 0;
    int32_t dir = 0;
    // Asking for creation does not help with a folder type that is not supported.
    EXPECT_EQ(OktFindFolder(kOktOnSystemDisk, 0x70726566 /* 'pref' */, true, &volume, &dir),
              kOktFolderNotFound);
    EXPECT_EQ(OktFindFolder(-3, kOktTemporaryFolderType, true, &volume, &dir), kOktFolderNotFound);
}

} // namespace okt_files_specs_test
