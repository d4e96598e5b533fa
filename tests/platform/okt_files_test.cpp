/*
 * Runs the file layer against a real folder on disk, which the fixture makes the default folder,
 * and checks the results both through the layer and directly with stat. Files are addressed by
 * volume, folder number and counted name, where zero for volume and folder selects the default
 * folder. Open files are reached through reference numbers shared by the plain calls and the
 * parameter-block calls, so each test closes what it opens. The file type table and option bits
 * are global, and the tests that change them put the old values back.
 */
#include "platform/okt_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_resources.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

namespace {

// Takes the length from the first byte, so the text needs no terminator.
std::string as_text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// A fresh folder made the default folder for the test; the old default comes back after.
class OktFiles : public DefaultFolderTest {
  protected:
    // A failed assertion here ends only this helper, not the calling test, though the test is
    // still marked as failed. Folders in the name must already exist.
    void write_file(const std::string& name, const std::string& content)
    {
        ASSERT_TRUE(write_file_bytes(folder_ / name, content));
    }
};

TEST_F(OktFiles, DefaultFolderIsTheRegisteredFolder)
{
    EXPECT_LT(volume_, 0);
    EXPECT_GE(dir_, kOktRootFolderID);
    char path[PATH_MAX];
    ASSERT_EQ(OktGetFullPath(volume_, dir_, nullptr, path, sizeof path), kOktNoErr);
    EXPECT_EQ(std::string(path), root_);
    ASSERT_EQ(OktGetFullPath(0, 0, Counted("x.txt"), path, sizeof path), kOktNoErr);
    EXPECT_EQ(std::string(path), root_ + "/x.txt");
    // Too small a buffer is refused, not overrun.
    EXPECT_EQ(OktGetFullPath(volume_, dir_, nullptr, path, root_.size()), kOktBadName);
    // The path needs one byte more than its length for the terminator: a buffer of root_.size()
    // bytes is refused, and one byte more is just enough.
    EXPECT_EQ(OktGetFullPath(volume_, dir_, nullptr, path, root_.size() + 1), kOktNoErr);
}

TEST_F(OktFiles, CreateWriteReadAndEndOfFile)
{
    ASSERT_EQ(OktHCreate(volume_, dir_, Counted("a.txt"), kOktCreatorProgram, OktFourCC("TEXT")), kOktNoErr);
    // Creating never replaces a file that is already there.
    EXPECT_EQ(OktHCreate(volume_, dir_, Counted("a.txt"), kOktCreatorProgram, OktFourCC("TEXT")),
              kOktDuplicateName);
    int16_t ref = 0;
    ASSERT_EQ(OktHOpen(volume_, dir_, Counted("a.txt"), kOktPermReadWrite, &ref), kOktNoErr);
    // The count works both ways: it goes in as the bytes wanted and comes back as the bytes
    // transferred.
    int32_t count = 5;
    ASSERT_EQ(OktFSWrite(ref, &count, "hello"), kOktNoErr);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(OktSetFPos(ref, kOktFromStart, 1), kOktNoErr);
    char buffer[16] = {};
    count = 10;
    // Reading from position 1 of the 5 bytes leaves 4, so asking for 10 delivers "ello" and sets
    // the count to 4. End of file here means a short read, and the bytes delivered are still
    // valid.
    EXPECT_EQ(OktFSRead(ref, &count, buffer), kOktEndOfFile);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::string(buffer, 4), "ello");
    // At the end a further read delivers nothing.
    count = 1;
    EXPECT_EQ(OktFSRead(ref, &count, buffer), kOktEndOfFile);
    EXPECT_EQ(count, 0);
    // The two bad positions are told apart: 9 lies beyond the length of 5, while -1 lies before
    // the start.
    EXPECT_EQ(OktSetFPos(ref, kOktFromStart, 9), kOktEndOfFile);
    EXPECT_EQ(OktSetFPos(ref, kOktFromStart, -1), kOktPositionError);

    OktParamBlock pb;
    pb.refNum = ref;
    ASSERT_EQ(OktPBGetEOFSync(&pb), kOktNoErr);
    EXPECT_EQ(pb.misc, 5);
    // The same field that returned the length now sets it, so the file is cut from 5 bytes to 2,
    // as stat confirms after the close.
    pb.misc = 2;
    ASSERT_EQ(OktPBSetEOFSync(&pb), kOktNoErr);
    ASSERT_EQ(OktPBCloseSync(&pb), kOktNoErr);
    // The parameter block closed the same reference, so the plain call must find it no longer in
    // use.
    EXPECT_EQ(OktFSClose(ref), kOktBadReference);

