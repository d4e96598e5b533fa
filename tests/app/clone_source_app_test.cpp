// The clone source as a person chooses it: File > Clone of a photograph
// makes the original the clone's source, which tracing paper shows as the
// half blend of the two; the Clone Source menu picks the source among the
// open documents; an option-click with a cloning brush sets the source point,
// which the source's window marks with a cross drawn by inverting the pixels
// under it; closing the source leaves the clone with none, its Tracing Paper
// item dimmed and a cloning stroke refused with nothing painted. What must show is worked out here from the
// photograph's own pixels and the window's place.
#include "tests/app/clone_source_fixture.h"

namespace program_test {
namespace {

class CloneSourceApp : public CloneSourceProgram {};

TEST_F(CloneSourceApp, CloneTakesTheOriginalAsSourceTheMenuChangesItAndClosingClearsIt)
{
    ASSERT_TRUE(open_photograph()) << read_text(log_);
    std::vector<OktPoint> photos;
    ASSERT_TRUE(wait_until([&] { return (photos = shown_at(shot(whole_frame()), photo)).size() == 1; }, 10))
        << "the photograph does not show";
    const OktPoint original = photos[0];

    // File > Clone: the clone's window opens in front, showing the same
    // pixels; its Tracing Paper item is enabled, for the original is its source.
    const std::vector<unsigned long> before = frame_pixels(frame_);
    ASSERT_TRUE(choose_menu_item(frame_, kFileTitle, kFileClone, kFileSeparators));
    ASSERT_TRUE(wait_for_change(frame_, before, 10)) << "no clone opened";
    ASSERT_TRUE(wait_until([&] { return (photos = shown_at(shot(whole_frame()), photo)).size() == 1; }, 10));
    // It opens where the original stood; dragged aside by its title bar,
    // both show.
    const OktPoint clone_at{int16_t(original.v + 150), int16_t(original.h + 300)};
    drag(photos[0].h + 40, photos[0].v - 10, clone_at.h + 40, clone_at.v - 10);
    ASSERT_TRUE(wait_until([&] { return shown_at(shot(whole_frame()), photo).size() == 2; }, 10))
        << "the clone does not show beside the original";
    EXPECT_TRUE(shows_at(clone_at, photo));
    EXPECT_EQ(canvas_item_dimmed(kCanvasTracingPaper), std::optional<bool>(false));

    // Canvas > Tracing Paper: the clone shows the half blend of itself and
    // its source; the original, the source itself, is unchanged.
    ASSERT_TRUE(choose_menu_item(frame_, kCanvasTitle, kCanvasTracingPaper, kCanvasSeparators));
    EXPECT_TRUE(shows_at(clone_at, traced)) << "tracing paper shows no source under the clone";
    EXPECT_TRUE(shows_at(original, photo));

    // File > Clone Source: the clone itself (the second document) shows no
    // tracing paper, the original (the first) again the blend.
    ASSERT_TRUE(clone_source_item(3));
    EXPECT_TRUE(shows_at(clone_at, photo)) << "the clone is still traced over another source";
    ASSERT_TRUE(clone_source_item(2));
    EXPECT_TRUE(shows_at(clone_at, traced)) << "the original did not become the source again";

    // The original to the front (a click on its title bar), and an
    // option-click at picture point (50, 40): the cross marks it, inverted
    // over the photograph, in the source's window at 100%.
    click(frame_, original.h + 40, original.v - 10);
    wait_idle(frame_);
    const int point_x = original.h + 50, point_y = original.v + 40;
    hold_key(XK_Alt_L, true);
    click(frame_, point_x, point_y);
    hold_key(XK_Alt_L, false);
    move_to(frame_, 900, 700); // off the pictures: no brush outline over them
    const ScreenRect around{point_x - 12, point_y - 12, point_x + 13, point_y + 13};
    const auto marked = [&](int x, int y) {
        const uint32_t p = photo(x - original.h, y - original.v);
        return on_cross(x, y, point_x, point_y) ? p ^ 0xFFFFFF : p;
    };
    EXPECT_TRUE(area_shows(around, marked)) << "no cross at the source point";
    // A full redraw takes the cross off, paints and draws it again once.
    ASSERT_TRUE(choose_view_item(kRedraw));
    EXPECT_TRUE(area_shows(around, marked)) << "the redraw lost or doubled the cross";

    // File > Close of the original: the clone has no source left, shows
    // itself, and Tracing Paper is dimmed.
    ASSERT_TRUE(choose_menu_item(frame_, kFileTitle, kFileClose, kFileSeparators));
    ASSERT_TRUE(wait_until([&] { return shown_at(shot(whole_frame()), photo).size() == 1; }, 10))
        << "the original did not close";
    EXPECT_TRUE(shows_at(clone_at, photo)) << "the closed source still shows under the clone";
    EXPECT_EQ(canvas_item_dimmed(kCanvasTracingPaper), std::optional<bool>(true));

    // A stroke of the cloner over the clone: there is nothing to clone from,
    // the alert says so in the middle of the screen, and nothing is painted.
    const ScreenRect middle{palette_app::kAlertMiddle.left, palette_app::kAlertMiddle.top,
                            palette_app::kAlertMiddle.right(), palette_app::kAlertMiddle.bottom()};
    const Shot desktop = shot(middle);
    drag(clone_at.h + 20, clone_at.v + 30, clone_at.h + 120, clone_at.v + 60);
    ASSERT_TRUE(wait_until([&] { return shot(middle) != desktop; }, 10)) << "no alert for the missing source";
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return shot(middle) == desktop; }, 10)) << "the alert stays";
    move_to(frame_, 900, 700);
    EXPECT_TRUE(area_shows(ScreenRect{clone_at.h, clone_at.v, clone_at.h + 120, clone_at.v + 80}, [&](int x,
                                                                                                      int y) {
        return photo(x - clone_at.h, y - clone_at.v);
    })) << "the stroke painted without a source";

    // A full redraw paints the clone as it stands, and the program quits.
    ASSERT_TRUE(choose_view_item(kRedraw));
    EXPECT_TRUE(shows_at(clone_at, photo));
    quit_without_saving();
}

} // namespace
} // namespace program_test
