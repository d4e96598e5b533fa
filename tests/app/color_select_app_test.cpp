// Color Select as a painter meets it: a picture of a green block on orange
// opened in the program, Select > Color Select (dialog 139), a click on the
// block in the document window with the dialog's dropper, OK. The marching
// ants then run along the block's edge and nowhere else, every pixel away
// from the edge shows the picture as it is; Undo takes the selection (and
// its ants) away, Redo brings them back. Without the dropper the dialog
// selects by the primary colour (black), which neither colour is near: no
// ants. Every check reads the screen against the picture written here.
#include <algorithm>
#include <cstdlib>

#include "tests/app/file_fixture.h"
#include "tests/app/layer_drops_fixture.h"

namespace program_test {
namespace {

constexpr int kPictureWidth = 300, kPictureHeight = 200;
constexpr uint32_t kOrange = 0xC08040, kGreen = 0x30B040;
// The block, in picture pixels: off the picture's middle lines, where the
// window's content is found by its paper.
constexpr int kBlockLeft = 30, kBlockTop = 30, kBlockRight = 110, kBlockBottom = 90;
// The Select menu (the fifth title): 10 Color Select, 19 the marquee's
// toggle; separators at 6, 11 and 16.
constexpr size_t kSelectTitle = 4;
constexpr int kColorSelectItem = 10;
const std::set<int> kSelectSeparators{6, 11, 16};

uint32_t picture(int x, int y)
{
    const bool block = x >= kBlockLeft && x < kBlockRight && y >= kBlockTop && y < kBlockBottom;
    return block ? kGreen : kOrange;
}

// How far (in pixels, the larger of the two axes) a picture pixel lies from
// the block's edge, counted 0 on the block's outermost pixels and on the
// pixels just outside them.
int distance_from_edge(int x, int y)
{
    const bool inside = x >= kBlockLeft && x < kBlockRight && y >= kBlockTop && y < kBlockBottom;
    if (inside)
        return std::min({x - kBlockLeft, kBlockRight - 1 - x, y - kBlockTop, kBlockBottom - 1 - y});
    const int dx = x < kBlockLeft ? kBlockLeft - 1 - x : x >= kBlockRight ? x - kBlockRight : 0;
    const int dy = y < kBlockTop ? kBlockTop - 1 - y : y >= kBlockBottom ? y - kBlockBottom : 0;
    return std::max(dx, dy);
}

class ColorSelectApp : public LayerDropsProgram {
  protected:
    // Starts the program on blocks.rif and hides the palettes; finds the
    // canvas by the picture's own pixels.
    bool open_picture()
    {
        return open_picture_file("blocks.rif", raw_native_document(kPictureHeight, kPictureWidth, picture),
                                 kOrange, kPictureWidth, kPictureHeight, &canvas_);
    }
    // Select > Color Select, waiting for its dialog to be drawn whole.
    bool open_color_select()
    {
        const Shot before = shot(whole_frame());
        if (!choose_menu_item(frame_, kSelectTitle, kColorSelectItem, kSelectSeparators) ||
            !wait_until([&] { return shot(whole_frame()) != before; }, 10))
            return false;
        Shot up = shot(whole_frame());
        return wait_until(
            [&] {
                wait_idle(frame_);
                Shot now = shot(whole_frame());
                const bool same = now == up;
                up = std::move(now);
                return same;
            },
            10);
    }
    // Return (OK) and the dialog gone.
    bool confirm()
    {
        const Shot up = shot(whole_frame());
        key(frame_, XK_Return);
        return wait_until([&] { return shot(whole_frame()) != up; }, 10);
    }

    // What the canvas shows against the picture: the pixels that differ
    // from it, near the block's edge and away from it.
    struct Differences {
        int on_edge = 0, elsewhere = 0;
    };
    // The pointer onto the window's title bar, where no brush outline follows it.
    void pointer_away() { move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0)); }
    Differences differences(const Shot& s) const
    {
        Differences d;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                if (s.at(canvas_.left + x, canvas_.top + y) == picture(x, y))
                    continue;
                if (distance_from_edge(x, y) <= 1)
                    ++d.on_edge;
                else
                    ++d.elsewhere;
            }
        return d;
    }
    // The ants run along the edge: a good part of its pixels are drawn
    // over, and nothing else differs from the picture.
    bool ants_along_the_block()
    {
        constexpr int kPerimeter = 2 * (kBlockRight - kBlockLeft + kBlockBottom - kBlockTop);
        pointer_away();
        return wait_until(
            [&] {
                const Differences d = differences(shot(canvas_));
                return d.on_edge > kPerimeter / 4 && d.elsewhere == 0;
            },
            10);
    }
    bool shows_the_picture()
    {
        pointer_away();
        return wait_until(
            [&] {
                const Differences d = differences(shot(canvas_));
                return d.on_edge == 0 && d.elsewhere == 0;
            },
            10);
    }

    ScreenRect canvas_;
};

TEST_F(ColorSelectApp, TheDropperPicksTheBlockAndTheSelectionFollowsItsEdge)
{
    ASSERT_TRUE(open_picture()) << read_text(log_);
    ASSERT_TRUE(shows_the_picture()) << "the picture did not show as written";

    // Without the dropper: the primary colour, black, is far from both
    // colours, so nothing is selected and no ants run.
    ASSERT_TRUE(open_color_select()) << "no Color Select dialog";
    ASSERT_TRUE(confirm());
    wait_idle(frame_);
    EXPECT_TRUE(shows_the_picture()) << "a selection of black selected something";

    // With the dropper on the block: the block is selected.
    ASSERT_TRUE(open_color_select());
    const Shot dialog_up = shot(whole_frame());
    click(frame_, canvas_.left + (kBlockLeft + kBlockRight) / 2,
          canvas_.top + (kBlockTop + kBlockBottom) / 2);
    // The preview follows the new colour.
    ASSERT_TRUE(wait_until([&] { return shot(whole_frame()) != dialog_up; }, 10))
        << "the dropper changed nothing";
    ASSERT_TRUE(confirm());
    const bool ants = ants_along_the_block();
    const Differences after = differences(shot(canvas_));
    EXPECT_TRUE(ants) << "edge " << after.on_edge << ", elsewhere " << after.elsewhere;

    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(shows_the_picture()) << "Undo left the selection";
    ASSERT_TRUE(edit_item(kRedo));
    EXPECT_TRUE(ants_along_the_block()) << "Redo did not select the block again";
    quit_without_saving();
}

} // namespace
} // namespace program_test
