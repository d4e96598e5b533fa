// tests/shell/headless_hands.h: the hands of the headless program tests:
// the pointer moved to a canvas pixel of the front document and pressed,
// drags along paths the tablet samples, and the canvas read back.
#pragma once
#include <cstdint>
#include <vector>

#include "brush/brush_tool.h"
#include "brush/dab_builder.h"
#include "brush/variant_record.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/view_mapping.h"
#include "shell/app_startup.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"
#include "tests/shell/headless_program_fixture.h"

namespace headless_hands {

using headless_program::run_for;
using headless_program::run_until;

// The global point of a canvas pixel of the front document.
inline OktPoint global_of(int16_t x, int16_t y)
{
    const DocumentRecord& document = *front_document();
    OktPoint p = picture_to_window_point(document, OktPoint{y, x});
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(front_document_window());
    OktLocalToGlobal(&p);
    OktSetPort(saved);
    return p;
}

// The pointer moves to a canvas pixel; the tablet samples it on its next tick.
inline void move_to(int16_t x, int16_t y)
{
    const OktPoint g = global_of(x, y);
    OktHeadlessPostMove(g.h, g.v);
    run_for(30);
}
inline void button(bool down)
{
    const OktPoint p = OktInputPointer();
    OktHeadlessPostMouse(p.h, p.v, 1, down);
    run_for(40);
}
// A drag: pressed at the first point, through the others, released at the
// last once it was sampled.
inline bool drag(const std::vector<OktPoint>& path)
{
    move_to(path[0].h, path[0].v);
    button(true);
    for (size_t i = 1; i < path.size(); ++i)
        move_to(path[i].h, path[i].v);
    run_for(30);
    button(false);
    return run_until([] { return brush_tracking == 0; });
}
// From (from, y) to (to, y) 5 pixels a step, rising by `rise` each step.
inline std::vector<OktPoint> row_path(int16_t from, int16_t to, int16_t y, int16_t rise = 0)
{
    std::vector<OktPoint> path;
    for (int16_t x = from, k = 0; x <= to; x = int16_t(x + 5), ++k)
        path.push_back(OktPoint{int16_t(y + k * rise), x});
    return path;
}

// The canvas pixel of the front document, 0x00RRGGBB.
inline uint32_t canvas_pixel(int16_t x, int16_t y)
{
    uint32_t pixel = 0;
    tile_grid_get_row(&front_document()->color_plane, y, x, 1, &pixel);
    return pixel & 0xFFFFFF;
}

// The whole program run by a test that paints: what a run changes in the
// brush state, the tool and the tablet is put back for the next test in
// this process.
class BrushProgramTest : public headless_program::HeadlessProgramTest {
  protected:
    void SetUp() override
    {
        HeadlessProgramTest::SetUp();
        saved_variant_ = current_variant;
        saved_built_ = last_built_variant;
        saved_tool_ = current_tool;
    }
    void TearDown() override
    {
        if (tablet != nullptr)
            delete_tablet();
        free_dab_table();
        current_variant = saved_variant_;
        last_built_variant = saved_built_;
        current_tool = saved_tool_;
        HeadlessProgramTest::TearDown();
    }

  private:
    BrushVariant saved_variant_, saved_built_;
    int16_t saved_tool_ = 0;
};

} // namespace headless_hands
