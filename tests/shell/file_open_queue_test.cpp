/*
 * Checks the queue that takes files to open and passes them one by one to an installed opener. The
 * first fixture installs an opener that writes down names and, during its first call, queues
 * further ones, so the tests can see how a running drain treats files that arrive meanwhile. The
 * lists it fills are globals because the opener is a plain function. The second fixture installs
 * no opener but its own type table, and reads from the alert log what became of a file.
 */
#include "shell/file_open_queue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

namespace {

std::vector<std::string> g_opened;
// Names the recording opener queues while it opens the first file.
std::vector<std::string> g_queue_while_opening;
// One result for each name the opener queues, in the order of g_queue_while_opening, so index i
// here answers for name i there.
std::vector<bool> g_queued_results;

std::string name_of(const FileOpenEntry& entry)
{
    return std::string(reinterpret_cast<const char*>(entry.name + 1), entry.name[0]);
}

// Only the first call queues anything: the name is pushed before the size is tested, so the size
// is 1 just then. Without that limit every opened file would queue the whole list again and the
// drain would not end.
void recording_opener(const FileOpenEntry& entry, bool print, uint8_t* pending)
{
    g_opened.push_back(name_of(entry));
    if (g_opened.size() != 1)
        return;
    for (const std::string& name : g_queue_while_opening)
        g_queued_results.push_back(
            queue_open_file(Counted(name), entry.volume, entry.folder_id, print, pending));
}

class FileOpenQueueTest : public testing::Test {
  protected:
    void SetUp() override
    {
        g_opened.clear();
        g_queue_while_opening.clear();
        g_queued_results.clear();
        set_file_opener(recording_opener);
    }
    void TearDown() override { set_file_opener(nullptr); }

    bool Queue(const std::string& name)
    {
        uint8_t pending = 1;
        return queue_open_file(Counted(name), 0, 0, false, &pending);
    }
};

TEST_F(FileOpenQueueTest, FilesQueuedWhileOneOpensAreOpenedInTheSameRun)
{
    g_queue_while_opening = {"b", "c"};
    EXPECT_TRUE(Queue("a"));
    EXPECT_EQ(g_opened, (std::vector<std::string>{"a", "b", "c"}));
    // Equal indices mean an empty ring: the nested files were drained before the outer call
    // returned.
    EXPECT_EQ(file_open_queue.read_index, file_open_queue.write_index);
    EXPECT_TRUE(Queue("d")); // idle again: opened at once
    EXPECT_EQ(g_opened.back(), "d");
}

TEST_F(FileOpenQueueTest, MoreThanTheRingHoldsIsRefusedNotOverwritten)
{
    for (int i = 0; i < 300; ++i)
        g_queue_while_opening.push_back("f" + std::to_string(i));
    EXPECT_TRUE(Queue("first"));
    // The first file's slot stays taken while it opens: 255 more fit.
    ASSERT_EQ(g_queued_results.size(), 300u);
    // Names f0 to f254 are taken and f255 to f299 refused, which with the file being opened makes
    // the 256 opened names checked below.
    for (size_t i = 0; i < 300; ++i)
        EXPECT_EQ(g_queued_results[i], i < 255) << i;
    ASSERT_EQ(g_opened.size(), 256u);
    // Entry 0 is "first", so the names are one behind the index: entry 255 is f254. A refused name
    // written over a waiting one would break this order.
    for (size_t i = 1; i < g_opened.size(); ++i)
        EXPECT_EQ(g_opened[i], "f" + std::to_string(i - 1));
}

TEST_F(FileOpenQueueTest, EmptyNamesAndOverlongPathsAreRefused)
{
    uint8_t pending = 0;
    const uint8_t empty[1] = {0};
    EXPECT_FALSE(queue_open_file(empty, 0, 0, false, &pending));
    const std::string long_path = "/tmp/" + std::string(256, 'x');
    EXPECT_FALSE(queue_open_path(long_path.c_str(), false, &pending));
    EXPECT_TRUE(g_opened.empty());
}

// The command line's file that cannot be opened is named in message 347
// (the name cut to what a message holds); an empty one says nothing.
TEST_F(FileOpenQueueTest, APathOfNoFileIsRefusedWithItsName)
{
    TempFolder folder;
    const std::string long_name(300, 'x');
    struct Case {
        std::string path;
        std::string named; // empty: no message
    };
    // The 300-character name is expected cut to 255, as much as a Pascal string's one length byte
    // can count. The folder case names the last part of its path.
    const Case kCases[] = {
        {folder / "missing.rif", "missing.rif"},
        {folder.path(), folder.path().substr(folder.path().rfind('/') + 1)}, // a folder
        {folder / long_name, std::string(255, 'x')},
        {"", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        clear_alert_log();
        uint8_t pending = 0;
        EXPECT_FALSE(queue_open_path(c.path.c_str(), false, &pending));
        if (c.named.empty()) {
            EXPECT_TRUE(alert_log().empty());
            continue;
        }
        ASSERT_EQ(alert_log().size(), 1u);
        EXPECT_EQ(alert_log()[0].index, 347);
        EXPECT_EQ(alert_log()[0].params[0], c.named);
    }
    EXPECT_TRUE(g_opened.empty());
    clear_alert_log();
}

// Opening by type, with a two-entry type table: a paper library and a TIFF.
const OktFileTypeEntry kTable[] = {
    {OktFourCC("QWPP"), "PAP", "", "Paper Library", {}},
    {OktFourCC("TIFF"), "TIF", "", "TIFF Image", {}},
    {0, "", "", "", {}},
};

struct ByTypeCase {
    const char* name;
    const char* file;
    bool print;
    bool alert_44;
};

class OpenFileByType : public DefaultFolderTest, public testing::WithParamInterface<ByTypeCase> {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        // The type table is global, so the one in force is kept here and put back in TearDown.
        previous_ = OktGetFileTypeTable();
        OktSetFileTypeTable(kTable, nullptr);
        ASSERT_TRUE(write_file_bytes(folder_ / GetParam().file, "x"));
        clear_alert_log();
    }
    void TearDown() override
    {
        OktSetFileTypeTable(previous_, nullptr);
        clear_alert_log();
    }
    const OktFileTypeEntry* previous_ = nullptr;
};

TEST_P(OpenFileByType, LibraryFilesAreNotOpenedAndCannotBePrinted)
{
    const ByTypeCase& c = GetParam();
    uint8_t pending = 1;
    // The result only tells that the path was accepted, so it is true in all three cases; whether
    // the file could be used shows in the alert log.
    ASSERT_TRUE(queue_open_path((folder_ / c.file).c_str(), c.print, &pending));
    const std::vector<AlertLogEntry>& log = alert_log();
    if (c.alert_44) {
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].index, 44);
    } else if (c.print) {
        // An image goes to its reader, which tells why these bytes are no
        // picture: never the library's alert.
        for (const AlertLogEntry& entry : log)
            EXPECT_NE(entry.index, 44);
    } else {
        EXPECT_TRUE(log.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Types, OpenFileByType,
                         testing::Values(ByTypeCase{"paper_library", "Papers.pap", false, false},
                                         ByTypeCase{"paper_library_printed", "Papers.pap", true, true},
                                         ByTypeCase{"image_printed", "Image.tif", true, false}),
                         [](const testing::TestParamInfo<ByTypeCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
