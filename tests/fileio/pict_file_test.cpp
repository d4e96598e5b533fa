// Picture files: the head's bytes, the bands and rows the writer makes, the
// reader drawing them back band by band, user masks as the fourth
// component, damaged and truncated files, and both directions against
// ImageMagick.
#include "fileio/pict_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/image_formats.h"
#include "layers/mask_records.h"
#include "platform/okt_files.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/front_document.h"
#include "tests/fileio/peer_tools.h"
#include "tests/fileio/picture_file_fixture.h"
#include "tests/support/command_output.h"
#include "tests/support/silent_alerts.h"

namespace pict_file_test {
namespace {

// These numbers go to alert_raised(), which tells which message a refusal put up. kNoMemory is
// expected by no test here: it is only checked to be absent, to show that a size was refused as a
// size and not by a failed allocation.
constexpr int16_t kNoMemory = 11;
constexpr int16_t kEmpty = 43;
constexpr int16_t kNotMade = 73;
constexpr int16_t kTooWide = 219;
constexpr int16_t kNotPict = 587;

// Runs `command` and gives what it wrote (empty when it failed).
std::vector<uint8_t> run_output(const std::string& command)
{
    // Output collected before a command failed is dropped, so a caller compares either the whole
    // output or an empty vector, which cannot equal a picture's pixels.
    std::vector<uint8_t> out;
    return run_command(command, &out) ? out : std::vector<uint8_t>{};
}

// Overwrites two bytes in place, high byte first, as the picture format stores its words. The
// caller must keep at + 1 inside the vector, since nothing is checked or grown here.
void put_be16(std::vector<uint8_t>& bytes, size_t at, uint16_t v)
{
    bytes[at] = uint8_t(v >> 8);
    bytes[at + 1] = uint8_t(v);
}

// The tests' usual path is make_picture(), write(), then read() or probe() on the same file name,
// with pixels() taken from both documents. Damaged files are made by patching or cutting the bytes
// write() gave and storing them under another name. Offsets into those bytes are 512 for the
// leading zeros plus the offset in the head.
class PictFiles : public PictureFileTest {
  protected:
    // A document whose canvas varies in every channel, top bytes 255.
    DocumentRecord* make_picture(int16_t height, int16_t width, const char* name = "pic.pict")
    {
        DocumentRecord* document = make_document(height, width, name);
        if (!document)
            return nullptr;
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int16_t y = 0; y < height; ++y) {
            // Red changes at each pixel, green stays the same along a row and blue holds for five
            // pixels, so the packed rows get both literal stretches and repeats. At x = 7, y = 2
            // red is 51, green 6 and blue 1 + 22 = 23, giving 0xFF330617.
            for (int16_t x = 0; x < width; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t((x * 7 + y) & 0xFF) << 16 |
                                 uint32_t((y * 3) & 0xFF) << 8 | uint32_t((x / 5 + y * 11) & 0xFF);
            EXPECT_TRUE(tile_grid_put_row(&document->color_plane, y, 0, width, row.data()));
        }
        return document;
    }
    // Writes the document to its file: the file's bytes, empty when the writer failed.
    std::vector<uint8_t> write(DocumentRecord* document)
    {
        // The writer returns nonzero on failure. An empty vector therefore stands for a refused
        // write, and tests assert that it is not empty before indexing into it.
        if (pict_write_document(document, false))
            return {};
        // The document's name is counted: its length is in the first byte and the characters
        // follow without a terminator, so the string is built from both.
        return file_bytes(
            std::string(reinterpret_cast<const char*>(document->file_name + 1), document->file_name[0]));
    }
    DocumentRecord* read(const char* name, bool placing = false)
    {
        // The false is the revert flag, which ARevertRebuildsTheFrontDocumentOnlyFromAGoodHeader
        // passes as true by calling the reader directly.
        return read_with(pict_read_document, name, false, placing);
    }
    bool probe(const char* name, int16_t* height, int16_t* width)
    {
        return probe_with(pict_probe, name, height, width);
    }
    static std::vector<uint32_t> pixels(DocumentRecord* document) { return canvas_pixels(document); }
    // Drops the top byte, for comparisons where it differs by design (placed pictures) or where
    // the other side is ImageMagick's plain R, G, B output.
    static std::vector<uint8_t> rgb_of(const std::vector<uint32_t>& words)
    {
        std::vector<uint8_t> out;
        for (const uint32_t p : words)
            out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        return out;
    }
    // The rows are laid end to end without padding, so value y * width + x belongs to the same
    // pixel as that index in pixels().
    static std::vector<uint8_t> mask_values(MaskRecord* mask, int16_t height, int16_t width)
    {
        std::vector<uint8_t> values(size_t(height) * size_t(width));
        for (int16_t y = 0; y < height; ++y)
            EXPECT_TRUE(tile_grid_get_byte_row(&mask->mask_pixels, y, 0, width,
                                               &values[size_t(y) * size_t(width)], 0));
        return values;
    }
};

// ---- Head and sizes ----

TEST(PictHead, TheWrittenHeadHasEveryFieldInPlace)
{
    // 300 x 200 pixels at 144 dpi: a frame of 100 x 150 at 72.
    PictHead head = pict_make_head(300, 200, 144 << 16, 200);
    // Turns the native record into the file's big-endian order in place. The record has to be
    // swapped before its bytes are looked at by offset.
    swap_pict_head(&head);
    std::vector<uint8_t> bytes(kPictHeadBytes);
    std::memcpy(bytes.data(), &head, bytes.size());
    struct Field {
        size_t offset;
        int size;
        uint32_t value;
    };
    // Offsets count from the head's start, after the file's 512 zeros. The word at 58 is the row
    // length, 300 pixels of 4 bytes = 1200, with the top bit set. The 70 bytes from 52 on, opening
    // with 0x009A, are the first band's record; later bands repeat that layout, so its bottom at
    // 64 is found at 12 in theirs.
    const Field fields[] = {
        {0, 2, 0},           {2, 2, 0},
        {4, 2, 0},           {6, 2, 100},
        {8, 2, 150},         {10, 2, 0x0011},
        {12, 2, 0x02FF},     {14, 2, 0x0C00},
        {16, 2, 0xFFFE},     {18, 2, 0},
        {20, 4, 144 << 16},  {24, 4, 144 << 16},
        {28, 2, 0},          {30, 2, 0},
        {32, 2, 200},        {34, 2, 300},
        {36, 4, 0},          {40, 2, 0x0001},
        {42, 2, 10},         {44, 2, 0},
        {46, 2, 0},          {48, 2, 200},
        {50, 2, 300},        {52, 2, 0x009A},
        {54, 4, 0x000000FF}, {58, 2, 0x8000 | 1200},
        {60, 2, 0},          {62, 2, 0},
        {64, 2, 200},        {66, 2, 300},
        {68, 2, 0},          {70, 2, 4},
        {72, 4, 0},          {76, 4, 144 << 16},
        {80, 4, 144 << 16},  {84, 2, 16},
        {86, 2, 32},         {88, 2, 4},
        {90, 2, 8},          {104, 2, 0},
        {108, 2, 200},       {110, 2, 300},
        {112, 2, 0},         {116, 2, 200},
        {118, 2, 300},       {120, 2, 64},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.size == 2 ? be16_at(bytes, f.offset) : be32_at(bytes, f.offset), f.value)
            << "offset " << f.offset;
    for (size_t at = 92; at < 104; ++at)
        EXPECT_EQ(bytes[at], 0) << at;
    // Swapping again gives the native record back.
    swap_pict_head(&head);
    // The whole records are compared, which also covers the fields the table leaves out, such as
    // the words at 106 and 114.
    const PictHead fresh = pict_make_head(300, 200, 144 << 16, 200);
    EXPECT_EQ(std::memcmp(&head, &fresh, sizeof head), 0);
}

// Each side is pixels * 72 / dpi, rounded to nearest and held between 1 and 32767. At 150 dpi, 10
// pixels give 4.8, so 5, and 7 give 3.36, so 3. At 300 dpi, 2 pixels give 0.48, which would round
// to an empty frame and becomes 1. At 1 dpi, 16000 pixels would give 1,152,000 and stop at 32767.
TEST(PictHead, TheFrameIsTheSizeAt72DotsPerInchRoundedAndNeverEmpty)
{
    struct Case {
        int32_t width, height, dpi, frame_w, frame_h;
    };
    const Case cases[] = {
        {300, 200, 144, 150, 100}, {5, 3, 72, 5, 3},           {2, 2, 300, 1, 1},
        {10, 7, 150, 5, 3},        {16000, 10, 1, 32767, 720},
    };
    for (const Case& c : cases) {
        const PictHead head = pict_make_head(c.width, c.height, c.dpi << 16, 1);
        EXPECT_EQ(head.size_frame.frame.right, c.frame_w) << c.width << " at " << c.dpi;
        EXPECT_EQ(head.size_frame.frame.bottom, c.frame_h) << c.height << " at " << c.dpi;
    }
}

// A band holds 262,144 bytes at four a pixel, so 65,536 / width rows rounded down, and no more
// than the picture has. A width of 1000 gives 65 rows; a width of 64 allows 1024, but a picture
// 1000 rows high gets 1000.
TEST(PictHead, BandHeightIsAQuarterMegabyteOfPixels)
{
    struct Case {
        int32_t width, height, rows;
    };
    const Case cases[] = {
        {4095, 100, 16}, {1000, 150, 65}, {64, 2000, 1024}, {64, 1000, 1000}, {1, 3, 3}, {1, 100000, 65536},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pict_band_height(c.width, c.height), c.rows) << c.width << " x " << c.height;
}

TEST(PictHead, TheSizeComesFromTheSourceRectangleOnlyAfterTheExtendedHeader)
{
    // The frame and the source rectangle hold different sizes, and the two resolutions differ as
    // well, so each result shows which field it came from.
    PictProbeHead head;
    head.size_frame.frame = PictRect{10, 20, 60, 120}; // 50 x 100 at 72
    head.version = PictVersion{kPictVersionOp, kPictVersion2};
    head.header.opcode = kPictHeaderOp;
    head.header.version = kPictExtendedHeader;
    head.header.v_res = 300 << 16;
    // Only v_res holds the expected 300, so a size routine that took the horizontal resolution
    // would return 1 and fail.
    head.header.h_res = 1;
    head.header.source = PictRect{0, 0, 208, 417};
    int32_t h = 0, w = 0, res = 0;
    ASSERT_TRUE(pict_picture_size(head, &h, &w, &res));
    EXPECT_EQ(h, 208);
    EXPECT_EQ(w, 417);
    EXPECT_EQ(res, 300 << 16);
    // With any other header version the source rectangle and resolutions are ignored: the size is
    // the frame's, 60 - 10 by 120 - 20, and the resolution is 72.
    head.header.version = -1;
    ASSERT_TRUE(pict_picture_size(head, &h, &w, &res));
    EXPECT_EQ(h, 50);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(res, 72 << 16);
    // Top and bottom are both 10, so the frame has no height and no size can be given.
    head.size_frame.frame = PictRect{10, 20, 10, 120};
    EXPECT_FALSE(pict_picture_size(head, &h, &w, &res));
}

// The end opcode is the word 0x00FF. Handing it out when there is nothing to read makes whatever
// is playing the picture come to a stop instead of acting on stale buffer contents.
TEST(PictStream, WithoutAFileEveryByteIsAnEndOpcode)
{
    pict_set_read_stream(nullptr);
    // Filled with other values first, so a byte the call left untouched would show.
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    pict_read_picture_data(bytes, 6);
    const uint8_t ends[6] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(bytes, ends, 6), 0);
}

TEST_F(PictFiles, PastTheFilesEndEveryRequestIsEndOpcodesAtEvenOffsets)
{
    ASSERT_TRUE(write_file_bytes(path("five.pict"), {1, 2, 3, 4, 5}));
    const OktFileSpec spec = spec_of("five.pict");
    PictReadStream stream;
    ASSERT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &stream.ref_num), kOktNoErr);
    // The stream set here serves each later pict_read_picture_data() call, and its offset carries
    // over from one call to the next. The three requests below depend on that order.
    pict_set_read_stream(&stream);
    // The file's five bytes, then the end opcode's second byte at offset 5.
    uint8_t first[8] = {};
    pict_read_picture_data(first, 8);
    EXPECT_EQ(std::vector<uint8_t>(first, first + 8),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xFF, 0x00, 0xFF}));
    // The largest request, from an even offset, then one from an odd one.
    std::vector<uint8_t> most(32767, 7);
    pict_read_picture_data(most.data(), 32767);
    for (size_t i = 0; i < most.size(); ++i)
        ASSERT_EQ(most[i], i % 2 == 0 ? 0x00 : 0xFF) << i;
    // The offset is now 8 + 32767 = 32775, which is odd, so the pattern must start with the
    // opcode's second byte. If the filler began afresh with each request, the opcode would be out
    // of step with the stream's even offsets.
    uint8_t odd[3] = {};
    pict_read_picture_data(odd, 3);
    EXPECT_EQ(std::vector<uint8_t>(odd, odd + 3), (std::vector<uint8_t>{0xFF, 0x00, 0xFF}));
    // Unset before the file is closed and the local stream goes out of scope, so that no later
    // read goes through it.
    pict_set_read_stream(nullptr);
    OktFSClose(stream.ref_num);
}

