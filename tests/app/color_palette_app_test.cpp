// The Colors card as a person uses it: a click on the triangle's left edge
// makes the current colour grey, a click at the top of the hue ring turns
// the triangle yellow, a click inside the triangle picks the colour its
// geometry gives, and the dropper takes the colour of the canvas under the
// click; each time the current colour's swatch shows the colour. The card
// against a golden picture at the end.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/layers_list_fixture.h"
#include "tests/app/palette_fixture.h"

namespace color_palette_app {
namespace {

using program_test::wait_until;

constexpr uint32_t kPaper = 0x00C08040;
constexpr int kDropperTool = 19;

// The card's objects relative to the triangle's top-left (its bounds are
// {29, 71, 130, 159} in the card, the ring's {4, 25, 154, 175}, the current
// colour's swatch {162, 8, 192, 68}); the triangle is 101 rows of 88 columns.
constexpr int kCardLeft = -71, kCardTop = -29, kCardSize = 200;
constexpr int kRingCentreX = 29, kRingCentreY = 50;
constexpr int kSwatchInsideX = -71 + 8 + 15, kSwatchInsideY = -29 + 162 + 15;

// Colours worked from the packed-HLS conversion. Hue 0, saturation 255 at
// lightness 127 (the triangle's right vertex, row 50): high = 511 x 127 >> 8
// = 253, low = 1, so red 1, green 1, blue 253. Hue 128 there: span 252, ramp
// 6 x 252 x 128 / 255 = 758, red 1 + 4 x 252 - 758 = 251, green 253, blue 1.
constexpr unsigned long kVertexHue0 = 0x0101FD;
constexpr unsigned long kVertexHue128 = 0xFBFD01;
// A click at picture pixel (70, 50) is the point (69, 49) inside the frame:
// saturation FixDiv(69, 85) / 257 = 207, lightness 255 - FixRatio(49, 100) /
// 257 = 131; with hue 128: high 207 + 131 - 105 = 233, low 29, span 204,
// ramp 614: red 29 + 816 - 614 = 231, green 233, blue 29.
constexpr unsigned long kPicked = 0xE7E91D;

class ColorPaletteProgram : public layers_list_app::LayersListProgram {
  protected:
    unsigned long at(int x, int y) { return pixels(frame_, x, y, 1, 1)[0] & 0xFFFFFF; }

    // The triangle's top-left: its left edge grey at lightness 191, 127 and 63
    // a quarter, a half and three quarters down (the rows 25, 50 and 75 of
    // 101; the corners may be under the marker) and the hue-0 colour at its
    // right vertex.
    std::optional<palette_app::Box> find_triangle()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int x0 = attributes.width / 2, width = attributes.width - x0, height = attributes.height;
        const std::vector<unsigned long> all = pixels(frame_, x0, 0, width, height);
        const auto px = [&](int x, int y) { return all[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; };
        for (int y = 0; y + 101 <= height; ++y)
            for (int x = 0; x + 88 <= width; ++x)
                if (px(x, y + 50) == 0x7F7F7F && px(x, y + 25) == 0xBFBFBF && px(x, y + 75) == 0x3F3F3F &&
                    px(x + 87, y + 50) == kVertexHue0)
                    return palette_app::Box{x0 + x, y, 88, 101};
        return std::nullopt;
    }
    unsigned long swatch() { return at(triangle_.left + kSwatchInsideX, triangle_.top + kSwatchInsideY); }
    bool swatch_becomes(unsigned long colour)
    {
        return wait_until([&] { return swatch() == colour; }, 10);
    }

    palette_app::Box triangle_{};
};

TEST_F(ColorPaletteProgram, TheRingTheTriangleAndTheDropperSetTheCurrentColour)
{
    write_new_document_prefs(240, 180, kPaper);
    start({}, home_.path(), home_.path() + "/program.log");
    frame_ = wait_for_ready_frame(30);
    ASSERT_NE(frame_, 0u) << program_test::read_text(home_.path() + "/program.log");
    ASSERT_TRUE(wait_until([&] { return (list_ = find_list()).has_value(); }, 10));
    std::optional<palette_app::Box> triangle;
    ASSERT_TRUE(wait_until([&] { return (triangle = find_triangle()).has_value(); }, 10))
        << "no triangle for black (hue 0) on the Colors card";
    triangle_ = *triangle;
    EXPECT_EQ(swatch(), 0u) << "the current colour starts black";

    // The left edge half-way down is saturation 0, lightness 255 - 127.
    click(frame_, triangle_.left + 1, triangle_.top + 51);
    EXPECT_TRUE(swatch_becomes(0x808080)) << std::hex << swatch();

    // The top of the ring is hue 128: grey stays grey, the triangle turns to it.
    click(frame_, triangle_.left + kRingCentreX, triangle_.top + kRingCentreY - 70);
    EXPECT_TRUE(wait_until([&] { return at(triangle_.left + 87, triangle_.top + 50) == kVertexHue128; }, 10))
        << std::hex << at(triangle_.left + 87, triangle_.top + 50);
    EXPECT_EQ(swatch(), 0x808080u);

    click(frame_, triangle_.left + 70, triangle_.top + 50);
    EXPECT_TRUE(swatch_becomes(kPicked)) << std::hex << swatch();

    // A new document of the paper colour, the dropper, a click on it.
    paper_ = kPaper;
    const std::vector<unsigned long> before = frame_pixels(frame_);
    command_key(frame_, XK_n);
    ASSERT_TRUE(wait_for_change(frame_, before, 10));
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return (canvas_ = find_paper()).has_value(); }, 10));
    const palette_app::Box dropper = palette_app::tool_icon(kDropperTool - 1);
    click(frame_, dropper.centre_h(), dropper.centre_v());
    wait_idle(frame_);
    const unsigned long under = at(canvas_->left + 60, canvas_->top + 40);
    ASSERT_EQ(under, kPaper);
    click(frame_, canvas_->left + 60, canvas_->top + 40);
    EXPECT_TRUE(swatch_becomes(kPaper)) << std::hex << swatch();

    // The card with the paper colour current: its triangle in the paper's
    // hue, the markers at the colour, the read-out in percent.
    const palette_app::Box card{triangle_.left + kCardLeft, triangle_.top + kCardTop, kCardSize, kCardSize};
    wait_idle(frame_);
    move_to(frame_, canvas_->left + 100, canvas_->top + 100);
    wait_idle(frame_);
    palette_app::expect_golden(pixels(frame_, card.left, card.top, card.width, card.height), card,
                               "colors_card_dropped.ppm");
}

} // namespace
} // namespace color_palette_app
