// What a stroke painted is asked nothing once the stroke is over: the whole
// program on the headless screen, a stroke by hand on a new layer of one
// picture, the layer deleted and the picture closed (which frees the layer
// with the steps that kept it), then the pointer moved over a second
// picture with the brush tool. The brush outline is drawn there, chosen for
// the layer the next stroke would paint; no record of the closed picture is
// read (the sanitizer build reports any read of the freed layer).
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "brush/stroke_state.h"
#include "layers/floater_creation.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/cursor_feedback.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/palette_visibility.h"
#include "tests/shell/flat_round_brush.h"
#include "tests/shell/headless_hands.h"
#include "tests/shell/headless_program_fixture.h"

namespace stroke_records_test {
namespace {

using headless_program::dispatch_command;
using headless_program::key;
using headless_program::run_until;

bool new_picture()
{
    DocumentRecord* before = front_document();
    key(kOktKeyN, 'n', kOktCmdKey);
    return run_until([&] { return front_document() != nullptr && front_document() != before; });
}

class StrokeRecords : public headless_hands::BrushProgramTest {};

TEST_F(StrokeRecords, AClosedPicturesLayerIsNotAskedWhenThePointerMovesOverAnother)
{
    ASSERT_TRUE(start_program());
    toggle_hide_palettes();
    ASSERT_TRUE(new_picture());
    ASSERT_NO_FATAL_FAILURE(choose_flat_round_brush(6.0f));
    DocumentRecord* first = front_document();
    FloaterRecord* layer = create_floater_for_rect(first, 20, 20, 300, 200, false);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(headless_hands::drag(headless_hands::row_path(40, 200, 60)));
    uint32_t painted = 0;
    ASSERT_TRUE(
        tile_grid_get_row(&layer->color_plane, int16_t(60 - layer->v), int16_t(100 - layer->h), 1, &painted));
    EXPECT_EQ(painted >> 24, 0u) << "the stroke painted the layer";

    dispatch_command("Delete Floater");
    first->changed = 0;
    ASSERT_TRUE(close_front_document());
    EXPECT_EQ(stroke_document, nullptr);
    EXPECT_EQ(stroke_target_layer, nullptr);
    EXPECT_EQ(stroke_selection, nullptr);

    ASSERT_TRUE(new_picture());
    headless_hands::move_to(120, 90);
    EXPECT_TRUE(run_until([] { return brush_cursor_overlay_shown(); })) << "the outline follows the pointer";
}

} // namespace
} // namespace stroke_records_test
