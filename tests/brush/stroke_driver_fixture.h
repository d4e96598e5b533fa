// tests/brush/stroke_driver_fixture.h: the 700 x 600 canvas of the dab-method
// tests as the front document, a round static variant with a one-set dab
// table of a chosen size, a fake tick clock, and a colour procedure that
// records every dab the deposit lays: its exact 16.16 point and pen
// channels, its velocity and direction (the deposit asks the procedure once
// per dab, whether it is active).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/brush_tool.h"
#include "brush/dab_builder.h"
#include "brush/dab_deposit.h"
#include "brush/recorded_stroke.h"
#include "brush/saved_strokes.h"
#include "brush/stroke_driver.h"
#include "brush/stroke_state.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_time.h"
#include "plugins/host/brush_services.h"
#include "tests/brush/dab_methods_fixture.h"
#include "tests/support/silent_alerts.h"

struct SeenDab {
    StrokePoint point;
    int32_t velocity, direction_x, direction_y;
};

inline std::vector<SeenDab> g_seen_dabs;
inline uint32_t g_fake_ticks = 0;

inline int32_t recording_color_procedure(int16_t operation, uint32_t*, const DabContext* context)
{
    if (operation == kColorProcIsActive && context != nullptr && context->point != nullptr)
        g_seen_dabs.push_back(
            {*context->point, context->velocity, context->direction_x, context->direction_y});
    return 0;
}

inline uint32_t fake_ticks()
{
    return g_fake_ticks;
}

// A StrokePoint at whole pixels (x, y) with full pressure and wheel.
inline StrokePoint pen_at(double x, double y)
{
    StrokePoint point;
    point.x = int32_t(x * 65536.0);
    point.y = int32_t(y * 65536.0);
    point.pressure = 0x10000;
    point.wheel = 0x10000;
    return point;
}

class StrokeDriverTest : public DabMethodsTest {
  protected:
    void SetUp() override
    {
        DabMethodsTest::SetUp();
        undo_close_step(); // the stroke opens its own step
        ASSERT_TRUE(alloc_stroke_point_buffer());
        saved_table_ = current_dab_table;
        std::memcpy(saved_rotation_, dab_rotation, sizeof saved_rotation_);
        saved_state_ = stroke_state;
        BrushVariant& variant = current_variant;
        for (uint8_t BrushVariant::*animator :
             {&BrushVariant::radius_animator, &BrushVariant::angle_animator, &BrushVariant::jitter_animator,
              &BrushVariant::opacity_animator, &BrushVariant::grain_animator,
              &BrushVariant::graduation_animator, &BrushVariant::depth_animator})
            variant.*animator = kExpressionNone;
        variant.dab_type = 0;
        variant.stroke_type = kStrokeSingle;
        variant.radius = 4.0f;
        variant.thinness = 1.0f;
        variant.opacity = 1.0f;
        variant.advance = 0.5f;
        variant.min_advance = 0.0f;
        set_dab_size(4 << 16);
        // The forward rotation of an unrotated round dab: unit extent in every direction.
        const OktFixed identity[4] = {0x10000, 0, 0, 0x10000};
        std::memcpy(dab_rotation + 4, identity, sizeof identity);
        stroke_state = StrokeState{};
        stroke_state.color_procedure = recording_color_procedure;
        stroke_state.refresh_procedure = nullptr;
        stroke_tick_source = fake_ticks;
        g_fake_ticks = 1000;
        g_seen_dabs.clear();
        recorded_stroke.clear();
    }
    void TearDown() override
    {
        stroke_end();
        stroke_tick_source = &OktTickCount;
        record_next_stroke_pending = 0;
        stroke_playback_mode = 0;
        use_saved_stroke = 0;
        recorded_stroke.clear();
        stroke_state = saved_state_;
        current_dab_table = saved_table_;
        std::memcpy(dab_rotation, saved_rotation_, sizeof saved_rotation_);
        if (mask_ != nullptr)
            OktDisposeHandle(mask_);
        OktFlushEvents(kOktEveryEvent, 0);
        DabMethodsTest::TearDown();
    }

    // One dab set of radius `size` (16.16) with a single one-pixel mask.
    void set_dab_size(int32_t size)
    {
        if (mask_ == nullptr) {
            TestMask mask(1, 1, 255);
            mask_ = OktNewHandle(int32_t(sizeof(DabMask)) + 1);
            std::memcpy(*mask_, mask.get(), sizeof(DabMask) + 1);
        }
        set_ = DabSet{};
        set_.size = size;
        set_.phases = 1;
        set_.masks[0] = mask_;
        set_pointer_ = &set_;
        DabTable& table = current_dab_table;
        table = DabTable{};
        table.sets = &set_pointer_;
        table.set_count = 1;
        table.size_steps = 1;
        table.angle_steps = 1;
        table.largest_height = table.largest_width = 1;
        table.union_rect = OktRect{0, 0, 1, 1};
    }

    // The x (or y) of each dab seen, in pixels.
    static std::vector<double> seen_x()
    {
        std::vector<double> xs;
        for (const SeenDab& dab : g_seen_dabs)
            xs.push_back(dab.point.x / 65536.0);
        return xs;
    }

    DabSet set_;
    DabSet* set_pointer_ = nullptr;
    OktHandle mask_ = nullptr;
    DabTable saved_table_;
    OktFixed saved_rotation_[8] = {};
    StrokeState saved_state_;
};
