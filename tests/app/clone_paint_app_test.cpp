// Cloning through a person's hands: File > Clone of a photograph; a black
// marker stroke on the clone, and Canvas > Tracing Paper shows the
// photograph half over it; a cloning variant picked in the Brushes palette,
// Option-click for the source point and a drag that lays the photograph
// shifted by the offset the click and the drag's first point give; the
// variant with clone type RotateScaleClone2 takes two source points
// (Option) and two destination points (Shift-Option), one of them dragged,
// and paints the photograph turned. What each pixel must be comes from the
// photograph's pattern and the points the test placed, never from the
// program; the tracing-paper view and the turned stroke are also kept as
// golden pictures, looked at when they were made.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/app/clone_paint_fixture.h"
#include "tests/app/palette_fixture.h"

namespace clone_paint_app_test {
namespace {

using namespace clone_paint_app;

// File (title 1): item 4 Clone. Canvas (title 3): item 8 Tracing Paper.
constexpr size_t kFileMenu = 1, kCanvasMenu = 3;
constexpr int kCloneItem = 4, kTracingPaperItem = 8;
const std::set<int> kFileSeparators{6, 11, 16, 19, 23}, kCanvasSeparators{4, 9, 14};

// A black marker stroke along row kMarkerRow, for the tracing paper.
constexpr char kMarker[] = "Flat Marker";
constexpr int kMarkerRow = 50;

// The offset stroke: the source point, then a stroke along row kRow. The
// source point is where the turned stroke's first source point goes: a
// click there finds it (within 10 pixels) whether or not choosing the next
// variant cleared it.
constexpr int kSourceX = 40, kSourceY = 40;
constexpr int kFromX = 120, kToX = 200, kRow = 100;
constexpr int kOffsetX = kSourceX - kFromX, kOffsetY = kSourceY - kRow;
// Away from the strokes' ends, where the round dab covers the row fully.
constexpr int kCheckFrom = kFromX + 10, kCheckTo = kToX - 10;

// The turned stroke: source points S1, S2; destination points D1 and D2,
// D2 then dragged to D2'. D1 -> S1 and D2' -> S2 make a quarter turn:
// destination (x, y) reads the photograph at (160 - y, x - 100).
constexpr int kS1x = 40, kS1y = 40, kS2x = 100, kS2y = 40;
constexpr int kD1x = 140, kD1y = 120, kD2x = 200, kD2y = 120, kD2DraggedX = 140, kD2DraggedY = 60;
constexpr int kTurnFromX = 150, kTurnToX = 220, kTurnRow = 110;

palette_app::Box box_of(const ScreenRect& r)
{
    return palette_app::Box{r.left, r.top, r.width(), r.height()};
}

std::vector<unsigned long> pixels_of(const program_test::Shot& s)
{
    return std::vector<unsigned long>(s.pixels.begin(), s.pixels.end());
}

class ClonePaintApp : public ClonePaintProgram {};

TEST_F(ClonePaintApp, TracingPaperAnOffsetCloneAndATurnedCloneFromFourPoints)
{
    ASSERT_TRUE(open_photo()) << "the photograph never showed\n" << read_text(log_);
    const program_test::Shot photo = picture_shot();
    for (const auto& [x, y] : {std::pair{0, 0}, {239, 0}, {120, 80}, {239, 159}})
        ASSERT_EQ(picture_at(photo, x, y), photo_pixel(x, y)) << "the photograph at " << x << ", " << y;

    // File > Clone: a copy of the photograph opens over it, the photograph
    // becomes the clone source.
    const std::vector<unsigned long> before_clone = frame_pixels(frame_);
    ASSERT_TRUE(choose_menu_item(frame_, kFileMenu, kCloneItem, kFileSeparators));
    ASSERT_TRUE(wait_for_change(frame_, before_clone, 10)) << "no clone window\n" << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return find_photo(shot(whole_frame())); }, 10))
        << "the clone shows no photograph";

    // A black marker stroke, then Canvas > Tracing Paper: the photograph
    // half over the clone, so the stroke shows the photograph at half (to
    // within the blend's rounding, a level).
    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kMarker));
    drag_with(kFromX, kMarkerRow, kToX, kMarkerRow, {});
    const program_test::Shot marked = picture_shot();
    for (int x = kCheckFrom; x <= kCheckTo; ++x)
        ASSERT_EQ(picture_at(marked, x, kMarkerRow), 0u) << "the marker at x " << x;
    ASSERT_TRUE(choose_menu_item(frame_, kCanvasMenu, kTracingPaperItem, kCanvasSeparators));
    ASSERT_TRUE(wait_until([&] { return picture_shot() != marked; }, 10)) << "no tracing paper";
    const program_test::Shot tracing = picture_shot();
    for (int x = kCheckFrom; x <= kCheckTo; ++x)
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(channel(picture_at(tracing, x, kMarkerRow), shift),
                        channel(photo_pixel(x, kMarkerRow), shift) / 2.0, 1.0)
                << "x " << x << " channel at bit " << shift;
            EXPECT_NEAR(channel(picture_at(tracing, x, kMarkerRow + 30), shift),
                        channel(photo_pixel(x, kMarkerRow + 30), shift), 1.0)
                << "away from the stroke the two halves are one picture";
        }
    palette_app::expect_golden(pixels_of(tracing), box_of(photo_), "clone_tracing_paper.ppm");
    ASSERT_TRUE(choose_menu_item(frame_, kCanvasMenu, kTracingPaperItem, kCanvasSeparators));
    ASSERT_TRUE(wait_until([&] { return picture_shot() == marked; }, 10)) << "tracing paper stays";

    // Clone type 1: the source point, then a stroke from another place.
    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kOffsetVariant));
    click_with(kSourceX, kSourceY, {XK_Alt_L});
    drag_with(kFromX, kRow, kToX, kRow, {});
    const program_test::Shot painted = picture_shot();
    for (int x = kCheckFrom; x <= kCheckTo; ++x)
        EXPECT_EQ(picture_at(painted, x, kRow), photo_pixel(x + kOffsetX, kRow + kOffsetY)) << "x " << x;
    // Away from the stroke the clone is the photograph still.
    for (int x = kCheckFrom; x <= kCheckTo; x += 10)
        EXPECT_EQ(picture_at(painted, x, kRow + 30), photo_pixel(x, kRow + 30)) << "x " << x;

    // RotateScaleClone2: two source points, two destination points, the
    // second dragged, then a stroke.
    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kRotateVariant));
    click_with(kS1x, kS1y, {XK_Alt_L});
    click_with(kS2x, kS2y, {XK_Alt_L});
    click_with(kD1x, kD1y, {XK_Shift_L, XK_Alt_L});
    click_with(kD2x, kD2y, {XK_Shift_L, XK_Alt_L});
    drag_point_with(kD2x, kD2y, kD2DraggedX, kD2DraggedY, {XK_Shift_L, XK_Alt_L});
    drag_with(kTurnFromX, kTurnRow, kTurnToX, kTurnRow, {});
    const program_test::Shot turned = picture_shot();
    // Red and green run straight across the photograph: the bilinear sample
    // of the mapped point is its position, to within a level.
    for (int x = kTurnFromX + 10; x <= kTurnToX - 10; ++x) {
        const uint32_t seen = picture_at(turned, x, kTurnRow);
        EXPECT_NEAR(channel(seen, 16), 160 - kTurnRow, 1) << "x " << x;
        EXPECT_NEAR(channel(seen, 8), x - 100, 1) << "x " << x;
    }
    palette_app::expect_golden(pixels_of(turned), box_of(photo_), "clone_turned_stroke.ppm");
    quit_without_saving();
}

} // namespace
} // namespace clone_paint_app_test