// ---- Writing ----

TEST_F(PictFiles, AOneByOneIsWrittenRawAndNotOpened)
{
    // One pixel makes a row of 4 bytes, which is stored raw with no count byte in front, unlike
    // the counted rows of the wider pictures.
    DocumentRecord* document = make_document(1, 1, "one.pict");
    document->resolution = 72.0f;
    const uint32_t pixel = 0xFF123456;
    ASSERT_TRUE(tile_grid_put_row(&document->color_plane, 0, 0, 1, &pixel));
    const std::vector<uint8_t> bytes = write(document);
    // 512 zeros, the head, one raw row (top byte, red, green, blue), the end.
    ASSERT_EQ(bytes.size(), size_t(512 + 122 + 4 + 2));
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    PictHead head = pict_make_head(1, 1, 72 << 16, 1);
    // The size counts from the end of the 512 zeros: 122 for the head, 4 for the row and 2 for the
    // end opcode. The writer can fill it in only after the rows, so a fresh head lacks it.
    head.size_frame.size = 128;
    swap_pict_head(&head);
    EXPECT_EQ(std::memcmp(bytes.data() + 512, &head, kPictHeadBytes), 0);
    // The picture's data starts at 512 + 122 = 634. The pixel's top byte was 0xFF on the canvas
    // but is written as 0, since the document has no user mask to fill that component.
    const std::vector<uint8_t> tail(bytes.begin() + 634, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x12, 0x34, 0x56, 0x00, 0xFF}));
    clear_alert_log();
    // The reader refuses a one-row or one-column picture silently, so a null result here must come
    // with an empty alert log.
    EXPECT_EQ(read("one.pict"), nullptr);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(PictFiles, WidthsFrom4096OnAndEmptyDocumentsAreRefusedLeavingNoFile)
{
    // At four bytes a pixel, 4,096 pixels make a row of 16,384 bytes. The widest row accepted is
    // 4,095 pixels, or 16,380 bytes.
    DocumentRecord* wide = make_document(2, 4096, "wide.pict");
    EXPECT_TRUE(write(wide).empty());
    EXPECT_TRUE(alert_raised(kTooWide));
    DocumentRecord* empty = make_document(2, 2, "empty.pict");
    empty->width = 0;
    clear_alert_log();
    EXPECT_TRUE(write(empty).empty());
    EXPECT_TRUE(alert_raised(kEmpty));
    // The width is put back so that the document matches its canvas again before the test goes on.
    empty->width = 2;
    // Both refused writes must have left nothing in the folder, neither the named file nor a
    // temporary one.
    EXPECT_TRUE(stray_files({}).empty());
    // 4,095 pixels is written: bands of 16 rows.
    DocumentRecord* widest = make_picture(17, 4095, "widest.pict");
    clear_alert_log();
    const std::vector<uint8_t> bytes = write(widest);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(alert_log().empty());
    // Offset 64 of the head is the first band's bottom. With 65,536 / 4,095 = 16 rows a band, the
    // 17th row falls into a second band of its own, so the read below also crosses a band
    // boundary.
    EXPECT_EQ(be16_at(bytes, 512 + 64), 16);
    DocumentRecord* back = read("widest.pict");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rgb_of(pixels(back)), rgb_of(pixels(widest)));
}

