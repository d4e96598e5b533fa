// The Layers palette's list as a person uses it: a new document's canvas
// row, selected by a click (highlighted, its thumbnail the paper's colour,
// the lock picture in its lock box), its eye box hiding and showing the
// canvas in the document window, its thumbnail following a stroke, and a
// double click that opens nothing. Every check reads the screen: the paper
// colour the test chose, the highlight colour and the places the list's
// layout gives its boxes.
#include "tests/app/layers_list_fixture.h"

namespace layers_list_app {

namespace {

constexpr uint32_t kPaper = 0xC08040;
// The Layers menu among the titles and its first item.
constexpr size_t kLayersMenu = 6;
constexpr int kNewLayerItem = 1;

bool paper(unsigned long v)
{
    return v == kPaper;
}
bool lit(unsigned long v)
{
    return v == kHighlight;
}

TEST_F(LayersListProgram, TheCanvasRowShowsThePaperAndItsEyeHidesAndShowsTheCanvas)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    ASSERT_EQ(canvas_centre(), kPaper);

    // A click on the canvas row's name selects it: the row lights, its
    // thumbnail is the paper, the lock box holds the dark lock.
    const Rect row = row_rect(0);
    click(frame_, row.left + 110, row.top + row.height / 2);
    ASSERT_TRUE(wait_until([&] { return count(row, lit) * 3 > size_t(row.width * row.height); }, 10));
    const Rect thumb = thumbnail(0);
    EXPECT_GT(count(Rect{thumb.left + 4, thumb.top + 4, thumb.width - 8, thumb.height - 8}, paper),
              size_t((thumb.width - 8) * (thumb.height - 8) * 9 / 10));
    EXPECT_GT(count(lock_box(0), dark), 10u);
    // The second row is no row: the list's white below the canvas row.
    const Rect below = row_rect(1);
    EXPECT_EQ(count(Rect{below.left + 1, below.top + 2, below.width - 2, below.height - 4},
                    [](unsigned long v) { return v == 0xFFFFFF; }),
              size_t((below.width - 2) * (below.height - 4)));

    // The eye box hides the canvas: the window shows what lies under it.
    const int eye_x = row.left + kEyeWidth / 2, eye_y = row.top + row.height / 2;
    click(frame_, eye_x, eye_y);
    ASSERT_TRUE(wait_until([&] { return canvas_centre() != kPaper; }, 10));
    const Rect middle{canvas_->left + 20, canvas_->top + 20, canvas_->width - 40, canvas_->height - 40};
    EXPECT_EQ(count(middle, paper), 0u);
    // The row stays selected: the eye box is not a selection click.
    EXPECT_GT(count(row, lit) * 3, size_t(row.width * row.height));

    // Clicked again it shows the canvas again.
    click(frame_, eye_x, eye_y);
    ASSERT_TRUE(wait_until([&] { return canvas_centre() == kPaper; }, 10));
    EXPECT_EQ(count(middle, paper), size_t(middle.width * middle.height));

    // A double click on the canvas row opens nothing: the screen left of
    // the list stays as it was.
    const std::vector<unsigned long> before =
        pixels(frame_, 0, program_test::kMenuBarHeight, list_->left, 400);
    click(frame_, row.left + 110, row.top + row.height / 2, 2);
    wait_idle(frame_);
    EXPECT_EQ(pixels(frame_, 0, program_test::kMenuBarHeight, list_->left, 400), before);

    // A stroke across the canvas shows in the row's thumbnail once the
    // button is up.
    const Rect inner{thumb.left + 2, thumb.top + 2, thumb.width - 4, thumb.height - 4};
    const size_t paper_before = count(inner, paper);
    move_to(frame_, canvas_->left + 30, canvas_->top + canvas_->height / 2);
    button(true);
    for (int step = 1; step <= 12; ++step)
        move_to(frame_, canvas_->left + 30 + step * (canvas_->width - 60) / 12,
                canvas_->top + canvas_->height / 2);
    button(false);
    EXPECT_TRUE(wait_until([&] { return count(inner, paper) + 8 < paper_before; }, 10));

    // Layers > New Layer: the new layer's row on top, lit, and the canvas
    // row below it with its name and lock.
    ASSERT_TRUE(choose_menu_item(frame_, kLayersMenu, kNewLayerItem, {}));
    const Rect canvas_row = row_rect(1);
    const auto name_area = [&](const Rect& r) {
        return Rect{r.left + kThumbLeft + kThumbSize + 4, r.top + 4, 90, r.height - 8};
    };
    ASSERT_TRUE(wait_until([&] { return count(row, lit) * 3 > size_t(row.width * row.height); }, 10));
    EXPECT_TRUE(wait_until([&] { return count(name_area(canvas_row), dark) > 20; }, 10));
    EXPECT_TRUE(wait_until([&] { return count(lock_box(1), dark) > 10; }, 10));

    // A double click on it opens its attributes; a new name typed over the
    // selected one and OK show in its row.
    const std::vector<unsigned long> named =
        pixels(frame_, name_area(row).left, name_area(row).top, name_area(row).width, name_area(row).height);
    const std::vector<unsigned long> screen = frame_pixels(frame_);
    click(frame_, row.left + 110, row.top + row.height / 2, 2);
    ASSERT_TRUE(wait_for_change(frame_, screen, 10));
    type_text(frame_, "Sky");
    key(frame_, XK_Return);
    EXPECT_TRUE(wait_until(
        [&] {
            return pixels(frame_, name_area(row).left, name_area(row).top, name_area(row).width,
                          name_area(row).height) != named;
        },
        10));
}

} // namespace

} // namespace layers_list_app
