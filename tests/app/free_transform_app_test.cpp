// Free Transform in a person's hands: a new layer filled with one colour is
// taken into Free Transform from the layer adjuster's context menu, its
// bottom-right corner handle dragged in (a scale), its bottom handle dragged
// with Ctrl (a skew) and its top-left corner dragged with Ctrl about its
// centre (a rotation); Set Transform with the angle 90 typed into its dialog;
// the handles shown on the turned layer against a golden picture; Commit
// Transform from the same menu, then Undo and Redo by their keys. After each
// step the screen must show the layer's colour inside the
// quadrilateral the handles' maths predicts (the filled source mapped by the
// affine map the drags made, worked out here in real numbers) and the paper
// outside it.
#include <array>
#include <cmath>

#include "tests/app/context_menu_fixture.h"

namespace program_test {
namespace {

// A map of the source (the 400 x 300 filled layer) onto the picture:
// p = M (s - source) + dest, in real numbers.
struct Affine {
    double xx = 1, xy = 0, yx = 0, yy = 1;
    double dest_x = 0, dest_y = 0;

    std::array<double, 2> map(double x, double y) const
    {
        return {xx * x + xy * y + dest_x, yx * x + yy * y + dest_y};
    }
};

// The map with its angle replaced as the Set Transform dialog does it: the
// forward matrix taken apart into two scales, an angle and a slant (the
// angle of the image of the x axis, negated), put together again with
// `degrees`, and moved so that the source point (sx, sy) stays where it was.
Affine with_angle(const Affine& m, double degrees, double sx, double sy)
{
    const double h = std::hypot(m.xx, m.yx);
    const double v = (m.xx * m.yy - m.xy * m.yx) / h;
    const double slant = std::atan2(m.yy, m.xy) - std::atan2(m.yx, m.xx) - M_PI / 2;
    const double a = -degrees * M_PI / 180.0;
    const double b = a + slant + M_PI / 2;
    Affine out;
    out.xx = h * std::cos(a);
    out.yx = h * std::sin(a);
    out.xy = v * std::cos(b) / std::cos(slant);
    out.yy = v * std::sin(b) / std::cos(slant);
    // With its destination still 0, `after` is the new matrix's part alone.
    const auto before = m.map(sx, sy), after = out.map(sx, sy);
    out.dest_x = before[0] - after[0];
    out.dest_y = before[1] - after[1];
    return out;
}

class FreeTransformApp : public ContextMenuProgram {
  protected:
    static constexpr int kWidth = 400, kHeight = 300;
    static constexpr uint32_t kPaper = 0xF0F0E0;
    // The Layers menu (the seventh title): 1 New Layer; separators at 6, 12, 20.
    static constexpr size_t kLayersTitle = 6;
    static constexpr int kNewLayer = 1;
    // The layer adjuster (tool 2) and its context menu: 1 Free Transform,
    // 2 Set Transform, 3 Commit Transform.
    static constexpr int kLayerAdjusterTool = 2;
    static constexpr int kFreeTransform = 1, kSetTransform = 2, kCommitTransform = 3;
    // Pixels this close to an edge of the quadrilateral, or to a handle's
    // square, are not checked (sampling and the XOR squares).
    static constexpr double kEdgeSlack = 2.5;
    static constexpr int kHandleSlack = 6;

    // Item `item` of the layer adjuster's context menu, popped up by a
    // control-click at canvas point (x, y). Its items are told apart by the
    // bands of rows that carry anything but the menu's white (dimmed items
    // and separators too).
    bool adjuster_item(const ScreenRect& canvas, int x, int y, int item)
    {
        const ScreenRect menu = control_click(canvas.left + x, canvas.top + y);
        if (menu.width() <= 20)
            return false;
        const Shot shown = shot(menu);
        std::vector<std::pair<int, int>> bands;
        bool inside = false;
        for (int row = menu.top + 2; row < menu.bottom - 3; ++row) {
            bool marked = false;
            for (int col = menu.left + 3; col < menu.right - 5 && !marked; ++col)
                marked = (shown.at(col, row) & 0xFFFFFF) != 0xFFFFFF;
            if (marked && !inside)
                bands.push_back({row, row});
            if (marked)
                bands.back().second = row;
            inside = marked;
        }
        if (int(bands.size()) < item)
            return false;
        const auto& band = bands[size_t(item - 1)];
        click(frame_, menu.left + 20, (band.first + band.second) / 2);
        return true;
    }
    void ctrl_drag(int from_x, int from_y, int to_x, int to_y)
    {
        hold_key(XK_Control_L, true);
        drag(from_x, from_y, to_x, to_y, 10);
        hold_key(XK_Control_L, false);
    }