// The rows' layout: each band opens with its record at an even offset;
// rows of more than 250 bytes count their code in two bytes.
TEST_F(PictFiles, BandsOpenWithTheirRecordAtEvenOffsetsAndEndOnTheEndOpcode)
{
    struct Case {
        int16_t width, height;
        int count_bytes;
    };
    // Rows take 4,000, 120 and 8 bytes unpacked, which decides the width of their counts. The
    // first case has three bands of 65, 65 and 20 rows; the others fit in one. Eight bytes is the
    // shortest row that is packed at all.
    for (const Case c : {Case{1000, 150, 2}, Case{30, 5, 1}, Case{2, 9, 1}}) {
        DocumentRecord* document = make_picture(c.height, c.width, "bands.pict");
        const std::vector<uint8_t> bytes = write(document);
        ASSERT_FALSE(bytes.empty());
        const int32_t band = pict_band_height(c.width, c.height);
        size_t at = 512 + 122;
        for (int32_t top = 0; top < c.height;) {
            const int32_t rows = std::min(band, c.height - top);
            // The first band's record is part of the head, so only later bands have one in the
            // stream. It takes 70 bytes, from its opcode to the transfer mode 64, and its source
            // and destination rows are the band's own place in the picture.
            if (top > 0) {
                ASSERT_EQ(at % 2, 0u);
                ASSERT_EQ(be16_at(bytes, at), 0x009A);
                EXPECT_EQ(be16_at(bytes, at + 8), top);
                EXPECT_EQ(be16_at(bytes, at + 12), top + rows);
                EXPECT_EQ(be16_at(bytes, at + 52), top); // source
                EXPECT_EQ(be16_at(bytes, at + 56), top + rows);
                EXPECT_EQ(be16_at(bytes, at + 60), top); // destination
                EXPECT_EQ(be16_at(bytes, at + 64), top + rows);
                EXPECT_EQ(be16_at(bytes, at + 68), 64);
                at += 70;
            }
            // Rows can be walked without unpacking: each count says how many packed bytes follow.
            // One wrong count would put the next record or the end opcode at the wrong offset.
            for (int32_t r = 0; r < rows; ++r) {
                const size_t coded = c.count_bytes == 2 ? be16_at(bytes, at) : bytes[at];
                at += size_t(c.count_bytes) + coded;
            }
            top += rows;
            // Opcodes must sit at even offsets, so a band with an odd number of packed bytes is
            // followed by one filler byte. The last band gets its filler after the loop, ahead of
            // the end opcode.
            if (top < c.height && at % 2 != 0)
                ++at;
        }
        if (at % 2 != 0)
            ++at;
        ASSERT_EQ(at + 2, bytes.size()) << c.width;
        EXPECT_EQ(be16_at(bytes, at), 0x00FF);
        // The head's size field has 16 bits, so it holds the size without the 512 zeros modulo
        // 65,536. A reader cannot take it as the true length of a large picture.
        EXPECT_EQ(be16_at(bytes, 512), uint16_t((bytes.size() - 512) & 0xFFFF));
    }
}

