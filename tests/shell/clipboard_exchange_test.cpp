// The clipboard callback over the headless clipboard: text and pictures both
// ways, the redrawn 24-bit form, change notices, and bitmaps refused.
#include "shell/clipboard_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/clipboard_exchange_dib.h"

// A named namespace: helper names stay apart from other test files in a
// combined build.
namespace clipboard_exchange_test {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kText = OktFourCC("TEXT");
constexpr uint32_t kPict = OktFourCC("PICT");

// Writes the value low byte first whatever the host's byte order. The buffer must already reach at
// + 4, as nothing here grows it.
void put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void put16(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A packed bitmap: 40-byte header, `colours` palette entries, then rows.
Bytes make_dib(int32_t width, int32_t height, int bits, uint32_t colours = 0, uint32_t compression = 0)
{
    // A negative height marks rows stored top first; the row count is its magnitude.
    const int32_t rows = height < 0 ? -height : height;
    // Rows are padded to whole 4-byte units. Three pixels of 24 bits are 72 bits: (72 + 31) / 32 =
    // 3 units, so 12 bytes. A 101-pixel row of 8 bits takes 104.
    const size_t row_bytes = size_t((int64_t(width) * bits + 31) / 32 * 4);
    Bytes b(40 + 4 * colours + row_bytes * size_t(rows));
    put32(b, 0, 40);
    put32(b, 4, uint32_t(width));
    put32(b, 8, uint32_t(height));
    put16(b, 12, 1);
    put16(b, 14, uint32_t(bits));
    put32(b, 16, compression);
    put32(b, 20, uint32_t(row_bytes * size_t(rows)));
    put32(b, 32, colours);
    // The pixel bytes run in steps of 7, so that a shifted or dropped byte shows up when blocks
    // are compared.
    for (size_t i = 40 + 4 * colours; i < b.size(); ++i)
        b[i] = uint8_t(i * 7);
    return b;
}

// Puts the 14-byte file header before the bitmap. The pixel offset is stored as given, not worked
// out, which lets the refused cases pass offsets that do not fit the bitmap.
Bytes bmp_file(const Bytes& dib, uint32_t pixels_at)
{
    Bytes file(14);
    file[0] = 'B';
    file[1] = 'M';
    put32(file, 2, uint32_t(14 + dib.size()));
    put32(file, 10, pixels_at);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// The bitmap offered by another program, as a BMP file whose pixels follow
// the colour table.
void offer_bitmap(const Bytes& dib, uint32_t pixels_at)
{
    OktCurrentBackend().clipboard_write({{OktClipKind::Bitmap, bmp_file(dib, pixels_at)}});
}

// The ten-byte head of a picture scrap holds its numbers high byte first, unlike the bitmap behind
// it.
uint16_t be16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// The clipboard, the memory of past exports and scrap_info outlive a test, so each case starts
// with all three cleared.
class ClipboardExchange : public testing::Test {
  protected:
    void SetUp() override
    {
        // The clipboard is emptied before the notice is sent, so that the notice finds no bitmap
        // to count; the record is reset last.
        OktCurrentBackend().clipboard_write({});
        clipboard_changed(kClipFormatDib); // forgets what an earlier test exported
        scrap_info = ScrapInfo{};
    }
    void TearDown() override { OktCurrentBackend().clipboard_write({}); }
};

TEST_F(ClipboardExchange, TextRoundTrip)
{
    // The size passed covers the bytes after the embedded null too, yet the export must stop at
    // that null. The single byte E9 becomes the two bytes C3 A9 in UTF-8 and a single byte again
    // on import.
    const char scrap[] = "caf\xE9 au lait\0ignored";
    int32_t size = int32_t(sizeof scrap - 1);
    ASSERT_EQ(
        clipboard_viewer_callback(kClipExport, 0, nullptr, nullptr, kText, const_cast<char*>(scrap), &size),
        1);
    Bytes utf8;
    ASSERT_TRUE(OktCurrentBackend().clipboard_read(OktClipKind::Text, utf8));
    EXPECT_EQ(std::string(utf8.begin(), utf8.end()), "caf\xC3\xA9 au lait");

    // The framework asks for the size first, then for the text.
    int32_t found = 0;
    // A null handle asks for the size alone. The answer, 12, leaves out the terminating null.
    ASSERT_EQ(
        clipboard_viewer_callback(kClipImport, kClipFormatText, nullptr, nullptr, kText, nullptr, &found), 1);
    EXPECT_EQ(found, 12);
    OktHandle h = OktNewHandle(found);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(clipboard_viewer_callback(kClipImport, kClipFormatText, nullptr, h, kText, nullptr, &found), 1);
    EXPECT_EQ(found, 12);
    // The handle was made with 12 bytes, so the import itself has to make room for the terminating
    // null that the string comparison relies on.
    ASSERT_GE(OktGetHandleSize(h), 13);
    EXPECT_STREQ(*h, "caf\xE9 au lait");
    OktDisposeHandle(h);
}

TEST_F(ClipboardExchange, PictureRoundTripByteExact)
{
    const Bytes dib = make_dib(3, 2, 24);
    // Ten zero bytes take the place of the head. The export accepts them and leaves them out: the
    // file read back is just the file header and the bitmap, with pixels at 14 + 40 = 54.
    Bytes scrap(10);
    scrap.insert(scrap.end(), dib.begin(), dib.end());
    int32_t size = int32_t(scrap.size());
    ASSERT_EQ(clipboard_export(kPict, scrap.data(), &size), 1);
    Bytes file;
    ASSERT_TRUE(OktCurrentBackend().clipboard_read(OktClipKind::Bitmap, file));
    EXPECT_EQ(file, bmp_file(dib, 54));

    int32_t total = 0;
    ASSERT_EQ(clipboard_import(kClipFormatDib, nullptr, kPict, &total), 1);
    EXPECT_EQ(total, int32_t(dib.size()) + 10);
    // The handle starts empty, so its final size is the import's doing.
    OktHandle h = OktNewHandle(0);
    ASSERT_EQ(clipboard_import(kClipFormatDib, h, kPict, &total), 1);
    ASSERT_EQ(OktGetHandleSize(h), total);
    const auto* block = reinterpret_cast<const uint8_t*>(*h);
    // The head is five 16-bit numbers: the size, then top, left, bottom and right. The size keeps
    // only its low 16 bits, hence the cast on the expected value.
    EXPECT_EQ(be16(block), uint16_t(total));
    EXPECT_EQ(be16(block + 2), 0);
    EXPECT_EQ(be16(block + 4), 0);
    EXPECT_EQ(be16(block + 6), 2); // bottom: the height
    EXPECT_EQ(be16(block + 8), 3); // right: the width
    EXPECT_EQ(Bytes(block + 10, block + total), dib);
    OktDisposeHandle(h);
}

TEST_F(ClipboardExchange, TextAndPictureStayTogetherUntilTheClipboardChanges)
{
    const Bytes dib = make_dib(1, 1, 32);
    Bytes scrap(10);
    scrap.insert(scrap.end(), dib.begin(), dib.end());
    int32_t picture_size = int32_t(scrap.size());
    int32_t text_size = 2;
    // Two exports with no change notice between them add up, so both forms can be read. After the
    // notice the next export starts afresh, and the text alone replaces the old pair.
    ASSERT_EQ(clipboard_export(kText, "hi", &text_size), 1);
    ASSERT_EQ(clipboard_export(kPict, scrap.data(), &picture_size), 1);
    Bytes read;
    EXPECT_TRUE(OktCurrentBackend().clipboard_read(OktClipKind::Text, read));
    EXPECT_TRUE(OktCurrentBackend().clipboard_read(OktClipKind::Bitmap, read));
    clipboard_changed(kClipFormatDib);
    ASSERT_EQ(clipboard_export(kText, "ho", &text_size), 1);
    EXPECT_FALSE(OktCurrentBackend().clipboard_read(OktClipKind::Bitmap, read));
}

// A palette bitmap 101 pixels wide redrawn as 24-bit rows of 304 bytes.
TEST_F(ClipboardExchange, RedrawnBitmapRowsAndPixels)
{
    // Two palette entries put the pixels at 40 + 8 = 48, and each stored row is 104 bytes. The
    // height is positive, so the bottom row comes first.
    Bytes dib = make_dib(101, 2, 8, 2);
    put32(dib, 40, 0x00112233); // colour 0: blue 0x33, green 0x22, red 0x11
    put32(dib, 44, 0x00AABBCC); // colour 1
    const size_t pixels = 48;
    std::memset(dib.data() + pixels, 0, dib.size() - pixels);
    dib[pixels + 1] = 1;       // bottom row, second pixel: colour 1
    dib[pixels + 104 + 0] = 7; // top row, first pixel: past the table, black
    offer_bitmap(dib, 14 + 48);
    int32_t total = 0;
    ASSERT_EQ(clipboard_import(kClipFormatBitmap, nullptr, kPict, &total), 1);
    // 101 pixels of 3 bytes are 303, padded to 304. Two rows make 608, and the 40-byte header and
    // 10-byte head bring the total to 658.
    EXPECT_EQ(total, 304 * 2 + 50);
    OktHandle h = OktNewHandle(0);
    ASSERT_EQ(clipboard_import(kClipFormatBitmap, h, kPict, &total), 1);
    ASSERT_EQ(OktGetHandleSize(h), total);
    const auto* block = reinterpret_cast<const uint8_t*>(*h);
    EXPECT_EQ(be16(block), uint16_t(total));
    EXPECT_EQ(be16(block + 6), 2);
    EXPECT_EQ(be16(block + 8), 101);
    DibInfo info;
    ASSERT_TRUE(read_dib_info(block + 10, size_t(total - 10), &info));
    EXPECT_EQ(info.bit_count, 24);
    EXPECT_EQ(info.width, 101);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.pixel_bytes, 608);
    EXPECT_EQ(block[10 + 20] | block[10 + 21] << 8, 608); // the stored image size
    EXPECT_EQ(info.pixel_offset, 40);
    const uint8_t* rows = block + 50;
    // The two palette colours side by side, each in blue, green, red order. The top row starts 304
    // bytes further on, and its index 7, past the two-entry table, gives black.
    EXPECT_EQ(Bytes(rows, rows + 6), (Bytes{0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA}));
    EXPECT_EQ(Bytes(rows + 304, rows + 307), (Bytes{0, 0, 0}));
    OktDisposeHandle(h);
}

TEST_F(ClipboardExchange, RedrawnTopDownAndMaskedPixels)
{
    // Two rows stored top first, 16 bits with 5-6-5 masks.
    Bytes dib = make_dib(1, -2, 16, 0, 3);
    // Compression 3 means that three colour masks follow the header. Their 12 bytes move the
    // pixels from 40 to 52, and as a single 16-bit pixel still fills a 4-byte row, the second row
    // is at 56.
    dib.insert(dib.begin() + 40, 12, 0);
    put32(dib, 40, 0xF800);
    put32(dib, 44, 0x07E0);
    put32(dib, 48, 0x001F);
    put16(dib, 52, 0xF800); // top row: red
    put16(dib, 56, 0x001F); // bottom row: blue
    offer_bitmap(dib, 14 + 52);
    int32_t total = 0;
    OktHandle h = OktNewHandle(0);
    ASSERT_EQ(clipboard_import(kClipFormatBitmap, h, kPict, &total), 1);
    const auto* rows = reinterpret_cast<const uint8_t*>(*h) + 50;
    // The 5-bit channels are stretched to the full range: the highest value, 31, becomes 0xFF and
    // not 0xF8. The rows also change order, since the redrawn form is stored bottom first.
    EXPECT_EQ(Bytes(rows, rows + 3), (Bytes{0xFF, 0, 0}));     // bottom row first: blue
    EXPECT_EQ(Bytes(rows + 4, rows + 7), (Bytes{0, 0, 0xFF})); // then red
    OktDisposeHandle(h);
}

TEST_F(ClipboardExchange, PixelsAfterAGapInTheFile)
{
    const Bytes dib = make_dib(2, 1, 24);
    // Only the header goes through bmp_file, so the file's own size field says 54 while the file
    // is 54 + 6 + 8 = 68 bytes long. The import still takes it, finds the rows by the offset 60,
    // and closes the gap in the block.
    Bytes file = bmp_file(Bytes(dib.begin(), dib.begin() + 40), 14 + 40 + 6);
    file.insert(file.end(), 6, 0xEE);
    file.insert(file.end(), dib.begin() + 40, dib.end());
    OktCurrentBackend().clipboard_write({{OktClipKind::Bitmap, file}});
    OktHandle h = OktNewHandle(0);
    int32_t total = 0;
    ASSERT_EQ(clipboard_import(kClipFormatDib, h, kPict, &total), 1);
    const auto* block = reinterpret_cast<const uint8_t*>(*h);
    EXPECT_EQ(Bytes(block + 10, block + total), dib);
    OktDisposeHandle(h);
}

// Uncompressed rows are as long as their layout makes them: a stored image
// size of 0, or one past the rows, neither refuses the bitmap nor lengthens
// it, and the picture taken exports and imports again unchanged.
TEST_F(ClipboardExchange, StoredImageSizeOfUncompressedRowsIgnored)
{
    // The rows really take 24 bytes. With the 42 extra bytes only 66 follow the header, so
    // believing the stored 106 would lead past the end of the file.
    for (const uint32_t stored : {0u, 106u}) {
        Bytes dib = make_dib(3, 2, 24);
        put32(dib, 20, stored);
        Bytes file = bmp_file(dib, 54);
        file.insert(file.end(), 42, 0x5A); // after the rows, not part of the bitmap
        OktCurrentBackend().clipboard_write({{OktClipKind::Bitmap, file}});
        OktHandle h = OktNewHandle(0);
        int32_t total = 0;
        ASSERT_EQ(clipboard_import(kClipFormatDib, h, kPict, &total), 1) << stored;
        EXPECT_EQ(total, 10 + 40 + 24);
        // A copy, because the same handle receives the second import below.
        const Bytes block(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + total);
        // The stored size field comes through as it was, 0 or 106; the import does not correct it.
        EXPECT_EQ(Bytes(block.begin() + 10, block.end()), dib);
        ASSERT_EQ(clipboard_changed(kClipFormatDib), 1);
        EXPECT_EQ(scrap_info.scrap_size, 24 + 40 + 10);
        ASSERT_EQ(clipboard_export(kPict, block.data(), &total), 1);
        ASSERT_EQ(clipboard_import(kClipFormatDib, h, kPict, &total), 1);
        EXPECT_EQ(Bytes(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + total), block);
        OktDisposeHandle(h);
    }
}

TEST_F(ClipboardExchange, ChangeNoticesUpdateTheScrapRecord)
{
    // 256 palette entries of 4 bytes put the pixels at 14 + 40 + 1024 = 1078.
    offer_bitmap(make_dib(101, 3, 8, 256), 14 + 40 + 1024);
    // A notice for text is answered with 0 and leaves the record alone; the bitmap formats alone
    // are counted.
    EXPECT_EQ(clipboard_viewer_callback(kClipChanged, kClipFormatText, nullptr, nullptr, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(scrap_info.change_count, 0);
    EXPECT_EQ(scrap_info.handle, 0);
    ASSERT_EQ(clipboard_viewer_callback(kClipChanged, kClipFormatDib, nullptr, nullptr, 0, nullptr, nullptr),
              1);
    // The recorded size covers rows, header and head but not the 1024 palette bytes: 312 + 40 + 10
    // = 362.
    EXPECT_EQ(scrap_info.scrap_size, 104 * 3 + 40 + 10);
    EXPECT_EQ(scrap_info.handle, 1);
    EXPECT_EQ(scrap_info.state, 1);
    EXPECT_EQ(scrap_info.change_count, 1);
    ASSERT_EQ(clipboard_changed(kClipFormatBitmap), 1);
    // For the redrawn format the record uses the 24-bit row length instead: 912 + 50 = 962.
    EXPECT_EQ(scrap_info.scrap_size, 304 * 3 + 50);
    EXPECT_EQ(scrap_info.change_count, 2);
    // Nothing usable on the clipboard: answered, the record unchanged.
    OktCurrentBackend().clipboard_write({});
    // The answer 1 says that the format is one the callback handles, not that anything was
    // counted.
    EXPECT_EQ(clipboard_changed(kClipFormatDib), 1);
    EXPECT_EQ(scrap_info.change_count, 2);
}

TEST_F(ClipboardExchange, OtherOperationsAndTypes)
{
    EXPECT_EQ(clipboard_viewer_callback(kClipToBackground, 0, nullptr, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(clipboard_viewer_callback(kClipToFront, 1, nullptr, nullptr, 0, nullptr, nullptr), 0);
    // An operation the callback does not know returns the low byte of its second argument.
    EXPECT_EQ(clipboard_viewer_callback(7, 0x1234, nullptr, nullptr, 0, nullptr, nullptr), 0x34);
    // The operation is its low 16 bits.
    int32_t size = 0;
    // The clipboard is empty, so the result 0 alone would prove little. The size set to
    // kClipNoData shows that the call did run as an import despite the extra high bit.
    EXPECT_EQ(clipboard_viewer_callback(0x10000 | kClipImport, kClipFormatText, nullptr, nullptr, kText,
                                        nullptr, &size),
              0);
    EXPECT_EQ(size, kClipNoData);
    int32_t text_size = 1;
    EXPECT_EQ(clipboard_export(OktFourCC("styl"), "x", &text_size), 0);
    // Text is taken from format 1 only, pictures never from it.
    ASSERT_EQ(clipboard_export(kText, "x", &text_size), 1);
    // The size is cleared before each call, so that a kClipNoData found afterwards was written by
    // that call.
    size = 0;
    EXPECT_EQ(clipboard_import(kClipFormatDib, nullptr, kText, &size), 0);
    EXPECT_EQ(size, kClipNoData);
    size = 0;
    EXPECT_EQ(clipboard_import(kClipFormatText, nullptr, kPict, &size), 0);
    EXPECT_EQ(size, kClipNoData);
}

// ---- Bitmaps refused: the import finds nothing and the handle is untouched.

struct RefusedCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    Bytes file;
};

// Returns a changed copy, as the bitmap is passed by value; one good bitmap can serve many cases
// and calls can be nested. The planes and bit count fields are 16 bits wide and need bytes = 2, or
// the field after them would be overwritten.
Bytes dib_with(Bytes dib, size_t at, uint32_t value, int bytes = 4)
{
    if (bytes == 4)
        put32(dib, at, value);
    else
        put16(dib, at, value);
    return dib;
}

std::vector<RefusedCase> refused_cases()
{
    const Bytes good = make_dib(4, 2, 24);
    Bytes truncated = bmp_file(good, 54);
    truncated.pop_back();
    Bytes not_bmp = bmp_file(good, 54);
    not_bmp[0] = 'X';
    // Widths and heights go one past the limit: 21846 pixels would need 65538 bytes as a 24-bit
    // row, and 32768 does not fit a signed 16-bit number. A count of 200 colours asks for 800
    // bytes where 16 follow the header. The run-length case claims 5000 bytes of image; for
    // compressed rows the stored size counts, as the layout cannot give it. Offset 54 falls inside
    // a palette that ends at 62, and 0xFFFFFFF0 would wrap round if a size were added in 32 bits.
    return {
        {"WiderThanTheHead", bmp_file(make_dib(21846, 1, 1, 2), 62)},
        {"TallerThanTheHead", bmp_file(make_dib(1, 32768, 1, 2), 62)},
        {"TallerTopDown", bmp_file(make_dib(1, -32768, 1, 2), 62)},
        {"ZeroWidth", bmp_file(dib_with(good, 4, 0), 54)},
        {"NegativeWidth", bmp_file(dib_with(good, 4, 0xFFFFFFFF), 54)},
        {"ZeroHeight", bmp_file(dib_with(good, 8, 0), 54)},
        {"PixelsPastTheEnd", truncated},
        {"HeaderTooShort", bmp_file(dib_with(good, 0, 39), 54)},
        {"HeaderPastTheEnd", bmp_file(dib_with(good, 0, 0x7FFFFFFF), 54)},
        {"TwoPlanes", bmp_file(dib_with(good, 12, 2, 2), 54)},
        {"OddBitCount", bmp_file(dib_with(good, 14, 7, 2), 54)},
        {"CompressedImage", bmp_file(dib_with(good, 16, 4), 54)},
        {"TooManyColours", bmp_file(dib_with(make_dib(4, 2, 8, 256), 32, 257), 54 + 1024)},
        {"ColourTablePastTheEnd", bmp_file(dib_with(make_dib(4, 2, 8, 2), 32, 200), 54 + 8)},
        {"RunLengthPastTheEnd",
         bmp_file(dib_with(dib_with(make_dib(4, 2, 8, 0, 1), 20, 5000), 32, 1), 54 + 4)},
        {"PixelsBeforeTheColourTable", bmp_file(make_dib(4, 2, 8, 2), 54)},
        {"PixelsPastTheFile", bmp_file(good, 0xFFFFFFF0)},
        {"NotABitmapFile", not_bmp},
        {"TooShortForAHeader", Bytes{'B', 'M', 0, 0}},
    };
}

class ClipboardExchangeRefused : public ClipboardExchange, public testing::WithParamInterface<RefusedCase> {};

TEST_P(ClipboardExchangeRefused, NothingImportedNothingCounted)
{
    OktCurrentBackend().clipboard_write({{OktClipKind::Bitmap, GetParam().file}});
    for (const int32_t format : {kClipFormatDib, kClipFormatBitmap}) {
        // Three bytes is a size no import here would give, so finding it again shows that the
        // handle was not resized.
        OktHandle h = OktNewHandle(3);
        int32_t size = 0;
        EXPECT_EQ(clipboard_import(format, h, kPict, &size), 0) << format;
        EXPECT_EQ(size, kClipNoData);
        EXPECT_EQ(OktGetHandleSize(h), 3);
        OktDisposeHandle(h);
        EXPECT_EQ(clipboard_changed(format), 1);
    }
    EXPECT_EQ(scrap_info.change_count, 0);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, ClipboardExchangeRefused, testing::ValuesIn(refused_cases()),
                         [](const testing::TestParamInfo<RefusedCase>& p) {
                             return std::string(p.param.name);
                         });

// The widest bitmap the head takes as it stands; its 24-bit rows would need
// 65536 bytes, past 16 bits, so the redrawn form is refused.
TEST_F(ClipboardExchange, WidestBitmapTakenAsItStandsOnly)
{
    // At kClipMaxWidth, 21845 pixels, a 24-bit row is 65535 bytes and pads to 65536. One pixel
    // less gives 65532, already a multiple of 4, and is accepted.
    offer_bitmap(make_dib(kClipMaxWidth, 1, 1, 2), 54 + 8);
    int32_t size = 0;
    EXPECT_EQ(clipboard_import(kClipFormatDib, nullptr, kPict, &size), 1);
    EXPECT_EQ(clipboard_import(kClipFormatBitmap, nullptr, kPict, &size), 0);
    EXPECT_EQ(size, kClipNoData);
    offer_bitmap(make_dib(kClipMaxWidth - 1, 1, 1, 2), 54 + 8);
    ASSERT_EQ(clipboard_import(kClipFormatBitmap, nullptr, kPict, &size), 1);
    EXPECT_EQ(size, 65532 + 50);
}

TEST_F(ClipboardExchange, DamagedPictureNotExported)
{
    Bytes scrap(10);
    const Bytes dib = make_dib(3, 2, 24);
    // The last pixel byte is left off, so the rows end one byte short of what the header promises.
    scrap.insert(scrap.end(), dib.begin(), dib.end() - 1);
    int32_t size = int32_t(scrap.size());
    EXPECT_EQ(clipboard_export(kPict, scrap.data(), &size), 0);
    // Nine bytes do not even hold the ten-byte head.
    size = 9;
    EXPECT_EQ(clipboard_export(kPict, scrap.data(), &size), 0);
    Bytes read;
    // A refused export must leave nothing behind on the clipboard, which the fixture had emptied.
    EXPECT_FALSE(OktCurrentBackend().clipboard_read(OktClipKind::Bitmap, read));
}

} // namespace clipboard_exchange_test
