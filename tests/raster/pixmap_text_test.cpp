// The text form of pixel maps: the exact text written, byte-exact round
// trips, and damaged texts refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "raster/pixmap.h"
#include "tests/raster/pixmap_test_support.h"
#include "toolkit/qz_strstream.h"

namespace {

// Pixel maps are written as text to a memory stream, compared with literal text, and read back so
// that whole blocks, header included, can be compared. The text is a marker line, the block's size
// in bytes, the bounds as top, bottom, left, right, and then the pixels in hexadecimal. text_of
// produces it and read_map wraps the reader's result in a Map, so an accepted map is disposed of
// and a refused one is null. Tests that care where reading stops keep the stream themselves and
// read the next line from it.
std::string text_of(PixelMapHandle map)
{
    TQZstrstream out;
    pixmap_write_text(map, out);
    // The position after writing is the text's length, so it is taken before Seek goes back to the
    // start for Read.
    const int32_t length = out.Position();
    std::string text(std::size_t(length), '\0');
    out.Seek(0, 0);
    out.Read(text.data(), length);
    return text;
}

// Reads a map from the text; the stream is left where the reader stopped.
Map read_map(TQZstrstream& in)
{
    return Map(pixmap_read_text(in));
}

// For tests that do not look at what follows the map: the stream ends with this call.
Map read_map(const std::string& text)
{
    TQZstrstream in(text.c_str());
    return read_map(in);
}

// Text after the last line feed is not returned but fails the expectation: "a\nb" gives only "a",
// with start 2 against a size of 3. The expectation does not stop the test, so the lines found are
// still returned.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the last line ends with a line feed";
    return lines;
}

TEST(PixmapText, OneByTwoMapIsSevenLines)
{
    const Map map = map32(1, 2, {0x00FF0000, 0x12345678});
    const std::string text = text_of(map.get());
    // The size is 8 + 1 x 2 x 4 = 16, and leading zeros are dropped, so 0x00FF0000 is written as
    // ff0000.
    EXPECT_EQ(text, "Has Icon\n16\n0\n1\n0\n2\nff0000 12345678\n");
    EXPECT_EQ(lines_of(text).size(), 7u);
    const Map back = read_map(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(block_of(back.get()), block_of(map.get()));
}

TEST(PixmapText, NoMapIsNoIconWhichReadsAsNoMap)
{
    const std::string text = text_of(nullptr);
    EXPECT_EQ(text, "No Icon\n");
    EXPECT_EQ(read_map(text), nullptr);
}

TEST(PixmapText, PixelsGoTenToALine)
{
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 25; ++i)
        pixels.push_back(i * 0x01010101u);
    const Map map = map32(5, 5, pixels);
    const std::vector<std::string> lines = lines_of(text_of(map.get()));
    // One marker, one size and four bounds make 6 lines; 25 pixels add lines of 10, 10 and 5. The
    // breaks ignore the map's own rows of 5.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "108");
    EXPECT_EQ(lines[6], "0 1010101 2020202 3030303 4040404 5050505 6060606 7070707 8080808 9090909");
    EXPECT_EQ(lines[7],
              "a0a0a0a b0b0b0b c0c0c0c d0d0d0d e0e0e0e f0f0f0f 10101010 11111111 12121212 13131313");
    EXPECT_EQ(lines[8], "14141414 15151515 16161616 17171717 18181818");
}

TEST(PixmapText, RoundTripsAreByteExact)
{
    // Bounds away from the origin, in the order top, bottom, left, right.
    Map map = map32(2, 3, {0, 0xFFFFFFFF, 0x80000001, 0x00ABCDEF, 0x7F000000, 0x10});
    // The block holds top, left, bottom, right, unlike the text. Only the bounds move: 5 - 3 = 2
    // rows and 1 - (-2) = 3 columns still match the six pixels.
    const int16_t header[4] = {3, -2, 5, 1};
    std::memcpy(*map, header, 8);
    const std::string text = text_of(map.get());
    EXPECT_EQ(text, "Has Icon\n32\n3\n5\n-2\n1\n0 ffffffff 80000001 abcdef 7f000000 10\n");
    const Map back = read_map(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(block_of(back.get()), block_of(map.get()));
    EXPECT_EQ(text_of(back.get()), text);
}

// A map without pixels has no pixel lines; reading it must not swallow the
// line that follows, which belongs to whoever wrote the map.
TEST(PixmapText, MapWithoutPixelsLeavesTheNextLine)
{
    // Two rows of no columns: the size is the 8 header bytes alone.
    const Map empty(pixmap_new(2, 0));
    const std::string text = text_of(empty.get());
    EXPECT_EQ(text, "Has Icon\n8\n0\n2\n0\n0\n");
    const std::string followed = text + "Brush name\n";
    TQZstrstream in(followed.c_str());
    const Map back = read_map(in);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(block_of(back.get()), block_of(empty.get()));
    char line[81];
    in.GetLineDrop(line, 80, '\n');
    EXPECT_STREQ(line, "Brush name");
}

TEST(PixmapText, TheRestOfTheLastLineIsConsumed)
{
    // Carriage returns, capital hex digits and trailing blanks are all accepted. The blanks and
    // the line ending after the last pixel must be consumed too, or the next line read would not
    // be "next".
    TQZstrstream in("Has Icon\r\n16\r\n0\r\n1\r\n0\r\n2\r\nFF0000 12345678   \r\nnext\r\n");
    const Map back = read_map(in);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixels32(back.get()), (std::vector<uint32_t>{0x00FF0000, 0x12345678}));
    char line[81];
    in.GetLineDrop(line, 80, '\n');
    EXPECT_STREQ(line, "next");
}

