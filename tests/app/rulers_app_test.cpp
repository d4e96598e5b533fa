// The rulers and guides as a person uses them: Canvas > Rulers > Show
// Rulers puts an inch ruler along the top and the left of the document
// window; a guide is dragged out of the top ruler onto the picture, moved by
// its marker, placed at 1 inch through its dialog (a double click on the
// marker) and dragged off the picture again.
//
// What shows is checked against the documented geometry, not the code: at
// 100 % and 72 pixels per inch an inch is 72 screen pixels; a major tick
// crosses the 15-pixel band, the half-inch tick is 7 pixels long from the
// band's bottom edge; a guide is a black line down the picture and a black
// triangle in the band above it, pointing down. rulers_guides_window.ppm
// (golden folder) is the window with its rulers, a vertical guide at x 150
// and a horizontal one at y 100 of a 240 x 160 picture; it was looked at
// before it was kept.
#include <set>
#include <string>

#include "tests/app/canvas_fixture.h"
#include "tests/app/layer_drops_fixture.h"
#include "tests/app/palette_fixture.h"
#include "tests/app/rulers_fixture.h"

namespace program_test {
namespace rulers_app {

constexpr int kWidth = 240, kHeight = 160;
constexpr uint32_t kPaper = kRulersPaper;
constexpr uint32_t kInk = 0x000000;
constexpr int kInch = 72;
constexpr int kBand = 15;
// The Canvas menu (the fourth title): Rulers is item 10 (separators at 4
// and 9), Guides item 11; each opens a menu whose first item shows or hides.
constexpr size_t kCanvasMenu = 3;
constexpr int kRulersItem = 10;
inline const std::set<int> kCanvasSeparators{4, 9};

class RulersProgram : public RulersFixture {
  protected:
    // The window with its rulers, title bar and scroll bars.
    ScreenRect window_with_rulers() const
    {
        return ScreenRect{content_.left - kBand - 1, std::max(content_.top - kBand - 20, 0),
                          content_.right + kBar + 1, content_.bottom + kBar + 1};
    }

    // Rows of column x, from y0 up to y1 (exclusive), all in `colour`.
    static bool column_is(const Shot& s, int x, int y0, int y1, uint32_t colour)
    {
        for (int y = y0; y < y1; ++y)
            if (s.at(x, y) != colour)
                return false;
        return true;
    }
};

TEST_F(RulersProgram, ShowRulersDragMoveSetAndRemoveAGuide)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    // The window opens as large as the picture; grown by its box it shows
    // the whole picture inside the rulers too, with white around it.
    const ScreenRect opened = content_;
    drag(content_.right + kBar / 2, content_.bottom + kBar / 2, content_.right + 120, content_.bottom + 100);
    ASSERT_TRUE(wait_until([&] { return find_content() && content_.width() > opened.width() + 80; }, 10))
        << "the window did not grow";
    const ScreenRect before = content_;
    ASSERT_TRUE(submenu_item(kCanvasMenu, kCanvasSeparators, kRulersItem, 1)) << "Show Rulers";
    // The image area now starts below and right of the rulers' bands.
    ASSERT_TRUE(wait_until([&] { return find_content() && content_.top >= before.top + kBand - 1; }, 10))
        << read_text(log_);
    Shot s = frame_shot();
    int px = 0, py = 0;
    ASSERT_TRUE(find_picture(s, &px, &py));
    const int band_top = content_.top - kBand, band_bottom = content_.top; // the top ruler
    // Inch ticks across the band at the picture's left edge and an inch on;
    // the half inch 7 pixels up from the band's bottom, no more.
    EXPECT_TRUE(column_is(s, px, band_top + 1, band_bottom, kInk)) << "major tick at the origin";
    EXPECT_TRUE(column_is(s, px + kInch, band_top + 1, band_bottom, kInk)) << "major tick at one inch";
    EXPECT_TRUE(column_is(s, px + kInch / 2, band_bottom - 7, band_bottom, kInk)) << "half-inch tick";
    EXPECT_NE(s.at(px + kInch / 2, band_bottom - 8), kInk) << "the half-inch tick is 7 pixels long";
    // The left ruler: an inch down from the picture's top a tick crosses it.
    for (int x = content_.left - kBand + 1; x < content_.left; ++x)
        EXPECT_EQ(s.at(x, py + kInch), kInk) << "left ruler's inch tick at x " << x;

    // A guide dragged out of the top ruler, released 100 pixels into the picture.
    const int mid_y = py + kHeight / 2;
    drag(px + 100, band_top + 7, px + 100, mid_y);
    EXPECT_TRUE(wait_until([&] { return column_is(frame_shot(), px + 100, py, py + kHeight, kInk); }, 10))
        << "the guide's line down the picture";
    s = frame_shot();
    EXPECT_EQ(s.at(px + 100, band_bottom - 6), kInk) << "its marker in the ruler";
    EXPECT_EQ(s.at(px + 100, py + kHeight + 2), kSurround) << "the line stops at the picture's bottom";

    // Moved by its marker to x 150.
    pause_between_clicks(); // no double click with the drag's press
    drag(px + 100, band_bottom - 6, px + 150, band_bottom - 6);
    EXPECT_TRUE(wait_until(
        [&] {
            const Shot now = frame_shot();
            return column_is(now, px + 150, py, py + kHeight, kInk) &&
                   column_is(now, px + 100, py, py + kHeight, kPaper);
        },
        10))
        << "the guide moved and left its old place";

    // A horizontal guide out of the left ruler at y 100, then the window against its golden picture.
    pause_between_clicks();
    drag(content_.left - 7, py + 40, px + 60, py + 100);
    ASSERT_TRUE(wait_until([&] { return frame_shot().at(px + 10, py + 100) == kInk; }, 10))
        << "the horizontal guide across the picture";
    s = frame_shot();
    const ScreenRect window = window_with_rulers();
    const palette_app::Box box{window.left, window.top, window.width(), window.height()};
    std::vector<unsigned long> seen;
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x)
            seen.push_back(s.at(x, y));
    palette_app::expect_golden(seen, box, "rulers_guides_window.ppm");

    // A double click on the vertical guide's marker opens its dialog; 1 and
    // Return put the guide at one inch.
    pause_between_clicks();
    const std::vector<unsigned long> frame_before = frame_pixels(frame_);
    click(frame_, px + 150, band_bottom - 6, 2);
    ASSERT_TRUE(wait_for_change(frame_, frame_before, 10)) << "no guide dialog";
    wait_idle(frame_);
    type_text(frame_, "1");
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until(
        [&] {
            const Shot now = frame_shot();
            return column_is(now, px + kInch, py, py + kHeight, kInk) &&
                   column_is(now, px + 150, py, py + 99, kPaper);
        },
        10))
        << "the guide at one inch";

    // Dragged off the left of the picture it is gone, line and marker.
    pause_between_clicks();
    drag(px + kInch, band_bottom - 6, px - 20, band_bottom - 6);
    ASSERT_TRUE(wait_until(
        [&] {
            const Shot now = frame_shot();
            // The marker's widest row reaches 4 pixels right of the guide, where no tick is.
            return column_is(now, px + kInch, py, py + 99, kPaper) &&
                   now.at(px + kInch + 3, band_bottom - 8) != kInk;
        },
        10))
        << "the guide is deleted";
    quit_without_saving();
}

} // namespace rulers_app
} // namespace program_test
