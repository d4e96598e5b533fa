/*
 * Draws palette labels into an offscreen port and reads the pixels back to check where the text
 * lands, how it is cut and which colour it takes. Most drawing tests pass a counted string to
 * draw_label_text and compare the returned extent, or the box ink_of finds around the non-paper
 * pixels, with the rectangle and the measured size. The label font and highlight colour are
 * globals that the fixture sets before each test. The strings from counted share one buffer, so
 * only the latest is valid.
 */
#include "shell/label_drawing.h"

#include <gtest/gtest.h>

#include "platform/okt_colors.h"
#include "platform/okt_fonts.h"
#include "tests/platform/window_test_support.h"
#include "tests/shell/offscreen_port_fixture.h"

namespace label_drawing_test {
namespace {

constexpr uint32_t kPaper = 0x00FFFFFF;

struct Ink {
    // The start values lie beyond any pixel, so the first one found sets all four sides: a single
    // pixel at x 3, y 4 gives left 3, top 4, right 4, bottom 5.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // half-open
    bool any() const { return right >= 0; }
};

// Finds the smallest box around all pixels that differ from the paper. The high byte is masked
// off, so only the colour counts.
Ink ink_of(const offscreen_test::OffscreenPort& p)
{
    Ink ink;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if ((p.at(x, y) & 0xFFFFFF) != kPaper) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// Builds a length byte followed by the characters, with no terminator. The length has to fit one
// byte, so text may be at most 255 long, and the next call overwrites the result.
const uint8_t* counted(const char* text)
{
    static uint8_t buffer[256];
    buffer[0] = uint8_t(std::strlen(text));
    std::memcpy(buffer + 1, text, buffer[0]);
    return buffer;
}

struct SizeCase {
    int16_t kind, resolution, size;
};

TEST(LabelTextSize, ScalesTheKindsPointsByTheResolution)
{
    // Kind 1 is 10 points and the others here are 8, scaled by resolution / 72 and rounded to the
    // nearest: 8 * 120 / 72 = 13.3 gives 13, and 10 * 120 / 72 = 16.7 gives 17.
    const SizeCase cases[] = {
        {8, 120, 13}, {0, 120, 13}, {1, 120, 17}, {1, 72, 10}, {0, 72, 8}, {2, 96, 11}, {1, 96, 13},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(label_text_size(c.kind, c.resolution), c.size) << c.kind << " at " << c.resolution;
}

class LabelDrawing : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        palette_label_font = 0;
        // Pure red, so highlighted text has no green or blue; the colour test relies on that.
        palette_highlight_color = 0xC00000;
    }
};

TEST_F(LabelDrawing, NoTextDrawsNothingAndMeasuresNothing)
{
    offscreen_test::OffscreenPort p(40, 100, kPaper);
    const OktRect r{0, 0, 40, 100};
    const uint8_t empty[] = {0};
    EXPECT_EQ(draw_label_text(nullptr, r, 0, 0, false), LabelExtent{});
    EXPECT_EQ(draw_label_text(empty, r, 0, 0, true), LabelExtent{});
    EXPECT_EQ(measure_label_text(nullptr, 1), LabelExtent{});
    EXPECT_EQ(measure_label_text(empty, 1), LabelExtent{});
    EXPECT_FALSE(ink_of(p).any());
}

TEST_F(LabelDrawing, AlignsInTheRectangleAndCentresOnTheBaseline)
{
    const OktRect r{10, 20, 34, 160};
    const LabelExtent measured = measure_label_text(counted("Brush"), 0);
    ASSERT_GT(measured.width, 10);
    ASSERT_GT(measured.height, 5);
    OktFontInfo info;
    OktGetFontInfo(&info);
    // Centres the text's height in the 24 rows of the rectangle, then goes up by the descent. With
    // a height of 12 and a descent of 3 that is 34 - 6 - 3 = 25.
    const int baseline = r.bottom - (r.bottom - r.top - measured.height) / 2 - info.descent;
    struct Case {
        int16_t alignment;
        int expected_left; // where the text's advance starts
    };
    const Case cases[] = {{kLabelAlignRight, r.right - measured.width},
                          {kLabelAlignLeft, r.left},
                          {kLabelAlignCenter, r.left + (r.right - r.left - measured.width) / 2}};
    for (const Case& c : cases) {
        offscreen_test::OffscreenPort p(50, 200, kPaper);
        // Drawing must report the same extent as measuring, whatever the alignment.
        EXPECT_EQ(draw_label_text(counted("Brush"), r, 0, c.alignment, false), measured);
        const Ink ink = ink_of(p);
        ASSERT_TRUE(ink.any());
        // The glyphs lie within the advance, give or take their side bearings.
        EXPECT_GE(ink.left, c.expected_left) << c.alignment;
        EXPECT_LE(ink.left, c.expected_left + 3) << c.alignment;
        EXPECT_LE(ink.right, c.expected_left + measured.width + 1) << c.alignment;
        EXPECT_GE(ink.right, c.expected_left + measured.width - 3) << c.alignment;
        // No descender in "Brush": the ink ends on the baseline.
        EXPECT_EQ(ink.bottom, baseline) << c.alignment;
        EXPECT_GE(ink.top, r.top);
    }
}

TEST_F(LabelDrawing, ALongTextIsCutToTheRectangleAndTheCallersTextKept)
{
    const uint8_t* text = counted("A label far too long for its place");
    // Copies the length byte too, so a cut made by shortening the caller's string in place would
    // show.
    const std::vector<uint8_t> before(text, text + text[0] + 1);
    offscreen_test::OffscreenPort p(40, 200, kPaper);
    const OktRect r{5, 30, 25, 90};
    const LabelExtent e = draw_label_text(text, r, 0, kLabelAlignLeft, false);
    EXPECT_LE(e.width, 60);
    // The rectangle is 60 wide; the lower bound shows that the text was shortened and not dropped.
    EXPECT_GT(e.width, 20);
    const Ink ink = ink_of(p);
    EXPECT_GE(ink.left, r.left);
    EXPECT_LE(ink.right, r.right);
    EXPECT_EQ(std::vector<uint8_t>(text, text + text[0] + 1), before);
}

TEST_F(LabelDrawing, HighlightedLabelsTakeTheHighlightColourOthersBlack)
{
    const OktRect r{0, 0, 30, 120};
    for (bool highlighted : {false, true}) {
        offscreen_test::OffscreenPort p(30, 120, kPaper);
        draw_label_text(counted("IIIlll"), r, 1, kLabelAlignLeft, highlighted);
        // Every pixel lies on the line from the paper to the text colour
        // (red 0xC0 highlighted, 0 otherwise), and some come near the colour.
        const int text_red = highlighted ? 0xC0 : 0;
        int darkest = 255;
        for (uint32_t pixel : p.pixels()) {
            const int red = int(pixel >> 16) & 0xFF, green = int(pixel >> 8) & 0xFF, blue = int(pixel & 0xFF);
            EXPECT_EQ(green, blue);
            // Text green is 0, so 255 - green tells how much ink a pixel holds. Full ink in the
            // highlight gives 255 - 255 * 63 / 255 = 192, which is 0xC0; in black, red equals
            // green.
            EXPECT_NEAR(red, 255 - (255 - green) * (255 - text_red) / 255, 2);
            darkest = std::min(darkest, green);
        }
        // Bare paper satisfies the line above as well, so this makes sure that text was drawn.
        EXPECT_LT(darkest, 0x60) << highlighted;
    }
}

TEST_F(LabelDrawing, TheLabelFontAndTheScreensSizeAreLeftSet)
{
    offscreen_test::OffscreenPort p(30, 100, kPaper);
    // Differs from the fixture's 0, so finding 3 in the port shows that drawing put it there.
    palette_label_font = 3;
    const int16_t resolution = label_screen_resolution();
    EXPECT_EQ(resolution, 72); // the screen's pixel map as the platform describes it
    for (int16_t kind : {0, 1}) {
        draw_label_text(counted("Tab"), OktRect{0, 0, 30, 100}, kind, kLabelAlignLeft, false);
        EXPECT_EQ(p.port()->txFont, 3);
        EXPECT_EQ(p.port()->txSize, label_text_size(kind, resolution));
    }
}

TEST_F(LabelDrawing, TheLargeKindIsTheLargerFont)
{
    const LabelExtent small = measure_label_text(counted("Size"), 0);
    const LabelExtent large = measure_label_text(counted("Size"), 1);
    EXPECT_GT(large.height, small.height);
    EXPECT_GT(large.width, small.width);
}

TEST_F(LabelDrawing, ResetPortColorsGivesBlackOnWhite)
{
    offscreen_test::OffscreenPort p(4, 4, kPaper);
    // Neither black nor white, so the reset has to change both colours to pass.
    const OktRGBColor odd{0x1234, 0x5678, 0x9ABC};
    OktRGBForeColor(&odd);
    OktRGBBackColor(&odd);
    reset_port_colors();
    OktRGBColor fore, back;
    OktGetForeColor(&fore);
    OktGetBackColor(&back);
    EXPECT_EQ(fore, (OktRGBColor{0, 0, 0}));
    EXPECT_EQ(back, (OktRGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

} // namespace
} // namespace label_drawing_test