    struct stat st;
    ASSERT_EQ(stat((root_ + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2);
    EXPECT_EQ(OktHDelete(volume_, dir_, Counted("a.txt")), kOktNoErr);
    EXPECT_EQ(OktHDelete(volume_, dir_, Counted("a.txt")), kOktFileNotFound);
}

TEST_F(OktFiles, PositionedBlockTransfersLeaveTheNewPosition)
{
    write_file("lines", "one\rtwo\rthree");
    int16_t ref = 0;
    ASSERT_EQ(OktHOpen(0, 0, Counted("lines"), kOktPermRead, &ref), kOktNoErr);
    char buffer[32] = {};
    OktParamBlock pb;
    pb.refNum = ref;
    pb.buffer = buffer;
    pb.reqCount = 32;
    // The mode word carries the line-end character in its high byte. The read stops after that
    // character even though 32 bytes were asked for.
    pb.posMode = kOktFromStart | kOktNewLineMode | ('\r' << 8);
    pb.posOffset = 4;
    EXPECT_EQ(OktPBReadSync(&pb), kOktNoErr);
    EXPECT_EQ(pb.actCount, 4); // "two\r"
    EXPECT_EQ(std::string(buffer, 4), "two\r");
    // "one\r" fills bytes 0 to 3 and "two\r" bytes 4 to 7, so the next line starts at 8. The block
    // can be used again from there without setting the offset.
    EXPECT_EQ(pb.posOffset, 8);
    pb.posMode = kOktFromStart;
    // Without the line mode the read runs on to the end: "three" gives 5 bytes, the offset becomes
    // 13, and the short transfer is reported as end of file.
    EXPECT_EQ(OktPBReadSync(&pb), kOktEndOfFile);
    EXPECT_EQ(pb.actCount, 5);
    EXPECT_EQ(pb.posOffset, 13);
    // A read-only reference refuses writes.
    pb.posOffset = 0;
    pb.reqCount = 1;
    EXPECT_EQ(OktPBWriteSync(&pb), kOktPermission);
    EXPECT_EQ(OktFSClose(ref), kOktNoErr);
}

TEST_F(OktFiles, OpenErrors)
{
    int16_t ref = 0;
    EXPECT_EQ(OktHOpen(0, 0, Counted("missing"), kOktPermRead, &ref), kOktFileNotFound);
    write_file("w", "x");
    int16_t first = 0;
    ASSERT_EQ(OktHOpen(0, 0, Counted("w"), kOktPermWrite, &first), kOktNoErr);
    // A file may have one writer at a time. A reader is still let in beside it, with a reference
    // of its own.
    EXPECT_EQ(OktHOpen(0, 0, Counted("w"), kOktPermReadWrite, &ref), kOktAlreadyOpenForWriting);
    ASSERT_EQ(OktHOpen(0, 0, Counted("w"), kOktPermRead, &ref), kOktNoErr);
    EXPECT_NE(ref, first);
    EXPECT_EQ(OktFSClose(ref), kOktNoErr);
    EXPECT_EQ(OktFSClose(first), kOktNoErr);
    ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0777), 0);
    // A folder cannot be opened as a file and is reported as if no such file existed.
    EXPECT_EQ(OktHOpen(0, 0, Counted("sub"), kOktPermRead, &ref), kOktFileNotFound);
    // An unknown volume and an unknown folder number give different errors, so a caller can tell
    // which part of the address was wrong.
    EXPECT_EQ(OktHOpen(-1000, 0, Counted("w"), kOktPermRead, &ref), kOktNoVolume);
    EXPECT_EQ(OktHOpen(volume_, 999999, Counted("w"), kOktPermRead, &ref), kOktFolderNotFound);
}

TEST_F(OktFiles, BadNamesAreRefused)
{
    // The explicit length 3 keeps the zero byte inside the name; without it the string would end
    // after "a". A slash is refused because a name must not reach into another folder.
    const std::string names[] = {"", ".", "..", "a/b", std::string("a\0b", 3), "bad\x81"};
    for (const std::string& name : names) {
        int16_t ref = 0;
        EXPECT_EQ(OktHCreate(0, 0, Counted(name), 0, 0), kOktBadName) << name;
        EXPECT_EQ(OktHOpen(0, 0, Counted(name), kOktPermRead, &ref), kOktBadName) << name;
        EXPECT_EQ(OktHDelete(0, 0, Counted(name)), kOktBadName) << name;
    }
}