TEST_F(PictFiles, RoundTripKeepsEveryPixelAndTheResolution)
{
    struct Case {
        int16_t width, height;
        int16_t base_slots; // 0: the cache's own; small: the reader's bands are short
    };
    // 1000 x 150 spans three bands, and the second time it is read with a slot base of 1. The
    // width of 2 gives the shortest packed rows, 37 x 41 has odd sides, and 300 needs two-byte
    // counts.
    const Case cases[] = {{1000, 150, 0}, {1000, 150, 1}, {37, 41, 0}, {2, 2, 0}, {300, 7, 0}};
    const int16_t saved_base = tile_slot_base();
    for (const Case& c : cases) {
        DocumentRecord* document = make_picture(c.height, c.width, "round.pict");
        // Since that frame is only 1 x 1, the size of 2 x 2 can come back only from the source
        // rectangle.
        document->resolution = c.width == 2 ? 300.0f : 150.0f; // 2 x 2 at 300: a frame of 1 x 1
        ASSERT_FALSE(write(document).empty());
        // Set after the write, so it affects the reader alone. It is shared state and is restored
        // right after the read, before an assertion can leave the test.
        if (c.base_slots > 0)
            set_tile_slot_base(c.base_slots);
        DocumentRecord* back = read("round.pict");
        set_tile_slot_base(saved_base);
        ASSERT_NE(back, nullptr) << c.width;
        ASSERT_EQ(back->width, c.width);
        ASSERT_EQ(back->height, c.height);
        EXPECT_EQ(back->resolution, document->resolution);
        EXPECT_EQ(pixels(back), pixels(document)) << c.width << " x " << c.height; // top bytes 255
        EXPECT_TRUE(user_masks_of(back).empty());
        EXPECT_EQ(back->has_selection, 0);
    }
}

