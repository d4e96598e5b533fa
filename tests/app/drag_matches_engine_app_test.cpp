// A drag changes exactly the pixels that a direct call of the stroke engine
// changes on the same document. The program, as a person meets it, opens a
// new white document at actual pixels; the brush is picked by name from the
// Brushes palette, a script records while the pointer drags across the
// canvas, and the canvas is read back from the screen. Then, in this
// process, the whole program starts again on the headless screen, makes the
// same document and brush, sets the random sources as the recording found
// them, and hands the recorded points straight to the stroke driver: every
// pixel of its canvas is the pixel the drag left on the screen. What the
// tablet and the view do to the pointer's path, what the refreshes show of
// the stroke, and what the window draws over it are all held to what the
// engine itself paints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/direct_stroke.h"
#include "tests/app/fill_flip_fixture.h"

namespace drag_matches_engine_app_test {
namespace {

using program_test::read_text;
using program_test::ScreenRect;
using program_test::Shot;

struct Case {
    const char* name;
    const char* category;
    const char* variant;
};
// The brush the program starts with (an airbrush: drops from the brush's
// random source), a static round dab and a dab rendered along the path.
const Case kCases[] = {
    {"StartingAirbrush", "Airbrushes", "Airbrush"},
    {"CircularDab", "Pens", "Flat Marker"},
    {"RenderedDab", "Rendered", "Rendered Round"},
};

constexpr int16_t kWidth = 320, kHeight = 200;
constexpr uint32_t kPaper = 0xFFFFFF;
// The drag, in canvas pixels: a little off the horizontal, so that the
// path's rows and columns both change along it.
constexpr int kFromX = 40, kFromY = 90, kToX = 280, kToY = 120;
constexpr char kScript[] = "drag";

class DragMatchesEngineApp : public brush_library_app::BrushPicking<program_test::FillFlipProgram>,
                             public testing::WithParamInterface<Case> {
  protected:
    // Stop Recording, and the recording named `name` in the dialog that
    // asks (at the screen's top-left, its default name selected): typed
    // once the dialog shows and stands still, confirmed, and the dialog
    // waited out.
    bool stop_recording_named(const std::string& name)
    {
        const ScreenRect corner{0, program_test::kMenuBarHeight + 10, 330, 120};
        const Shot before = still(corner);
        if (!scripts_item(kRecordScript))
            return false;
        if (!program_test::wait_until([&] { return shot(corner) != before; }, 20))
            return false;
        (void)still(corner);
        type_text(frame_, name);
        key(frame_, XK_Return);
        return program_test::wait_until([&] { return shot(corner) == before; }, 20);
    }

    const brush_library_app::HeadlessScreen headless_;
};

TEST_P(DragMatchesEngineApp, ADragChangesExactlyThePixelsTheEngineChanges)
{
    const Case& c = GetParam();
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(program_test::ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    ASSERT_EQ(canvas.width(), kWidth) << "the whole picture shows";
    ASSERT_EQ(canvas.height(), kHeight);
    ASSERT_TRUE(bring_palettes_back(frame_)) << "the palettes did not come back";
    ASSERT_NO_FATAL_FAILURE(choose(frame_, c.category, c.variant));
    ASSERT_TRUE(hide_palettes(frame_));

    ASSERT_TRUE(scripts_item(kRecordScript)) << "the recording did not start";
    drag(canvas.left + kFromX, canvas.top + kFromY, canvas.left + kToX, canvas.top + kToY, 24);
    const Shot seen = part(settled(), canvas);
    ASSERT_TRUE(stop_recording_named(kScript)) << "the recording was not named";
    quit_without_saving();

    const direct_stroke::Painting direct = direct_stroke::paint_recorded_stroke(
        resources() + "/Lumarti8 Scripts.ssd", kScript, {c.category, c.variant}, kWidth, kHeight, kPaper);
    ASSERT_EQ(direct.error, "");
    EXPECT_GT(direct.points, 10) << "the stroke's points";
    ASSERT_EQ(direct.canvas.size(), seen.pixels.size());
    int painted = 0, differ = 0;
    for (size_t i = 0; i < seen.pixels.size(); ++i) {
        painted += seen.pixels[i] != kPaper ? 1 : 0;
        differ += seen.pixels[i] != direct.canvas[i] ? 1 : 0;
    }
    EXPECT_GT(painted, (kToX - kFromX) * 2) << "the drag painted";
    EXPECT_EQ(differ, 0) << "pixels the drag and the engine left differently, of " << painted << " painted";
}

INSTANTIATE_TEST_SUITE_P(Brushes, DragMatchesEngineApp, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& brush) {
                             return std::string(brush.param.name);
                         });

} // namespace
} // namespace drag_matches_engine_app_test
