// Impasto lighting through a person's hands. A variant made from the shipped
// Flat Marker that paints depth only (method Pen, depth 1.0) lays a stroke
// on a plain canvas: the canvas shows the stroke's relief. Canvas > Impasto >
// Impasto Lighting opens its dialog (600 x 300): the preview sphere shows
// its highlight toward the default light's marker (upper left); the marker
// dragged to the right moves the highlight there (the sphere's pixels say
// so); Cancel puts the canvas's relief back as it was and, opened again,
// the sphere is lit from the upper left again. Moved again and confirmed
// with OK while a script records, the relief changes on the canvas and the
// script holds an impasto_lighting token (297) with the weights the dialog
// kept. A second recording of an impasto stroke, the stroke undone, plays
// back to the same pixels. The dialog as it opens is kept as a golden
// picture, looked at when it was made.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/app/brush_library_fixture.h"
#include "tests/app/fill_flip_fixture.h"
#include "tests/app/palette_fixture.h"

namespace impasto_lighting_app_test {
namespace {

using program_test::read_text;
using program_test::ScreenRect;
using program_test::Shot;
using program_test::wait_until;

constexpr int kCanvasWidth = 320, kCanvasHeight = 200;
constexpr uint32_t kPaper = 0xC08850;
constexpr char kCategory[] = "Pens";
constexpr char kVariant[] = "Impasto Depth Pen";

// Canvas (title 3): item 6 Impasto (separators 4, 9, 14); Impasto: 1 Show
// Impasto, 2 Impasto Lighting.
constexpr size_t kCanvasTitle = 3;
const std::set<int> kCanvasSeparators{4, 9, 14};
constexpr int kImpastoItem = 6, kLightingItem = 2;

// Dialog 299: its content's size, the preview sphere (item 7 less its
// 7-pixel margin), OK and Cancel.
constexpr int kDialogWidth = 600, kDialogHeight = 300;
constexpr OktRect kPreview{17, 17, 193, 193};
constexpr OktRect kOkButton{264, 504, 284, 584}, kCancelButton{264, 412, 284, 492};

// The marker of the default light, direction (-4, 4, 4) normalised, on the
// preview: a = acos(0.57735), sin(a / 2) = 0.45970, h = -g = -0.32506:
// column and row 17 + round(0.33747 x 175) = 76.
constexpr int kDefaultMarker = 76;

// Writes a variant made from the shipped Flat Marker that paints depth only.
void lay_depth_variant(const std::string& resources)
{
    brush_library_app::lay_variant_from(
        resources, kCategory, "Flat Marker", kVariant,
        {{"z-drawing-type", "Pen"}, {"z-drawing-mask", "DrawDepth"}, {"depth", "1.0"}, {"smoothing", "0.0"}});
}

// The mean brightness (red + green + blue) of a square of 15 pixels round (x, y) of a shot.
double brightness_round(const Shot& s, int x, int y)
{
    double sum = 0;
    int n = 0;
    for (int v = y - 7; v <= y + 7; ++v)
        for (int u = x - 7; u <= x + 7; ++u) {
            const uint32_t p = s.at(u, v);
            sum += double((p >> 16) & 0xFF) + double((p >> 8) & 0xFF) + double(p & 0xFF);
            ++n;
        }
    return sum / n;
}

class ImpastoLightingApp : public brush_library_app::BrushPicking<program_test::FillFlipProgram> {
  protected:
    // The program with a plain canvas and the depth variant chosen; the
    // canvas on the screen into canvas_.
    bool open_canvas()
    {
        lay_depth_variant(resources());
        if (!open_document(kCanvasWidth, kCanvasHeight, kPaper) ||
            !find_canvas_by_paper(kCanvasWidth, kCanvasHeight, &canvas_))
            return false;
        return bring_palettes_back(frame_);
    }

    // A drag across the canvas's middle, and the canvas once it settled.
    Shot stroke(int row)
    {
        drag(canvas_.left + 60, canvas_.top + row, canvas_.right - 60, canvas_.top + row, 24);
        return canvas_settled();
    }
    Shot canvas_settled()
    {
        move_to(frame_, canvas_.left - 40, canvas_.top - 30);
        return still(canvas_);
    }

    // Canvas > Impasto > Impasto Lighting, and the dialog's content origin.
    std::optional<OktPoint> open_lighting()
    {
        if (!submenu_item(kCanvasTitle, kCanvasSeparators, kImpastoItem, kLightingItem))
            return std::nullopt;
        std::optional<OktPoint> origin;
        wait_until([&] { return (origin = framed_window(kDialogWidth, kDialogHeight)).has_value(); }, 10);
        wait_idle(frame_);
        return origin;
    }
    Shot preview(OktPoint origin) { return shot(item_area(origin, kPreview)); }

