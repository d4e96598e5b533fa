/*
 * Opens, creates, reads and resizes text files, then loads whole files and walks their lines. The
 * line walk takes no handle: load_text_file leaves the text in state shared with text_lines_next,
 * text_lines_rewind and text_lines_free, so a load has to come before the walk. The tests reach
 * the disk directly through paths under folder_, while the tested calls get the same place as
 * volume_ and dir_. Dialog answers are queued ahead of the load that takes them.
 */
#include "toolkit/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_memory.h"
#include "platform/okt_stdfile.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"
#include "toolkit/file_types.h"

namespace {

class TextFiles : public DefaultFolderTest {
  protected:
    // Loaded text and queued dialog replies belong to no object of the test, so they would carry
    // over into the next one.
    void TearDown() override
    {
        text_lines_free();
        OktStdFileClearQueue();
    }
    bool exists(const std::string& name)
    {
        struct stat st;
        return stat((folder_ / name).c_str(), &st) == 0;
    }
    void write_file(const std::string& name, const std::string& content)
    {
        // A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
        ASSERT_TRUE(write_file_bytes(folder_ / name, content));
    }
    // Loads `name` from the default folder, without the dialog.
    int16_t load(const std::string& name)
    {
        Counted counted(name);
        // load_text_file gets pointers to copies, so the fixture's own values stay intact for the
        // comparison after a failure.
        int16_t volume = volume_;
        int32_t dir = dir_;
        const int16_t result = load_text_file(counted.bytes, &volume, &dir, nullptr);
        if (result != kTextLoaded) {
            EXPECT_EQ(volume, volume_) << name << ": nothing is written back";
        }
        return result;
    }
    // Reads from the current line to the end, so a second call gives nothing until a rewind. The
    // limit of 20 stops a walk that never reports its end; lines over 63 characters would arrive
    // cut.
    std::vector<std::string> all_lines()
    {
        std::vector<std::string> lines;
        char line[64];
        while (text_lines_next(line, sizeof line) == 0 && lines.size() < 20)
            lines.emplace_back(line);
        return lines;
    }
};

TEST_F(TextFiles, OpenForReadingNeverCreates)
{
    EXPECT_EQ(open_text_file(Counted("missing.txt"), volume_, dir_, kOktPermRead), nullptr);
    EXPECT_FALSE(exists("missing.txt"));
}

TEST_F(TextFiles, WriteReadLengthAndClose)
{
    TextFile* f = open_text_file(Counted("new.txt"), volume_, dir_, kOktPermReadWrite);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(exists("new.txt"));
    EXPECT_EQ(f->Write("hello world", 11), kOktNoErr);
    int32_t length = 0;
    EXPECT_EQ(f->GetLength(&length), kOktNoErr);
    EXPECT_EQ(length, 11);
    // "world" starts at offset 6, and 6 + 5 is the full length of 11, so the one-byte read that
    // follows has nothing left.
    f->SetPosition(6);
    char buffer[16] = {};
    EXPECT_EQ(f->Read(buffer, 5), kOktNoErr);
    EXPECT_EQ(std::string(buffer), "world");
    EXPECT_EQ(f->Read(buffer, 1), kOktEndOfFile); // the position advanced to the end
    EXPECT_EQ(f->SetLength(5), kOktNoErr);
    EXPECT_EQ(f->GetLength(&length), kOktNoErr);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(f->Close(), kOktNoErr);

    OktFileSpec spec;
    spec.volume = volume_;
    spec.parID = dir_;
    // Copies the length byte and the seven characters of the name, 8 bytes in all.
    std::memcpy(spec.name, Counted("new.txt").bytes, 8);
    f = open_text_file_spec(&spec, kOktPermRead);
    ASSERT_NE(f, nullptr);
    std::memset(buffer, 0, sizeof buffer);
    // Asking for 16 bytes of a 5-byte file reports the end of the file, yet the 5 bytes are still
    // delivered.
    EXPECT_EQ(f->Read(buffer, 16), kOktEndOfFile);
    EXPECT_EQ(std::string(buffer), "hello");
    EXPECT_EQ(f->Write("x", 1), kOktPermission);
    EXPECT_EQ(f->Close(), kOktNoErr);
}

TEST_F(TextFiles, BusyFileGivesNull)
{
    TextFile* f = open_text_file(Counted("busy.txt"), volume_, dir_, kOktPermWrite);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(open_text_file(Counted("busy.txt"), volume_, dir_, kOktPermWrite), nullptr);
    EXPECT_EQ(f->Close(), kOktNoErr);
}

TEST_F(TextFiles, CreateByNameReplacesAnExistingFile)
{
    write_file("old.dat", "old content");
    EXPECT_EQ(create_file_by_name(Counted("old.dat"), volume_, dir_, 0x54455854, kOktCreatorProgram),
              kOktNoErr);
    EXPECT_EQ(file_length_by_name(Counted("old.dat"), volume_, dir_), 0);
    // A missing file also has length 0, so the result cannot tell it from an empty one.
    EXPECT_EQ(file_length_by_name(Counted("none.dat"), volume_, dir_), 0);
    write_file("five", "12345");
    EXPECT_EQ(file_length_by_name(Counted("five"), volume_, dir_), 5);
}

TEST_F(TextFiles, LinesSkipEmptyLinesAndKeepTheLastOne)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"a\r\r\nb", {"a", "b"}},
        {"one\ntwo\n", {"one", "two"}},
        {"x\r\n\r\ny\n\nlast", {"x", "y", "last"}},
    };
    for (const Case& c : cases) {
        write_file("lines.txt", c.bytes);
        ASSERT_EQ(load("lines.txt"), kTextLoaded);
        EXPECT_EQ(all_lines(), c.want);
        char line[8];
        // After the last line the walk keeps answering 1 until it is rewound; no new load is
        // needed to read the lines again.
        EXPECT_EQ(text_lines_next(line, sizeof line), 1);
        text_lines_rewind();
        EXPECT_EQ(all_lines(), c.want);
    }
}