// The file is like those of the other round trips except for its name, so a way of reading chosen
// by the name must give the same result.
TEST_F(PictFiles, AFileNamedByTwoDigitsIsReadUnbufferedToTheSamePixels)
{
    DocumentRecord* document = make_picture(30, 200, "42");
    ASSERT_FALSE(write(document).empty());
    DocumentRecord* back = read("42");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixels(back), pixels(document));
}

TEST_F(PictFiles, PlacedPicturesGetTopBytesZero)
{
    DocumentRecord* document = make_picture(5, 9);
    ASSERT_FALSE(write(document).empty());
    // The second argument is the placing flag. An ordinary read of the same file gives top bytes
    // of 255, so only the colours can be compared with the original.
    DocumentRecord* back = read("pic.pict", true);
    ASSERT_NE(back, nullptr);
    for (const uint32_t p : pixels(back))
        ASSERT_EQ(p >> 24, 0u);
    EXPECT_EQ(rgb_of(pixels(back)), rgb_of(pixels(document)));
}

TEST_F(PictFiles, TheFirstUserMaskTravelsAsTheFourthComponent)
{
    DocumentRecord* document = make_picture(20, 90);
    add_user_mask(document, 20, 90, 0, "first");
    add_user_mask(document, 20, 90, 0, "second");
    MaskRecord* first = user_masks_of(document).front();
    // The second mask differs from the first, so that only the first can match.
    std::vector<uint8_t> ones(90, 1);
    ASSERT_TRUE(tile_grid_put_byte_row(&user_masks_of(document)[1]->mask_pixels, 0, 0, 90, ones.data()));
    const std::vector<uint8_t> bytes = write(document);
    ASSERT_FALSE(bytes.empty());
    // The first row's top-byte plane, decoded from the file.
    DocumentRecord* back = read("pic.pict");
    ASSERT_NE(back, nullptr);
    const std::vector<MaskRecord*> masks = user_masks_of(back);
    // Only one component is free beside red, green and blue, so of the two masks written a single
    // one comes back.
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(mask_values(masks[0], 20, 90), mask_values(first, 20, 90));
    EXPECT_EQ(pixels(back), pixels(document)); // the canvas keeps top bytes 255
}

// ---- Damaged files ----

TEST_F(PictFiles, ATruncatedFileOpensWithTheRowsBeforeTheCutAndWhiteAfter)
{
    DocumentRecord* document = make_picture(40, 120);
    const std::vector<uint8_t> whole = write(document);
    ASSERT_FALSE(whole.empty());
    const std::vector<uint32_t> expected = pixels(document);
    // The packed rows run from 634 up to the two bytes of the end opcode. Rows differ in packed
    // length, so cutting at half of these bytes need not cut at half of the rows.
    const size_t rows_start = 512 + 122, rows_bytes = whole.size() - 2 - rows_start;
    struct Case {
        size_t cut;
        int32_t whole_rows; // rows that must be there at least
    };
    // The two middle cuts are one byte apart, so the file ends once at an even and once at an odd
    // offset. From there on the reader is fed end opcodes, as the PictStream tests show.
    const Case cases[] = {
        {rows_start + 1, 0},
        {rows_start + rows_bytes / 2, 15},
        {rows_start + rows_bytes / 2 + 1, 15},
        {whole.size() - 2, 40}, // only the end opcode is missing
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write_file_bytes(
            path("cut.pict"), std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(c.cut))));
        DocumentRecord* back = read("cut.pict");
        ASSERT_NE(back, nullptr) << c.cut;
        const std::vector<uint32_t> got = pixels(back);
        // Counts the leading rows that match the original exactly and stops at the first that
        // differs, or at 40.
        int32_t same = 0;
        while (same < 40 && std::equal(&got[size_t(same) * 120], &got[size_t(same + 1) * 120],
                                       &expected[size_t(same) * 120]))
            ++same;
        EXPECT_GE(same, c.whole_rows) << c.cut;
        // The row the cut falls in may be partly drawn; every row after it is white.
        for (size_t i = size_t(same + 2) * 120; i < got.size(); ++i)
            ASSERT_EQ(got[i], 0xFFFFFFFFu) << "cut " << c.cut << " pixel " << i;
    }
}

TEST_F(PictFiles, FramesOutsideWhatCanBeDrawnAreRefusedBeforeAnyBuffer)
{
    struct Case {
        const char* name;
        int16_t bottom, right;
        int16_t alert; // 0: refused without a message
    };
    // Top and left stay 0 in the patched rectangle, so bottom and right are the height and width.
    // Oversized pictures raise a message; those with a side of one pixel or less are refused
    // silently.
    const Case cases[] = {
        {"too_wide", 100, 20000, kNotMade}, {"too_tall", 30000, 100, kNotMade}, {"one_row", 1, 100, 0},
        {"one_column", 100, 1, 0},          {"negative", -5, 100, 0},
    };
    DocumentRecord* document = make_picture(4, 10);
    const std::vector<uint8_t> good = write(document);
    ASSERT_FALSE(good.empty());
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // Only the source rectangle changes; the frame and the rows still describe the 4 x 10
        // picture. The refusal must therefore rest on the size the extended header gives.
        put_be16(bytes, 512 + 32, uint16_t(c.bottom)); // the source rectangle
        put_be16(bytes, 512 + 34, uint16_t(c.right));
        ASSERT_TRUE(write_file_bytes(path("frame.pict"), bytes));
        clear_alert_log();
        EXPECT_EQ(read("frame.pict"), nullptr) << c.name;
        if (c.alert == 0)
            EXPECT_TRUE(alert_log().empty()) << c.name;
        else
            EXPECT_TRUE(alert_raised(c.alert)) << c.name;
        EXPECT_FALSE(alert_raised(kNoMemory)) << c.name;
    }
    // A file without even its frame is no picture.
    ASSERT_TRUE(write_file_bytes(path("short.pict"), std::vector<uint8_t>(good.begin(), good.begin() + 520)));
    // The file was cut at 520 bytes, which leaves 8 of the head: the size and three of the frame's
    // four words. The right edge is missing.
    clear_alert_log();
    EXPECT_EQ(read("short.pict"), nullptr);
    EXPECT_TRUE(alert_raised(kNotPict));
}

