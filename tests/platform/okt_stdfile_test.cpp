#include "platform/okt_stdfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/okt_files_internal.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile_internal.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace okt_stdfile_internal;

const uint32_t kText = OktFourCC("TEXT");
const uint32_t kTiff = OktFourCC("TIFF");

// A folder with folders, files of two known types, one of no known type and
// hidden names; the default folder for the test, with a small type table.
class StdFileFolder : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        previousTable_ = OktGetFileTypeTable();
        OktSetFileTypeTable(kTable, nullptr);
        for (const char* folder : {"Beta", "alpha", ".hidden", "alpha/inner"})
            ASSERT_EQ(mkdir((folder_ / folder).c_str(), 0777), 0) << folder;
        for (const char* file : {"b.txt", "A.TXT", "c.tif", "readme", ".dot.txt", "alpha/inside.txt"})
            ASSERT_TRUE(write_file_bytes(folder_ / file, "x")) << file;
        OktStdFileClearQueue();
        const uint32_t reset = 0xFFFFFFFF;
        OktSetFileDialogTypes(1, 0, &reset);
    }
    void TearDown() override
    {
        OktStdFileClearQueue();
        OktSetFileTypeTable(previousTable_, nullptr);
    }

    Place root() const
    {
        okt_files_internal::FolderLoc loc;
        EXPECT_EQ(okt_files_internal::resolve_folder(volume_, dir_, &loc), kOktNoErr);
        return Place{loc.volume, loc.dirID};
    }
    static std::vector<std::string> names(const std::vector<Entry>& entries)
    {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            out.push_back((e.folder ? "folder " : "") + e.name);
        return out;
    }
    static std::string reply_name(const OktFileReply& reply)
    {
        return std::string(reinterpret_cast<const char*>(reply.fName + 1), reply.fName[0]);
    }
    // The folder of a reply's working-directory number.
    static std::string reply_folder(const OktFileReply& reply)
    {
        int16_t volume = 0;
        int32_t dirID = 0;
        int32_t proc = 0;
        EXPECT_EQ(OktGetWDInfo(reply.vRefNum, &volume, &dirID, &proc), kOktNoErr);
        return place_path(Place{volume, dirID});
    }

    static inline const OktFileTypeEntry kTable[] = {
        {OktFourCC("TEXT"), "TXT", "", "", {}},
        {OktFourCC("TIFF"), "TIF", "TIFF", "", {}},
        {0, "???", "", "", {}},
    };
    const OktFileTypeEntry* previousTable_ = nullptr;
};

bool hides_b(const OktCatInfo* entry)
{
    return entry->name && entry->name[0] == 5 && entry->name[1] == 'b';
}

TEST_F(StdFileFolder, ListsFoldersFirstThenTheFilesOfTheTypesAlphabetically)
{
    std::vector<Entry> entries;
    ASSERT_EQ(list_folder(root(), FileTypes{1, &kText, nullptr}, &entries), kOktNoErr);
    EXPECT_EQ(names(entries), (std::vector<std::string>{"folder alpha", "folder Beta", "A.TXT", "b.txt"}));
    EXPECT_EQ(entries[2].type, kText);

    ASSERT_EQ(list_folder(root(), FileTypes{-1, nullptr, nullptr}, &entries), kOktNoErr);
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{"folder alpha", "folder Beta", "A.TXT", "b.txt", "c.tif", "readme"}));
    EXPECT_EQ(entries[4].type, kTiff);
    EXPECT_EQ(entries[5].type, kOktUnknownType);

    // The caller's filter hides files only, never folders.
    ASSERT_EQ(list_folder(root(), FileTypes{-1, nullptr, &hides_b}, &entries), kOktNoErr);
    EXPECT_EQ(names(entries),
              (std::vector<std::string>{"folder alpha", "folder Beta", "A.TXT", "c.tif", "readme"}));

    // No type of the list: the folders alone.
    const uint32_t jpeg = OktFourCC("JPEG");
    ASSERT_EQ(list_folder(root(), FileTypes{1, &jpeg, nullptr}, &entries), kOktNoErr);
    EXPECT_EQ(names(entries), (std::vector<std::string>{"folder alpha", "folder Beta"}));
}