struct DamagedCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* text;
};
// Most cases alter the valid 1 x 2 map, whose size must be 8 + 1 x 2 x 4 = 16. Some keep the size
// consistent so that another rule has to refuse them: negative_height has no columns, so its size
// of 8 agrees and only the bounds' order is wrong, while 40000 to 40002 is a width of 2 whose
// bounds do not fit 16 bits.
const DamagedCase kDamagedCases[] = {
    {"empty", ""},
    {"no_icon", "No Icon\n"},
    {"lower_case", "has icon\n16\n0\n1\n0\n2\nff0000 12345678\n"},
    {"size_missing", "Has Icon\n"},
    {"size_zero", "Has Icon\n0\n0\n0\n0\n0\n"},
    {"size_negative", "Has Icon\n-16\n0\n1\n0\n2\nff0000 12345678\n"},
    {"size_not_a_number", "Has Icon\nsixteen\n0\n1\n0\n2\nff0000 12345678\n"},
    {"size_with_more", "Has Icon\n16 4\n0\n1\n0\n2\nff0000 12345678\n"},
    {"short_pixel_data", "Has Icon\n16\n0\n1\n0\n2\nff0000\n"},
    {"truncated_bounds", "Has Icon\n16\n0\n1\n0\n"},
    {"size_larger_than_bounds", "Has Icon\n24\n0\n1\n0\n2\nff0000 12345678 0\n"},
    {"size_smaller_than_bounds", "Has Icon\n12\n0\n1\n0\n2\nff0000 12345678\n"},
    {"size_not_whole_pixels", "Has Icon\n18\n0\n1\n0\n2\nff0000 12345678\n"},
    {"negative_height", "Has Icon\n8\n1\n0\n0\n0\n"},
    {"negative_width", "Has Icon\n16\n0\n1\n2\n0\nff0000 12345678\n"},
    {"bound_beyond_16_bits", "Has Icon\n16\n0\n1\n40000\n40002\nff0000 12345678\n"},
    // 32767 x 32767 pixels: the size agrees, but it is far beyond any icon.
    {"huge_map", "Has Icon\n4294705164\n0\n32767\n0\n32767\n0\n"},
    // 4097 x 4096 pixels, one row more than the largest map read.
    {"just_over_the_limit", "Has Icon\n67125256\n0\n4097\n0\n4096\n0\n"},
    {"huge_size", "Has Icon\n2147483647\n0\n1\n0\n2\nff0000 12345678\n"},
    {"size_beyond_32_bits", "Has Icon\n99999999999\n0\n1\n0\n2\nff0000 12345678\n"},
    {"bad_hex_digit", "Has Icon\n16\n0\n1\n0\n2\nff0000 12g45678\n"},
    {"pixel_beyond_32_bits", "Has Icon\n16\n0\n1\n0\n2\nff0000 123456789\n"},
    {"negative_pixel", "Has Icon\n16\n0\n1\n0\n2\nff0000 -1\n"},
    {"bound_not_a_number", "Has Icon\n16\n0\none\n0\n2\nff0000 12345678\n"},
};

class PixmapTextDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(PixmapTextDamaged, IsRefused)
{
    // The text converts to a std::string, which picks the overload that makes its own stream.
    EXPECT_EQ(read_map(GetParam().text), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PixmapTextDamaged, testing::ValuesIn(kDamagedCases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(PixmapText, TheLargestMapReadIsAccepted)
{
    // 4096 x 4096 pixels of 0: the limit itself.
    std::string text = "Has Icon\n67108872\n0\n4096\n0\n4096\n";
    // Ten pixels in 20 characters. 4096 x 4096 = 16777216 pixels make 1677721 such lines with 6
    // pixels left over, which the shorter last line supplies.
    const std::string line = "0 0 0 0 0 0 0 0 0 0\n";
    // Reserves one line more than the loop adds, enough for the last line, so that appending some
    // 33 million characters does not keep reallocating.
    text.reserve(text.size() + line.size() * (4096 * 4096 / 10 + 1));
    for (int i = 0; i < 4096 * 4096 / 10; ++i)
        text += line;
    text += "0 0 0 0 0 0\n";
    const Map map = read_map(text);
    ASSERT_NE(map, nullptr);
    // 16777216 x 4 + 8 bytes.
    EXPECT_EQ(OktGetHandleSize(map.get()), 67108872);
}

} // namespace
