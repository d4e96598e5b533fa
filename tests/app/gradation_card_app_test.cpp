// The Gradients card as a person uses it: shown from the Window menu, its
// selector box shows the current gradation; a click drops the list of the
// shipped gradations down (the current one highlighted, in the order the
// shipped table gives them), and a click on "Deep Sea" makes it current:
// the box then shows that gradation. Checked against the colours the
// shipped table gives it (every colour of "Deep Sea" is bluer than it is
// red), not against anything the program draws from: before, the box shows
// the two-point gradation between black and white, every pixel grey.
#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "tests/app/color_set_fixture.h"

namespace gradation_card_app_test {
namespace {

using color_set_app::Box;
using program_test::read_text;
using program_test::wait_until;

// Window: "Gradients" is item 17 (a separator at 6).
constexpr int kGradientsItem = 17;
const std::set<int> kWindowSeparators{6};
// A selector box: its 32 x 32 picture inside a one-pixel frame of this colour.
constexpr unsigned long kBoxFrame = 0x7F9DB9;
constexpr int kPicture = 32;
// The drop-down list: rows 21 pixels apart, the current row highlighted.
constexpr int kRowPitch = 21;
constexpr unsigned long kHighlight = 0x3070C0;
// The shipped order: Two-Point, Black and White, Sunset, Rainbow, Deep Sea, ...
constexpr int kDeepSeaRow = 4;

// The bounds of the pixels that differ between two looks at the screen.
Box changed_area(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (int y = 0; y < palette_app::kScreenHeight; ++y)
        for (int x = 0; x < palette_app::kScreenWidth; ++x) {
            const size_t at = size_t(y) * palette_app::kScreenWidth + size_t(x);
            if ((a[at] & 0xFFFFFF) != (b[at] & 0xFFFFFF)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    return right < 0 ? Box{} : Box{left, top, right - left + 1, bottom - top + 1};
}

class GradationCardApp : public color_set_app::ColorSetProgramTest {
  protected:
    // The picture less its outermost pixels.
    Box picture() const { return Box{box_.left + 2, box_.top + 2, kPicture - 2, kPicture - 2}; }
    // The lowest selector box's frame inside `area` of the screen `all`: the
    // box of the card that appeared there.
    static std::optional<Box> find_box(const std::vector<unsigned long>& all, const Box& area)
    {
        const auto px = [&](int x, int y) {
            return all[size_t(y) * palette_app::kScreenWidth + size_t(x)] & 0xFFFFFF;
        };
        std::optional<Box> found;
        const int side = kPicture + 2;
        for (int y = area.top; y + side <= area.top + area.height; ++y)
            for (int x = area.left; x + side <= area.left + area.width; ++x)
                if (px(x, y) == kBoxFrame && px(x + side - 1, y) == kBoxFrame &&
                    px(x, y + side - 1) == kBoxFrame && px(x + side - 1, y + side - 1) == kBoxFrame &&
                    px(x + side / 2, y) == kBoxFrame && px(x, y + side / 2) == kBoxFrame &&
                    px(x + 1, y + 1) != kBoxFrame)
                    found = Box{x, y, side, side};
        return found;
    }
    // The share of the box's picture whose pixels pass `test`.
    template <class Test> double share(Test test)
    {
        const std::vector<unsigned long> p = Pixels(frame_, picture());
        int passing = 0;
        for (unsigned long c : p)
            passing += test(c) ? 1 : 0;
        return double(passing) / double(p.size());
    }
    static bool grey(unsigned long c)
    {
        return (c >> 16 & 0xFF) == (c >> 8 & 0xFF) && (c >> 8 & 0xFF) == (c & 0xFF);
    }
    static bool bluish(unsigned long c) { return int(c & 0xFF) > int(c >> 16 & 0xFF) + 30; }

    Box box_{};
};

TEST_F(GradationCardApp, TheDroppedListChoosesAShippedGradation)
{
    start_program();
    const std::vector<unsigned long> before = frame_pixels(frame_);
    ASSERT_TRUE(choose_menu_item(frame_, program_test::kWindowMenuTitle, kGradientsItem, kWindowSeparators));
    ASSERT_TRUE(wait_for_change(frame_, before, 10)) << read_text(log());
    wait_idle(frame_);
    std::optional<Box> box;
    ASSERT_TRUE(wait_until(
        [&] {
            const std::vector<unsigned long> now = frame_pixels(frame_);
            return (box = find_box(now, changed_area(before, now))).has_value();
        },
        10))
        << "the card's selector box shows";
    box_ = *box;
    ASSERT_TRUE(wait_until([&] { return share(grey) == 1.0; }, 10))
        << "the two-point gradation between black and white: " << share(grey);

    const std::vector<unsigned long> closed = settled_pixels(frame_);
    click(frame_, picture().left + 10, picture().top + 10);
    ASSERT_TRUE(wait_for_change(frame_, closed, 10));
    wait_idle(frame_);
    const Box list = changed_area(closed, settled_pixels(frame_));
    // The current row's highlight, down the list's middle column.
    const int column = list.left + list.width / 2;
    int highlight = -1;
    for (int y = list.top; y < list.top + list.height && highlight < 0; ++y)
        if (pixel(column, y) == kHighlight)
            highlight = y;
    ASSERT_GE(highlight, 0) << "the current gradation's row is highlighted";

    click(frame_, column, highlight + kDeepSeaRow * kRowPitch + kRowPitch / 2);
    EXPECT_TRUE(wait_until([&] { return share(bluish) > 0.9; }, 10))
        << "the box shows Deep Sea: " << share(bluish) << "\n"
        << read_text(log());
}

} // namespace
} // namespace gradation_card_app_test