TEST_F(PictFiles, FilesThatAreNotPicturesAreRefusedAsSuch)
{
    SKIP_WITHOUT_PEER_TOOLS("convert");
    // A picture has no magic number: what tells it is a frame of some size
    // and the version opcode (and for version 2 the header opcode) after it.
    ASSERT_TRUE(run_command<std::string>("cd '" + docs_.path() +
                                             "' && convert -size 700x500 -seed 4 plasma: pic.png && "
                                             "convert pic.png pic.jpg && convert pic.png pic.tif && "
                                             "convert pic.png pic.gif && convert pic.png pic.bmp",
                                         nullptr));
    DocumentRecord* document = make_picture(4, 10);
    const std::vector<uint8_t> good = write(document);
    ASSERT_FALSE(good.empty());
    // Each of these three copies breaks one field of a good file: the header opcode at 14, the
    // frame's bottom at 6, or the version at 12. The rest stays valid, so each check is tried on
    // its own.
    std::vector<uint8_t> no_header_op = good;
    put_be16(no_header_op, 512 + 14, 0x0A00);
    std::vector<uint8_t> empty_frame = good;
    put_be16(empty_frame, 512 + 6, 0); // bottom at 72 dpi
    std::vector<uint8_t> version_3 = good;
    put_be16(version_3, 512 + 12, 0x03FF);
    // Read as a frame, equal bytes give equal edges, so both the text and the zeros have an empty
    // frame as well as no version opcode.
    std::vector<uint8_t> text(4000, 'a');
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"png", file_bytes("pic.png")},
        {"jpeg", file_bytes("pic.jpg")},
        {"tiff", file_bytes("pic.tif")},
        {"gif", file_bytes("pic.gif")},
        {"bmp", file_bytes("pic.bmp")},
        {"text", text},
        {"zeros", std::vector<uint8_t>(4000, 0)},
        {"no_header_opcode", no_header_op},
        {"empty_frame", empty_frame},
        {"version_3", version_3},
    };
    for (const auto& c : cases) {
        // Makes sure the file reaches past the 512 leading bytes and the fields tested, so it is
        // refused for its contents and not for being short. It also catches a sample that could
        // not be read back.
        ASSERT_GT(c.bytes.size(), 600u) << c.name;
        ASSERT_TRUE(write_file_bytes(path("not.pict"), c.bytes));
        clear_alert_log();
        EXPECT_EQ(read("not.pict"), nullptr) << c.name;
        EXPECT_TRUE(alert_raised(kNotPict)) << c.name;
        int16_t h = -1, w = -1;
        EXPECT_FALSE(probe("not.pict", &h, &w)) << c.name;
    }
    // A version-1 picture: its frame, 0x11 0x01, then the end opcode.
    std::vector<uint8_t> version_1(512, 0);
    // The size of 13 covers itself (2), the frame (8), the version (2) and the one-byte end opcode
    // (1). Nothing is drawn, yet the picture opens at its frame's size, 30 rows by 40 columns.
    version_1.insert(version_1.end(), {0, 13, 0, 0, 0, 0, 0, 30, 0, 40, 0x11, 0x01, 0xFF});
    ASSERT_TRUE(write_file_bytes(path("v1.pict"), version_1));
    clear_alert_log();
    DocumentRecord* opened = read("v1.pict");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->height, 30);
    EXPECT_EQ(opened->width, 40);
    EXPECT_TRUE(alert_log().empty());
}

TEST_F(PictFiles, WithoutTheExtendedHeaderThePictureOpensAt72WithTheFramesSize)
{
    DocumentRecord* document = make_picture(12, 16);
    // At 72 dpi the frame equals the size in pixels, 16 x 12. At another resolution the frame
    // would be scaled, and a reader that relies on it would give a different size.
    document->resolution = 72.0f;
    std::vector<uint8_t> bytes = write(document);
    ASSERT_FALSE(bytes.empty());
    put_be16(bytes, 512 + 16, 0xFFFF); // header version -1: no source rectangle
    put_be16(bytes, 512 + 20, 300);    // resolutions that must not be taken
    ASSERT_TRUE(write_file_bytes(path("plain.pict"), bytes));
    int16_t h = 0, w = 0;
    ASSERT_TRUE(probe("plain.pict", &h, &w));
    EXPECT_EQ(h, 12);
    EXPECT_EQ(w, 16);
    DocumentRecord* back = read("plain.pict");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->resolution, 72.0f);
    EXPECT_EQ(pixels(back), pixels(document));
}