TEST_F(StdFileFolder, AnUnreadableFolderIsAnErrorAndAnEmptyOneAnEmptyList)
{
    std::vector<Entry> entries{Entry{"stale", false, 0}};
    Place empty;
    ASSERT_EQ(enter_folder(root(), "alpha", &empty), kOktNoErr);
    ASSERT_EQ(enter_folder(empty, "inner", &empty), kOktNoErr);
    ASSERT_EQ(list_folder(empty, FileTypes{}, &entries), kOktNoErr);
    EXPECT_TRUE(entries.empty());

    ASSERT_EQ(chmod((folder_ / "Beta").c_str(), 0), 0);
    Place locked;
    ASSERT_EQ(enter_folder(root(), "Beta", &locked), kOktNoErr);
    if (geteuid() != 0) {
        EXPECT_NE(list_folder(locked, FileTypes{}, &entries), kOktNoErr);
    }
}

TEST_F(StdFileFolder, MovesDownIntoFoldersAndUpToTheTopOfTheFileSystem)
{
    Place alpha, inner, up;
    ASSERT_EQ(enter_folder(root(), "alpha", &alpha), kOktNoErr);
    EXPECT_EQ(place_path(alpha), root_ + "/alpha");
    ASSERT_EQ(enter_folder(alpha, "inner", &inner), kOktNoErr);
    ASSERT_EQ(parent_folder(inner, &up), kOktNoErr);
    EXPECT_EQ(up, alpha);
    ASSERT_EQ(parent_folder(alpha, &up), kOktNoErr);
    EXPECT_EQ(up, root());

    // A file or a missing name is no folder; a name with "/" is no name.
    EXPECT_EQ(enter_folder(root(), "b.txt", &up), kOktFolderNotFound);
    EXPECT_EQ(enter_folder(root(), "gone", &up), kOktFolderNotFound);
    EXPECT_EQ(enter_folder(root(), "alpha/inner", &up), kOktBadName);

    std::vector<Step> chain;
    ASSERT_EQ(folder_chain(inner, &chain), kOktNoErr);
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chain.front().name, "/");
    EXPECT_EQ(place_path(chain.front().place), "/");
    EXPECT_EQ(chain.back().name, "inner");
    EXPECT_EQ(chain.back().place, inner);
    EXPECT_EQ(chain[chain.size() - 2].place, alpha);
    // Each step is the parent of the next.
    for (size_t i = 1; i < chain.size(); ++i) {
        ASSERT_EQ(parent_folder(chain[i].place, &up), kOktNoErr);
        EXPECT_EQ(up, chain[i - 1].place) << chain[i].name;
    }
    EXPECT_EQ(parent_folder(chain.front().place, &up), kOktFolderNotFound);
}

TEST_F(StdFileFolder, StartsInTheFolderSetElseTheDefaultFolder)
{
    Place alpha;
    ASSERT_EQ(enter_folder(root(), "alpha", &alpha), kOktNoErr);
    OktSetFileDialogFolder(alpha.volume, alpha.dirID);
    EXPECT_EQ(start_place(), alpha);
    // A working-directory number names the folder as well.
    OktSetFileDialogFolder(volume_, dir_);
    EXPECT_EQ(start_place(), root());

    // A folder that is gone gives way to the default folder.
    Place inner;
    ASSERT_EQ(enter_folder(alpha, "inner", &inner), kOktNoErr);
    OktSetFileDialogFolder(inner.volume, inner.dirID);
    ASSERT_EQ(rmdir((folder_ / "alpha/inner").c_str()), 0);
    EXPECT_EQ(start_place(), root());
}

TEST_F(StdFileFolder, FillsTheReplyWithTheFoldersWorkingDirectory)
{
    Place alpha;
    ASSERT_EQ(enter_folder(root(), "alpha", &alpha), kOktNoErr);
    OktFileReply reply;
    ASSERT_TRUE(fill_reply(alpha, "inside.txt", kText, &reply));
    EXPECT_EQ(reply.good, 1);
    EXPECT_EQ(reply.fType, kText);
    EXPECT_EQ(reply_name(reply), "inside.txt");
    EXPECT_EQ(reply_folder(reply), root_ + "/alpha");
}

struct SaveCase {
    const char* label;
    std::string name;
    SaveVerdict verdict;
};

class SaveNames : public StdFileFolder, public testing::WithParamInterface<SaveCase> {};

TEST_P(SaveNames, LeadToTheirVerdict)
{
    EXPECT_EQ(judge_save_name(root(), GetParam().name), GetParam().verdict);
}

