// The stroke state: its start values, the recorded stroke and the paint record's names.
#include "brush/stroke_state.h"

#include "brush/brush_state.h"
#include "shell/view_render.h"

#include <gtest/gtest.h>

// Pins down the rules of three process-wide objects: the recorded stroke's buffer is allocated
// once and refuses points beyond its capacity, a state reset leaves that recording alone, and
// writes through older names land in dab_paint_record. Since the objects outlive each test, the
// recording is cleared before and after use and the paint fields are set back to zero.
TEST(RecordedStroke, KeepsTwelveHundredPointsAndDropsTheNext)
{
    ASSERT_TRUE(alloc_stroke_point_buffer());
    StrokePoint* const buffer = recorded_stroke.points;
    ASSERT_TRUE(alloc_stroke_point_buffer()); // once only: the stroke kept survives
    EXPECT_EQ(recorded_stroke.points, buffer);

    recorded_stroke.clear();
    for (int i = 0; i < kRecordedStrokeCapacity; ++i)
        ASSERT_TRUE(recorded_stroke.append(StrokePoint{i << 16, -i << 16, i, 0x10000, 0, 0, 0x10000}));
    // The refused point is all sevens, so the checks below would fail if it raised the count or
    // overwrote the last slot, whose x is 1199 << 16.
    EXPECT_FALSE(recorded_stroke.append(StrokePoint{7, 7, 7, 7, 7, 7, 7}));
    EXPECT_EQ(recorded_stroke.count, kRecordedStrokeCapacity);
    EXPECT_EQ(recorded_stroke.points[kRecordedStrokeCapacity - 1],
              (StrokePoint{1199 << 16, -1199 << 16, 1199, 0x10000, 0, 0, 0x10000}));
    recorded_stroke.clear();
}

TEST(StrokeStateReset, StartValuesMeanNoDirectionYetAndKeepTheRecordedStroke)
{
    ASSERT_TRUE(alloc_stroke_point_buffer());
    recorded_stroke.clear();
    ASSERT_TRUE(recorded_stroke.append(StrokePoint{1, 2, 3, 4, 5, 6, 7}));
    // Each field gets a value other than its start value, so the checks after the reset can't pass
    // on leftovers.
    stroke_state.direction = 0x1234;
    stroke_state.direction_float = 1.0f;
    stroke_state.segment_length = 0;
    stroke_state.spacing_carry = 99;
    stroke_state.refresh_procedure = nullptr;
    stroke_state.aborted = true;

    reset_stroke_state();
    EXPECT_EQ(stroke_state.direction, 0x640000); // 100.0: no direction yet
    // The same 100 is kept in fixed point (0x64 << 16) and as a float; the reset must set both.
    EXPECT_EQ(stroke_state.direction_float, 100.0f);
    EXPECT_EQ(stroke_state.segment_length, 0xA0000); // 10.0
    EXPECT_EQ(stroke_state.spacing_carry, 0);
    EXPECT_FALSE(stroke_state.aborted);
    EXPECT_EQ(stroke_state.refresh_procedure, &render_document_view);
    EXPECT_EQ(recorded_stroke.count, 1);
    recorded_stroke.clear();
}

TEST(DabPaintRecordNames, OlderNamesReachTheRecordItself)
{
    stroke_sample_over_white = 1;
    stroke_pick_up_underlying = 1;
    set_paint_color(0x00123456);
    EXPECT_EQ(dab_paint_record.layer_transparency, 1);
    EXPECT_EQ(dab_paint_record.pick_up_underlying, 1);
    EXPECT_EQ(dab_paint_record.primary_color, 0x00123456u);
    const DepositParams& params = dab_paint_record;
    EXPECT_EQ(params.primary_color, 0x00123456u);
    stroke_sample_over_white = 0;
    stroke_pick_up_underlying = 0;
    set_paint_color(0);
}
