// The toolbox through a person's hands: clicks on its places choose tools
// and each change is recorded as one "new_tool" in the automatic recording;
// the view group held pops up its members where the toolbox's source puts
// them, and a release on page rotation makes it the tool, its panel taking
// the Controls bar; the magnifier double-clicked at 50 % shows the picture
// at actual size in the middle of its window.
#include "tests/app/context_menu_fixture.h"
#include "tests/app/toolbox_fixture.h"

namespace toolbox_app_test {
namespace {

using namespace palette_app;
using namespace toolbox_app;
using program_test::wait_until;

constexpr int kBrushTool = 1, kAdjusterTool = 2, kWandTool = 6, kMagnifierTool = 21, kGrabberTool = 22;
constexpr int kRotateTool = 23;
constexpr int kViewMembers = 3;

// The width of the ink of the Controls bar's first label, read along its
// middle: runs of dark pixels with gaps of less than 8 between them.
int first_label_width(const std::vector<unsigned long>& band, int width, int height)
{
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
        bool ink = false;
        for (int y = 0; y < height && !ink; ++y) {
            const unsigned long p = band[size_t(y * width + x)];
            ink = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96;
        }
        if (!ink)
            continue;
        if (first >= 0 && x - last >= 8)
            break;
        if (first < 0)
            first = x;
        last = x;
    }
    return first < 0 ? 0 : last - first + 1;
}

// How many pixels of two pictures of one size differ.
size_t differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b)
{
    size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}
// A cell and a toolbox place with the same picture differ only at the
// corners of the button face; another picture differs over its strokes.
constexpr size_t kSamePicture = 8, kOtherPicture = 40;

class ToolboxApp : public PaletteProgramTest {
  protected:
    // Clicks the place of `tool` and waits for the Controls bar to show its panel.
    bool choose(Window frame, int tool)
    {
        const std::vector<unsigned long> before = Settled(frame, kControls);
        const Box place = tool_icon(tool - 1);
        click(frame, place.centre_h(), place.centre_v());
        return WaitForChange(frame, kControls, before);
    }
    int label_width(Window frame)
    {
        const Box band{kControls.left, kControls.centre_v() - 6, 120, 12};
        return first_label_width(Settled(frame, band), band.width, band.height);
    }
};

TEST_F(ToolboxApp, ClicksAndTheViewGroupPopUpChooseToolsAndRecordEachChange)
{
    const std::string log = home_.path() + "/log";
    const pid_t pid = start({}, home_.path(), log);
    const Window frame = wait_for_ready_frame(30);
    ASSERT_NE(frame, 0u) << program_test::read_text(log);
    ASSERT_TRUE(wait_until([&] { return NoDesktop(frame, kTools); }, 20)) << program_test::read_text(log);
    const int brush_label = label_width(frame);
    for (const int tool : {kAdjusterTool, kWandTool, kMagnifierTool})
        ASSERT_TRUE(choose(frame, tool)) << tool;

    // Held, the view group's place pops up its three members in a row, the
    // one shown (the grabber) first, as it is drawn in the toolbox.
    const Box place = tool_icon(kGrabberTool - 1);
    const std::vector<unsigned long> grabber = Settled(frame, place);
    const Box popup = group_popup(place, kViewMembers);
    move_to(frame, place.centre_h(), place.centre_v());
    button(true);
    EXPECT_TRUE(wait_until(
        [&] { return differing(Pixels(frame, popup_cell(popup, 0)), grabber) <= kSamePicture; }, 10))
        << "no pop-up at " << popup.left << ", " << popup.top;
    for (int n = 1; n < kViewMembers; ++n)
        EXPECT_GT(differing(Pixels(frame, popup_cell(popup, n)), grabber), kOtherPicture) << "cell " << n;
    const Box with_popup{popup.left, kTools.top, popup.right() - popup.left, kTools.height};
    ExpectGolden(frame, with_popup, "toolbox_view_group_popup.ppm");

    // Released on page rotation: the pop-up goes, the tool's panel shows,
    // its label "Rotate Page" running far wider than the brush's "Brush".
    const Box rotate = popup_cell(popup, 1);
    const std::vector<unsigned long> magnifier_panel = Settled(frame, kControls);
    move_to(frame, rotate.centre_h(), rotate.centre_v());
    button(false);
    ASSERT_TRUE(WaitForChange(frame, kControls, magnifier_panel));
    EXPECT_GT(label_width(frame), brush_label + 30) << "brush label " << brush_label;
    EXPECT_GT(differing(Settled(frame, place), grabber), kOtherPicture)
        << "the place shows the rotation tool";
    ASSERT_TRUE(choose(frame, kBrushTool));
    EXPECT_EQ(label_width(frame), brush_label);

    // The automatic recording starts with the tool then current, and holds
    // one "new_tool" for each change.
    command_key(frame, XK_q);
    ASSERT_EQ(wait_exit(pid, 30), 0) << program_test::read_text(log);
    EXPECT_EQ(
        recorded_new_tools(resources() + "/Lumarti8 Scripts.ssd"),
        (std::vector<int>{kBrushTool, kAdjusterTool, kWandTool, kMagnifierTool, kRotateTool, kBrushTool}));
}

class MagnifierDoubleClick : public program_test::ContextMenuProgram {};

TEST_F(MagnifierDoubleClick, ShowsActualSizeInTheMiddle)
{
    using program_test::ViewPrediction;
    // Wide enough for the window to hold its zoom field.
    constexpr int kWidth = 480, kHeight = 360;
    ASSERT_TRUE(open_document(kWidth, kHeight, 0x3366CC)) << program_test::read_text(log_);
    expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "opened");
    type_zoom("50");
    expect_view(ViewPrediction{kWidth, kHeight, program_test::zoom_for_typed_percent(50)}, "at 50 %");
    ASSERT_TRUE(choose_tool(kMagnifierTool)) << program_test::read_text(log_);
    const Box icon = tool_icon(kMagnifierTool - 1);
    click(frame_, icon.centre_h(), icon.centre_v(), 2);
    ASSERT_TRUE(wait_until([&] { return find_content(); }, 10));
    expect_view(ViewPrediction{kWidth, kHeight, 1.0}, "double-clicked");
    quit();
}

} // namespace
} // namespace toolbox_app_test
