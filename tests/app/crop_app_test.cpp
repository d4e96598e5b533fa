// The crop tool as a painter meets it: a picture of coloured squares opened
// in the program, the crop tool chosen in the Tools palette. A drag draws a
// rectangle whose marching ants run along its edges and nowhere else; a
// drag of its right edge moves only that edge; a click inside crops the
// canvas to it, and the kept pixels stay where they stood on the screen,
// the rest of the old canvas no longer showing the picture; Undo gives the
// whole picture back where it was, Redo crops again. Every check reads the
// screen against the picture written here.
#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/app/file_fixture.h"
#include "tests/app/fill_flip_fixture.h"

namespace program_test {
namespace {

constexpr int kCropPictureWidth = 300, kCropPictureHeight = 200;
constexpr int kCropTool = 7;

constexpr uint32_t kCropPaper = 0xC08040;

// Paper with a grid of 10 x 10 squares 20 pixels apart, each square its own
// colour (none white, grey or the paper's): where a pixel lands shows. The
// middle row and column and a 10-pixel margin are paper, by which the
// fixture finds the window and the canvas.
uint32_t crop_picture(int x, int y)
{
    const bool margin = x < 10 || y < 10 || x >= kCropPictureWidth - 10 || y >= kCropPictureHeight - 10;
    if (margin || x % 20 >= 10 || y % 20 < 10)
        return kCropPaper;
    return uint32_t(0x40 + (x / 20) * 9) << 16 | uint32_t(0x30 + (y / 20) * 15) << 8 | 0x40;
}

struct PictureBox {
    int left, top, right, bottom; // picture pixels, half-open
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool on_edge(int x, int y) const
    {
        return contains(x, y) && (x == left || x == right - 1 || y == top || y == bottom - 1);
    }
    int perimeter() const { return 2 * (right - left + bottom - top); }
};

class CropApp : public FillFlipProgram {
  protected:
    bool open_picture()
    {
        return open_picture_file("blocks.rif",
                                 raw_native_document(kCropPictureHeight, kCropPictureWidth, crop_picture),
                                 kCropPaper, kCropPictureWidth, kCropPictureHeight, &canvas_);
    }
    void pointer_away() { move_to(frame_, content_.left + 20, std::max(content_.top - 10, 0)); }
    int screen_x(int x) const { return canvas_.left + x; }
    int screen_y(int y) const { return canvas_.top + y; }

    // Over several looks (the ants march), where the old canvas differs from
    // the picture: on the rectangle's edge pixels, and anywhere else.
    struct AntsSeen {
        int on_edge = 0, elsewhere = 0;
    };
    AntsSeen ants_seen(const PictureBox& box)
    {
        AntsSeen seen;
        for (int look = 0; look < 4; ++look) {
            const Shot s = shot(canvas_);
            AntsSeen now;
            for (int y = 0; y < kCropPictureHeight; ++y)
                for (int x = 0; x < kCropPictureWidth; ++x)
                    if (s.at(screen_x(x), screen_y(y)) != crop_picture(x, y))
                        ++(box.on_edge(x, y) ? now.on_edge : now.elsewhere);
            seen.on_edge = std::max(seen.on_edge, now.on_edge);
            seen.elsewhere = std::max(seen.elsewhere, now.elsewhere);
            wait_idle(frame_);
        }
        return seen;
    }
    bool ants_along(const PictureBox& box)
    {
        pointer_away();
        return wait_until(
            [&] {
                last_ = ants_seen(box);
                return last_.on_edge > box.perimeter() / 4 && last_.elsewhere == 0;
            },
            10);
    }
    // The screen over the old canvas: the picture inside `kept`, something
    // else (the window behind the canvas) outside it. Counts the pixels that
    // break this.
    int wrong_after_crop(const PictureBox& kept)
    {
        const Shot s = shot(canvas_);
        int wrong = 0;
        for (int y = 0; y < kCropPictureHeight; ++y)
            for (int x = 0; x < kCropPictureWidth; ++x) {
                const bool picture_there = s.at(screen_x(x), screen_y(y)) == crop_picture(x, y);
                wrong += picture_there != kept.contains(x, y);
            }
        return wrong;
    }
    bool shows_only(const PictureBox& kept)
    {
        pointer_away();
        return wait_until([&] { return (wrong_ = wrong_after_crop(kept)) == 0; }, 10);
    }

    ScreenRect canvas_;
    AntsSeen last_;
    int wrong_ = 0;
};

TEST_F(CropApp, DragEdgeDragAndAClickInsideCropAndUndoRedoStepThroughIt)
{
    ASSERT_TRUE(open_picture()) << read_text(log_);
    ASSERT_TRUE(choose_tool_in_palette(kCropTool)) << "the crop tool could not be chosen";
    const PictureBox whole{0, 0, kCropPictureWidth, kCropPictureHeight};
    ASSERT_TRUE(shows_only(whole)) << "the picture did not show as written: " << wrong_;

    // A drag from (50, 40) to (149, 119): the rectangle reaches one pixel
    // past the pointer's, (50, 40)-(150, 120).
    drag(screen_x(50), screen_y(40), screen_x(149), screen_y(119), 10);
    const PictureBox dragged{50, 40, 150, 120};
    EXPECT_TRUE(ants_along(dragged)) << "drag: edge " << last_.on_edge << ", elsewhere " << last_.elsewhere;

    // The right edge, grabbed within its band and dragged to x 199: the
    // height stays, the left, top and bottom too.
    drag(screen_x(151), screen_y(80), screen_x(199), screen_y(95), 10);
    const PictureBox widened{50, 40, 200, 120};
    EXPECT_TRUE(ants_along(widened)) << "edge drag: edge " << last_.on_edge << ", elsewhere "
                                     << last_.elsewhere;

    // A click inside crops: the canvas is 150 x 80, the kept pixels where
    // they were on the screen.
    click(frame_, screen_x(120), screen_y(80));
    EXPECT_TRUE(shows_only(widened)) << "after the crop " << wrong_ << " pixels are not as the view predicts";

    ASSERT_TRUE(edit_item(kUndo));
    EXPECT_TRUE(shows_only(whole)) << "Undo: " << wrong_;
    // Redo by its key: with nothing left to undo, the Edit menu's first item
    // is dimmed and the menu cannot be walked from it.
    hold_key(XK_Control_L, true);
    key(frame_, XK_y);
    hold_key(XK_Control_L, false);
    EXPECT_TRUE(shows_only(widened)) << "Redo: " << wrong_;

    // The next click finds no rectangle: it starts a new one, crops nothing.
    click(frame_, screen_x(120), screen_y(80));
    EXPECT_TRUE(shows_only(widened)) << "a click after the crop: " << wrong_;
    quit_without_saving();
}

} // namespace
} // namespace program_test