TEST_F(TextFiles, LongLinesAreCutToTheDestination)
{
    write_file("long.txt", "abcdefghij\rk");
    ASSERT_EQ(load("long.txt"), kTextLoaded);
    // Five bytes hold four characters and the terminator. The rest of the cut line, "efghij", is
    // skipped, so the next call starts at "k".
    char line[5];
    ASSERT_EQ(text_lines_next(line, sizeof line), 0);
    EXPECT_STREQ(line, "abcd");
    ASSERT_EQ(text_lines_next(line, sizeof line), 0);
    EXPECT_STREQ(line, "k");
}

TEST_F(TextFiles, LoadFailures)
{
    EXPECT_EQ(load("absent.txt"), kTextCannotOpen);
    char line[8];
    EXPECT_EQ(text_lines_next(line, sizeof line), 1);

    // Too little memory and no cache to give any back.
    write_file("big.txt", std::string(1000, 'x'));
    Counted big("big.txt");
    // The limit is set relative to the bytes in use now. A margin of 200000 is still refused for a
    // 1000-byte file, so the load needs far more room than the text itself.
    OktSetMemoryBudget(OktLiveBytes() + 200000);
    EXPECT_EQ(load("big.txt"), kTextNoMemory);
    OktSetMemoryBudget(0);

    // The dialog is cancelled: nothing is written back.
    OktStdFileClearQueue();
    // With no reply queued, the dialog counts as cancelled.
    int16_t volume = volume_;
    int32_t dir = dir_;
    Counted prompt("Open colours");
    EXPECT_EQ(load_text_file(big.bytes, &volume, &dir, prompt), kTextCancelled);
    EXPECT_EQ(volume, volume_);
}

TEST_F(TextFiles, LoadThroughTheDialogReturnsTheChoice)
{
    OktSetFileTypeTable(g_fileTypeTable, nullptr);
    ASSERT_EQ(mkdir((folder_ / "sets").c_str(), 0777), 0);
    write_file("sets/warm.pcs", "red\rorange\r");
    OktStdFileQueueReply(folder_ / "sets/warm.pcs");
    // All three start at zero, so the values checked below can only come from the load.
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t dir = 0;
    ASSERT_EQ(load_text_file(name, &volume, &dir, Counted("Open colours")), kTextLoaded);
    // name[0] holds the length and the characters start at name + 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "warm.pcs");
    char path[PATH_MAX];
    ASSERT_EQ(OktGetFullPath(volume, dir, nullptr, path, sizeof path), kOktNoErr);
    EXPECT_EQ(std::string(path), folder_ / "sets");
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"red", "orange"}));
}

} // namespace
