// A document window with everything over its picture at once, as a person
// sets it up: Canvas > Rulers > Show Rulers, a vertical guide dragged out of
// the top ruler and a horizontal one out of the left ruler, Canvas > Grid >
// Show Grid, and Window > Info showing the Info palette beside the window.
//
// What shows is checked against the view's geometry, not the code: at 100 %
// picture pixel (x, y) is the screen pixel the picture's top-left plus
// (x, y); the grid's lines are one pixel wide every 12 pixels from 0 both
// ways in 0x8080FF; a guide is a black line across the picture at the
// picture pixel it was dropped on (150 across, 100 down), drawn over the
// grid; everything else is the paper. The Info card shows the picture
// pixel under the pointer. rulers_grid_info_window.ppm and
// rulers_grid_info_card.ppm (golden folder) are the window with its rulers
// and the Info card; both were looked at before they were kept.
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/canvas_fixture.h"
#include "tests/app/layer_drops_fixture.h"
#include "tests/app/palette_fixture.h"
#include "tests/app/rulers_fixture.h"

namespace program_test {
namespace rulers_grid_info_app {

constexpr int kWidth = 240, kHeight = 160;
constexpr uint32_t kPaper = kRulersPaper;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kGridLine = 0x8080FF;
constexpr int kSpacing = 12;
constexpr int kInch = 72;
constexpr int kBand = 15;
constexpr int kGuideX = 150, kGuideY = 100;
// Canvas (the fourth title; separators 4, 9 and 14): 10 Rulers, 12 Grid;
// each opens a menu whose first item shows or hides.
constexpr size_t kCanvasMenu = 3;
inline const std::set<int> kCanvasSeparators{4, 9, 14};
constexpr int kRulersItem = 10, kGridItem = 12;
// Window > Info (the menu's first separator is item 6).
constexpr int kInfoItem = 15;

class RulersGridInfoProgram : public RulersFixture {
  protected:
    static std::vector<unsigned long> pixels_in(const Shot& s, const ScreenRect& r)
    {
        std::vector<unsigned long> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(s.at(x, y));
        return out;
    }
    // The bounds of the pixels that differ between two shots of the frame.
    static ScreenRect changed_area(const Shot& a, const Shot& b)
    {
        ScreenRect r{a.area.right, a.area.bottom, a.area.left, a.area.top};
        for (int y = a.area.top; y < a.area.bottom; ++y)
            for (int x = a.area.left; x < a.area.right; ++x)
                if (a.at(x, y) != b.at(x, y)) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
};

TEST_F(RulersGridInfoProgram, RulersGuidesGridAndInfoTogether)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    // Grown by its box, the window shows the whole picture inside the rulers.
    const ScreenRect opened = content_;
    drag(content_.right + kBar / 2, content_.bottom + kBar / 2, content_.right + 120, content_.bottom + 100);
    ASSERT_TRUE(wait_until([&] { return find_content() && content_.width() > opened.width() + 80; }, 10))
        << "the window did not grow";
    const ScreenRect before = content_;
    ASSERT_TRUE(submenu_item(kCanvasMenu, kCanvasSeparators, kRulersItem, 1)) << "Show Rulers";
    ASSERT_TRUE(wait_until([&] { return find_content() && content_.top >= before.top + kBand - 1; }, 10))
        << read_text(log_);
    Shot s = frame_shot();
    int px = 0, py = 0;
    ASSERT_TRUE(find_picture(s, &px, &py));
    const int band_top = content_.top - kBand, band_bottom = content_.top;

    // The guides: one out of the top ruler, one out of the left ruler.
    drag(px + kGuideX, band_top + 7, px + kGuideX, py + kHeight / 2);
    pause_between_clicks();
    drag(content_.left - 7, py + 40, px + 60, py + kGuideY);
    ASSERT_TRUE(wait_until([&] { return frame_shot().at(px + 5, py + kGuideY) == kInk; }, 10))
        << "no horizontal guide";
    s = frame_shot();
    ASSERT_EQ(s.at(px + kGuideX, py + 5), kInk) << "no vertical guide";

