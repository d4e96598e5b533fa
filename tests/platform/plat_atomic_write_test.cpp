// Replacing a file while handing its written part to the disk early: the
// committed file holds every byte in order, and early hand-overs of any
// extent, repeated or beyond what was written, change nothing.
#include "platform/plat_atomic_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PlatAtomicWriter, WritebackStartedAlongTheWayKeepsEveryByte)
{
    TempFolder folder;
    const std::string path = folder.path() + "/doc.bin";
    {
        std::ofstream old(path, std::ios::binary);
        old << "old content";
    }
    std::string expected;
    PlatAtomicWriter writer;
    ASSERT_EQ(writer.open(path), 0);
    writer.start_writeback(0); // nothing written yet
    for (int piece = 0; piece < 40; ++piece) {
        const std::string bytes(size_t(1000 + 37 * piece), char('a' + piece % 26));
        ASSERT_EQ(writer.write(bytes.data(), bytes.size()), 0);
        expected += bytes;
        if (piece % 3 == 0)
            writer.start_writeback(expected.size());
        if (piece % 7 == 0)
            writer.start_writeback(expected.size() / 2); // already handed over: nothing to do
    }
    writer.start_writeback(expected.size() + 4096); // past the end
    EXPECT_EQ(file_text(path), "old content");      // the target stays until the commit
    ASSERT_EQ(writer.commit(), 0);
    writer.start_writeback(expected.size() * 2); // after the commit: no file left to hand over
    EXPECT_EQ(file_text(path), expected);
}

// Replaced again, the file is whole and alone in its folder.
TEST(PlatAtomicWriter, AReplacementIsWholeAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    const std::string path = folder.path() + "/record.xml";
    ASSERT_EQ(plat_atomic_write(path, "first", 5), 0);
    ASSERT_EQ(plat_atomic_write(path, "second one", 10), 0);
    EXPECT_EQ(file_text(path), "second one");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"record.xml"});
}

} // namespace