    // A marker dragged between two points of the preview, as a person
    // drags: pressed, moved in steps, rested, released.
    void drag_marker(OktPoint origin, int from_x, int from_y, int to_x, int to_y)
    {
        const int x0 = origin.h + from_x, y0 = origin.v + from_y;
        move_to(frame_, x0, y0);
        wait_idle(frame_);
        button(true);
        constexpr int kSteps = 12;
        for (int i = 1; i <= kSteps; ++i) {
            move_to(frame_, x0 + (to_x - from_x) * i / kSteps, y0 + (to_y - from_y) * i / kSteps);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        button(false);
        wait_idle(frame_);
    }
    void press_button(OktPoint origin, OktRect button_rect)
    {
        const ScreenRect r = item_area(origin, button_rect);
        press_at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        wait_until([&] { return !framed_window(kDialogWidth, kDialogHeight).has_value(); }, 10);
        wait_idle(frame_);
    }

    void stop_recording(const std::string& name) { ASSERT_TRUE(stop_recording_as(name)) << "Stop Recording"; }

    ScreenRect canvas_{};
};

TEST_F(ImpastoLightingApp, MarkerDragCancelAndOkOnTheLitPreviewAndARecordedImpastoStrokePlaysBack)
{
    ASSERT_TRUE(open_canvas()) << read_text(log_);
    const Shot plain = canvas_settled();
    ASSERT_NO_FATAL_FAILURE(choose(frame_, kCategory, kVariant));
    const Shot stroked_once = stroke(100);
    ASSERT_NE(stroked_once, plain) << "the depth stroke shows no relief\n" << read_text(log_);
    // The relief as a fresh redraw shows it (View > Redraw).
    ASSERT_TRUE(choose_view_item(kRedraw));
    const Shot relief = canvas_settled();
    // Far from the stroke the canvas is flat: one lit colour above and below
    // it; the stroke's ridge is lit otherwise.
    const int middle = canvas_.left + kCanvasWidth / 2;
    EXPECT_EQ(relief.at(middle, canvas_.top + 30), relief.at(middle, canvas_.top + 170));
    EXPECT_NE(relief.at(middle, canvas_.top + 97), relief.at(middle, canvas_.top + 30));

    // The dialog opens, lit from the upper left.
    std::optional<OktPoint> origin = open_lighting();
    ASSERT_TRUE(origin.has_value()) << "the lighting dialog did not show\n" << read_text(log_);
    const ScreenRect dialog{origin->h, origin->v, origin->h + kDialogWidth, origin->v + kDialogHeight};
    const Shot opened = shot(dialog);
    palette_app::expect_golden(std::vector<unsigned long>(opened.pixels.begin(), opened.pixels.end()),
                               palette_app::Box{dialog.left, dialog.top, kDialogWidth, kDialogHeight},
                               "impasto_lighting_dialog.ppm");
    const Shot lit_left = preview(*origin);
    const int upper_left_x = origin->h + 60, upper_left_y = origin->v + 60;
    const int right_x = origin->h + 160, right_y = origin->v + 105;
    EXPECT_GT(brightness_round(lit_left, upper_left_x, upper_left_y),
              brightness_round(lit_left, right_x, right_y))
        << "the default light is not at the upper left";

    // The marker dragged to the right: the highlight follows it.
    drag_marker(*origin, kDefaultMarker, kDefaultMarker, 165, 105);
    const Shot lit_right = preview(*origin);
    EXPECT_GT(brightness_round(lit_right, right_x, right_y),
              brightness_round(lit_right, upper_left_x, upper_left_y))
        << "the highlight did not move with the marker";
    EXPECT_GT(brightness_round(lit_right, right_x, right_y),
              brightness_round(lit_left, right_x, right_y) + 30);

    // Cancel: the relief as before, and the light back at the upper left.
    press_button(*origin, kCancelButton);
    EXPECT_EQ(canvas_settled(), relief) << "Cancel did not put the lighting back";
    origin = open_lighting();
    ASSERT_TRUE(origin.has_value()) << "the lighting dialog did not show again";
    EXPECT_EQ(preview(*origin), lit_left) << "the reopened dialog is not lit as before";

    // Moved again and kept with OK, while a script records.
    press_button(*origin, kCancelButton);
    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    origin = open_lighting();
    ASSERT_TRUE(origin.has_value());
    drag_marker(*origin, kDefaultMarker, kDefaultMarker, 165, 105);
    press_button(*origin, kOkButton);
    const Shot relit = canvas_settled();
    EXPECT_NE(relit, relief) << "OK kept no new lighting on the canvas";
    ASSERT_NO_FATAL_FAILURE(stop_recording("lighting"));
    // impasto_lighting: id 297, length 52 (one light), amount 100, picture
    // 1638, shine 4096, reflection 0, as the dialog kept them.
    EXPECT_TRUE(some_file_holds({0x01, 0x29, 0, 0, 0, 0, 0, 52, 0, 100, 0x06, 0x66, 0x10, 0x00, 0, 0}))
        << "OK recorded no impasto_lighting token";

    // A recorded impasto stroke, undone, plays back to the same pixels.
    ASSERT_TRUE(scripts_item(kRecordScript)) << "Record Script";
    const Shot stroked = stroke(150);
    ASSERT_NE(stroked, relit);
    ASSERT_NO_FATAL_FAILURE(stop_recording("stroke"));
    ASSERT_TRUE(edit_item(kUndo));
    ASSERT_TRUE(wait_until([&] { return canvas_settled() == relit; }, 10))
        << "Undo did not take the stroke back";
    ASSERT_TRUE(scripts_item(kPlaybackScript)) << "Playback Script";
    ASSERT_NO_FATAL_FAILURE(play_last_listed_script());
    EXPECT_TRUE(wait_until([&] { return canvas_settled() == stroked; }, 15))
        << "the played stroke did not give the same pixels";
    quit_without_saving();
}

} // namespace
} // namespace impasto_lighting_app_test
