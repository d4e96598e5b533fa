// The Brushes palette's drop-downs as a person uses them, on the shipped
// library: a category and then a variant picked from their dropped-down
// lists change the label beside them, and the dropped-down variant list
// looks as it did when a person last checked it. Where the boxes, the label
// and the lists stand comes from the palette's source and the drop-down's
// layout (a list 4 pixels inside its pop-up, rows of 21 pixels, the pop-up
// 3 pixels below and right of the box's bottom-left corner), never from the
// program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/app/palette_fixture.h"

namespace brush_selectors_app_test {
namespace {

using namespace palette_app;
using program_test::wait_until;

// The boxes and the label, as the palette's source gives them.
const Box kCategoryBox = kBrushes.local(24, 6, 58, 54);
const Box kVariantBox = kBrushes.local(24, 60, 58, 108);
const Box kLabel = kBrushes.local(24, 114, 58, 238);
// The label's two lines, clear of the rule between them.
const Box kLabelTop{kLabel.left, kLabel.top + 1, kLabel.width, kLabel.height / 2 - 2};
const Box kLabelBottom{kLabel.left, kLabel.top + kLabel.height / 2 + 2, kLabel.width, kLabel.height / 2 - 3};

// The list pop-up of a box in list view: six rows of 175 x 21 and the
// scroll bar's 15 pixels, with its 4-pixel margin and view button.
constexpr int kRowHeight = 21;
constexpr int kPopUpWidth = 175 + 15 + 22;
constexpr int kPopUpHeight = 6 * kRowHeight + 4 + 5;
Box pop_up_of(const Box& box)
{
    return {box.left + 3, box.bottom() + 3, kPopUpWidth, kPopUpHeight};
}
// The middle of row `row` of the pop-up's list.
int row_middle(const Box& pop_up, int row)
{
    return pop_up.top + 4 + row * kRowHeight + kRowHeight / 2;
}

bool has_dark_pixels(const std::vector<unsigned long>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](unsigned long v) {
        return ((v >> 16) & 0xFF) < 0x60 && ((v >> 8) & 0xFF) < 0x60 && (v & 0xFF) < 0x60;
    });
}

class BrushSelectorsApp : public PaletteProgramTest {
  protected:
    // Drops the box's list down and clicks its row `row`.
    void Pick(Window frame, const Box& box, int row)
    {
        const Box pop_up = pop_up_of(box);
        const std::vector<unsigned long> under = Settled(frame, pop_up);
        click(frame, box.left + box.height / 2, box.centre_v());
        ASSERT_TRUE(WaitForChange(frame, pop_up, under)) << "the list does not drop down";
        Settled(frame, pop_up);
        click(frame, pop_up.left + 4 + 80, row_middle(pop_up, row));
    }
};

TEST_F(BrushSelectorsApp, PickingACategoryAndAVariantChangesTheLabel)
{
    const std::string log = home_.path() + "/log";
    start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kBrushes); }, 20)) << program_test::read_text(log);
    // The program starts with a category and a variant of the shipped library.
    ASSERT_TRUE(wait_until([&] { return has_dark_pixels(Pixels(frame, kLabelBottom)); }, 20))
        << "no variant named beside the drop-downs";

    const std::vector<unsigned long> top = Settled(frame, kLabelTop);
    const std::vector<unsigned long> category_box = Settled(frame, kCategoryBox);
    ASSERT_NO_FATAL_FAILURE(Pick(frame, kCategoryBox, 1));
    EXPECT_TRUE(WaitForChange(frame, kLabelTop, top)) << "the category's name did not change";
    EXPECT_TRUE(has_dark_pixels(Settled(frame, kLabelTop)));
    EXPECT_TRUE(WaitForChange(frame, kCategoryBox, category_box)) << "the box shows the old icon";

    // The variant list as dropped down, then its second variant picked.
    const std::vector<unsigned long> bottom = Settled(frame, kLabelBottom);
    const Box pop_up = pop_up_of(kVariantBox);
    const std::vector<unsigned long> under = Settled(frame, pop_up);
    click(frame, kVariantBox.left + kVariantBox.height / 2, kVariantBox.centre_v());
    ASSERT_TRUE(WaitForChange(frame, pop_up, under)) << "the variant list does not drop down";
    // The pointer rests on the box past the tips' delay (10 ticks): no tip
    // of the box covers the list.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ExpectGolden(frame, pop_up, "brushes_variant_list.ppm");
    click(frame, pop_up.left + 4 + 80, row_middle(pop_up, 1));
    EXPECT_TRUE(WaitForChange(frame, kLabelBottom, bottom)) << "the variant's name did not change";
    EXPECT_TRUE(has_dark_pixels(Settled(frame, kLabelBottom)));
    EXPECT_TRUE(AllDesktop(frame, kAlertMiddle)) << "a message";
}

} // namespace
} // namespace brush_selectors_app_test
