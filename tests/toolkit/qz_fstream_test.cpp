// The buffered file stream over real temporary files, and its path helpers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_fstream.h"
#include "toolkit/stream_paths.h"

namespace {

// Opening with both bits keeps an existing file's contents, while the write bit alone empties it.
constexpr uint32_t kReadWrite = kQZStreamRead | kQZStreamWrite;

// Since 7 is odd, the first 256 values are all different, so in these short files a byte read from
// a wrong offset cannot match by chance. Byte 0 is 3, and byte 40 is 283 - 256 = 27.
std::vector<uint8_t> byte_pattern(std::size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

class FileStream : public TempFolderTest {
  protected:
    // Reads the file without going through the stream under test. Writers are closed first by
    // ending their scope, since bytes may still sit in a buffer until then.
    static std::vector<uint8_t> Contents(const std::string& path)
    {
        return read_file_bytes<std::vector<uint8_t>>(path);
    }
    // Counts every stat failure as absence, not just a missing file.
    static bool Exists(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};

// Writes in chunks of 7 and reads back in chunks of 5, for lengths around the
// buffer size, buffered and unbuffered.
TEST_F(FileStream, RoundTripAroundBufferBoundaries)
{
    for (int32_t bufferSize : {0, 16}) {
        // With a buffer of 16, the third chunk covers bytes 14 to 20 and so straddles the first
        // boundary.
        for (std::size_t total : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
            SCOPED_TRACE(testing::Message() << "buffer " << bufferSize << " total " << total);
            // All rounds reuse one file. The write-only open must empty it, or the 100 bytes of
            // the unbuffered pass would still be there when the buffered pass starts with length
            // 0.
            const std::string path = Path("round.bin");
            const std::vector<uint8_t> data = byte_pattern(total);
            {
                bool created = false;
                TQZfstream out(path.c_str(), kQZStreamWrite, bufferSize, &created);
                ASSERT_FALSE(out.Failed());
                for (std::size_t at = 0; at < total; at += 7) {
                    const std::size_t n = std::min<std::size_t>(7, total - at);
                    out.Write(data.data() + at, int32_t(n));
                    ASSERT_EQ(out.State(), 0u);
                }
                EXPECT_EQ(out.Tell(), int32_t(total));
                // The stream is still open, so the length has to include bytes not yet written
                // out.
                EXPECT_EQ(out.FileLength(), int32_t(total));
            }
            EXPECT_EQ(Contents(path), data);

            TQZfstream in(path.c_str(), kQZStreamRead, bufferSize, nullptr);
            ASSERT_FALSE(in.Failed());
            std::vector<uint8_t> back;
            uint8_t chunk[5];
            for (;;) {
                in.Read(chunk, 5);
                // Only the bytes actually delivered are kept, as a short read leaves the rest of
                // chunk stale. A total of 17 arrives as 5, 5, 5 and 2; a total of 15 needs a
                // fourth read that returns 0 to end the loop.
                back.insert(back.end(), chunk, chunk + in.LastCount());
                if (in.LastCount() < 5)
                    break;
            }
            EXPECT_TRUE(in.AtEnd());
            EXPECT_EQ(back, data);
        }
    }
}

TEST_F(FileStream, CreatesMissingFileAndReportsIt)
{
    const std::string path = Path("new.bin");
    bool created = false;
    {
        TQZfstream s(path.c_str(), kQZStreamWrite, 64, &created);
        EXPECT_TRUE(created);
        s.Write("abc", 3);
    }
    EXPECT_EQ(Contents(path), (std::vector<uint8_t>{'a', 'b', 'c'}));
    // The flag is still true from the first open, so this also shows that opening an existing file
    // resets it.
    TQZfstream again(path.c_str(), kReadWrite, 64, &created);
    EXPECT_FALSE(created);
}

TEST_F(FileStream, NoCreateBitLeavesMissingFileMissing)
{
    const std::string path = Path("absent.bin");
    // Starts as true so that the failed open has to clear it.
    bool created = true;
    TQZfstream s(path.c_str(), kQZStreamWrite | kQZStreamNoCreate, 64, &created);
    EXPECT_TRUE(s.Failed());
    EXPECT_FALSE(created);
    EXPECT_FALSE(Exists(path));
}

TEST_F(FileStream, WriteOnlyTruncatesReadWriteKeeps)
{
    const std::string path = Path("old.bin");
    ASSERT_TRUE(write_file_bytes(path, byte_pattern(40)));
    {
        TQZfstream rw(path.c_str(), kReadWrite, 16, nullptr);
        EXPECT_EQ(rw.FileLength(), 40);
    }
    EXPECT_EQ(Contents(path).size(), 40u);
    {
        TQZfstream w(path.c_str(), kQZStreamWrite, 16, nullptr);
        // Nothing has been written yet, so the truncation happens on opening.
        EXPECT_EQ(w.FileLength(), 0);
    }
    EXPECT_TRUE(Contents(path).empty());
}

TEST_F(FileStream, SeeksAcrossWindows)
{
    const std::string path = Path("seek.bin");
    const std::vector<uint8_t> data = byte_pattern(100);
    ASSERT_TRUE(write_file_bytes(path, data));
    for (int32_t bufferSize : {0, 16}) {
        SCOPED_TRACE(bufferSize);
        TQZfstream s(path.c_str(), kQZStreamRead, bufferSize, nullptr);
        uint8_t byte = 0;
        s.Seek(40, 0);
        s.Read(&byte, 1);
        EXPECT_EQ(byte, data[40]);
        // The second argument picks the origin: 0 is the start, 1 the current position and 2 the
        // end, from which the offset counts backwards. Here 100 - 3 gives 97.
        s.Seek(3, 2);
        EXPECT_EQ(s.Tell(), 97);
        s.Read(&byte, 1);
        EXPECT_EQ(byte, data[97]);
        // Reading byte 97 moved the position to 98, so this lands on 8.
        s.Seek(-90, 1);
        EXPECT_EQ(s.Tell(), 8);
        s.Read(&byte, 1);
        EXPECT_EQ(byte, data[8]);
        // Seeking exactly to the end is allowed; it is the following read that delivers nothing
        // and reports the end.
        s.Seek(0, 2);
        s.Read(&byte, 1);
        EXPECT_TRUE(s.AtEnd());
        EXPECT_EQ(s.LastCount(), 0);
    }
}

TEST_F(FileStream, OverwriteInMiddleThenReadBack)
{
    const std::string path = Path("rw.bin");
    std::vector<uint8_t> data = byte_pattern(50);
    ASSERT_TRUE(write_file_bytes(path, data));
    {
        TQZfstream s(path.c_str(), kReadWrite, 16, nullptr);
        s.Seek(14, 0);
        // Bytes 14 and 15 fall in the first 16-byte window, 16 and 17 in the second.
        s.Write("WXYZ", 4); // crosses the first window's end
        for (int i = 0; i < 4; ++i)
            data[14 + i] = uint8_t("WXYZ"[i]);
        // Reads bytes 12 to 19 through the same open stream, so the new bytes must be visible
        // before the file is closed, with their old neighbours intact on both sides.
        s.Seek(12, 0);
        uint8_t back[8];
        s.Read(back, 8);
        EXPECT_EQ(std::vector<uint8_t>(back, back + 8),
                  std::vector<uint8_t>(data.begin() + 12, data.begin() + 20));
    }
    // Compares the whole file after closing, which also catches a window written back at the wrong
    // offset.
    EXPECT_EQ(Contents(path), data);
}

TEST_F(FileStream, PutBackCrossesIntoPreviousWindow)
{
    const std::string path = Path("back.bin");
    const std::vector<uint8_t> data = byte_pattern(40);
    ASSERT_TRUE(write_file_bytes(path, data));
    TQZfstream s(path.c_str(), kQZStreamRead, 16, nullptr);
    uint8_t block[17];
    s.Read(block, 17); // the second window is loaded and one byte used
    char ch = 0;
    s.PutBack(char(data[16]));
    // After the first put-back the position is 16, the very start of the second window, so this
    // one has to step into the window before it.
    s.PutBack(char(data[15])); // back into the first window
    EXPECT_FALSE(s.Failed());
    EXPECT_EQ(s.Tell(), 15);
    s.Get(ch);
    EXPECT_EQ(uint8_t(ch), data[15]);
    s.Get(ch);
    EXPECT_EQ(uint8_t(ch), data[16]);

    TQZfstream start(path.c_str(), kQZStreamRead, 16, nullptr);
    // At position 0 there is no earlier byte to return to, so the stream fails.
    start.PutBack('x');
    EXPECT_TRUE(start.Failed());
}

TEST_F(FileStream, TextFormsOverFile)
{
    const std::string path = Path("text.txt");
    {
        TQZfstream s(path.c_str(), kQZStreamWrite, 8, nullptr);
        // The forms add no separators of their own, hence the explicit space. The number fills the
        // 8-byte buffer exactly, and endl comes out as a carriage return and a line feed.
        s.WriteInt(-1234567).WriteChar(' ').WriteDouble(2.5).ApplyOutput(endl);
        s.WriteString(TQZString31("a b"));
    }
    const std::vector<uint8_t> bytes = Contents(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "-1234567 2.5\r\n\"a b\"");
    TQZfstream in(path.c_str(), kQZStreamRead, 8, nullptr);
    int32_t i = 0;
    double d = 0;
    TQZString31 text;
    // Each read has to skip the blank or line break left before its value. The quotes keep the
    // space inside the string from ending it.
    in.ReadInt(i).ReadDouble(d).ReadString(text);
    EXPECT_EQ(i, -1234567);
    EXPECT_EQ(d, 2.5);
    EXPECT_STREQ(text.Text(), "a b");
}

TEST_F(FileStream, FileNamesAreWrittenRelativeToTheStream)
{
    const std::string path = Path("doc.txt");
    const std::string image = Path("img.tif");
    {
        TQZfstream s(path.c_str(), kQZStreamWrite, 32, nullptr);
        // The image lies in the stream's own folder, so the full path shrinks to a colon and the
        // file name.
        s.WriteQuoted(image.c_str());
    }
    const std::vector<uint8_t> bytes = Contents(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\":img.tif\"");
    TQZfstream in(path.c_str(), kQZStreamRead, 32, nullptr);
    char resolved[256];
    // Reading expands the name against the path of the stream being read, which gives the full
    // path back.
    in.ReadToken(resolved, sizeof resolved);
    EXPECT_EQ(std::string(resolved), image);
}

TEST_F(FileStream, ContextReopensAtPosition)
{
    const std::string path = Path("ctx.bin");
    const std::vector<uint8_t> data = byte_pattern(30);
    ASSERT_TRUE(write_file_bytes(path, data));
    std::unique_ptr<TQZiostreamContext> context;
    {
        TQZfstream s(path.c_str(), kQZStreamRead, 8, nullptr);
        s.Seek(21, 0);
        // The caller owns the context, and it must stay usable after the stream it describes is
        // gone.
        context.reset(s.CreateContext());
    }
    ASSERT_TRUE(context);
    auto* record = static_cast<TQZfstreamContext*>(context.get());
    EXPECT_EQ(std::string(record->Name()), path);
    EXPECT_EQ(record->Position(), 21);
    EXPECT_EQ(record->BufferSize(), 8);
    std::unique_ptr<TQZiostream> reopened(context->OpenStream());
    ASSERT_TRUE(reopened);
    char ch = 0;
    // The first byte read must be number 21, so the saved position is applied on reopening and not
    // merely recorded.
    reopened->Get(ch);
    EXPECT_EQ(uint8_t(ch), data[21]);

    const std::string moved = Path("moved.bin");
    // Selector 1 replaces the name, but only if the first argument agrees with the current one.
    context->SetValue("/nowhere", moved.c_str(), 1); // does not agree: unchanged
    EXPECT_EQ(std::string(record->Name()), path);
    context->SetValue(path.c_str(), moved.c_str(), 1);
    EXPECT_EQ(std::string(record->Name()), moved);
    const uint32_t mode = kReadWrite;
    // Selector 2 replaces the mode and expects a null first argument; the new value is passed by
    // address.
    context->SetValue(nullptr, &mode, 2);
    EXPECT_EQ(record->Mode(), kReadWrite);
    const uint32_t readOnly = kQZStreamRead;
    context->SetValue(&readOnly, &readOnly, 2); // a is not null: unchanged
    context->SetValue(nullptr, &readOnly, 9);   // unknown selector
    EXPECT_EQ(record->Mode(), kReadWrite);
    {
        std::unique_ptr<TQZiostream> fresh(context->OpenStream());
        ASSERT_TRUE(fresh); // read-write makes the missing file
        EXPECT_TRUE(Exists(moved));
    }
    // The read-write open just created this file. It has to go, so that the read-only open below
    // finds nothing and, being unable to create it, returns null.
    ASSERT_EQ(unlink(moved.c_str()), 0);
    context->SetValue(nullptr, &readOnly, 2);
    EXPECT_EQ(std::unique_ptr<TQZiostream>(context->OpenStream()), nullptr);
}

TEST_F(FileStream, WithoutFileOperationsFail)
{
    // A default-constructed stream has no file behind it, so reads and writes fail and there is
    // nothing for a context to describe.
    TQZfstream s;
    s.Write("x", 1);
    EXPECT_TRUE(s.Failed());
    char ch = 0;
    s.Read(&ch, 1);
    EXPECT_TRUE(s.Failed());
    EXPECT_EQ(s.Open(nullptr, 16, nullptr), kQZOutOfMemory);
    EXPECT_EQ(s.CreateContext(), nullptr);
}

TEST_F(FileStream, ReadOnlyStreamRefusesWrites)
{
    const std::string path = Path("ro.bin");
    ASSERT_TRUE(write_file_bytes(path, byte_pattern(4)));
    TQZfstream s(path.c_str(), kQZStreamRead, 16, nullptr);
    // Two bytes would fit in the buffer, yet the refusal must come at the write itself and not
    // wait for a flush.
    s.Write("zz", 2);
    EXPECT_TRUE(s.Failed());
}

// ---- path helpers ----

TEST(StreamPaths, RelativeFormsOfTheDocumentedExamples)
{
    // One leading colon stands for the base document's folder, and each further colon goes up one
    // level. From C:/A/B, the folder X beside B is therefore reached with two. A path on another
    // drive shares no root and stays as it is.
    const struct {
        const char* path;
        const char* relative;
    } cases[] = {
        {"C:/A/B/img.tif", ":img.tif"},
        {"C:/A/X/img.tif", "::X:img.tif"},
        {"D:/A/img.tif", "D:/A/img.tif"},
    };
    for (const auto& c : cases) {
        char out[64];
        ASSERT_TRUE(make_relative_path(c.path, out, sizeof out, "C:/A/B/doc")) << c.path;
        EXPECT_STREQ(out, c.relative);
    }
}

TEST(StreamPaths, ResolveUndoesRelative)
{
    const char* base = "/home/u/docs/doc.lum";
    // The paths lie in the base folder, beside it, outside its tree and below it. Only the round
    // trip is checked, not the relative form.
    for (const char* path : {"/home/u/docs/a.tif", "/home/u/pics/b.tif", "/etc/c", "/home/u/docs/sub/d"}) {
        char relative[128];
        char back[128];
        ASSERT_TRUE(make_relative_path(path, relative, sizeof relative, base)) << path;
        ASSERT_TRUE(resolve_relative_path(relative, back, sizeof back, base)) << path;
        EXPECT_STREQ(back, path) << relative;
    }
    const struct {
        const char* relative;
        const char* path;
    } cases[] = {
        {"plain/name", "plain/name"}, {":::::::x", "/x"}, // going up stops at the root
    };
    for (const auto& c : cases) {
        char out[64];
        ASSERT_TRUE(resolve_relative_path(c.relative, out, sizeof out, base)) << c.relative;
        EXPECT_STREQ(out, c.path);
    }
}

TEST(StreamPaths, TooSmallOutputFailsEmpty)
{
    // Neither result fits: the relative form has 14 characters and the resolved one 18. The output
    // must be emptied, so no cut-off path can be mistaken for a real one.
    char out[6];
    EXPECT_FALSE(make_relative_path("/a/b/long-name.tif", out, sizeof out, "/a/b/doc"));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(resolve_relative_path(":long-name.tif", out, sizeof out, "/a/b/doc"));
    EXPECT_STREQ(out, "");
}

TEST(StreamPaths, CStringHelpers)
{
    EXPECT_EQ(cstr_length("abc"), 3u);
    EXPECT_EQ(cstr_length(nullptr), 0u);
    EXPECT_EQ(cstr_compare("abc", "abd"), 'c' - 'd');
    // Unlike strcmp, this gives 0 when the first string is a prefix of the second.
    EXPECT_EQ(cstr_compare("ab", "abcdef"), 0);
    char copy[3];
    // The size includes the terminator, so 3 leaves room for two characters.
    cstr_copy_b(copy, "hello", sizeof copy);
    EXPECT_STREQ(copy, "he");
    uint8_t counted[256];
    // The limit counts characters without the length byte: counted[0] holds 4 and the text fills
    // positions 1 to 4.
    cstr_to_pstr255("abcdef", counted, 4);
    EXPECT_EQ(counted[0], 4);
    EXPECT_EQ(counted[4], 'd');
    char text[8];
    // Here too the limit counts characters only, and the terminator is added after them.
    pstr_to_cstr255(counted, text, 2);
    EXPECT_STREQ(text, "ab");
    EXPECT_TRUE(ascii_equal_nocase('a', 'A'));
    EXPECT_TRUE(ascii_equal_nocase('Q', 'q'));
    // These two differ by 0x20, just as the two cases of a letter do, so ignoring that bit alone
    // would wrongly match them.
    EXPECT_FALSE(ascii_equal_nocase('[', '{')); // '[' is not a letter
    EXPECT_FALSE(ascii_equal_nocase('a', 'b'));
}

} // namespace
