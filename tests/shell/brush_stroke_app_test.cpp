// The brush as the user paints with it: the whole program runs on the
// headless screen and the test's hands post keys and pointer input from the
// wait's idle hook. A new document from File > New, then on its canvas: a
// press, drag and release; a drag aborted by Escape, then Undo; the next
// stroke recorded and played back at another place; a straight line held
// by shift and option. The canvas is compared with the golden picture
// brush_stroke_app/canvas.txt, whose dab positions are worked by hand from
// the spacing rule (see kSpacing).
//
// Three things the user would do through parts of the program that are not
// built yet are done here directly, as those parts will do them: choosing
// the brush tool (the toolbox), choosing a brush (the brush selector) and
// the freehand drawing style (the brush tool's property bar). The commands
// of the Strokes menu and the stroke playback switch go to the dispatcher by
// name, as their menu items and palette button do.
// The pen is the mouse: the program's own tablet samples the pointer on its
// timer thread, as it does without a pen driver.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "brush/brush_tool.h"
#include "brush/build_state.h"
#include "brush/dab_builder.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/file_commands.h"
#include "shell/front_document.h"
#include "shell/front_view_state.h"
#include "shell/main_event_loop.h"
#include "shell/palette_visibility.h"
#include "shell/toolbox.h"
#include "shell/window_object.h"
#include "tests/shell/flat_round_brush.h"
#include "tests/shell/headless_hands.h"
#include "tests/shell/headless_program_fixture.h"
#include "tests/shell/settings_test_support.h"
#include "tests/shell/startup_file_names.h"

