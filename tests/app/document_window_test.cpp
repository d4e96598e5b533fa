// A new document window as the user sees it: File > New through its dialog
// under the X server opens a 640 x 480 document of one colour fitted at
// 100 %, with its title, its scroll bars and its zoom field drawn around the
// canvas; Close asks nothing of a new document and leaves the frame as it
// was; then the program quits.
#include "tests/app/canvas_fixture.h"

namespace program_test {
namespace {

using DocumentWindowProgram = CanvasProgram;

TEST_F(DocumentWindowProgram, FileNewOpensTheDocumentInItsWindowAndCloseTakesItAway)
{
    ASSERT_TRUE(open_document(640, 480, 0xAA3311)) << read_text(log_);
    expect_view(ViewPrediction{640, 480, 1.0}, "new document");
    // The content is the picture at 100 %: the window was made to hold it.
    EXPECT_EQ(content_.width(), 640);
    EXPECT_EQ(content_.height(), 480);

    const Shot window = settled();
    // The title is written in the title bar, the zoom in the zoom field.
    EXPECT_GT(
        dark_pixels(window, ScreenRect{content_.left, content_.top - 18, content_.right, content_.top - 2}),
        30);
    EXPECT_GT(dark_pixels(window, zoom_field()), 20);
    // The scroll bars are drawn along the right and bottom edges: little
    // there is the paper or white (only their arrows' highlights).
    for (const ScreenRect& bar : {ScreenRect{content_.left + kHorizontalBarLeft, content_.bottom,
                                             content_.right, content_.bottom + kBar},
                                  ScreenRect{content_.right, content_.top + kVerticalBarTop,
                                             content_.right + kBar, content_.bottom}}) {
        int blank = 0;
        for (int y = bar.top; y < bar.bottom; ++y)
            for (int x = bar.left; x < bar.right; ++x)
                blank += window.at(x, y) == paper_ || window.at(x, y) == kSurround;
        EXPECT_LT(blank, bar.width() * bar.height() / 10) << "scroll bar " << bar;
    }

    // A new document has nothing to save: Close asks nothing, and the frame
    // is as it was before the document opened.
    command_key(frame_, XK_w);
    EXPECT_TRUE(wait_until([&] { return shot(whole_frame()) == empty_frame_; }, 10));
    quit();
}

} // namespace
} // namespace program_test