    // The grid over it all.
    const Shot without_grid = frame_shot();
    ASSERT_TRUE(submenu_item(kCanvasMenu, kCanvasSeparators, kGridItem, 1)) << "Show Grid";
    ASSERT_TRUE(wait_until([&] { return frame_shot().at(px + kSpacing, py + 5) == kGridLine; }, 10))
        << "no grid showed";
    s = frame_shot();
    // Every picture pixel where the geometry puts it.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool guide = x == kGuideX || y == kGuideY;
            const bool line = x % kSpacing == 0 || y % kSpacing == 0;
            const uint32_t want = guide ? kInk : line ? kGridLine : kPaper;
            if (s.at(px + x, py + y) != want && ++wrong <= 8)
                ADD_FAILURE() << "picture pixel " << x << ", " << y << " is " << std::hex
                              << s.at(px + x, py + y) << ", not " << want;
        }
    EXPECT_EQ(wrong, 0);
    // Outside the picture neither grid nor guide lines go on.
    EXPECT_EQ(s.at(px + kWidth + 3, py + kGuideY), kSurround);
    EXPECT_EQ(s.at(px + kSpacing, py + kHeight + 3), kSurround);
    // The rulers stay as they were: major ticks across the band at the
    // picture's left edge and an inch on, and the guide's marker.
    for (int y = band_top + 1; y < band_bottom; ++y) {
        EXPECT_EQ(s.at(px, y), kInk) << "major tick at the origin, row " << y;
        EXPECT_EQ(s.at(px + kInch, y), kInk) << "major tick at one inch, row " << y;
    }
    EXPECT_EQ(s.at(px + kGuideX, band_bottom - 6), kInk) << "the vertical guide's marker";
    EXPECT_EQ(s.at(content_.left - 6, py + kGuideY), kInk) << "the horizontal guide's marker";
    const ScreenRect window{content_.left - kBand - 1, std::max(content_.top - kBand - 20, 0),
                            content_.right + kBar + 1, content_.bottom + kBar + 1};
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x)
            if ((x < px || x >= px + kWidth || y < py || y >= py + kHeight) &&
                s.at(x, y) != without_grid.at(x, y)) {
                ADD_FAILURE() << "the grid changed the window outside the picture at " << x << ", " << y;
                y = window.bottom;
                break;
            }

    // The Info palette beside the window; the window is not touched by it.
    ASSERT_TRUE(choose_menu_item(frame_, kWindowMenuTitle, kInfoItem, {6}));
    Shot with_info;
    ASSERT_TRUE(wait_until([&] { return (with_info = frame_shot()) != s; }, 10)) << "no Info palette";
    pause_between_clicks();
    with_info = frame_shot();
    const ScreenRect card = changed_area(s, with_info);
    ASSERT_GT(card.width(), 100);
    ASSERT_GT(card.height(), 100);
    EXPECT_GE(card.left, window.right) << "the Info palette is not beside the window";
    EXPECT_EQ(pixels_in(with_info, window), pixels_in(s, window)) << "the window changed";
    // The window beside the card, the pointer off the canvas.
    palette_app::expect_golden(pixels_in(with_info, window),
                               palette_app::Box{window.left, window.top, window.width(), window.height()},
                               "rulers_grid_info_window.ppm");
    // The pointer on picture pixel (30, 20): the card's point panel shows it
    // (and the canvas the brush's outline, so the window is not shot again).
    const Shot card_before = shot(card);
    move_to(frame_, px + 30, py + 20);
    ASSERT_TRUE(wait_until([&] { return shot(card) != card_before; }, 10))
        << "the point panel did not follow";
    pause_between_clicks();
    (void)still();
    with_info = shot(whole_frame());
    // Its preview shows the paper (the canvas, without the grid and guides).
    int paper_in_card = 0;
    for (int y = card.top; y < card.bottom; ++y)
        for (int x = card.left; x < card.right; ++x)
            paper_in_card += with_info.at(x, y) == kPaper;
    EXPECT_GT(paper_in_card, 100 * 60) << "the preview does not show the paper";

    palette_app::expect_golden(pixels_in(with_info, card),
                               palette_app::Box{card.left, card.top, card.width(), card.height()},
                               "rulers_grid_info_card.ppm");
    quit_without_saving();
}

} // namespace rulers_grid_info_app
} // namespace program_test
