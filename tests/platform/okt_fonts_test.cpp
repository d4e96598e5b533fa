#include "platform/okt_fonts.h"

#include "platform/okt_quickdraw.h"
#include "platform/plat_fonts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Counted string from system-set bytes.
std::vector<uint8_t> counted(std::string_view text)
{
    std::vector<uint8_t> out{uint8_t(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

int16_t width(std::string_view text)
{
    return OktStringWidth(counted(text).data());
}

int sum_of_chars(std::string_view text)
{
    int sum = 0;
    for (char c : text)
        sum += OktCharWidth(uint8_t(c));
    return sum;
}

// Mixed text with bytes from the code page's 0x80-0x9F range and Latin-1 letters.
constexpr std::string_view kMixed = "Hello, W\x80rld \x85 \x93quoted\x94 \xC9t\xE9 \x81";
constexpr std::string_view kLong = "The quick brown fox jumps over the lazy dog 0123456789";

// Each test measures in a port of its own and leaves the current port as it found it.
class OktFonts : public testing::Test {
  protected:
    void SetUp() override
    {
        OktGetPort(&saved_);
        OktSetPort(&port_);
    }
    void TearDown() override { OktSetPort(saved_); }

    OktPort port_;
    OktPort* saved_ = nullptr;
};

} // namespace

TEST_F(OktFonts, WidthsAreTheFontsAdvancesAtTwelvePoints)
{
    // 12 points at 96 dpi is 16 pixels. Advance widths of DejaVu Sans in font
    // units (2048 per em), scaled to 16 pixels and rounded to whole pixels.
    struct Case {
        uint8_t byte;
        int16_t want;
    };
    const Case cases[] = {
        {'W', 16},  // 2025 units: 15.8
        {'i', 4},   // 569: 4.4
        {' ', 5},   // 651: 5.1
        {0xA0, 5},  // no-break space, 651
        {0x80, 10}, // euro sign, 1303: 10.2
        {0x85, 16}, // ellipsis, 2048
        {0x96, 8},  // en dash, 1024
        {0x97, 16}, // em dash, 2048
        {0x81, 16}, // undefined byte: the replacement character, 2100: 16.4
    };
    OktTextFont(0);
    OktTextSize(12);
    for (const Case& c : cases)
        EXPECT_EQ(OktCharWidth(c.byte), c.want) << int(c.byte);
    EXPECT_EQ(width("WWW"), 48);
    EXPECT_EQ(width("iii"), 12);
}

TEST_F(OktFonts, StringWidthIsTheSumOfItsCharacters)
{
    struct Style {
        int16_t font, size;
        uint8_t face;
    };
    const Style styles[] = {{0, 12, 0},         {1, 9, 0},           {3, 0, 0},
                            {21, 14, kOktBold}, {0, 10, kOktItalic}, {4, 31, kOktBold | kOktItalic}};
    for (const Style& s : styles) {
        OktTextFont(s.font);
        OktTextSize(s.size);
        OktTextFace(s.face);
        EXPECT_EQ(width(kMixed), sum_of_chars(kMixed)) << s.font << " " << s.size;
        EXPECT_EQ(width(kLong), sum_of_chars(kLong)) << s.font << " " << s.size;
    }
}

TEST_F(OktFonts, WideLettersMeasureWiderThanNarrowOnes)
{
    for (int16_t size : {7, 9, 12, 24}) {
        OktTextSize(size);
        EXPECT_GT(width("WWW"), width("iii")) << size;
    }
}

TEST_F(OktFonts, EmptyStringIsZero)
{
    for (int16_t font : {0, 21}) {
        OktTextFont(font);
        EXPECT_EQ(width(""), 0);
    }
}

TEST_F(OktFonts, DoublingTheSizeDoublesTheWidth)
{
    OktTextSize(12);
    const int single = width(kLong);
    OktTextSize(24);
    const int twice = width(kLong);
    // 16 and 32 pixels: each whole-pixel advance rounds on its own.
    EXPECT_NEAR(twice, 2 * single, int(kLong.size()));
    EXPECT_GT(single, 0);
}

TEST_F(OktFonts, FaceBitsPickTheFamilysStyles)
{
    OktTextSize(12);
    const int plain = width(kLong);
    OktTextFace(kOktUnderline);
    EXPECT_EQ(width(kLong), plain);
    OktTextFace(kOktBold);
    const int bold = width(kLong);
    EXPECT_GE(bold, plain);
    EXPECT_NE(bold, plain) << "the family's bold style has wider letters";
    OktTextFace(kOktItalic);
    EXPECT_GT(width(kLong), 0);
    OktTextFace(kOktBold | kOktItalic);
    EXPECT_GE(width(kLong), plain);
}

TEST_F(OktFonts, SizeZeroIsTheFontsDefaultSize)
{
    struct Case {
        int16_t font, default_points;
    };
    const Case cases[] = {{0, 12}, {1, 9}, {3, 7}, {4, 9}, {21, 14}, {2, 12}, {-1, 12}, {300, 12}};
    for (const Case& c : cases) {
        OktTextFont(c.font);
        OktTextSize(c.default_points);
        const int explicit_default = width(kLong);
        OktTextSize(0);
        EXPECT_EQ(width(kLong), explicit_default) << c.font;
        EXPECT_GT(explicit_default, 0) << c.font;
        OktTextSize(-5);
        EXPECT_EQ(width(kLong), explicit_default) << c.font;
    }
}

TEST_F(OktFonts, UnknownNumbersMeasureAsTheSystemFont)
{
    OktTextSize(10);
    const int system = width(kMixed);
    for (int16_t font : {2, 5, -1, 300}) {
        OktTextFont(font);
        EXPECT_EQ(width(kMixed), system) << font;
    }
}

TEST_F(OktFonts, CallsSetTheCurrentPortAndMeasureInIt)
{
    OktTextFont(21);
    OktTextSize(18);
    OktTextFace(kOktBold);
    EXPECT_EQ(port_.txFont, 21);
    EXPECT_EQ(port_.txSize, 18);
    EXPECT_EQ(port_.txFace, kOktBold);
    const int large = width(kLong);

    OktPort small;
    small.txFont = 1;
    small.txSize = 9;
    OktSetPort(&small);
    const int narrow = width(kLong);
    EXPECT_LT(narrow, large);
    OktTextSize(10);
    EXPECT_EQ(small.txSize, 10);
    EXPECT_EQ(port_.txSize, 18);

    OktSetPort(&port_);
    EXPECT_EQ(width(kLong), large);
}

TEST(OktFontNumbers, NamesOfTheFrameworkFonts)
{
    struct Case {
        const char* name;
        int16_t number;
    };
    const Case cases[] = {
        {"System", 0},        {"Application", 1}, {"Dialog", 3},
        {"Dialog Values", 4}, {"Display", 21},    {"display", 0},
        {"Dialog ", 0},       {"geneva", 0},      {"", 0},
    };
    for (const Case& c : cases) {
        uint8_t name[256] = {uint8_t(std::strlen(c.name))};
        std::memcpy(name + 1, c.name, name[0]);
        int16_t number = -1;
        OktGetFNum(name, &number);
        EXPECT_EQ(number, c.number) << c.name;
    }
}

TEST_F(OktFonts, RefusedSizeIsAskedForAgain)
{
    // 61 points (81 pixels): a size nothing else measures at, so that nothing
    // is remembered for it yet.
    OktTextSize(61);
    plat_fonts_refuse_next_sizes(1);
    EXPECT_EQ(width("WiW"), 0);
    const int16_t w = OktCharWidth('W');
    EXPECT_GT(w, 60) << "the refusal must not be remembered";
    EXPECT_EQ(width("WiW"), 2 * w + OktCharWidth('i'));
    EXPECT_GT(OktCharWidth('i'), 0);
}

// Runs in the death-test child: points fontconfig at a configuration without
// fonts, measures, and exits 0 when both widths are 0.
[[noreturn]] void measure_without_fonts()
{
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("okt_fonts_no_fonts_" + std::to_string(getpid()) + ".conf");
    std::FILE* file = std::fopen(config.c_str(), "w");
    if (!file)
        std::_Exit(2);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
    std::fclose(file);
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const int text = width(kLong);
    const int one = OktCharWidth('W');
    std::filesystem::remove(config);
    std::fprintf(stderr, "widths %d %d\n", text, one);
    std::_Exit(text == 0 && one == 0 ? 0 : 1);
}

TEST(OktFontsWithoutFonts, MeasureZero)
{
    // The threadsafe style runs the child as a fresh process, so its fontconfig
    // reads the empty configuration before anything has looked for a font.
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(measure_without_fonts(), testing::ExitedWithCode(0), "widths 0 0");
    GTEST_FLAG_SET(death_test_style, saved_style);
}
