// The paper: its stored header, loading and converting it into the grain
// buffer, the lookups, inversion and the paper's script commands.
#include "materials/paper_grain.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/paper_commands.h"
#include "materials/paper_library.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/program_folder.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/recorded_paths.h"

namespace paper_grain_test {

using namespace recorder_test;

// A stored paper resource: the header as a library holds it, then the pixels.
Bytes paper_bytes(uint16_t width, uint16_t rows, const std::vector<uint8_t>& pixels, bool is_32bit = false)
{
    PaperHeader header;
    header.width = width;
    header.rows = rows;
    Bytes out(kPaperHeaderSize);
    // The flag picks the byte order of the header's five shorts: big-endian for 8-bit papers,
    // little-endian for 32-bit ones. Resolution and first row keep the defaults of PaperHeader, so
    // the pixels appended next start at byte 22, where the header says they do.
    write_paper_header(header, out.data(), !is_32bit);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Grey values that differ along rows and columns.
std::vector<uint8_t> ramp_pixels(int width, int rows)
{
    std::vector<uint8_t> out;
    // The sum is folded by 160 before 40 is added, so values stay within 40..199 and the byte cast
    // cannot wrap. Row 4, column 69 gives 28 + 207 = 235, folded to 75, stored as 115.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c)
            out.push_back(uint8_t(40 + (r * 7 + c * 3) % 160));
    return out;
}

// A paper library in a temporary folder, current while the test runs.
class PaperLibrary : public testing::Test {
  protected:
    void SetUp() override
    {
        Bytes empty;
        // The library starts as a valid resource file without resources, so each test holds
        // exactly the papers it adds itself.
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(dir_ / "papers.pap", empty.data(), empty.size()));
        file_ = OktOpenResFile((dir_ / "papers.pap").c_str(), kOktResReadWrite);
        ASSERT_GT(file_, 0);
        CurrentPaper& paper = current_paper();
        // The current paper is one object shared by the whole program. Resetting it drops scale,
        // offsets and inversion set by an earlier test, which would change what the next load puts
        // in the buffer.
        paper = CurrentPaper{};
        paper.library_file = file_;
        clear_alert_log();
    }
    void TearDown() override
    {
        // The number is taken out of the shared paper before the file closes, so nothing can reach
        // a closed file through it.
        current_paper().library_file = -1;
        OktCloseResFile(file_);
        clear_alert_log();
    }

    void add(OktResType type, int16_t id, const std::string& name, const Bytes& bytes)
    {
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        // Names are counted strings: the length byte, then the text. The array has room for 63
        // characters and this is not checked, so names passed here must be short.
        uint8_t counted[64] = {uint8_t(name.size())};
        std::memcpy(counted + 1, name.data(), name.size());
        // OktAddResource takes no file argument and adds to the current resource file, so the
        // library has to be made current first.
        OktUseResFile(file_);
        OktAddResource(h, type, id, counted);
        OktWriteResource(h);
    }
    static bool load(const std::string& name)
    {
        uint8_t counted[64] = {uint8_t(name.size())};
        std::memcpy(counted + 1, name.data(), name.size());
        return load_paper(counted);
    }
    // The grain buffer's row r as the paper shows it (first `n` bytes).
    static Bytes buffer_row(int r, size_t n)
    {
        // Rows lie a stride apart, not a paper width, because each one holds repeated copies of
        // its texture row. The bytes are returned as a copy, which lets a test compare them after
        // a later load or inversion.
        const uint8_t* row = grain_buffer() + size_t(r) * current_paper().stride;
        return Bytes(row, row + n);
    }

    TempFolder dir_;
    int16_t file_ = 0;
};

TEST(PaperHeader, FiveShortsBigEndianThenThreeLongsLittleEndian)
{
    PaperHeader header;
    header.width = 0x0080;
    header.rows = 0x0040;
    Bytes stored(kPaperHeaderSize);
    write_paper_header(header, stored.data(), true);
    // The long stored as 00 00 48 00 is 0x480000, and the last one, 16 00 00 00, is 22: the size
    // of the header itself, 5 x 2 + 3 x 4 bytes.
    EXPECT_EQ(stored, hex("0002 0080 0040 0000 0001 00004800 00000000 16000000"));
    const PaperHeader back = read_paper_header(stored.data(), true);
    EXPECT_EQ(back.width, 0x80);
    EXPECT_EQ(back.rows, 0x40);
    EXPECT_EQ(back.resolution, 0x480000u);
    EXPECT_EQ(back.first_row, 22u);
    // Only the shorts change with the flag. The three longs have the same bytes in both layouts.
    write_paper_header(header, stored.data(), false);
    EXPECT_EQ(stored, hex("0200 8000 4000 0000 0100 00004800 00000000 16000000"));
}

TEST(PaperHeader, TheRowsMustLieInsideTheResource)
{
    PaperHeader h;
    h.width = 10;
    h.rows = 4;
    // A paper of 10 x 4 needs 40 bytes after the header at one byte a pixel and 160 at four, so
    // the same 62 bytes are enough for the first kind and too few for the second.
    EXPECT_TRUE(paper_resource_fits(h, 22 + 40, false));
    EXPECT_FALSE(paper_resource_fits(h, 22 + 39, false));
    EXPECT_FALSE(paper_resource_fits(h, 22 + 40, true));
    EXPECT_TRUE(paper_resource_fits(h, 22 + 160, true));
    h.first_row = 10; // inside the header
    EXPECT_FALSE(paper_resource_fits(h, 1000, false));
    // The sum must not be taken in 32 bits: 0xFFFFFFF0 + 40 would wrap to 24, which is less than
    // 1000 and would let the header pass.
    h.first_row = 0xFFFFFFF0;
    EXPECT_FALSE(paper_resource_fits(h, 1000, false));
    h.first_row = 22;
    h.width = 0;
    EXPECT_FALSE(paper_resource_fits(h, 1000, false));
}

TEST(GrainConversion, DefaultsKeepTheGreyAndContrastZeroGivesTheBrightness)
{
    // The second argument is the contrast and the third the brightness, in 16.16 fixed point, so
    // 0x10000 is 1.0 and 0x8000 is a half, the middle grey 128.
    for (int g = 0; g < 256; ++g)
        ASSERT_EQ(convert_grain_value(g, 0x10000, 0x8000), g) << g;
    EXPECT_EQ(convert_grain_value(17, 0, 0x8000), 128);
    EXPECT_EQ(convert_grain_value(255, 0x40000, 0x8000), 255); // clamped
    EXPECT_EQ(convert_grain_value(0, 0x40000, 0x8000), 0);
    // The distance from 128 is multiplied by the contrast: 128 + 72 x 2 = 272 is held to 255,
    // while 130 in the next line gives 128 + 2 x 2 = 132.
    EXPECT_EQ(convert_grain_value(200, 0x20000, 0x8000), 255);
    EXPECT_EQ(convert_grain_value(130, 0x20000, 0x8000), 132);
    // These strides, and the 310 of a 70-pixel paper below, agree with the larger of 300 and width
    // + 240.
    EXPECT_EQ(grain_stride(60), 300u);
    EXPECT_EQ(grain_stride(61), 301u);
    EXPECT_EQ(grain_stride(1), 300u);
}

TEST_F(PaperLibrary, EveryBufferRowRepeatsItsTextureRow)
{
    add(OktFourCC("QWPG"), 128, "Ramp", paper_bytes(70, 5, ramp_pixels(70, 5)));
    ASSERT_TRUE(load("Ramp"));
    const CurrentPaper& paper = current_paper();
    EXPECT_EQ(paper.width, 70);
    EXPECT_EQ(paper.rows, 5);
    ASSERT_EQ(paper.stride, 310u);
    const std::vector<uint8_t> pixels = ramp_pixels(70, 5);
    // With a stride of 310 a row holds four whole copies of the 70 pixels and the first 30 of a
    // fifth, so this also checks the cut at the end of the row.
    for (int r = 0; r < 5; ++r)
        for (size_t k = 0; k < paper.stride; ++k)
            ASSERT_EQ(buffer_row(r, paper.stride)[k], pixels[size_t(r * 70) + k % 70]) << r << " " << k;
}

TEST_F(PaperLibrary, AOnePixelPaperFillsItsRows)
{
    add(OktFourCC("QWPG"), 128, "Dot", paper_bytes(1, 2, {90, 180}));
    ASSERT_TRUE(load("Dot"));
    EXPECT_EQ(buffer_row(0, 300), Bytes(300, 90));
    EXPECT_EQ(buffer_row(1, 300), Bytes(300, 180));
}

TEST_F(PaperLibrary, ScaleResamplesEightBitPapersOnly)
{
    add(OktFourCC("QWPG"), 128, "Big", paper_bytes(128, 128, ramp_pixels(128, 128)));
    std::vector<uint8_t> words;
    for (int i = 0; i < 4 * 4; ++i)
        words.insert(words.end(), {10, 20, 31, 0xEE}); // blue, green, red, ignored
    add(OktFourCC("QWFP"), 129, "Colour", paper_bytes(4, 4, words, true));
    // One half in 16.16, which takes 128 to 64. It is still set when the colour paper loads, so
    // that paper's unchanged size of 4 x 4 shows that the scale was passed over.
    current_paper().scale = 0x8000;
    ASSERT_TRUE(load("Big"));
    EXPECT_EQ(current_paper().width, 64);
    EXPECT_EQ(current_paper().rows, 64);
    // Loading follows this flag of the library, so it has to be set before the 'QWFP' paper is
    // asked for.
    current_paper().library_is_32bit = 1;
    ASSERT_TRUE(load("Colour"));
    EXPECT_EQ(current_paper().width, 4);
    EXPECT_EQ(current_paper().rows, 4);
    // The grey is the mean of the three colours, 62 / 3 = 20 in whole numbers. The fourth byte,
    // 0xEE, must not count.
    EXPECT_EQ(buffer_row(0, 1)[0], (10 + 20 + 31 + 1) / 3);
}

TEST_F(PaperLibrary, AFailedLoadKeepsTheOldPaper)
{
    add(OktFourCC("QWPG"), 128, "Good", paper_bytes(3, 3, ramp_pixels(3, 3)));
    add(OktFourCC("QWPG"), 129, "Empty", paper_bytes(0, 3, {}));
    // The header claims 50 x 50 = 2500 pixels while 100 follow it.
    Bytes lying = paper_bytes(50, 50, ramp_pixels(10, 10)); // rows past the end
    add(OktFourCC("QWPG"), 130, "Lying", lying);
    ASSERT_TRUE(load("Good"));
    const Bytes before = buffer_row(2, 300);
    const std::vector<std::pair<std::string, int16_t>> failing = {
        {"Missing", 15}, {"Empty", 91}, {"Lying", 91}};
    for (const auto& [name, alert] : failing) {
        // Cleared for each name, so the single entry expected below belongs to this failure and
        // not to the one before.
        clear_alert_log();
        EXPECT_FALSE(load(name)) << name;
        ASSERT_EQ(alert_log().size(), 1u) << name;
        EXPECT_EQ(alert_log()[0].index, alert) << name;
        EXPECT_EQ(current_paper().width, 3) << name;
        EXPECT_EQ(buffer_row(2, 300), before) << name;
    }
}

TEST_F(PaperLibrary, LookupsWrapAndFollowTheGrainOffset)
{
    add(OktFourCC("QWPG"), 128, "Ramp", paper_bytes(20, 10, ramp_pixels(20, 10)));
    ASSERT_TRUE(load("Ramp"));
    const std::vector<uint8_t> pixels = ramp_pixels(20, 10);
    const auto at = [&](int r, int c) { return pixels[size_t(r * 20 + c)]; };
    CurrentPaper& paper = current_paper();
    paper.offset_row = 5;
    paper.offset_column = 7;
    uint8_t row[30];
    // The offset is subtracted and the result wrapped: row 0 - 5 becomes 5 of 10, column 0 - 7
    // becomes 13 of 20. Thirty bytes run past the paper's right edge, so the wrap inside a run is
    // checked too.
    get_paper_grain_row(0, 0, 30, row);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(row[i], at(10 - 5, (20 - 7 + i) % 20)) << i;
    uint32_t words[3];
    get_paper_grain_row32(0, 0, 3, words);
    // The 32-bit form repeats the grey in all four bytes of the word, which the multiplication
    // builds.
    EXPECT_EQ(words[0], at(5, 13) * 0x01010101u);
    EXPECT_EQ(paper_grain_value_at(-1, -1), at(9, 19));
    // This lookup takes the column first, unlike the row functions, and leaves the offset out:
    // column 41 mod 20 is 1, row 23 mod 10 is 3.
    EXPECT_EQ(paper_grain_value_at(41, 23), at(3, 1));
    EXPECT_EQ(paper_grain_value_at(-32768, 32767), at(32767 % 10, (20 - 32768 % 20) % 20));
    // The farthest a coordinate less an offset reaches.
    paper.offset_row = 32767;
    paper.offset_column = -32768;
    // The row comes to -32768 - 32767 = -65535 and the column to 32767 + 32768 = 65535. Neither
    // fits in 16 bits, so the difference has to be taken in a wider type before the wrap to row 5
    // and column 15.
    get_paper_grain_row(-32768, 32767, 1, row);
    EXPECT_EQ(row[0], at((10 - 65535 % 10) % 10, 65535 % 20));
    paper.offset_row = 5;
    paper.offset_column = 7;
    // A run longer than the stride is handed over whole, wrapped.
    std::vector<uint8_t> scratch(400), expected(400);
    // The result is read through the returned pointer, not through scratch, because the function
    // chooses where the run lies.
    const uint8_t* run = paper_grain_run(0, 0, 400, scratch.data());
    get_paper_grain_row(0, 0, 400, expected.data());
    EXPECT_EQ(Bytes(run, run + 400), Bytes(expected.begin(), expected.end()));
    paper.offset_row = paper.offset_column = 0;
}

TEST_F(PaperLibrary, InversionSpansTheValuesAndTwiceRestores)
{
    add(OktFourCC("QWPG"), 128, "Span", paper_bytes(3, 1, {20, 110, 200}));
    ASSERT_TRUE(load("Span"));
    const Bytes before = buffer_row(0, 300);
    set_paper_inverted(true);
    // Values are mirrored within the paper's own range, v to 20 + 200 - v, not to 255 - v. That
    // keeps the darkest and lightest greys and lets a second inversion give the first bytes back.
    EXPECT_EQ(buffer_row(0, 3), (Bytes{200, 110, 20}));
    set_paper_inverted(true); // no change
    EXPECT_EQ(buffer_row(0, 3), (Bytes{200, 110, 20}));
    set_paper_inverted(false);
    EXPECT_EQ(buffer_row(0, 300), before);
}

TEST_F(PaperLibrary, ALoadWhileTheGrainIsReadWaitsForTheReaders)
{
    add(OktFourCC("QWPG"), 128, "First", paper_bytes(3, 3, ramp_pixels(3, 3)));
    add(OktFourCC("QWPG"), 129, "Second", paper_bytes(5, 2, ramp_pixels(5, 2)));
    ASSERT_TRUE(load("First"));
    const uint8_t* in_use = grain_buffer();
    hold_paper_grain();
    hold_paper_grain();
    // The load reports success although the swap is still to come: the pointer and the width below
    // stay those of the first paper until the last reader lets go.
    EXPECT_TRUE(load("Second"));
    EXPECT_EQ(grain_buffer(), in_use);
    EXPECT_EQ(current_paper().width, 3);
    // Two holds were taken, so the first release must leave the waiting paper where it is.
    release_paper_grain();
    EXPECT_EQ(current_paper().width, 3);
    release_paper_grain();
    EXPECT_EQ(current_paper().width, 5);
    release_paper_grain(); // more releases than holds change nothing
    EXPECT_EQ(current_paper().width, 5);
}

TEST(DefaultPaper, TheProgramsPaperLibraryOpensWithItsPaper)
{
    const ScopedEnv resources("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR);
    ASSERT_TRUE(get_program_folder(&program_folder.volume, &program_folder.dirID, nullptr));
    ASSERT_TRUE(open_paper_library_at_startup("Lumarti8 Papers.pap"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(current_paper().paper_name + 1),
                          current_paper().paper_name[0]),
              "Basic Paper");
    EXPECT_EQ(current_paper().width, 128);
    EXPECT_EQ(current_paper().rows, 128);
    EXPECT_FALSE(open_paper_library_at_startup("No Such Papers.pap"));
    // No fixture cleans up here, so the test closes the library and takes its number out of the
    // shared paper itself.
    OktCloseResFile(current_paper().library_file);
    current_paper().library_file = -1;
}

struct TokenText {
    const char* name;
    const char* line;
    // Hex of the whole token: a 2-byte code, 2 more bytes, a 4-byte size that counts these eight
    // bytes, then the payload. Size 0x0E is 8 + 6, three shorts.
    const char* stored;
    const char* printed;
};

// The clamped row shows limits applied while parsing: oper 9 becomes 2, row -3 becomes 0 and
// column 31000 becomes 30000 (0x7530). Both "col" and "column" are read, and "column" is printed.
const TokenText kTokenText[] = {
    {"GrainPosition", "grain_position oper 1 row 5 col 7", "0056 0000 0000000E 0001 0005 0007",
     "grain_position oper 1 row 5 column 7\n"},
    {"GrainPositionClamped", "grain_position oper 9 row -3 column 31000", "0056 0000 0000000E 0002 0000 7530",
     "grain_position oper 2 row 0 column 30000\n"},
    {"Scale", "scale_slider 0.5", "0005 0007 0000000C 00008000", "scale_slider    0.50000\n"},
    {"Brightness", "paper_brightness_slider 0.5", "0005 007D 0000000C 00008000",
     "paper_brightness_slider    0.50000\n"},
    {"Contrast", "paper_contrast_slider 2", "0005 007C 0000000C 00020000",
     "paper_contrast_slider    2.00000\n"},
    {"Inverted", "grain_inverted checked", "0006 0004 0000000A 0001", "grain_inverted checked\n"},
    {"Directional", "directional_grain unchecked", "0006 0097 0000000A 0000",
     "directional_grain unchecked\n"},
};

class PaperTokenText : public RecorderTest, public testing::WithParamInterface<TokenText> {};

TEST_P(PaperTokenText, ParsePrintAndParseAgain)
{
    const TokenText& c = GetParam();
    EXPECT_EQ(parse_line(c.line), hex(c.stored));
    const std::string printed = print_tokens(hex(c.stored));
    EXPECT_EQ(printed, c.printed);
    // The printed text ends in a newline, which is cut off because parse_line is given one bare
    // line.
    EXPECT_EQ(parse_line(printed.substr(0, printed.size() - 1)), hex(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Tokens, PaperTokenText, testing::ValuesIn(kTokenText),
                         [](const testing::TestParamInfo<TokenText>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(RecorderTest, PlayedPaperTokensSetTheOffsetAndClampTheSettings)
{
    EXPECT_TRUE(player_open(
        store_script(hex("0056 0000 0000000E 0000 0003 0004 0005 0007 0000000C 000A0000")), kPlayerScript));
    // The bound of five steps ends the loop even if the player keeps reporting more to do. The
    // script holds two tokens.
    for (int steps = 0; steps < 5 && player_step(playback_state().current_player, false); ++steps) {
    }
    player_close(true);
    EXPECT_EQ(current_paper().offset_row, 3);
    EXPECT_EQ(current_paper().offset_column, 4);
    EXPECT_EQ(current_paper().scale, 0x40000); // 10.0 held to 4.0
    // Offsets and scale sit in the shared paper and would reach the next test.
    current_paper() = CurrentPaper{};
}

} // namespace paper_grain_test
