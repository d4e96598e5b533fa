// 'PICT' resources from BMP files: the PackBits packer, the version-2
// picture written byte for byte, and the BMP files refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/tools/rescomp_test_support.h"
#include "tools/rescomp/rescomp_bmp_pict.h"
#include "tools/rescomp/rescomp_packbits.h"

namespace {

using namespace rescomp_test;

// Checks the way from a BMP file to a 'PICT' resource at three levels: the packer alone, the
// conversion of BMP bytes in memory, and sources that name a BMP on disk. PackCase rows feed
// pack_bits() directly. For the conversion, picture_head() and whole_picture() assemble the
// expected picture around hand-written rows, and convert() yields the actual one. bmp_with()
// changes one field of a good file to provoke a refusal. The last fixture goes through the
// compiler and takes convert() as its reference, so it leans on the conversion tests for the
// content.
struct PackCase {
    const char* name;
    Bytes in, out;
};

// Counts up from 0 and wraps after 255, so neighbouring bytes differ and no run can form.
Bytes counting(size_t n)
{
    Bytes b(n);
    for (size_t k = 0; k < n; ++k)
        b[k] = uint8_t(k);
    return b;
}

const std::vector<PackCase>& pack_cases()
{
    // A lambda fills the table because the last case is assembled in steps from counting().
    static const std::vector<PackCase> cases = [] {
        // A literal of n bytes is headed by n - 1 and a run of n by 257 - n, so three equal bytes
        // give 0xFE and 128 give 0x81. Both end at 128, and what is left is coded afresh: one byte
        // gives 0, 9, and two give the literal 1, 9, 9, since a pair is too short for a run.
        std::vector<PackCase> c = {
            {"nothing", {}, {}},
            {"one_byte", {7}, {0, 7}},
            {"a_pair_stays_literal", {7, 7}, {1, 7, 7}},
            {"three_make_a_run", {7, 7, 7}, {0xFE, 7}},
            {"literal_then_run", {1, 2, 3, 3, 3}, {1, 1, 2, 0xFE, 3}},
            {"pair_inside_literals", {1, 2, 2, 3}, {3, 1, 2, 2, 3}},
            {"pair_before_a_run", {5, 5, 6, 6, 6}, {1, 5, 5, 0xFE, 6}},
            {"run_of_128", Bytes(128, 9), {0x81, 9}},
            {"run_of_129", Bytes(129, 9), {0x81, 9, 0, 9}},
            {"run_of_130", Bytes(130, 9), {0x81, 9, 1, 9, 9}},
        };
        // 130 different bytes: a full literal of 128, then one of 2.
        Bytes literal = {0x7F};
        const Bytes in = counting(130);
        literal.insert(literal.end(), in.begin(), in.begin() + 128);
        // The 0x7F at the start heads 128 bytes; the 1 here heads the remaining two, whose values
        // equal their positions, 128 and 129.
        literal.insert(literal.end(), {1, 128, 129});
        c.push_back({"literal_past_128", in, literal});
        return c;
    }();
    return cases;
}

class RescompPackBits : public testing::TestWithParam<PackCase> {};

TEST_P(RescompPackBits, PacksRunsOfThreeOrMore)
{
    Bytes out = {0xEE}; // appended after what is there
    // The case without input passes size 0, after which only the 0xEE may be there.
    pack_bits(GetParam().in.data(), GetParam().in.size(), out);
    Bytes want = {0xEE};
    want.insert(want.end(), GetParam().out.begin(), GetParam().out.end());
    EXPECT_EQ(out, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, RescompPackBits, testing::ValuesIn(pack_cases()),
                         [](const testing::TestParamInfo<PackCase>& p) { return std::string(p.param.name); });

// High byte first, as a picture stores its words, unlike the little-endian BMP fields in
// bmp_with().
void put16(Bytes& b, uint16_t v)
{
    b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
}

// The picture of a width x height image up to its rows, as the layout fixes it.
Bytes picture_head(uint16_t width, uint16_t height, uint16_t packType)
{
    // Top, left, bottom, right, so the height comes before the width. Source and destination use
    // the same rectangle, which draws the image at its own size.
    const auto frame = [&](Bytes& b) {
        for (const uint16_t v : {uint16_t(0), uint16_t(0), height, width})
            put16(b, v);
    };
    Bytes b;
    frame(b);                                    // picFrame
    b.insert(b.end(), {0x00, 0x11, 0x02, 0xFF}); // version 2
    b.insert(b.end(),
             {0x0C, 0x00, 0xFF, 0xFE, 0, 0, 0x00, 0x48, 0, 0, 0x00, 0x48, 0, 0}); // header: -2, 72 dpi
    frame(b);
    b.insert(b.end(), {0, 0, 0, 0});
    // The region's size counts itself: 2 bytes and the 8 of the rectangle that follows.
    b.insert(b.end(), {0x00, 0x01, 0x00, 0x0A}); // clip region of 10 bytes
    frame(b);
    b.insert(b.end(), {0x00, 0x9A, 0x00, 0x00, 0x00, 0xFF}); // DirectBitsRect, base address
    // Four bytes a pixel, with the top bit set to mark a pixel map: 9 pixels give 36, stored as
    // 0x8024.
    put16(b, uint16_t(0x8000 | 4 * width));
    frame(b);
    put16(b, 0); // version
    // The callers pass 1 for unpacked pixels and 4 for rows packed plane by plane.
    put16(b, packType);
    b.insert(b.end(), {0, 0, 0, 0, 0x00, 0x48, 0, 0, 0x00, 0x48, 0, 0}); // packSize, 72 dpi
    b.insert(b.end(), {0x00, 0x10, 0x00, 0x20, 0x00, 0x03, 0x00, 0x08}); // direct, 32 bits, 3 x 8
    b.insert(b.end(), 12, 0);                                            // planeBytes, pmTable, reserved
    frame(b);                                                            // source
    frame(b);                                                            // destination
    put16(b, 0);                                                         // copy
    // The head is 120 bytes, an even number, so whether a pad byte is needed depends on the rows
    // alone.
    return b;
}

// picSize, then the head, the rows and the end.
Bytes whole_picture(const Bytes& head, const Bytes& rows)
{
    // Room for the size, which is known only when the rest has been appended.
    Bytes b = {0, 0};
    b.insert(b.end(), head.begin(), head.end());
    b.insert(b.end(), rows.begin(), rows.end());
    b.insert(b.end(), {0x00, 0xFF});
    // The size includes these two bytes and the end code, cut to its low 16 bits: 140 is stored as
    // 00 8C.
    b[0] = uint8_t(b.size() >> 8), b[1] = uint8_t(b.size());
    return b;
}

Bytes convert(const Bytes& bmp)
{
    Bytes pict;
    std::string message;
    // Not fatal, as gtest's ASSERT macros need a function returning void. After a failure the
    // caller still compares whatever was written.
    EXPECT_TRUE(pict_from_bmp(bmp.data(), bmp.size(), pict, message)) << message;
    return pict;
}

TEST(RescompPicture, NarrowImagesWriteUnpackedPixelsTopRowFirst)
{
    // The 24-bit file stores its rows bottom-up, so the converter has to turn them round. Each
    // pixel comes out as 0, red, green, blue.
    const Bytes pict = convert(make_bmp(2, 2, 24, false, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    const Bytes rows = {0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(pict, whole_picture(picture_head(2, 2, 1), rows));
    // 2 for the size, 120 for the head, 16 for four pixels and 2 for the end code.
    EXPECT_EQ(pict.size(), 140u);
}

TEST(RescompPicture, WideImagesPackEachRowsPlanesTogether)
{
    // Red planes 10 10 10 10 1 4 7 7 7, green 20 ... 2 5 7 7 7, blue 30 ... 3 6 7 7 7;
    // stored top-down, 32 bits a pixel (the fourth byte is not kept).
    std::vector<uint32_t> row(4, 0x0A141E);
    row.insert(row.end(), {0x010203, 0x040506, 0x070707, 0x070707, 0x070707});
    const Bytes pict = convert(make_bmp(9, 1, 32, true, row));
    // Each plane packs to 7 bytes: FD and the value for the run of four, 1 and two literals, FE 07
    // for the three sevens. Three planes make the count 21, and with the count byte the row is 22
    // bytes, so no pad follows.
    const Bytes rows = {21, 0xFD, 10,   1, 1,    4,  0xFE, 7, 0xFD, 20,   1,
                        2,  5,    0xFE, 7, 0xFD, 30, 1,    3, 6,    0xFE, 7}; // one count byte: rowBytes 36
    EXPECT_EQ(pict, whole_picture(picture_head(9, 1, 4), rows));
}

TEST(RescompPicture, RowsOfMoreThan250BytesCountInWordsAndPadToEven)
{
    // 63 pixels make 252 row bytes; each row packs to three runs of 63 and 63 and 63.
    std::vector<uint32_t> pixels(63, 0x112233);
    // Leaves the first row as it is and fills the other two, so a reversed row order would show.
    pixels.resize(63 * 3, 0x445566);
    const Bytes pict = convert(make_bmp(63, 3, 24, false, pixels));
    Bytes rows;
    // The count 6 takes two bytes because 252 exceeds 250, and a run of 63 is coded 257 - 63 =
    // 0xC2. Three rows of 8 bytes are even and need no pad.
    for (const uint8_t* rgb :
         {(const uint8_t*)"\x11\x22\x33", (const uint8_t*)"\x44\x55\x66", (const uint8_t*)"\x44\x55\x66"})
        rows.insert(rows.end(), {0, 6, 0xC2, rgb[0], 0xC2, rgb[1], 0xC2, rgb[2]});
    EXPECT_EQ(pict, whole_picture(picture_head(63, 3, 4), rows));

    // Rows of an odd length in all are followed by a pad byte: one run of 24 black bytes.
    const Bytes odd = convert(make_bmp(8, 1, 24, false, std::vector<uint32_t>(8, 0)));
    // The planes are packed as one stream, so 3 x 8 zeros join into a run of 24, coded 257 - 24 =
    // 0xE9. Count and run take 3 bytes; the last 0 is the pad.
    EXPECT_EQ(odd, whole_picture(picture_head(8, 1, 4), Bytes{2, 0xE9, 0, 0}));
}

struct BmpCase {
    const char* name;
    Bytes bmp;
    const char* want;
};

// A valid 4 x 2 24-bit file with one little-endian field changed.
Bytes bmp_with(size_t at, uint32_t value, int bytes = 4)
{
    Bytes bmp = make_bmp(4, 2, 24, false, std::vector<uint32_t>(8, 0));
    // Low byte first: 4096 becomes 00 10 00 00. The 16-bit fields at 26 and 28 need bytes = 2, or
    // the write would spill into the field behind them.
    for (int k = 0; k < bytes; ++k)
        bmp[at + size_t(k)] = uint8_t(value >> (8 * k));
    return bmp;
}

const std::vector<BmpCase>& bmp_cases()
{
    static const std::vector<BmpCase> cases = [] {
        Bytes cut = make_bmp(4, 2, 24, false, std::vector<uint32_t>(8, 0));
        cut.pop_back();
        // Copied from the shortened file, so it has two faults, and the signature is the one
        // reported.
        Bytes notBmp = cut;
        notBmp[0] = 'P';
        // A negative height means rows stored top-down, and 0x80000000 has no positive 32-bit
        // counterpart, so printing 2147483648 takes a wider type. The pixel offset 0xFFFFFFF0 plus
        // 24 pixel bytes would wrap to 8 in 32 bits and seem in range. A height of 32767 is
        // allowed, but the file holds only two rows.
        return std::vector<BmpCase>{
            {"not_a_bmp", notBmp, "not a BMP file"},
            {"too_short_for_its_headers", Bytes{'B', 'M', 0, 0}, "not a BMP file"},
            {"core_header", bmp_with(14, 12),
             "not a BMP file this compiler reads (its header is of another kind)"},
            {"two_planes", bmp_with(26, 2, 2),
             "not a BMP file this compiler reads (its header is of another kind)"},
            {"eight_bits", bmp_with(28, 8, 2),
             "only uncompressed BMP files of 24 or 32 bits a pixel make pictures (this one: 8 bits)"},
            {"sixteen_bits", bmp_with(28, 16, 2),
             "only uncompressed BMP files of 24 or 32 bits a pixel make pictures (this one: 16 bits)"},
            {"bit_fields", bmp_with(30, 3),
             "only uncompressed BMP files of 24 or 32 bits a pixel make pictures (this one: 24 bits, "
             "compressed)"},
            {"no_width", bmp_with(18, 0),
             "a picture is 1 to 4095 pixels wide and 1 to 32767 high, not 0 x 2"},
            {"too_wide", bmp_with(18, 4096),
             "a picture is 1 to 4095 pixels wide and 1 to 32767 high, not 4096 x 2"},
            {"negative_width", bmp_with(18, uint32_t(-4)),
             "a picture is 1 to 4095 pixels wide and 1 to 32767 high, not -4 x 2"},
            {"no_height", bmp_with(22, 0),
             "a picture is 1 to 4095 pixels wide and 1 to 32767 high, not 4 x 0"},
            {"lowest_height", bmp_with(22, 0x80000000u),
             "a picture is 1 to 4095 pixels wide and 1 to 32767 high, not 4 x 2147483648"},
            {"cut_short", cut, "the BMP file is cut short"},
            {"pixels_past_the_end", bmp_with(10, 0xFFFFFFF0u), "the BMP file is cut short"},
            {"rows_past_the_end", bmp_with(22, 32767), "the BMP file is cut short"},
        };
    }();
    return cases;
}

class RescompBmpErrors : public testing::TestWithParam<BmpCase> {};

TEST_P(RescompBmpErrors, AreRefusedWithAReason)
{
    // Starts out filled to show that a refused file leaves the output as it was.
    Bytes pict = {1, 2};
    std::string message;
    EXPECT_FALSE(pict_from_bmp(GetParam().bmp.data(), GetParam().bmp.size(), pict, message));
    EXPECT_EQ(message, GetParam().want);
    EXPECT_EQ(pict, (Bytes{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RescompBmpErrors, testing::ValuesIn(bmp_cases()),
                         [](const testing::TestParamInfo<BmpCase>& p) { return std::string(p.param.name); });

class RescompPictureSources : public TempFolderTest {};

TEST_F(RescompPictureSources, NameTheirFilesFromTheSourcesFolder)
{
    // The parent comes first, as mkdir creates one level only.
    ASSERT_EQ(mkdir(Path("res").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("res/pictures").c_str(), 0755), 0);
    const Bytes bmp = make_bmp(1, 1, 24, false, {0x123456});
    ASSERT_TRUE(write_file_bytes(Path("res/pictures/dot.bmp"), bmp));
    // The signature is right but the headers are missing.
    ASSERT_TRUE(write_file_bytes(Path("res/pictures/bad.bmp"), std::string("BM")));
    // The path is relative to res, where the source lies, not to the working directory.
    Put("res/ok.rtext", "resource 'PICT' 128 \"dot\" {\n    bmp \"pictures/dot.bmp\"\n}\n");
    OktResFileModel model;
    std::string error;
    ASSERT_TRUE(compile_resource_files({Path("res/ok.rtext")}, model, error)) << error;
    ASSERT_EQ(model.items.size(), 1u);
    EXPECT_EQ(model.items[0].type, 0x50494354u); // 'PICT'
    EXPECT_EQ(model.items[0].data, convert(bmp));

    // Names resolve beside this source, and messages begin with its path.
    const std::string source = Path("res/t.rtext");
    EXPECT_EQ(compile_error("resource 'PICT' 1 {\n bmp \"pictures/none.bmp\" }\n", source),
              source + ":2: pictures/none.bmp: cannot be read: No such file or directory");
    EXPECT_EQ(compile_error("resource 'PICT' 1 {\n\n bmp \"pictures\" }\n", source),
              source + ":3: pictures: cannot be read: Is a directory");
    // The name stands one line below the bmp keyword, and its line is the one reported.
    EXPECT_EQ(compile_error("resource 'PICT' 1 { bmp\n \"pictures/bad.bmp\" }\n", source),
              source + ":2: pictures/bad.bmp: not a BMP file");
    // A leading slash does not lead out of the folder: the name is still looked up under res,
    // hence the missing-file message.
    EXPECT_EQ(compile_error("resource 'PICT' 1 { bmp \"/dev/null\" }\n", source),
              source + ":1: /dev/null: cannot be read: No such file or directory");
    EXPECT_EQ(compile_error("\nresource 'PICT' 1 { }\n", source),
              source + ":2: a 'PICT' resource needs a bmp file");
    EXPECT_EQ(compile_error("resource 'PICT' 1 { bmp \"pictures/dot.bmp\"\n bmp \"x\" }\n", source),
              source + ":2: a 'PICT' resource holds one bmp file");
    // An empty name is refused as such, not as a missing file.
    EXPECT_EQ(compile_error("resource 'PICT' 1 { bmp \"\" }\n", source),
              source + ":1: a quoted file name was expected");
    // Not the picture the name would reach up to its NUL.
    EXPECT_EQ(compile_error("resource 'PICT' 1 { bmp \"pictures/dot.bmp\\x00.txt\" }\n", source),
              source + ":1: a file name holds no NUL byte");
}

TEST_F(RescompPictureSources, ReadOnlyRegularFiles)
{
    // Nothing opens the other end, so an ordinary blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
    const std::string source = Path("t.rtext");
    // Opened without waiting for a writer, and refused.
    EXPECT_EQ(compile_error("resource 'PICT' 1 { bmp \"pipe.bmp\" }\n", source),
              source + ":1: pipe.bmp: cannot be read: not a regular file");
}

} // namespace
