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
// The card's palette window: the selector box's 32 x 32 picture inside its
// frame, from the window's top-left corner.
constexpr int kPictureLeft = 9, kPictureTop = 38, kPicture = 32;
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
    Box picture() const
    {
        return Box{card_.left + kPictureLeft + 1, card_.top + kPictureTop + 1, kPicture - 2, kPicture - 2};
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

    Box card_{};
};

TEST_F(GradationCardApp, TheDroppedListChoosesAShippedGradation)
{
    start_program();
    const std::vector<unsigned long> before = frame_pixels(frame_);
    ASSERT_TRUE(choose_menu_item(frame_, program_test::kWindowMenuTitle, kGradientsItem, kWindowSeparators));
    ASSERT_TRUE(wait_for_change(frame_, before, 10)) << read_text(log());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    card_ = changed_area(before, settled_pixels(frame_));
    ASSERT_GT(card_.width, 100) << "the card's palette shows";
    ASSERT_TRUE(wait_until([&] { return share(grey) == 1.0; }, 10))
        << "the two-point gradation between black and white: " << share(grey);

    const std::vector<unsigned long> closed = settled_pixels(frame_);
    click(frame_, picture().left + 10, picture().top + 10);
    ASSERT_TRUE(wait_for_change(frame_, closed, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
