// The pen and convert-point tools through a person's hands, on a new
// document at 100%. The checks read the canvas and work out from the
// pointer's path alone where the default fill colour (black) must lie:
// clicking four corners and the first again closes a filled rectangle; a
// first press dragged out pulls a handle the top edge bulges toward; the
// convert-point tool pulled from a corner bows the side leaving it outward.
// Undo and Redo after each gesture take the shape back and forth.
#include "tests/app/layers_list_fixture.h"

namespace layers_list_app {
namespace {

constexpr uint32_t kPaper = 0xC08040;
constexpr uint32_t kBlack = 0x000000;

struct Spot {
    int x, y;
};

class PenToolApp : public LayersListProgram {
  protected:
    int at_x(int x) const { return canvas_->left + x; }
    int at_y(int y) const { return canvas_->top + y; }
    uint32_t canvas_pixel(Spot s) { return uint32_t(pixel(at_x(s.x), at_y(s.y))); }
    // Every spot shows `colour` (waiting for the window to catch up).
    bool all_show(std::initializer_list<Spot> spots, uint32_t colour)
    {
        return wait_until(
            [&] {
                for (const Spot& s : spots)
                    if (canvas_pixel(s) != colour)
                        return false;
                return true;
            },
            10);
    }
    // A press at `from` dragged to `to` in steps, released there; a click when they are equal.
    void press(Spot from, Spot to)
    {
        move_to(frame_, at_x(from.x), at_y(from.y));
        button(true);
        for (int i = 1; i <= 8 && (to.x != from.x || to.y != from.y); ++i) {
            move_to(frame_, at_x(from.x + (to.x - from.x) * i / 8), at_y(from.y + (to.y - from.y) * i / 8));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        button(false);
        wait_idle(frame_);
        pause_between_clicks();
    }
    void click_at(Spot s) { press(s, s); }
    // The pen's rectangle (40, 40)-(160, 120), closed by a press on the first corner.
    void pen_rectangle()
    {
        key(frame_, XK_p);
        wait_idle(frame_);
        for (Spot s : {Spot{40, 40}, Spot{160, 40}, Spot{160, 120}, Spot{40, 120}, Spot{41, 41}})
            click_at(s);
    }
    // No row at `row`: the list's white.
    bool row_empty_at(int row)
    {
        const Rect r = row_rect(row);
        const Rect inner{r.left + 1, r.top + 2, r.width - 2, r.height - 4};
        return count(inner, [](unsigned long v) { return v == 0xFFFFFF; }) ==
               size_t(inner.width * inner.height);
    }
    void undo() { command_key(frame_, XK_z); }
    void redo() { command_key(frame_, XK_y); }
};

// Well inside the rectangle and well outside it, clear of the outline,
// anchors and handles the pen shows over a selected shape.
constexpr std::initializer_list<Spot> kInside = {{60, 60}, {100, 80}, {140, 100}, {60, 100}};
constexpr std::initializer_list<Spot> kOutside = {{30, 80}, {100, 30}, {170, 80}, {100, 130}};

TEST_F(PenToolApp, FourCornersAndTheFirstAgainCloseAFilledShape)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    pen_rectangle();
    ASSERT_TRUE(wait_until([&] { return !row_empty_at(1); }, 10)) << "no shape row";
    EXPECT_TRUE(all_show(kInside, kBlack)) << "the closed shape is not filled where its corners are";
    EXPECT_TRUE(all_show(kOutside, kPaper)) << "the fill went past the corners";

    // Undo reopens the path (an open pen path is not filled); Redo closes it again.
    undo();
    EXPECT_TRUE(all_show(kInside, kPaper)) << "undo left the fill";
    redo();
    EXPECT_TRUE(all_show(kInside, kBlack)) << "redo did not fill it again";
}

TEST_F(PenToolApp, ADraggedFirstPressBulgesTheEdgeTowardItsHandle)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    key(frame_, XK_p);
    wait_idle(frame_);
    // The first corner (40, 100) with its handle pulled to (100, 40); the
    // top edge to (200, 100) peaks at t = 1/3 near (108, 73).
    press({40, 100}, {100, 40});
    for (Spot s : {Spot{200, 100}, Spot{200, 160}, Spot{40, 160}, Spot{41, 101}})
        click_at(s);
    ASSERT_TRUE(wait_until([&] { return !row_empty_at(1); }, 10)) << "no shape row";
    EXPECT_TRUE(all_show({{108, 85}, {120, 90}, {120, 130}}, kBlack)) << "the edge does not bulge up";
    EXPECT_TRUE(all_show({{108, 62}, {190, 90}}, kPaper)) << "the bulge went past the curve";

    undo();
    EXPECT_TRUE(all_show({{120, 130}}, kPaper)) << "undo left the fill";
    redo();
    EXPECT_TRUE(all_show({{108, 85}, {120, 130}}, kBlack)) << "redo did not bring the curve back";
}

TEST_F(PenToolApp, ConvertPointPullsHandlesOutOfACorner)
{
    ASSERT_TRUE(start_with_document(kPaper)) << program_test::read_text(home_.path() + "/program.log");
    pen_rectangle();
    ASSERT_TRUE(all_show(kInside, kBlack));
    // Beside the right side, just below the top-right corner: paper while
    // the side is straight.
    const std::initializer_list<Spot> bowed = {{168, 58}, {172, 64}};
    ASSERT_TRUE(all_show(bowed, kPaper));

    // Pulled from (160, 40) to (200, 40): the right side leaves along
    // (200, 40) and peaks at t = 1/3 near (178, 61); the top side's arriving
    // handle mirrors onto (120, 40) and stays straight.
    key(frame_, XK_y);
    wait_idle(frame_);
    press({160, 40}, {200, 40});
    EXPECT_TRUE(all_show(bowed, kBlack)) << "the right side does not bow out";
    EXPECT_TRUE(all_show({{100, 36}, {190, 100}}, kPaper)) << "the top side or the bow went too far";

    undo();
    EXPECT_TRUE(all_show(bowed, kPaper)) << "undo left the bow";
    EXPECT_TRUE(all_show(kInside, kBlack)) << "undo took more than the pull";
    redo();
    EXPECT_TRUE(all_show(bowed, kBlack)) << "redo did not bow it again";
}

} // namespace
} // namespace layers_list_app
