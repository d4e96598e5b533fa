/*
 * Checks how text is measured and drawn through the current port. The tests set font, size and
 * face with calls that act on that port, then compare widths with known advances, with sums over
 * single characters or with each other. The drawing tests install a port over a pixel array they
 * own and look at the pixels and at where the pen ends up. Since the current port is shared state,
 * a port that is a local or a fixture member has to be replaced as the current one before it goes
 * away.
 */
#include "platform/okt_fonts.h"

#include "platform/okt_colors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_screen.h"
#include "platform/plat_fonts.h"
#include "tests/platform/own_port_fixture.h"

#include <algorithm>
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
    // The first byte is the length, so the text must not exceed 255 bytes or the count would wrap.
    std::vector<uint8_t> out{uint8_t(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

int16_t width(std::string_view text)
{
    // The temporary vector lives until the full expression ends, so the pointer stays valid during
    // the call.
    return OktStringWidth(counted(text).data());
}

int sum_of_chars(std::string_view text)
{
    int sum = 0;
    // The cast turns byte 0x80 into 128; where char is signed, c itself would be -128.
    for (char c : text)
        sum += OktCharWidth(uint8_t(c));
    return sum;
}

// Mixed text with bytes from the code page's 0x80-0x9F range and Latin-1 letters.
constexpr std::string_view kMixed = "Hello, W\x80rld \x85 \x93quoted\x94 \xC9t\xE9 \x81";
constexpr std::string_view kLong = "The quick brown fox jumps over the lazy dog 0123456789";

class OktFonts : public OwnPortTest {};

} // namespace

TEST_F(OktFonts, WidthsAreTheFontsAdvancesAtTwelvePoints)
{
    // 12 points at 96 dpi is 16 pixels. Advance widths of DejaVu Sans in font
    // units (2048 per em), scaled to 16 pixels and rounded to whole pixels.
    struct Case {
        // The character in the system set, one byte wide, so values from 0x80 up stay positive.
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
    // Rounding happens per character, before adding: 3 x 16 = 48, while the unrounded sum 3 x
    // 15.82 = 47.46 would give 47. For "iii" it is 12 against 13.3.
    EXPECT_EQ(width("WWW"), 48);
    EXPECT_EQ(width("iii"), 12);
}

TEST_F(OktFonts, StringWidthIsTheSumOfItsCharacters)
{
    struct Style {
        int16_t font, size;
        uint8_t face;
    };
    // The list mixes plain, bold and italic faces with a size of zero and an odd large size, so
    // that the sum rule is not tied to one font setting.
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
        // Strictly greater, so widths that all came back as zero would fail here.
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
    // Without this, two widths of zero would pass the comparison above.
    EXPECT_GT(single, 0);
}

TEST_F(OktFonts, FaceBitsPickTheFamilysStyles)
{
    OktTextSize(12);
    const int plain = width(kLong);
    OktTextFace(kOktUnderline);
    // An underline adds no width.
    EXPECT_EQ(width(kLong), plain);
    OktTextFace(kOktBold);
    const int bold = width(kLong);
    EXPECT_GE(bold, plain);
    // The check above also accepts equal widths; this one catches a bold request that is still
    // measured with the plain style.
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
    // 2, -1 and 300 are numbers without a font of their own, so they share the 12 points of font
    // 0.
    const Case cases[] = {{0, 12}, {1, 9}, {3, 7}, {4, 9}, {21, 14}, {2, 12}, {-1, 12}, {300, 12}};
    for (const Case& c : cases) {
        OktTextFont(c.font);
        OktTextSize(c.default_points);
        const int explicit_default = width(kLong);
        OktTextSize(0);
        EXPECT_EQ(width(kLong), explicit_default) << c.font;
        EXPECT_GT(explicit_default, 0) << c.font;
        // A negative size counts as no size, just like zero.
        OktTextSize(-5);
        EXPECT_EQ(width(kLong), explicit_default) << c.font;
    }
}

TEST_F(OktFonts, UnknownNumbersMeasureAsTheSystemFont)
{
    OktTextSize(10);
    // No font is chosen before this width is taken, so the test relies on the fixture's port
    // starting out with the system font.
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

    // A second port with its own settings: switching to it must change the measured width without
    // a further font call.
    OktPort small;
    small.txFont = 1;
    small.txSize = 9;
    OktSetPort(&small);
    const int narrow = width(kLong);
    EXPECT_LT(narrow, large);
    // The call writes to the current port alone, so port_ keeps its 18 points.
    OktTextSize(10);
    EXPECT_EQ(small.txSize, 10);
    EXPECT_EQ(port_.txSize, 18);

    // Going back shows that the settings live in the port, and it also stops small from being the
    // current port when it goes out of scope.
    OktSetPort(&port_);
    EXPECT_EQ(width(kLong), large);
}

TEST(OktFontNumbers, NamesOfTheFrameworkFonts)
{
    struct Case {
        const char* name;
        int16_t number;
    };
    // Names match as a whole and by case: "display" and "Dialog " with a trailing space both give
    // 0, as an unknown name does.
    const Case cases[] = {
        {"System", 0},        {"Application", 1}, {"Dialog", 3},
        {"Dialog Values", 4}, {"Display", 21},    {"display", 0},
        {"Dialog ", 0},       {"geneva", 0},      {"", 0},
    };
    for (const Case& c : cases) {
        uint8_t name[256] = {uint8_t(std::strlen(c.name))};
        std::memcpy(name + 1, c.name, name[0]);
        // -1 is not among the expected numbers, so a call that leaves the output untouched shows
        // up.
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
    // A single refusal makes the whole string measure 0, not just the letter that met it.
    EXPECT_EQ(width("WiW"), 0);
    const int16_t w = OktCharWidth('W');
    EXPECT_GT(w, 60) << "the refusal must not be remembered";
    // Once a size has been granted, the string measures as the sum of its letters again.
    EXPECT_EQ(width("WiW"), 2 * w + OktCharWidth('i'));
    EXPECT_GT(OktCharWidth('i'), 0);
}

// Runs in the death-test child: points fontconfig at a configuration without
// fonts, measures, and exits 0 when both widths are 0.
[[noreturn]] void measure_without_fonts()
{
    // The process id keeps test runs side by side from sharing one file.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("okt_fonts_no_fonts_" + std::to_string(getpid()) + ".conf");
    std::FILE* file = std::fopen(config.c_str(), "w");
    // Exit code 2 marks a failed setup, apart from 1 for a width that is not zero.
    if (!file)
        std::_Exit(2);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", file);
    std::fclose(file);
    // This must come before the first measurement, because fontconfig picks its configuration when
    // it is initialised.
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const int text = width(kLong);
    const int one = OktCharWidth('W');
    std::filesystem::remove(config);
    std::fprintf(stderr, "widths %d %d\n", text, one);
    // _Exit ends the child at once, without running exit handlers or static destructors.
    std::_Exit(text == 0 && one == 0 ? 0 : 1);
}

TEST(OktFontsWithoutFonts, MeasureZero)
{
    // The threadsafe style runs the child as a fresh process, so its fontconfig
    // reads the empty configuration before anything has looked for a font.
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child has to exit with 0 and also print both zero widths to stderr, which the pattern is
    // matched against.
    EXPECT_EXIT(measure_without_fonts(), testing::ExitedWithCode(0), "widths 0 0");
    GTEST_FLAG_SET(death_test_style, saved_style);
}

// ---- drawing ---------------------------------------------------------------

namespace {

constexpr uint32_t kPaper = 0x7FFFFFFF; // white, with a top byte drawing must keep

// An offscreen 32-bit port of its own over pixels the test reads.
class OktTextDrawing : public testing::Test {
  protected:
    static constexpr int16_t kRows = 40, kCols = 400;

    void SetUp() override
    {
        // TearDown puts this port back, so the current port does not point into a destroyed
        // fixture.
        OktGetPort(&saved_);
        pixels_.assign(size_t(kRows) * kCols, kPaper);
        map_.baseAddr = pixels_.data();
        // A row is 400 x 4 = 1600 bytes; the flag shares the field with that count.
        map_.rowBytes = int16_t(kOktPixMapFlag | kCols * 4);
        map_.bounds = OktRect{0, 0, kRows, kCols};
        port_.portPixMap = &map_;
        port_.portRect = map_.bounds;
        // The port has to be current before the font calls below, since they change the current
        // port.
        OktSetPort(&port_);
        OktTextFont(0);
        OktTextSize(12);
    }
    void TearDown() override { OktSetPort(saved_); }

    uint32_t at(int y, int x) const { return pixels_[size_t(y) * kCols + size_t(x)]; }
    void clear() { std::fill(pixels_.begin(), pixels_.end(), kPaper); }
    // Takes h first, while OktPoint stores v first.
    void move_to(int16_t h, int16_t v) { port_.pnLoc = OktPoint{v, h}; }

    // The columns that hold ink: [first, last], or {-1, -1} for none.
    std::pair<int, int> inked_columns() const
    {
        int first = -1, last = -1;
        for (int x = 0; x < kCols; ++x) {
            for (int y = 0; y < kRows; ++y) {
                // A pixel counts as ink once it differs from the paper in some bit, so faint edge
                // pixels count too.
                if (at(y, x) != kPaper) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }
    int ink_count() const
    {
        return int(std::count_if(pixels_.begin(), pixels_.end(), [](uint32_t p) { return p != kPaper; }));
    }

    std::vector<uint32_t> pixels_;
    OktPixMap map_;
    OktPort port_;
    OktPort* saved_ = nullptr;
};

} // namespace

TEST_F(OktTextDrawing, InkEndsWhereTheMeasuredWidthEnds)
{
    for (std::string_view text : {"Hello, World", "ll", "Mmm", "\x93quoted\x94 \x80"}) {
        clear();
        move_to(20, 30);
        const int16_t w = width(text);
        // The ink has to reach into the last character's cell, so the lower limit is the end of
        // the text less this advance.
        const int16_t last_advance = OktCharWidth(uint8_t(text.back()));
        OktDrawString(counted(text).data());
        EXPECT_EQ(port_.pnLoc.h, 20 + w) << text;
        EXPECT_EQ(port_.pnLoc.v, 30) << text;
        const auto [first, last] = inked_columns();
        // The ink starts at the pen and ends within the last character's advance.
        EXPECT_GE(first, 20) << text;
        EXPECT_LT(first, 20 + OktCharWidth(uint8_t(text.front()))) << text;
        EXPECT_LT(last, 20 + w) << text;
        EXPECT_GE(last, 20 + w - last_advance) << text;
    }
}

TEST_F(OktTextDrawing, AStringDrawsAsItsCharactersOneAfterAnother)
{
    const std::string_view text = "Wavy fjord \xE9t\xE9";
    move_to(5, 25);
    OktDrawString(counted(text).data());
    // A copy, because the array is cleared and drawn into again.
    const std::vector<uint32_t> whole = pixels_;
    clear();
    move_to(5, 25);
    for (char c : text) {
        const int16_t before = port_.pnLoc.h;
        OktDrawChar(uint8_t(c));
        EXPECT_EQ(port_.pnLoc.h, before + OktCharWidth(uint8_t(c)));
    }
    EXPECT_EQ(pixels_, whole);
    // OktDrawText draws the same bytes from an offset.
    clear();
    move_to(5, 25);
    const std::string padded = "xx" + std::string(text) + "yy";
    // Offset 2 skips the "xx" and the count stops before the "yy", so neither may leave a trace.
    OktDrawText(padded.data(), 2, int16_t(text.size()));
    EXPECT_EQ(pixels_, whole);
    EXPECT_EQ(OktTextWidth(padded.data(), 2, int16_t(text.size())), width(text));
    // A negative offset or a negative count measures as 0.
    EXPECT_EQ(OktTextWidth(padded.data(), -1, 3), 0);
    EXPECT_EQ(OktTextWidth(padded.data(), 0, -3), 0);
}

TEST_F(OktTextDrawing, InkIsTheForegroundBlendedByCoverage)
{
    const OktRGBColor red{0xFFFF, 0, 0};
    OktRGBForeColor(&red);
    move_to(10, 30);
    OktDrawString(counted("HIll").data());
    int full = 0;
    for (uint32_t p : pixels_) {
        if (p == kPaper)
            continue;
        EXPECT_EQ(p >> 24, 0x7Fu) << "the top byte stays";
        EXPECT_EQ((p >> 16) & 0xFF, 0xFFu) << "red stays full between white and red";
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << "green and blue fall together";
        // With red on white, green and blue drop to zero at full coverage; a half covered pixel
        // would be about 0x7FFF8080.
        full += (p & 0xFFFF) == 0;
    }
    EXPECT_GT(full, 20) << "the stems are fully covered: pure red";
}

TEST_F(OktTextDrawing, TextModes)
{
    move_to(10, 30);
    OktTextMode(kOktTextXor);
    EXPECT_EQ(port_.txMode, kOktTextXor);
    OktDrawString(counted("XOR").data());
    EXPECT_GT(ink_count(), 0);
    // Xor leaves no blended shades: a pixel is either untouched or inverted from white to black
    // under the same top byte.
    for (uint32_t p : pixels_)
        EXPECT_TRUE(p == kPaper || p == 0x7F000000u) << std::hex << p;
    move_to(10, 30);
    OktDrawString(counted("XOR").data());
    EXPECT_EQ(ink_count(), 0) << "drawn twice, xor takes itself away";

    // Bic draws in the background colour.
    const OktRGBColor blue{0, 0, 0xFFFF};
    OktRGBBackColor(&blue);
    OktTextMode(kOktTextBic);
    move_to(10, 30);
    OktDrawString(counted("BIC").data());
    int pure_blue = 0;
    for (uint32_t p : pixels_)
        pure_blue += p == 0x7F0000FFu;
    EXPECT_GT(pure_blue, 10);
}

TEST_F(OktTextDrawing, ClippedToThePortRectangleAndRegions)
{
    // Unclipped first, to know where the ink is.
    move_to(10, 30);
    OktDrawString(counted("MMMMMMMM").data());
    const std::vector<uint32_t> full = pixels_;
    const auto [first, last] = inked_columns();
    ASSERT_GT(last - first, 60);
    // A limit inside the ink, so that each case below has letters to keep and letters to cut.
    const int mid = (first + last) / 2;

    struct Case {
        const char* name;
        OktRect port_rect;
        OktRect vis, clip; // empty: no region
    };
    const Case cases[] = {
        {"port_rect", {0, 0, kRows, int16_t(mid)}, {}, {}},
        {"vis", {0, 0, kRows, kCols}, {0, 0, kRows, int16_t(mid)}, {}},
        {"clip", {0, 0, kRows, kCols}, {}, {0, 0, kRows, int16_t(mid)}},
        {"clip_rows", {0, 0, kRows, kCols}, {}, {0, 0, 25, int16_t(mid)}},
    };
    for (const Case& c : cases) {
        OktRegion* vis = nullptr;
        OktRegion* clip = nullptr;
        if (!OktEmptyRect(&c.vis)) {
            vis = OktNewRgn();
            OktRectRgn(vis, &c.vis);
        }
        if (!OktEmptyRect(&c.clip)) {
            clip = OktNewRgn();
            OktRectRgn(clip, &c.clip);
        }
        port_.portRect = c.port_rect;
        port_.visRgn = vis;
        port_.clipRgn = clip;
        clear();
        move_to(10, 30);
        OktDrawString(counted("MMMMMMMM").data());
        const int bottom = std::string_view(c.name) == "clip_rows" ? 25 : kRows;
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kCols; ++x) {
                const bool inside = x < mid && y < bottom;
                // Inside the limits the pixels must equal the unclipped drawing, blended edges
                // included; outside them the paper must be untouched.
                ASSERT_EQ(at(y, x), inside ? full[size_t(y) * kCols + size_t(x)] : kPaper)
                    << c.name << " " << y << "," << x;
            }
        }
        // Clipping hides ink but does not shorten the pen's way.
        EXPECT_EQ(port_.pnLoc.h, 10 + width("MMMMMMMM")) << c.name;
        // The port lets go of the regions before they are disposed of, so it does not keep
        // pointers to freed ones.
        port_.visRgn = nullptr;
        port_.clipRgn = nullptr;
        OktDisposeRgn(vis);
        OktDisposeRgn(clip);
    }
}

TEST_F(OktTextDrawing, TextOffTheEdgesOfThePixelsDrawsOnlyWhatLiesOnThem)
{
    // The address sanitizer catches any write outside the pixels.
    port_.portRect = OktRect{-100, -100, 200, 600};
    for (OktPoint pen : {OktPoint{5, -20}, OktPoint{38, 390}, OktPoint{-3, 100}, OktPoint{60, 10}}) {
        clear();
        port_.pnLoc = pen;
        OktDrawString(counted("Edge Wg").data());
        EXPECT_EQ(port_.pnLoc.h, pen.h + width("Edge Wg"));
    }
    clear();
    // With an ascent of 15 rows the letters reach up to about row 45, still below the last pixel
    // row, 39.
    port_.pnLoc = OktPoint{60, 10};
    OktDrawString(counted("Wg").data());
    EXPECT_EQ(ink_count(), 0) << "baseline far below the pixels";
}

TEST_F(OktTextDrawing, ThePenStopsAtTheSixteenBitEdge)
{
    // Ten letters of 16 pixels would take the pen to 32860, which as a 16-bit value would wrap to
    // -32676.
    move_to(32700, 30);
    OktDrawString(counted("WWWWWWWWWW").data());
    EXPECT_EQ(port_.pnLoc.h, 32767);
}

TEST_F(OktTextDrawing, APortWithoutThirtyTwoBitPixelsOnlyMovesItsPen)
{
    port_.portPixMap = nullptr;
    move_to(3, 30);
    OktDrawString(counted("abc").data());
    EXPECT_EQ(port_.pnLoc.h, 3 + width("abc"));
    // One byte per pixel, filled with a pattern in which a stray write would show.
    std::vector<uint8_t> bytes(size_t(kRows) * kCols, 0x55);
    OktPixMap eight = map_;
    eight.baseAddr = bytes.data();
    eight.pixelSize = 8;
    eight.rowBytes = int16_t(kOktPixMapFlag | kCols);
    port_.portPixMap = &eight;
    OktDrawString(counted("abc").data());
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x55), ptrdiff_t(bytes.size()));
}

TEST_F(OktTextDrawing, DrawingIntoTheScreenMarksItChanged)
{
    // Presenting first settles earlier changes, so the bounds read below come from this string.
    OktScreenPresent();
    OktPort screen_port;
    screen_port.portPixMap = const_cast<OktPixMap*>(OktScreenPixMap());
    screen_port.portRect = OktScreenBounds();
    screen_port.pnLoc = OktPoint{50, 100};
    OktSetPort(&screen_port);
    OktDrawString(counted("Screen").data());
    const OktRect dirty = OktScreenDirtyBounds();
    EXPECT_FALSE(OktEmptyRect(&dirty));
    EXPECT_GE(dirty.left, 100);
    EXPECT_LE(dirty.right, 100 + width("Screen"));
    // The letters of "Screen" stand on the baseline at row 50; five rows are left as slack.
    EXPECT_LE(dirty.bottom, 50 + 5);
    OktScreenPresent();
}

TEST_F(OktFonts, FontInfoOfTheSystemFont)
{
    // DejaVu Sans: 2048 units per em, ascender 1901, descender -483, line
    // gap 0, widest advance 3838. At 16 pixels: ascent 14.85 up to 15,
    // descent 3.77 up to 4, height 18.6 to 19 (no leading beyond them),
    // widest advance 29.98 to 30.
    OktTextFont(0);
    OktTextSize(12);
    OktFontInfo info;
    OktGetFontInfo(&info);
    EXPECT_EQ(info.ascent, 15);
    EXPECT_EQ(info.descent, 4);
    EXPECT_EQ(info.widMax, 30);
    EXPECT_EQ(info.leading, 0);
    OktTextSize(24);
    OktFontInfo big;
    OktGetFontInfo(&big);
    // Each size rounds on its own, so doubling may be one pixel off: the ascent of 14.85 becomes
    // 29.7, and the descent of 3.77 becomes 7.55.
    EXPECT_NEAR(big.ascent, 2 * info.ascent, 1);
    EXPECT_NEAR(big.descent, 2 * info.descent, 1);
}

TEST_F(OktFonts, TruncStringShortensAtTheEndWithAnEllipsis)
{
    OktTextSize(12);
    const std::string_view text = "A rather long label";
    const int16_t full = width(text);
    const int16_t ellipsis = OktCharWidth(0x85);

    // The call shortens the string in place, so each attempt starts from a fresh copy.
    std::vector<uint8_t> s = counted(text);
    EXPECT_FALSE(OktTruncString(full, s.data(), kOktTruncEnd));
    EXPECT_EQ(s, counted(text)) << "a text that fits stays";

    for (int16_t limit : {int16_t(full - 1), int16_t(full / 2), int16_t(ellipsis + 3)}) {
        s = counted(text);
        EXPECT_TRUE(OktTruncString(limit, s.data(), kOktTruncEnd)) << limit;
        // With a count of 0, s[s[0]] would read the count byte itself, so the test stops here.
        ASSERT_GE(s[0], 1);
        EXPECT_EQ(s[s[0]], 0x85) << limit;
        EXPECT_LE(OktStringWidth(s.data()), limit);
        // The longest prefix that fits with the ellipsis was kept.
        const size_t kept = size_t(s[0] - 1);
        EXPECT_EQ(std::memcmp(s.data() + 1, text.data(), kept), 0);
        // One more letter would have gone over the limit, which rules out cutting too much.
        EXPECT_GT(width(text.substr(0, kept + 1)) + ellipsis, limit);
    }

    s = counted(text);
    EXPECT_TRUE(OktTruncString(int16_t(ellipsis - 1), s.data(), kOktTruncEnd));
    EXPECT_EQ(s[0], 0) << "not even the ellipsis fits";
    s = counted(text);
    EXPECT_TRUE(OktTruncString(ellipsis, s.data(), 0x4000)) << "other places truncate at the end too";
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 0x85);
    std::vector<uint8_t> empty{0};
    // An empty string has width 0 and so fits a limit of 0 unchanged.
    EXPECT_FALSE(OktTruncString(0, empty.data(), kOktTruncEnd));
}
