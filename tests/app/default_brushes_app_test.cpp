// The program as a person meets it: started fresh beside its shipped brush
// library, with a new white document, the very first drag across the
// canvas lays dark paint exactly where the view puts the pointer's path,
// and nothing is painted away from it; no alert is raised on the way.
#include "tests/app/canvas_fixture.h"

namespace program_test {
namespace {

constexpr int kWidth = 400, kHeight = 300;
// The drag, in picture pixels, and how far from it paint may reach (the
// largest shipped brush is 15 pixels in radius).
constexpr int kFromX = 100, kToX = 300, kRowY = 150, kReach = 20, kStretch = 5, kBand = 5;

class DefaultBrushesApp : public CanvasProgram {};

// The start brush is a spray of one-pixel drops, as many a segment as the
// pointer's moves make segments: a single column of its stroke may hold no
// drop, so each stretch of kStretch columns along the drag must show dark
// paint on the stroke's band.
TEST_F(DefaultBrushesApp, TheFirstStrokePaintsWhereThePointerWent)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, 0xFFFFFF)) << read_text(log_);
    const ViewPrediction view{kWidth, kHeight, 1.0};
    const ScreenRect canvas = expect_view(view, "opened");
    ASSERT_EQ(canvas.width(), kWidth) << "the whole picture shows";
    ASSERT_EQ(canvas.height(), kHeight);

    const int y = canvas.top + kRowY;
    drag(canvas.left + kFromX, y, canvas.left + kToX, y, 20);
    // Each stretch the drag crossed shows dark paint on its band (away from
    // the ends, where a brush may taper); nothing beyond the brush's reach.
    const auto painted = [&](const Shot& s, int* stray) {
        int stretches = 0;
        for (int x = canvas.left + kFromX + 10; x + kStretch <= canvas.left + kToX - 10; x += kStretch)
            stretches += dark_pixels(s, ScreenRect{x, y - kBand, x + kStretch, y + kBand + 1}) > 0;
        *stray = 0;
        for (int py = canvas.top; py < canvas.bottom; ++py)
            for (int px = canvas.left; px < canvas.right; ++px) {
                const bool near = px >= canvas.left + kFromX - kReach && px < canvas.left + kToX + kReach &&
                                  std::abs(py - y) <= kReach;
                *stray += !near && s.at(px, py) != paper_;
            }
        return stretches;
    };
    int stray = 0;
    const int span = (kToX - kFromX - 20) / kStretch;
    EXPECT_TRUE(wait_until([&] { return painted(settled(), &stray) == span; }, 10))
        << painted(settled(), &stray) << " of " << span << " stretches painted";
    EXPECT_EQ(stray, 0) << "pixels changed away from the stroke";
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
    quit_without_saving();
}

} // namespace
} // namespace program_test