TEST_F(OktFiles, SystemSetNamesBecomeUtf8OnDisk)
{
    // 0xE9 is e-acute in the system set.
    ASSERT_EQ(OktHCreate(0, 0, Counted("caf\xE9"), 0, 0), kOktNoErr);
    struct stat st;
    // The single byte 0xE9 becomes the two UTF-8 bytes 0xC3 0xA9. The check goes through stat, so
    // it sees the name as it is stored on disk.
    EXPECT_EQ(stat((root_ + "/caf\xC3\xA9").c_str(), &st), 0);
}

TEST_F(OktFiles, CatalogueByIndexIsSortedByName)
{
    write_file("b.txt", "bb");
    write_file("a.tif", "a");
    write_file("C", "");
    ASSERT_EQ(mkdir((root_ + "/dir").c_str(), 0777), 0);
    struct Want {
        const char* name;
        uint8_t attributes;
        int32_t length;
    };
    // Order follows byte values, not the alphabet: "C" (0x43) comes before "a.tif" (0x61). The
    // files are created in another order, so this cannot succeed by chance of creation.
    const Want want[] = {{"C", 0, 0}, {"a.tif", 0, 1}, {"b.txt", 0, 2}, {"dir", kOktAttrFolder, 0}};
    uint8_t name[256];
    // Indexes start at 1.
    int16_t index = 1;
    for (const Want& w : want) {
        OktCatInfo info;
        // For a lookup by index the name buffer is an output and receives the entry's name.
        info.name = name;
        info.volume = volume_;
        info.dirID = dir_;
        info.index = index++;
        ASSERT_EQ(OktPBGetCatInfoSync(&info), kOktNoErr) << w.name;
        EXPECT_EQ(as_text(name), w.name);
        EXPECT_EQ(info.attributes, w.attributes) << w.name;
        EXPECT_EQ(info.dataLength, w.length) << w.name;
        EXPECT_EQ(info.dirID, dir_);
        if (w.attributes & kOktAttrFolder) {
            char path[PATH_MAX];
            // The item number of a folder can be used as a folder number in other calls, which is
            // how a caller descends into it.
            ASSERT_EQ(OktGetFullPath(volume_, info.itemID, nullptr, path, sizeof path), kOktNoErr);
            EXPECT_EQ(std::string(path), root_ + "/dir");
        }
    }
    OktCatInfo past;
    past.name = name;
    past.volume = volume_;
    past.dirID = dir_;
    // The folder has four entries, so 5 is the first index past the end. Not found is the signal
    // that ends a walk through the catalogue.
    past.index = 5;
    EXPECT_EQ(OktPBGetCatInfoSync(&past), kOktFileNotFound);
}

TEST_F(OktFiles, CatalogueTypesComeFromTheRegisteredTable)
{
    static OktFileTypeEntry table[] = {
        {OktFourCC("TIFF"), "TIF", "TIFF", "", {}},
        {0, "???", "", "", {}},
    };
    // The table is shared by the whole program, so the registered one is kept and put back at the
    // end.
    const OktFileTypeEntry* previous = OktGetFileTypeTable();
    OktSetFileTypeTable(table, nullptr);
    write_file("a.tif", "a");
    write_file("b.doc", "b");
    OktCatInfo info;
    Counted tif("a.tif");
    // Here the name is an input: the entry is looked up by name in the default folder.
    info.name = tif.bytes;
    ASSERT_EQ(OktPBGetCatInfoSync(&info), kOktNoErr);
    EXPECT_EQ(info.fileType, OktFourCC("TIFF"));
    EXPECT_EQ(info.creator, kOktCreatorProgram);
    Counted doc("b.doc");
    info.name = doc.bytes;
    ASSERT_EQ(OktPBGetCatInfoSync(&info), kOktNoErr);
    // "doc" has no row in the table, so both type and creator come back as unknown and not as an
    // error.
    EXPECT_EQ(info.fileType, kOktUnknownType);
    EXPECT_EQ(info.creator, kOktUnknownType);
    OktSetFileTypeTable(previous, nullptr);
}

