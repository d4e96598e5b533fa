// tests/brush/spray_engine_fixture.h: a 700 x 600 black canvas (3 x 3 tiles)
// as the target of a spray engine's stroke, with an open undo step, a seeded
// brush random source and an airbrush variant whose expressions are all
// None (full), plus helpers that make cursors and read pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "brush/engine_helpers.h"
#include "brush/engine_table.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "tests/raster/undo/undo_fixture.h"

// Gives each test a known brush state and canvas, then puts back what it changed. SetUp copies the
// current variant and paint record aside, overwrites them and the stroke globals, points the
// stroke at the base class's document, and opens the undo step last. Tests build a TestCursor for
// the pen position and compare pixels through canvas() or painted(). Because the state is global,
// TearDown has to undo it before the next test runs.
constexpr uint32_t kCanvasBlack = 0xFF000000u;
constexpr int32_t kSpraySeed = 4242;

// A cursor over its own stroke point.
struct TestCursor {
    StrokePoint point;
    StrokeCursor cursor;
    TestCursor(float x, float y, float pressure = 1.0f, float tilt = 0.0f, float bearing = 0.0f)
    {
        // Scales to 16.16 fixed point: 10.5 becomes 688128, and a full pressure of 1.0 becomes
        // 0x10000. Coordinates must stay below 32768 to fit in int32_t.
        point.x = int32_t(x * 65536.0f);
        point.y = int32_t(y * 65536.0f);
        point.pressure = int32_t(pressure * 65536.0f);
        point.tilt = int32_t(tilt * 65536.0f); // a fraction of a quarter turn
        point.bearing = int32_t(bearing * 65536.0f);
        point.wheel = 0x10000;
        cursor.point = &point;
    }
    // The cursor points at this object's own point, so a copy's cursor would still refer to the
    // source's point.
    TestCursor(const TestCursor&) = delete;
    TestCursor& operator=(const TestCursor&) = delete;
};

class SprayEngineTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        // Must be saved before the assignments below replace them.
        saved_variant_ = current_variant;
        saved_paint_ = dab_paint_record;
        current_variant = BrushVariant{};
        BrushVariant& v = current_variant;
        v.pen_type = kMethodOpacity;
        v.radius = 10.0f;
        v.min_radius_fraction = 1.0f;
        v.opacity = 1.0f;
        v.spread = 0.5f;
        v.flow = 10.0f;
        v.min_flow = 1.0f;
        v.feature_size = 4.0f;
        v.profile = kProfileTrapezoid;
        for (uint8_t BrushVariant::*animator :
             {&BrushVariant::radius_animator, &BrushVariant::feature_size_animator,
              &BrushVariant::flow_animator, &BrushVariant::jitter_animator, &BrushVariant::opacity_animator,
              &BrushVariant::depth_animator})
            v.*animator = kExpressionNone;
        dab_paint_record.mask_mode = 1;
        dab_paint_record.layer_transparency = 0;
        stroke_paints_color = 1;
        stroke_paints_depth = 0;
        engine_depth_pass = 0;
        stroke_document = document_;
        stroke_target_layer = document_;
        stroke_selection = nullptr;
        stroke_undo_snapshot = 1;
        context_ = &ensure_brush_engine_context();
        context_->engine_color = 0x00FFFFFF;
        // Reseeding in each SetUp makes every test start from the same random sequence, whatever
        // ran before it.
        context_->random->SetSeed(kSpraySeed);
        ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
    }
    void TearDown() override
    {
        stroke_undo_snapshot = 0;
        // Drops the globals' pointers to document_ before the base class tears down.
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        stroke_paints_color = 1;
        stroke_paints_depth = 0;
        engine_depth_pass = 0;
        current_variant = saved_variant_;
        dab_paint_record = saved_paint_;
        UndoTest::TearDown();
    }

    uint32_t pixel(int16_t x, int16_t y)
    {
        uint32_t value = 0;
        // The grid takes the row before the column. EXPECT is used because ASSERT cannot return
        // from a non-void function; a failed read is reported and the test goes on.
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, x, 1, &value));
        return value;
    }
    std::vector<uint32_t> canvas() { return read_plane(&document_->color_plane, kHeight, kWidth); }
    // The positions (y * width + x) of the pixels that are no longer black.
    std::vector<int32_t> painted()
    {
        std::vector<int32_t> at;
        const std::vector<uint32_t> pixels = canvas();
        // Positions come out in ascending order, row by row: with a width of 700, x 5 on row 2
        // gives 1405. All 32 bits are compared, so a change in the top byte alone also counts.
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != kCanvasBlack)
                at.push_back(int32_t(i));
        return at;
    }
    void clear_canvas()
    {
        std::vector<uint32_t> row(kWidth, kCanvasBlack);
        // A failed ASSERT leaves only this helper, not the test that called it.
        for (int16_t y = 0; y < kHeight; ++y)
            ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, 0, kWidth, row.data()));
    }

    BrushEngineContext* context_ = nullptr;
    BrushVariant saved_variant_;
    DabPaintRecord saved_paint_;
};
