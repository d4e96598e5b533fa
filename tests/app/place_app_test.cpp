// File > Place as a person uses it: a 200 x 100 picture (its left half blue,
// its right half orange) chosen in the Open dialog, 50 typed into the Place
// dialog's scale, and a click into a 400 x 300 white document at 100 %: the
// picture shows at half size centred on the click, where the view transform
// puts those picture pixels; Undo takes it away and Redo brings it back.
// Placed again with OK and the pointer kept off the document, it lands at
// 100 % centred in the window.
#include "tests/app/fill_flip_fixture.h"
#include "tests/support/native_document_bytes.h"

#include <cstdlib>

namespace program_test {
namespace {

class PlaceApp : public FillFlipProgram {
  protected:
    static constexpr int kWidth = 400, kHeight = 300;
    static constexpr int kPictureWidth = 200, kPictureHeight = 100;
    static constexpr uint32_t kLeft = 0x3060C0, kRight = 0xC06030;
    // File: 3 Place. The Open dialog's content and its first row; the Place
    // dialog's content.
    static constexpr int kPlaceItem = 3;
    static constexpr int kOpenWidth = 540, kOpenHeight = 300, kFirstRowX = 60, kFirstRowY = 64;
    static constexpr int kPlaceWidth = 400, kPlaceHeight = 250;

    // File > Place, the picture chosen in the Open dialog: the Place dialog is up.
    void open_place_dialog()
    {
        ASSERT_TRUE(choose_menu_item(frame_, 1, kPlaceItem, kFileSeparators)) << read_text(log_);
        std::optional<OktPoint> open;
        ASSERT_TRUE(
            wait_until([&] { return (open = framed_window(kOpenWidth, kOpenHeight)).has_value(); }, 10))
            << "no Open dialog\n"
            << read_text(log_);
        // Into the folder, then the file; the dialog opens in the folder
        // it was left in the next time.
        bool place = false;
        for (int row = 0; row < 2 && !place; ++row) {
            wait_idle(frame_);
            const Shot before = shot(whole_frame());
            click(frame_, open->h + kFirstRowX, open->v + kFirstRowY, 2);
            ASSERT_TRUE(wait_until([&] { return shot(whole_frame()) != before; }, 10)) << "row " << row;
            place = wait_until([&] { return framed_window(kPlaceWidth, kPlaceHeight).has_value(); }, 2);
        }
        ASSERT_TRUE(place) << "no Place dialog\n" << read_text(log_);
        wait_idle(frame_);
    }
    // The picture at `width` x `height` centred on (x, y) of the canvas, and
    // white all around it.
    static bool shows_picture_at(const Shot& s, const ScreenRect& canvas, int x, int y, int width, int height)
    {
        const ScreenRect left{x - width / 2, y - height / 2, x, y - height / 2 + height};
        const ScreenRect right{x, left.top, x - width / 2 + width, left.bottom};
        return all_of(s, left, kLeft, 1) && all_of(s, right, kRight, 1) &&
               all_of(s, ScreenRect{canvas.left, canvas.top, canvas.right, left.top}, 0xFFFFFF) &&
               all_of(s, ScreenRect{canvas.left, left.bottom, canvas.right, canvas.bottom}, 0xFFFFFF) &&
               all_of(s, ScreenRect{canvas.left, canvas.top, left.left, canvas.bottom}, 0xFFFFFF) &&
               all_of(s, ScreenRect{right.right, canvas.top, canvas.right, canvas.bottom}, 0xFFFFFF);
    }
    // Every pixel of `r` is `colour`, each channel within `slack`: a layer
    // at full opacity is mixed over the canvas in 8-bit steps, which may
    // move a channel by one.
    static bool all_of(const Shot& s, const ScreenRect& r, uint32_t colour, int slack = 0)
    {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                for (int shift = 0; shift < 24; shift += 8)
                    if (std::abs(int((s.at(x, y) >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > slack)
                        return false;
        return true;
    }
};

TEST_F(PlaceApp, PlacesAtHalfSizeWhereClickedUndoesAndCentresOnOk)
{
    // In a folder of its own that the Open dialog lists first (folders come
    // before files, by name), where it is the only entry.
    fs::create_directory(home_.path() + "/aplace");
    write_bytes_at(home_.path() + "/aplace/picture.rif",
                   raw_native_document(kPictureHeight, kPictureWidth,
                                       [](int x, int) { return x < kPictureWidth / 2 ? kLeft : kRight; }));
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas.width(), kWidth);
    ASSERT_EQ(canvas.height(), kHeight);
    const Shot blank = part(settled(), canvas);

    ASSERT_NO_FATAL_FAILURE(open_place_dialog());
    // The horizontal scale comes up selected: 50 replaces it, the vertical follows.
    wait_idle(frame_);
    type_text(frame_, "50");

    // The click puts the picture's centre under the pointer.
    const int x = canvas.left + 150, y = canvas.top + 120;
    press_at(x, y);
    const auto shows_placed = [&](const Shot& s) {
        return shows_picture_at(s, canvas, x, y, kPictureWidth / 2, kPictureHeight / 2);
    };
    ASSERT_TRUE(wait_until([&] { return !framed_window(kPlaceWidth, kPlaceHeight); }, 10))
        << "the click did not end the dialog";
    ASSERT_TRUE(wait_until([&] { return shows_placed(settled()); }, 10))
        << "the picture did not show at half size around the click\n"
        << read_text(log_);
    Shot placed;
    ASSERT_TRUE(settle_canvas(canvas, &placed));

    command_key(frame_, XK_z);
    EXPECT_TRUE(canvas_shows(canvas, blank)) << "Undo did not take the placed picture away";
    command_key(frame_, XK_y);
    EXPECT_TRUE(wait_until([&] { return shows_placed(settled()); }, 10)) << "Redo did not place it again";

    // OK with the pointer never over the document: the picture, at the 100 %
    // it starts at (nine tenths of the view is more), lands centred in the window.
    command_key(frame_, XK_z);
    ASSERT_TRUE(canvas_shows(canvas, blank));
    move_to(frame_, canvas.right + 200, canvas.bottom + 200);
    ASSERT_NO_FATAL_FAILURE(open_place_dialog());
    key(frame_, XK_Return);
    const int cx = content_.left + content_.width() / 2, cy = content_.top + content_.height() / 2;
    EXPECT_TRUE(wait_until(
        [&] { return shows_picture_at(settled(), canvas, cx, cy, kPictureWidth, kPictureHeight); }, 10))
        << "OK did not centre the picture in the window";
    quit_without_saving();
}

} // namespace
} // namespace program_test
