// The Info palette as a person sees it: shown from the Window menu, its
// preview grey and framed before any document, the new document's paper in
// it after New, and the point panel following the mouse over the canvas,
// against a golden picture of the card.
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/layers_list_fixture.h"
#include "tests/app/palette_fixture.h"

namespace info_palette_app {
namespace {

using program_test::wait_until;

// Window > Info (the menu's first separator is item 6).
constexpr int kInfoCardItem = 15;
constexpr unsigned long kPreviewGrey = 0xAAAAAA;
constexpr uint32_t kPaper = 0x00F0E0C0;
// The card's source: the preview {4, 4, 92, 112}, the point panel
// {100, 6, 124, 98}, the whole content 200 x 168 below the 16-pixel strip.
constexpr int kPreviewWidth = 108, kPreviewHeight = 88;
constexpr int kPointLeft = 2, kPointTop = 96, kPointWidth = 92, kPointHeight = 24;
constexpr int kCardLeft = -6, kCardTop = -20, kCardWidth = 200, kCardHeight = 184;

struct Rect {
    int left, top, width, height;
};

class InfoPaletteProgram : public layers_list_app::LayersListProgram {
  protected:
    // The preview: a black frame of the source's size around a block of one
    // colour (grey before any document), right of the screen's middle.
    std::optional<Rect> find_preview(unsigned long inside)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, frame_, &attributes);
        const int x0 = attributes.width / 2, width = attributes.width - x0, height = attributes.height;
        const std::vector<unsigned long> all = pixels(frame_, x0, 0, width, height);
        const auto at = [&](int x, int y) { return all[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; };
        for (int y = 0; y + kPreviewHeight < height; ++y)
            for (int x = 0; x + kPreviewWidth < width; ++x) {
                if (at(x, y) != 0 || at(x + 1, y + 1) != inside || at(x + kPreviewWidth - 1, y) != 0 ||
                    at(x, y + kPreviewHeight - 1) != 0 ||
                    at(x + kPreviewWidth - 2, y + kPreviewHeight - 2) != inside)
                    continue;
                bool block = true;
                for (int v = 1; v < kPreviewHeight - 1 && block; v += 3)
                    for (int h = 1; h < kPreviewWidth - 1 && block; h += 3)
                        block = at(x + h, y + v) == inside;
                if (block)
                    return Rect{x0 + x, y, kPreviewWidth, kPreviewHeight};
            }
        return std::nullopt;
    }
    std::vector<unsigned long> point_panel() const
    {
        return const_cast<InfoPaletteProgram*>(this)->pixels(
            frame_, preview_.left + kPointLeft, preview_.top + kPointTop, kPointWidth, kPointHeight);
    }
    // The point panel once it has changed from `before` and settled.
    std::vector<unsigned long> point_after(const std::vector<unsigned long>& before)
    {
        std::vector<unsigned long> now;
        EXPECT_TRUE(wait_until([&] { return (now = point_panel()) != before; }, 10));
        wait_idle(frame_);
        return point_panel();
    }
    // The canvas point (x, y) in picture pixels: the view is at 100 %.
    void point_at(int x, int y) { move_to(frame_, canvas_->left + x, canvas_->top + y); }

    Rect preview_{};
};

TEST_F(InfoPaletteProgram, ShowsTheDocumentAndFollowsTheMouse)
{
    write_new_document_prefs(240, 180, kPaper);
    start({}, home_.path(), home_.path() + "/program.log");
    frame_ = wait_for_ready_frame(30);
    ASSERT_NE(frame_, 0u);
    ASSERT_TRUE(wait_until([&] { return (list_ = find_list()).has_value(); }, 10));
    ASSERT_TRUE(choose_menu_item(frame_, program_test::kWindowMenuTitle, kInfoCardItem, {6}));
    std::optional<Rect> grey;
    ASSERT_TRUE(wait_until([&] { return (grey = find_preview(kPreviewGrey)).has_value(); }, 10))
        << "no grey preview framed black";

    // The preview takes the paper's colour too: the canvas is looked for
    // left of the card.
    paper_ = kPaper;
    paper_bound_ = grey->left + kCardLeft;
    const std::vector<unsigned long> before = frame_pixels(frame_);
    command_key(frame_, XK_n);
    ASSERT_TRUE(wait_for_change(frame_, before, 10));
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return (canvas_ = find_paper()).has_value(); }, 10));
    ASSERT_EQ(canvas_->width, 240);
    ASSERT_EQ(canvas_->height, 180);
    // 240 x 180 in 108 x 88: a thumbnail of 108 x 81, centred down by 3 and
    // framed; the paper shows inside it, the panel's grey above and below.
    ASSERT_TRUE(wait_until(
        [&] { return (pixels(frame_, grey->left + 54, grey->top + 44, 1, 1)[0] & 0xFFFFFF) == kPaper; }, 10));
    EXPECT_EQ(pixels(frame_, grey->left + 1, grey->top + 3, 1, 1)[0] & 0xFFFFFF, 0u) << "the frame's top";
    EXPECT_EQ(pixels(frame_, grey->left + 1, grey->top + 83, 1, 1)[0] & 0xFFFFFF, 0u) << "the frame's bottom";
    EXPECT_EQ(pixels(frame_, grey->left + 20, grey->top + 4, 1, 1)[0] & 0xFFFFFF, kPaper);
    EXPECT_EQ(pixels(frame_, grey->left + 20, grey->top + 82, 1, 1)[0] & 0xFFFFFF, kPaper);
    preview_ = *grey;

    // The point panel follows each change of the picture point, and the
    // same point draws the same panel again.
    // The panel is read before each move: the program may redraw it before
    // the test looks again.
    const std::vector<unsigned long> before_first = point_panel();
    point_at(10, 10);
    const std::vector<unsigned long> at_10_10 = point_after(before_first);
    point_at(50, 30);
    const std::vector<unsigned long> at_50_30 = point_after(at_10_10);
    point_at(10, 30);
    const std::vector<unsigned long> at_10_30 = point_after(at_50_30);
    const size_t half = size_t(kPointWidth) * size_t(kPointHeight / 2);
    // Same x as the first point, same y as the second: the top row (X)
    // matches the first, the bottom row (Y) the second.
    EXPECT_TRUE(std::equal(at_10_30.begin(), at_10_30.begin() + long(half), at_10_10.begin()));
    EXPECT_TRUE(std::equal(at_10_30.begin() + long(half), at_10_30.end(), at_50_30.begin() + long(half)));
    EXPECT_FALSE(std::equal(at_10_30.begin() + long(half), at_10_30.end(), at_10_10.begin() + long(half)));
    point_at(10, 10);
    EXPECT_EQ(point_after(at_10_30), at_10_10);

    // The card as it shows at the point (10, 10) of a new 240 x 180 document.
    const palette_app::Box card{preview_.left + kCardLeft, preview_.top + kCardTop, kCardWidth, kCardHeight};
    wait_idle(frame_);
    palette_app::expect_golden(pixels(frame_, card.left, card.top, card.width, card.height), card,
                               "info_palette_point.ppm");
}

} // namespace
} // namespace info_palette_app