namespace brush_stroke_app_test {

using headless_hands::button;
using headless_hands::canvas_pixel;
using headless_hands::drag;
using headless_hands::move_to;
using headless_hands::row_path;
using headless_program::HeadlessProgramTest;
using headless_program::key;
using headless_program::run_for;
using headless_program::run_until;

// The brush: one-pixel dabs laid flat in the paint colour, so that each dab
// is one black pixel. Its spacing: advance 0 gives no spacing of its own, so
// the minimum advance rules: a dab every 4 pixels of the path.
constexpr float kSpacing = 4.0f;
// The golden picture's part of the canvas: columns and rows.
constexpr int kGoldenLeft = 10, kGoldenTop = 25, kGoldenWidth = 110, kGoldenHeight = 75;

// ---- The hands: tests/shell/headless_hands.h

void command(const char* name)
{
    uint8_t counted[64];
    counted[0] = uint8_t(std::strlen(name));
    std::memcpy(counted + 1, name, counted[0]);
    dispatch_named_command(counted, nullptr, 0, 0);
    run_for(30);
}

// ---- The canvas

bool ink(int16_t x, int16_t y)
{
    return canvas_pixel(x, y) != 0xFFFFFF;
}

// The part of the canvas the golden picture covers: '#' for ink.
std::string canvas_sketch()
{
    std::string text;
    for (int y = kGoldenTop; y < kGoldenTop + kGoldenHeight; ++y) {
        for (int x = kGoldenLeft; x < kGoldenLeft + kGoldenWidth; ++x)
            text += ink(int16_t(x), int16_t(y)) ? '#' : '.';
        text += '\n';
    }
    return text;
}

// Ink anywhere on the canvas outside the golden picture's part.
int ink_outside_sketch()
{
    const DocumentRecord& document = *front_document();
    std::vector<uint32_t> row(size_t(document.width));
    int count = 0;
    for (int16_t y = 0; y < document.height; ++y) {
        tile_grid_get_row(&front_document()->color_plane, y, 0, document.width, row.data());
        for (int16_t x = 0; x < document.width; ++x)
            if ((row[size_t(x)] & 0xFFFFFF) != 0xFFFFFF &&
                (x < kGoldenLeft || x >= kGoldenLeft + kGoldenWidth || y < kGoldenTop ||
                 y >= kGoldenTop + kGoldenHeight))
                ++count;
    }
    return count;
}

std::string row_text(int16_t y)
{
    std::string text;
    for (int16_t x = kGoldenLeft; x < kGoldenLeft + kGoldenWidth; ++x)
        text += ink(x, y) ? '#' : '.';
    return text;
}

// The stand-ins for the toolbox and the brush selector.
void choose_brush_tool_and_brush()
{
    set_tool(kToolBrush);
    // From a plain round dab of radius 4, whatever variant the library made
    // current at start.
    BrushVariant& v = current_variant;
    v = BrushVariant{};
    v.radius_log = 1.01f;
    v.thinness = 1.0f;
    v.min_radius_fraction = 1.0f;
    v.radius = 4.0f;
    v.dab_type = kDabSinglePixel;
    v.pen_type = kMethodFlatOverwrite;
    v.stroke_type = 0;
    v.opacity = 1.0f;
    v.grain = 0.0f;
    drive_no_expressions(v);
    v.advance = 0.0f;
    v.min_advance = kSpacing;
    refresh_brush_parameters();
    ASSERT_FALSE(brush_draw_style_is_1()) << "the brush starts freehand";
    ASSERT_EQ(build_current_dab(false), kDabBuildDone);
    (void)brush_build_if_stale();
    set_current_color(0x000000, 0);
}

class BrushStrokeApp : public headless_hands::BrushProgramTest {
  protected:
    // The copy's application resource file carries the file names.
    void prepare_folder() override { put_startup_file_names(folder_.path()); }
    void TearDown() override
    {
        // What the run changed beyond the brush state that the next test in
        // this process would see.
        set_brush_draw_style(0);
        stroke_playback_mode = record_next_stroke_pending = 0;
        BrushProgramTest::TearDown();
    }
};

std::string read_golden(const std::string& name)
{
    std::ifstream in(std::string(LUMARTI_TEST_DATA_DIR) + "/brush_stroke_app/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(BrushStrokeApp, PaintEscapeUndoRecordReplayAndAStraightLineByHand)
{
    ASSERT_TRUE(start_program());
    toggle_hide_palettes(); // the view is checked with no palette over it
    // File > New by its key; its dialog is answered with Return.
    key(kOktKeyN, 'n', kOktCmdKey);
    ASSERT_TRUE(run_until([] {
        return front_document() != nullptr && front_document_window() != nullptr &&
               front_document_window()->hilited; // the active window
    }));
    ASSERT_GE(front_document()->width, kGoldenLeft + kGoldenWidth);
    ASSERT_GE(front_document()->height, kGoldenTop + 80);
    choose_brush_tool_and_brush();
    // Row texts start at column 10: a dab at x is character x - 10.
    const auto dabs = [](std::initializer_list<std::pair<int, int>> runs) {
        std::string text(size_t(kGoldenWidth), '.');
        for (const auto& [from, to] : runs)
            for (int x = from; x <= to; x += int(kSpacing))
                text[size_t(x - kGoldenLeft)] = '#';
        return text;
    };

    // 1. Press at (20, 30), drag along the row to (60, 30), release: dabs
    //    every 4 pixels from the press, 20 to 60.
    ASSERT_TRUE(drag(row_path(20, 60, 30)));
    EXPECT_EQ(row_text(30), dabs({{20, 60}}));

    // 2. A drag along row 50 stopped by Escape once it reached (40, 50): the
    //    dabs up to 40 stay, the rest of the drag paints nothing.
    move_to(20, 50);
    button(true);
    for (int16_t x = 25; x <= 40; x = int16_t(x + 5))
        move_to(x, 50);
    ASSERT_TRUE(run_until([] { return ink(40, 50); }));
    OktHeadlessPostKey(kOktKeyEscape, 27, 0, true);
    run_for(30);
    for (int16_t x = 45; x <= 80; x = int16_t(x + 5))
        move_to(x, 50);
    EXPECT_EQ(brush_tracking, 0);
    OktHeadlessPostKey(kOktKeyEscape, 27, 0, false);
    button(false);
    EXPECT_EQ(row_text(50), dabs({{20, 40}}));

    // 3. Edit > Undo by its key takes the aborted stroke back, whole; the
    //    first stroke stays.
    key(kOktKeyZ, 'z', kOktCmdKey);
    ASSERT_TRUE(run_until([] { return !ink(20, 50); }));
    EXPECT_EQ(row_text(50), dabs({}));
    EXPECT_EQ(row_text(30), dabs({{20, 60}}));

    // 4. Record the next stroke, (20, 70) to (40, 70); stroke playback on; a
    //    click at (100, 70) replays it centred there: 90 to 110.
    command("Record Stroke");
    ASSERT_TRUE(drag(row_path(20, 40, 70)));
    command("Toggle Playback Stroke");

    move_to(100, 70);
    button(true);
    button(false);
    ASSERT_TRUE(run_until([] { return ink(110, 70); }));
    command("Toggle Playback Stroke");
    EXPECT_EQ(row_text(70), dabs({{20, 40}, {90, 110}}));

    // 5. Shift and option held at the press: the drag rises 2 pixels a step,
    //    the stroke keeps to its first direction, the row it started on.
    OktHeadlessPostKey(kOktKeyShift, 0, kOktShiftKey, true);
    OktHeadlessPostKey(kOktKeyOption, 0, kOktShiftKey | kOktOptionKey, true);
    ASSERT_TRUE(drag(row_path(20, 60, 90, 2)));
    OktHeadlessPostKey(kOktKeyOption, 0, kOktShiftKey, false);
    OktHeadlessPostKey(kOktKeyShift, 0, 0, false);
    run_for(30);
    EXPECT_EQ(row_text(90), dabs({{20, 60}}));

    const std::string golden = read_golden("canvas.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(canvas_sketch(), golden);
    EXPECT_EQ(ink_outside_sketch(), 0);

    // File > Quit by its key. Nothing of the test is kept: the document is
    // marked unchanged, so no save question comes.
    front_document()->changed = 0;
    key(kOktKeyQ, 'q', kOktCmdKey);
    EXPECT_TRUE(run_until([] { return quit_requested != 0; }));
    EXPECT_EQ(front_document(), nullptr);
}

} // namespace brush_stroke_app_test