TEST_F(OktFiles, PathsSetTheDefaultFolderAndReplyNamesAWorkingDirectory)
{
    ASSERT_EQ(mkdir((root_ + "/sub").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((root_ + "/sub/deeper").c_str(), 0777), 0);
    // Relative to the default folder, with the recorded backslash form.
    ASSERT_EQ(OktHSetVol(Counted("sub\\deeper"), 0, 0), kOktNoErr);
    int16_t volume = 0;
    int32_t dir = 0;
    // The default folder comes back as a volume and folder number, not as the path that was set,
    // so it is turned into a path again for the comparison.
    ASSERT_EQ(OktHGetVol(nullptr, &volume, &dir), kOktNoErr);
    char path[PATH_MAX];
    ASSERT_EQ(OktGetFullPath(volume, dir, nullptr, path, sizeof path), kOktNoErr);
    EXPECT_EQ(std::string(path), root_ + "/sub/deeper");
    EXPECT_EQ(OktHSetVol(Counted(root_ + "/nowhere"), 0, 0), kOktFolderNotFound);

    write_file("sub/pic.tif", "x");
    OktFileReply reply;
    // The path is split in two: the reply keeps only the last name, and its volume number stands
    // for the folder that holds the file.
    ASSERT_EQ(OktPathToFileReply((root_ + "/sub/pic.tif").c_str(), &reply), kOktNoErr);
    EXPECT_EQ(reply.good, 1);
    EXPECT_EQ(as_text(reply.fName), "pic.tif");
    EXPECT_LE(reply.vRefNum, kOktFirstWDNumber + 100);
    int16_t wdVolume = 0;
    int32_t wdDir = 0, proc = -1;
    // Turns the working directory number back into the real volume and folder. The -1 in proc
    // shows that the call writes that field too.
    ASSERT_EQ(OktGetWDInfo(reply.vRefNum, &wdVolume, &wdDir, &proc), kOktNoErr);
    ASSERT_EQ(OktGetFullPath(wdVolume, wdDir, nullptr, path, sizeof path), kOktNoErr);
    EXPECT_EQ(std::string(path), root_ + "/sub");
    EXPECT_EQ(proc, 0);
    // The working directory also serves as a volume argument.
    int16_t ref = 0;
    // The folder argument is zero because the working directory number already selects both volume
    // and folder.
    ASSERT_EQ(OktHOpen(reply.vRefNum, 0, reply.fName, kOktPermRead, &ref), kOktNoErr);
    EXPECT_EQ(OktFSClose(ref), kOktNoErr);

    OktFileReply none;
    // A folder is not a file, so the reply must be marked as not good.
    EXPECT_NE(OktPathToFileReply((root_ + "/sub").c_str(), &none), kOktNoErr);
    EXPECT_EQ(none.good, 0);
}

TEST(OktFileTypeFromName, ExtensionRule)
{
    static const OktFileTypeEntry table[] = {
        {OktFourCC("TIFF"), "TIF", "TIFF", "", {}},
        {OktFourCC("JPEG"), "JPG", "JPEG", "", {}},
        {OktFourCC("ONE "), "B", "", "", {}},
        {OktFourCC("FIVE"), "ABCDE", "", "", {}},
        {0, "???", "", "", {}},
    };
    struct Case {
        const char* name;
        uint32_t want;
    };
    // The extension is what follows the last dot, compared without regard to case, and something
    // must stand before that dot: "a.b" matches but ".b" does not. "a.tif." has an empty
    // extension, which must not match the empty second column of the "B" row.
    const Case cases[] = {
        {"picture.tif", OktFourCC("TIFF")},
        {"photo.jpeg", OktFourCC("JPEG")},
        {"x.Tiff", OktFourCC("TIFF")},
        {"a.b", OktFourCC("ONE ")},
        {".b", 0},
        {"readme", 0},
        {"f.abcde", OktFourCC("FIVE")},
        {"f.abcdef", 0},
        {".tif", 0},
        {"a.tif.", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OktFileTypeFromName(table, Counted(c.name)), c.want) << c.name;
}

TEST(OktOptionBits, MaskedUpdatesOfBothWords)
{
    // Both words are global, so they are saved here and written back at the end with full masks.
    const uint32_t first = OktGetOptionBits(0), second = OktGetOptionBits(1);
    // The arguments are a mask and a value for each word; only bits in the mask take the new
    // value.
    OktSetOptionBits(0x10000, 0x10000, 0x100, 0x100);
    EXPECT_EQ(OktGetOptionBits(0) & 0x10000, 0x10000u);
    EXPECT_EQ(OktGetOptionBits(1) & 0x100, 0x100u);
    // In the first word the mask selects the bit and the value 0 clears it. The second word keeps
    // 0x100 although the value has other bits set.
    OktSetOptionBits(0x10000, 0, 0, 0xFFFF); // a zero mask changes nothing
    EXPECT_EQ(OktGetOptionBits(0) & 0x10000, 0u);
    EXPECT_EQ(OktGetOptionBits(1) & 0x100, 0x100u);
    OktSetOptionBits(0xFFFFFFFF, first, 0xFFFFFFFF, second);
}

} // namespace
