#include "toolkit/file_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>

#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "tests/support/temp_folder.h"
#include "toolkit/file_types.h"

namespace {

class FileDialogs : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.made());
        OktSetFileTypeTable(g_fileTypeTable, nullptr);
        OktStdFileClearQueue();
        const uint32_t reset = 0xFFFFFFFF;
        OktSetFileDialogTypes(1, 0, &reset);
        ASSERT_TRUE(write_file_bytes(root_ + "/notes.txt", "text"));
        ASSERT_TRUE(write_file_bytes(root_ + "/image.tif", "tiff"));
    }
    void TearDown() override { OktStdFileClearQueue(); }
    std::string folder_of(int16_t volume, int32_t dirID)
    {
        char path[PATH_MAX] = {};
        EXPECT_EQ(OktGetFullPath(volume, dirID, nullptr, path, sizeof path), kOktNoErr);
        return path;
    }

    TempFolder folder_;
    const std::string root_{folder_.path()};
    const uint32_t textTypes_[2] = {OktFourCC("TEXT"), OktFourCC("PCST")};
};

TEST_F(FileDialogs, QueuedReplyFillsTheSpecFromItsWorkingDirectory)
{
    OktStdFileQueueReply(root_ + "/notes.txt");
    OktFileSpec spec;
    uint32_t type = 0;
    FolderRef folder;
    ASSERT_TRUE(get_file_dialog(&spec, &type, nullptr, 2, textTypes_, nullptr, nullptr, &folder, nullptr));
    EXPECT_EQ(type, OktFourCC("TEXT"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]), "notes.txt");
    EXPECT_LT(spec.volume, 0); // a real volume, not the reply's working directory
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
    uint32_t type = OktFourCC("ABCD");
    FolderRef folder{9, 10};
    EXPECT_FALSE(get_file_dialog(&spec, &type, nullptr, 2, textTypes_, nullptr, nullptr, &folder, nullptr));
    OktStdFileQueueCancel();
    EXPECT_FALSE(put_file_dialog(&spec, &type, nullptr, nullptr, nullptr, nullptr, OktFourCC("????"), &folder,
                                 nullptr));
    EXPECT_EQ(spec.volume, 7);
    EXPECT_EQ(spec.parID, 8);
    EXPECT_EQ(spec.name[0], 1);
    EXPECT_EQ(type, OktFourCC("ABCD"));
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
    EXPECT_EQ(type, OktFourCC("TIFF"));
}

TEST_F(FileDialogs, SaveDialogOffersThePresetTypeOnly)
{
    const uint32_t earlier[2] = {OktFourCC("JPEG"), OktFourCC("BMP ")};
    OktSetFileDialogTypes(2, 0, earlier);
    OktStdFileQueueReply(root_ + "/new.rif");
    OktFileSpec spec;
    uint32_t type = 0;
    ASSERT_TRUE(put_file_dialog(&spec, &type, nullptr, nullptr, nullptr, nullptr, OktFourCC("????"), nullptr,
                                nullptr));
    ASSERT_EQ(OktFileDialogTypeCount(), 2); // untouched by '????'
    EXPECT_EQ(OktFileDialogType(0), OktFourCC("JPEG"));
    EXPECT_EQ(OktFileDialogType(1), OktFourCC("BMP "));
    EXPECT_EQ(folder_of(spec.volume, spec.parID), root_);

    OktStdFileQueueReply(root_ + "/new.tif");
    ASSERT_TRUE(put_file_dialog(&spec, &type, nullptr, nullptr, nullptr, nullptr, OktFourCC("TIFF"), nullptr,
                                nullptr));
    ASSERT_EQ(OktFileDialogTypeCount(), 1);
    EXPECT_EQ(OktFileDialogType(0), OktFourCC("TIFF"));
    EXPECT_EQ(type, OktFourCC("TIFF"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]), "new.tif");
}

} // namespace
