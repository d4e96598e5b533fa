#include "toolkit/file_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/okt_stdfile.h"
#include "toolkit/file_types.h"

namespace {

constexpr uint32_t C(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

class FileDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/file_dialogs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(pattern, resolved), nullptr);
        root_ = resolved;
        OktSetFileTypeTable(g_fileTypeTable, nullptr);
        OktStdFileClearQueue();
        const uint32_t reset = 0xFFFFFFFF;
        OktSetFileDialogTypes(1, 0, &reset);
        std::ofstream(root_ + "/notes.txt") << "text";
        std::ofstream(root_ + "/image.tif") << "tiff";
    }
    void TearDown() override
    {
        OktStdFileClearQueue();
        std::system(("rm -rf '" + root_ + "'").c_str());
    }
    std::string folder_of(int16_t volume, int32_t dirID)
    {
        char path[PATH_MAX] = {};
        EXPECT_EQ(OktGetFullPath(volume, dirID, nullptr, path, sizeof path), kOktNoErr);
        return path;
    }

    std::string root_;
    const uint32_t textTypes_[2] = {C("TEXT"), C("PCST")};
};

TEST_F(FileDialogs, QueuedReplyFillsTheSpecFromItsWorkingDirectory)
{
    OktStdFileQueueReply(root_ + "/notes.txt");
    OktFileSpec spec;
    uint32_t type = 0;
    FolderRef folder;
    ASSERT_TRUE(get_file_dialog(&spec, &type, nullptr, 2, textTypes_, nullptr, nullptr, &folder, nullptr));
    EXPECT_EQ(type, C("TEXT"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]), "notes.txt");
    EXPECT_LT(spec.volume, 0);   // a real volume, not the reply's working directory
    EXPECT_GT(spec.volume, kOktFirstWDNumber + 30000);
    EXPECT_EQ(folder_of(spec.volume, spec.parID), root_);
    EXPECT_EQ(folder.dirID, spec.parID);
    EXPECT_EQ(folder.volume, -spec.volume);
}

TEST_F(FileDialogs, EmptyQueueCancelsAndLeavesTheOutputs)
{
    OktFileSpec spec;
    spec.volume = 7;
    spec.parID = 8;
    spec.name[0] = 1;
    uint32_t type = C("ABCD");
    FolderRef folder{9, 10};
    EXPECT_FALSE(get_file_dialog(&spec, &type, nullptr, 2, textTypes_, nullptr, nullptr, &folder, nullptr));
    OktStdFileQueueCancel();
    EXPECT_FALSE(put_file_dialog(&spec, &type, nullptr, nullptr, nullptr, nullptr, C("????"), &folder, nullptr));
    EXPECT_EQ(spec.volume, 7);
    EXPECT_EQ(spec.parID, 8);
    EXPECT_EQ(spec.name[0], 1);
    EXPECT_EQ(type, C("ABCD"));
    EXPECT_EQ(folder.dirID, 9);
    EXPECT_EQ(folder.volume, 10);
}

TEST_F(FileDialogs, AFileOfAnUnlistedTypeIsRefused)
{
    OktStdFileQueueReply(root_ + "/image.tif");
    OktFileSpec spec;
    uint32_t type = 0;
    EXPECT_FALSE(get_file_dialog(&spec, &type, nullptr, 2, textTypes_, nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(OktStdFileLastRefusal().find("'TIFF'"), std::string::npos);
    OktStdFileQueueReply(root_ + "/missing.txt");
    EXPECT_FALSE(get_file_dialog(&spec, &type, nullptr, 2, textTypes_, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(OktStdFileLastRefusal().empty());
    // -1 types lists every file.
    OktStdFileQueueReply(root_ + "/image.tif");
    EXPECT_TRUE(get_file_dialog(&spec, &type, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(type, C("TIFF"));
}

TEST_F(FileDialogs, SaveDialogOffersThePresetTypeOnly)
{
    const uint32_t earlier[2] = {C("JPEG"), C("BMP ")};
    OktSetFileDialogTypes(2, 0, earlier);
    OktStdFileQueueReply(root_ + "/new.rif");
    OktFileSpec spec;
    uint32_t type = 0;
    ASSERT_TRUE(put_file_dialog(&spec, &type, nullptr, nullptr, nullptr, nullptr, C("????"), nullptr, nullptr));
    ASSERT_EQ(OktFileDialogTypeCount(), 2);   // untouched by '????'
    EXPECT_EQ(OktFileDialogType(0), C("JPEG"));
    EXPECT_EQ(OktFileDialogType(1), C("BMP "));
    EXPECT_EQ(folder_of(spec.volume, spec.parID), root_);

    OktStdFileQueueReply(root_ + "/new.tif");
    ASSERT_TRUE(put_file_dialog(&spec, &type, nullptr, nullptr, nullptr, nullptr, C("TIFF"), nullptr, nullptr));
    ASSERT_EQ(OktFileDialogTypeCount(), 1);
    EXPECT_EQ(OktFileDialogType(0), C("TIFF"));
    EXPECT_EQ(type, C("TIFF"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]), "new.tif");
}

} // namespace