    // Counts the canvas pixels that disagree with the prediction: `fill`
    // inside the mapped source, the paper outside; `problem` says where the
    // first one lies.
    int mismatches(const Shot& s, const ScreenRect& canvas, const Affine& m, uint32_t fill,
                   std::string* problem) const
    {
        const std::array<std::array<double, 2>, 4> corners{m.map(0, 0), m.map(kWidth, 0),
                                                           m.map(kWidth, kHeight), m.map(0, kHeight)};
        // The handle points: corners, side middles, and the corners and
        // middles of the bounding box (the committed layer's squares).
        std::vector<std::array<double, 2>> handles;
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (int i = 0; i < 4; ++i) {
            const auto& a = corners[size_t(i)];
            const auto& b = corners[size_t((i + 1) % 4)];
            handles.push_back(a);
            handles.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2});
            left = std::min(left, a[0]);
            right = std::max(right, a[0]);
            top = std::min(top, a[1]);
            bottom = std::max(bottom, a[1]);
        }
        for (const double x : {left, (left + right) / 2, right})
            for (const double y : {top, (top + bottom) / 2, bottom})
                handles.push_back({x, y});
        // The signed distance to each edge; the corners go clockwise on the
        // screen (y down), so inside is on the right of each edge.
        const double orientation = (corners[1][0] - corners[0][0]) * (corners[3][1] - corners[0][1]) -
                                   (corners[1][1] - corners[0][1]) * (corners[3][0] - corners[0][0]);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                bool near_handle = false;
                for (const auto& h : handles)
                    near_handle |= std::abs(px - h[0]) < kHandleSlack && std::abs(py - h[1]) < kHandleSlack;
                if (near_handle)
                    continue;
                double least = 1e9;
                for (int i = 0; i < 4; ++i) {
                    const auto& a = corners[size_t(i)];
                    const auto& b = corners[size_t((i + 1) % 4)];
                    const double ex = b[0] - a[0], ey = b[1] - a[1];
                    const double cross = ex * (py - a[1]) - ey * (px - a[0]);
                    least = std::min(least, (orientation > 0 ? cross : -cross) / std::hypot(ex, ey));
                }
                if (std::abs(least) < kEdgeSlack)
                    continue;
                const uint32_t want = least > 0 ? fill : kPaper;
                const uint32_t got = s.at(canvas.left + x, canvas.top + y) & 0xFFFFFF;
                if (got != want && wrong++ == 0 && problem != nullptr)
                    *problem = "canvas (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                               std::to_string(got) + ", not " + std::to_string(want);
            }
        return wrong;
    }
    // Canvas pixels that are neither the fill nor the paper: nearest-neighbour
    // sampling while the transform is pending leaves none.
    int blended(const ScreenRect& canvas, uint32_t fill)
    {
        const Shot s = settled();
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = s.at(canvas.left + x, canvas.top + y) & 0xFFFFFF;
                count += p != fill && p != kPaper ? 1 : 0;
            }
        return count;
    }
    // Waits for the settled window to show the prediction.
    bool shows(const ScreenRect& canvas, const Affine& m, uint32_t fill, const std::string& what)
    {
        std::string problem;
        int wrong = 0;
        const bool ok = wait_until(
            [&] {
                problem.clear();
                wrong = mismatches(settled(), canvas, m, fill, &problem);
                return wrong == 0;
            },
            10);
        EXPECT_TRUE(ok) << what << ": " << wrong << " pixels wrong, the first at " << problem;
        return ok;
    }
};