TEST_F(PictFiles, TheProbeGivesTheSourceSizeAndRefusesShortFiles)
{
    DocumentRecord* document = make_picture(33, 44);
    // At 300 dpi the frame is only 8 x 11 (33 and 44 times 72 / 300, rounded), so the 33 and 44
    // expected below must come from the source rectangle.
    document->resolution = 300.0f;
    const std::vector<uint8_t> bytes = write(document);
    ASSERT_FALSE(bytes.empty());
    int16_t h = -1, w = -1;
    ASSERT_TRUE(probe("pic.pict", &h, &w));
    EXPECT_EQ(h, 33);
    EXPECT_EQ(w, 44);
    ASSERT_TRUE(
        write_file_bytes(path("stub.pict"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 515)));
    // A refused probe must leave the caller's variables alone; -1 shows whether it wrote to them.
    // The stub ends 3 bytes into the head, inside the frame.
    h = w = -1;
    EXPECT_FALSE(probe("stub.pict", &h, &w));
    EXPECT_EQ(h, -1);
    EXPECT_EQ(w, -1);
}

// A revert rebuilds the front document from the file, and a file refused
// by its header leaves the front document as it was.
TEST_F(PictFiles, ARevertRebuildsTheFrontDocumentOnlyFromAGoodHeader)
{
    DocumentRecord* saved = make_picture(20, 30, "saved.pict");
    ASSERT_FALSE(write(saved).empty());
    std::vector<uint8_t> bad = file_bytes("saved.pict");
    put_be16(bad, 512 + 34, 20000); // too wide to draw
    ASSERT_TRUE(write_file_bytes(path("bad.pict"), bad));

    DocumentRecord* front = make_document(6, 8, "front.pict");
    const std::vector<uint32_t> before = pixels(front);
    // A revert works on the document this global points to, so it has to be set before the reader
    // is called.
    g_front_document = front;
    const auto revert = [&](const char* name) {
        // Builds a counted name, length first. With 64 bytes in the buffer the name may have at
        // most 63 characters; the copy into spec.name takes the length byte along.
        uint8_t counted[64] = {uint8_t(std::strlen(name))};
        std::memcpy(counted + 1, name, counted[0]);
        OktFileSpec spec{};
        spec.volume = default_.volume();
        spec.parID = default_.dir();
        std::memcpy(spec.name, counted, counted[0] + 1u);
        int16_t ref = 0;
        EXPECT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr);
        // The third argument asks for a revert. The lambda opens and closes the file itself, and
        // the reader gets only the reference number and the spec.
        DocumentRecord* document = pict_read_document(ref, &spec, true, false);
        OktFSClose(ref);
        return document;
    };
    clear_alert_log();
    EXPECT_EQ(revert("bad.pict"), nullptr);
    EXPECT_TRUE(alert_raised(kNotMade));
    ASSERT_EQ(front->width, 8);
    ASSERT_EQ(front->height, 6);
    EXPECT_EQ(pixels(front), before);

    // A revert returns the front document itself, not a new one. Its size goes from 6 x 8 to the
    // file's 20 x 30, so the canvas has to be rebuilt, not just redrawn.
    EXPECT_EQ(revert("saved.pict"), front);
    // Cleared ahead of the assertions, which may end the test early and would otherwise leave the
    // global pointing at this test's document.
    g_front_document = nullptr;
    ASSERT_EQ(front->width, 30);
    ASSERT_EQ(front->height, 20);
    EXPECT_EQ(pixels(front), pixels(saved));
}

// ---- Against ImageMagick ----

TEST_F(PictFiles, OurFilesOpenInImageMagickWithTheSamePixels)
{
    // Rows take 12, 280 and 2,800 bytes unpacked, so the first width uses one-byte counts and the
    // other two use two-byte counts.
    for (const int16_t width : {int16_t(3), int16_t(70), int16_t(700)}) {
        DocumentRecord* document = make_picture(23, width);
        ASSERT_FALSE(write(document).empty());
        const std::vector<uint8_t> theirs =
            run_output("convert 'PICT:" + path("pic.pict") + "' -alpha off -depth 8 rgb:-");
        EXPECT_EQ(theirs, rgb_of(pixels(document))) << width;
        // A second decode, because run_output() does not give convert's standard error. A file
        // that convert reads correctly but complains about still fails.
        EXPECT_EQ(peer_decode(path("pic.pict")).warnings, "") << width;
    }
}