INSTANTIATE_TEST_SUITE_P(
    StdFile, SaveNames,
    testing::Values(SaveCase{"New", "new.txt", SaveVerdict::kSave},
                    SaveCase{"ExistingFile", "A.TXT", SaveVerdict::kAskToReplace},
                    SaveCase{"ExistingFolder", "alpha", SaveVerdict::kEnterFolder},
                    SaveCase{"Empty", "", SaveVerdict::kRefuse}, SaveCase{"Dot", ".", SaveVerdict::kRefuse},
                    SaveCase{"Slash", "a/b", SaveVerdict::kRefuse},
                    // 255 system-set bytes that need 510 bytes as a file system name.
                    SaveCase{"TooLongOnDisk", std::string(255, '\xE9'), SaveVerdict::kRefuse},
                    SaveCase{"LongestOnDisk", std::string(255, 'e'), SaveVerdict::kSave}),
    [](const testing::TestParamInfo<SaveCase>& row) { return std::string(row.param.label); });

TEST_F(StdFileFolder, QueuedAnswersAreTakenInOrderAndAnEmptyQueueCancels)
{
    OktStdFileQueueReply(root_ + "/b.txt");
    OktStdFileQueueCancel();
    OktFileReply reply;
    OktSFGetFile(OktPoint{}, nullptr, nullptr, 1, &kText, nullptr, &reply);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply_name(reply), "b.txt");
    EXPECT_EQ(reply_folder(reply), root_);
    OktSFGetFile(OktPoint{}, nullptr, nullptr, 1, &kText, nullptr, &reply);
    EXPECT_EQ(reply.good, 0);
    // Headless, with nothing queued, nobody can answer: cancel.
    OktSFGetFile(OktPoint{}, nullptr, nullptr, 1, &kText, nullptr, &reply);
    EXPECT_EQ(reply.good, 0);
}

TEST_F(StdFileFolder, QueuedOpenAnswersAreRefusedLikeTheListWouldHideThem)
{
    const struct {
        std::string path;
        const char* why;
        OktFileFilterProc filter;
    } cases[] = {
        {root_ + "/c.tif", "'TIFF'", nullptr},
        {root_ + "/gone.txt", "not an existing file", nullptr},
        {root_ + "/alpha", "not an existing file", nullptr},
        {root_ + "/b.txt", "filter", &hides_b},
        {"b.txt", "not a full path", nullptr},
        {root_ + "/nowhere/b.txt", "folder does not exist", nullptr},
    };
    for (const auto& c : cases) {
        OktStdFileQueueReply(c.path);
        OktFileReply reply;
        OktSFGetFile(OktPoint{}, nullptr, c.filter, 1, &kText, nullptr, &reply);
        EXPECT_EQ(reply.good, 0) << c.path;
        EXPECT_NE(OktStdFileLastRefusal().find(c.why), std::string::npos) << OktStdFileLastRefusal();
    }
}

TEST_F(StdFileFolder, QueuedSavesTakeTheTypeMenusChoiceElseTheTablesType)
{
    OktFileReply reply;
    OktStdFileQueueReply(root_ + "/new.tif");
    OktSFPutFile(OktPoint{}, nullptr, nullptr, nullptr, &reply);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(reply.fType, kTiff);

    const uint32_t menu[2] = {OktFourCC("JPEG"), OktFourCC("BMP ")};
    OktSetFileDialogTypes(2, 1, menu);
    OktStdFileQueueReply(root_ + "/new.tif");
    OktSFPutFile(OktPoint{}, nullptr, nullptr, nullptr, &reply);
    EXPECT_EQ(reply.fType, OktFourCC("BMP "));
    // A choice past the menu takes the first type.
    OktSetFileDialogTypes(2, 5, menu);
    OktStdFileQueueReply(root_ + "/new.tif");
    OktSFPutFile(OktPoint{}, nullptr, nullptr, nullptr, &reply);
    EXPECT_EQ(reply.fType, OktFourCC("JPEG"));

    // A folder of the name cannot be saved over.
    OktStdFileQueueReply(root_ + "/alpha");
    OktSFPutFile(OktPoint{}, nullptr, nullptr, nullptr, &reply);
    EXPECT_EQ(reply.good, 0);
}

TEST_F(StdFileFolder, TheNextDialogStartsWhereTheLastEnded)
{
    OktStdFileQueueReply(root_ + "/alpha/inside.txt");
    OktFileReply reply;
    OktSFGetFile(OktPoint{}, nullptr, nullptr, -1, nullptr, nullptr, &reply);
    ASSERT_EQ(reply.good, 1);
    EXPECT_EQ(place_path(start_place()), root_ + "/alpha");
}

} // namespace