TEST_F(FreeTransformApp, ScaleSkewAndRotateByTheHandlesThenCommitUndoAndRedo)
{
    ASSERT_TRUE(open_document(kWidth, kHeight, kPaper)) << read_text(log_);
    const ScreenRect canvas = expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    const auto at = [&](int x, int y) { return std::array<int, 2>{canvas.left + x, canvas.top + y}; };

    // A new layer, filled whole with the current colour.
    ASSERT_TRUE(choose_menu_item(frame_, kLayersTitle, kNewLayer, {6, 12, 20}));
    settled();
    // Effects > Fill by its key (the menu's first items, the last effects,
    // are dimmed before any effect ran), and OK.
    const Shot before_fill = settled();
    command_key(frame_, XK_f);
    ASSERT_TRUE(wait_until([&] { return settled() != before_fill; }, 10)) << "no Fill dialog";
    key(frame_, XK_Return);
    uint32_t fill = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            fill = settled().at(canvas.left + kWidth / 2, canvas.top + kHeight / 2) & 0xFFFFFF;
            return fill != kPaper;
        },
        10))
        << "the layer was not filled";
    Affine m;
    ASSERT_TRUE(shows(canvas, m, fill, "filled"));

    // With the layer adjuster, Free Transform from its context menu: the
    // layer stays where it is, its handles on its corners.
    ASSERT_TRUE(choose_tool(kLayerAdjusterTool)) << read_text(log_);
    ASSERT_TRUE(adjuster_item(canvas, 300, 200, kFreeTransform)) << "no context menu";
    ASSERT_TRUE(shows(canvas, m, fill, "after Free Transform"));

    // The bottom-right corner (399, 299) dragged to (199, 149): the source
    // scaled about the top-left corner by 199/399 and 149/299.
    auto from = at(kWidth - 1, kHeight - 1), to = at(199, 149);
    drag(from[0], from[1], to[0], to[1], 10);
    m.xx = 199.0 / 399.0;
    m.yy = 149.0 / 299.0;
    ASSERT_TRUE(shows(canvas, m, fill, "after the corner drag"));

    // Ctrl on the bottom handle (the middle of the bottom side, at
    // (100, 149)) 40 pixels right: the bottom side moves 40 pixels, the top
    // side stays.
    from = at(100, 149);
    to = at(140, 149);
    ctrl_drag(from[0], from[1], to[0], to[1]);
    m.xy = 40.0 / kHeight;
    ASSERT_TRUE(shows(canvas, m, fill, "after the side drag with Ctrl"));

    // Ctrl on the top-left corner, from (2, 1) to (104, 7): a turn about the
    // centre (120, 75) of the layer's bounds (0, 0)-(240, 150) by the angle
    // between the two pointers seen from it (about 45 degrees clockwise).
    from = at(2, 1);
    to = at(104, 7);
    ctrl_drag(from[0], from[1], to[0], to[1]);
    const Affine skewed = m;
    const double cx = 120, cy = 75;
    const double theta = std::atan2(7 - cy, 104 - cx) - std::atan2(1 - cy, 2 - cx);
    const double c = std::cos(theta), sn = std::sin(theta);
    Affine turned;
    turned.xx = c * skewed.xx - sn * skewed.yx;
    turned.yx = sn * skewed.xx + c * skewed.yx;
    turned.xy = c * skewed.xy - sn * skewed.yy;
    turned.yy = sn * skewed.xy + c * skewed.yy;
    turned.dest_x = cx + c * (skewed.dest_x - cx) - sn * (skewed.dest_y - cy);
    turned.dest_y = cy + sn * (skewed.dest_x - cx) + c * (skewed.dest_y - cy);
    ASSERT_TRUE(shows(canvas, turned, fill, "after the corner drag with Ctrl"));
    EXPECT_EQ(blended(canvas, fill), 0) << "the pending transform samples the nearest pixel";

    // Set Transform from the context menu: Tab twice to the angle, 90 typed
    // and OK. The floater keeps its scales and slant, takes the angle 90
    // (counter-clockwise on the screen), and the source's centre stays in
    // place.
    const Shot before_dialog = settled();
    ASSERT_TRUE(adjuster_item(canvas, 300, 250, kSetTransform)) << "no context menu";
    ASSERT_TRUE(wait_until([&] { return settled() != before_dialog; }, 10)) << "no Set Transform dialog";
    key(frame_, XK_Tab);
    key(frame_, XK_Tab);
    type_text(frame_, "90");
    key(frame_, XK_Return);
    const Affine angled = with_angle(turned, 90.0, kWidth / 2.0, kHeight / 2.0);
    ASSERT_TRUE(shows(canvas, angled, fill, "after Set Transform angle 90"));

    // Ctrl+Shift+H shows the handles: eight XOR squares on the corners and
    // side middles of the turned source, the canvas against a golden picture
    // (looked at); pressed again, it hides them.
    const Shot before_handles = settled();
    const auto toggle_handles = [&] {
        hold_key(XK_Shift_L, true);
        command_key(frame_, XK_h);
        hold_key(XK_Shift_L, false);
    };
    toggle_handles();
    ASSERT_TRUE(wait_until([&] { return settled() != before_handles; }, 10)) << "no handles showed";
    const Shot with_handles = part(settled(), canvas);
    palette_app::expect_golden(
        std::vector<unsigned long>(with_handles.pixels.begin(), with_handles.pixels.end()),
        palette_app::Box{canvas.left, canvas.top, kWidth, kHeight}, "free_transform_handles.ppm");
    toggle_handles();
    ASSERT_TRUE(wait_until([&] { return part(settled(), canvas) == part(before_handles, canvas); }, 10))
        << "the handles did not go";

    // Commit Transform from the context menu, clicked on the paper: the
    // same picture, now a plain layer.
    ASSERT_TRUE(adjuster_item(canvas, 300, 250, kCommitTransform)) << "no context menu";
    ASSERT_TRUE(shows(canvas, angled, fill, "after Commit Transform"));

    // Undo takes back the commit, then the angle (so the commit was a step
    // of its own); Redo brings both again. The black layer under the Edit
    // menu would pass for its highlight, so Undo and Redo go by their keys.
    command_key(frame_, XK_z);
    EXPECT_TRUE(shows(canvas, angled, fill, "after undoing the commit"));
    command_key(frame_, XK_z);
    EXPECT_TRUE(shows(canvas, turned, fill, "after undoing the angle"));
    command_key(frame_, XK_y);
    EXPECT_TRUE(shows(canvas, angled, fill, "after redoing the angle"));
    command_key(frame_, XK_y);
    EXPECT_TRUE(shows(canvas, angled, fill, "after redoing the commit"));
    EXPECT_EQ(read_text(log_).find("alert"), std::string::npos) << read_text(log_);
}

} // namespace
} // namespace program_test