// Each kind of picture ImageMagick writes: direct pixels of many colours and
// of few, and its indexed pictures (PackBitsRect with a colour table) of a
// palette, greys and black and white, wide and narrow (rows of fewer than 8
// bytes are stored unpacked). Each opens here as ImageMagick reads it back.
TEST_F(PictFiles, ImageMagicksFilesOpenHereWithTheSamePixels)
{
    struct Case {
        const char* name;
        int colours; // 0: every pixel its own colour
        int16_t width;
        const char* options;
    };
    const Case cases[] = {
        {"direct_many", 0, 61, ""},
        {"direct_few", 4, 61, ""},
        {"direct_two", 2, 61, ""},
        {"palette", 4, 61, "-type Palette"},
        {"palette_narrow", 4, 5, "-type Palette"},
        {"palette_quantized", 0, 61, "-type Palette"},
        {"greys", 0, 61, "-type Grayscale"},
        {"black_and_white", 0, 61, "-type Bilevel"},
        {"black_and_white_narrow", 0, 40, "-type Bilevel"},
    };
    for (const Case& c : cases) {
        const int16_t width = c.width, height = 19;
        std::vector<uint8_t> rgb;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // With no colour limit the channels change at different rates and wrap at 256.
                // Otherwise each colour runs for three pixels and the pattern shifts by one
                // pixel's step of the palette on each row.
                if (c.colours == 0) {
                    rgb.insert(rgb.end(),
                               {uint8_t(x * 13 + y * 7), uint8_t(x * 5 + y * 31), uint8_t(x * y * 3)});
                } else {
                    static const uint8_t palette[4][3] = {
                        {255, 0, 0}, {0, 128, 255}, {250, 250, 10}, {0, 0, 0}};
                    const uint8_t* p = palette[(x / 3 + y) % c.colours];
                    rgb.insert(rgb.end(), {p[0], p[1], p[2]});
                }
            }
        // A binary PPM is this short text header followed directly by the R, G, B bytes, so the
        // input for convert needs no encoder.
        std::string ppm = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
        std::vector<uint8_t> file(ppm.begin(), ppm.end());
        file.insert(file.end(), rgb.begin(), rgb.end());
        ASSERT_TRUE(write_file_bytes(path("in.ppm"), file));
        const std::string name = std::string(c.name) + ".pict";
        ASSERT_EQ(
            std::system(
                ("convert '" + path("in.ppm") + "' " + c.options + " 'PICT:" + path(name) + "'").c_str()),
            0);
        const std::vector<uint8_t> theirs =
            run_output("convert 'PICT:" + path(name) + "' -alpha off -depth 8 rgb:-");
        ASSERT_EQ(theirs.size(), rgb.size()) << c.name;
        // The indexed types may change the colours on the way in, so for them convert's own
        // reading of the file is the only reference, and the source pixels are not compared.
        if (c.options[0] == 0) {
            EXPECT_EQ(theirs, rgb) << c.name; // direct pixels keep every colour
        }
        DocumentRecord* back = read(name.c_str());
        ASSERT_NE(back, nullptr) << c.name;
        ASSERT_EQ(back->width, width);
        ASSERT_EQ(back->height, height);
        // A palette of more colours than it holds is made of 16-bit colours
        // between the 8-bit steps: ImageMagick reads them as v / 257 cut
        // down, this reader rounds; either way they lie within one step.
        const int slack = std::string(c.name) == "palette_quantized" ? 1 : 0;
        // Both sides have width * height * 3 bytes, as the checks above make sure, so mismatch()
        // cannot run past the end of theirs. With a slack of 0 the bytes must be equal.
        const std::vector<uint8_t> ours = rgb_of(pixels(back));
        const auto differ = std::mismatch(ours.begin(), ours.end(), theirs.begin(),
                                          [slack](uint8_t a, uint8_t b) { return std::abs(a - b) <= slack; });
        // The message is evaluated only when the check fails, and then differ.first points at a
        // real byte. Dividing its index by 3 gives the pixel, and the remainder gives the channel:
        // byte 7 is channel 1 (green) of pixel 2.
        EXPECT_TRUE(differ.first == ours.end()) << c.name << ": pixel " << (differ.first - ours.begin()) / 3
                                                << " channel " << (differ.first - ours.begin()) % 3 << " is "
                                                << int(*differ.first) << ", there " << int(*differ.second);
        EXPECT_EQ(back->resolution, 72.0f);
        EXPECT_TRUE(user_masks_of(back).empty()) << c.name;
    }
}

// The fourth component is ImageMagick's alpha: a user mask leaves as it and
// its alpha comes in as a user mask.
TEST_F(PictFiles, AUserMaskAndImageMagicksAlphaAreTheSameFourthComponent)
{
    DocumentRecord* document = make_picture(9, 40);
    add_user_mask(document, 9, 40, 0, "mask");
    const std::vector<uint8_t> mask = mask_values(user_masks_of(document).front(), 9, 40);
    ASSERT_FALSE(write(document).empty());
    EXPECT_EQ(run_output("convert 'PICT:" + path("pic.pict") + "' -alpha extract -depth 8 gray:-"), mask);
    EXPECT_EQ(run_output("convert 'PICT:" + path("pic.pict") + "' -alpha off -depth 8 rgb:-"),
              rgb_of(pixels(document)));

    // Theirs: the same colours and the mask as alpha.
    std::vector<uint8_t> rgba;
    // The mask has one value per pixel in the same row order as the canvas, so index i picks the
    // matching alpha for each colour.
    const std::vector<uint32_t> colours = pixels(document);
    for (size_t i = 0; i < colours.size(); ++i)
        rgba.insert(rgba.end(),
                    {uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8), uint8_t(colours[i]), mask[i]});
    ASSERT_TRUE(write_file_bytes(path("in.rgba"), rgba));
    // Raw RGBA data has no header, so convert must be told the size, width first, and the depth.
    ASSERT_EQ(std::system(("convert -size 40x9 -depth 8 'rgba:" + path("in.rgba") +
                           "' 'PICT:" + path("alpha.pict") + "'")
                              .c_str()),
              0);
    DocumentRecord* back = read("alpha.pict");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(user_masks_of(back).size(), 1u);
    EXPECT_EQ(mask_values(user_masks_of(back).front(), 9, 40), mask);
    // The alpha ends up in the mask alone: the canvas comes back with top bytes of 255, as in the
    // document the colours were taken from.
    EXPECT_EQ(pixels(back), colours);
}

} // namespace
} // namespace pict_file_test
