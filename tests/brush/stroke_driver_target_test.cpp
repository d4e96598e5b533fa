// The stroke's target choice, the refresh batching, and the dab engine's
// slots as the driver calls them.
#include "brush/stroke_driver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/engine_table.h"
#include "brush/recorded_stroke.h"
#include "brush/stroke_driver_internal.h"
#include "layers/floater_attributes.h"
#include "raster/blend_tables.h"
#include "raster/picture.h"
#include "shell/general_prefs.h"
#include "tests/brush/stroke_driver_fixture.h"
#include "toolkit/int_rect.h"

namespace {

constexpr uint32_t kNotPaintable = 0x40000;

// ---- the target for a channel node

enum class Want { Document, Floater };

struct ChannelCase {
    const char* name;
    int32_t kind; // -1: no channel node
    bool floater;
    int16_t floater_type;
    Want want;
};
const ChannelCase kChannelCases[] = {
    {"canvas", -1, false, kFloaterImage, Want::Document},
    {"current_floater", -1, true, kFloaterImage, Want::Floater},
    {"composite_channel_floater", 0, true, kFloaterImage, Want::Floater},
    {"document_mask_over_floater", 2, true, kFloaterImage, Want::Document},
    {"floater_own_mask", 3, true, kFloaterImage, Want::Floater},
    {"floater_own_mask_without_floater", 3, false, kFloaterImage, Want::Document},
    {"layer_mask_of_image", 4, true, kFloaterImage, Want::Floater},
    // No rendered copy can be kept yet: a group's layer mask is its own.
    {"layer_mask_of_group", 4, true, kFloaterGroup, Want::Floater},
};

class StrokeTargetChoice : public StrokeDriverTest, public testing::WithParamInterface<ChannelCase> {};

TEST_P(StrokeTargetChoice, TheLayerForTheChannel)
{
    const ChannelCase& c = GetParam();
    FloaterRecord* floater = layer_new_image(50, 60, 0);
    ASSERT_NE(floater, nullptr);
    floater->type = c.floater_type;
    document_->current_floater = c.floater ? floater : nullptr;
    ChannelNode node;
    node.kind = c.kind;
    FloaterRecord* want = c.want == Want::Document ? static_cast<FloaterRecord*>(document_) : floater;
    EXPECT_EQ(stroke_target_for(document_, c.kind < 0 ? nullptr : &node), want);
    EXPECT_EQ(channel_is_mask(c.kind < 0 ? nullptr : &node), c.kind >= 2 && c.kind <= 4);
    document_->current_floater = nullptr;
    picture_release(floater);
}

INSTANTIATE_TEST_SUITE_P(Channels, StrokeTargetChoice, testing::ValuesIn(kChannelCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- setting the target up

struct SetupCase {
    const char* name;
    bool floater;
    int16_t floater_type;
    uint32_t floater_flags;
    uint8_t preserve_transparency;
    int16_t z_drawing_mask;
    bool chosen;
    Want want;
    uint8_t layer_transparency;
};
const SetupCase kSetupCases[] = {
    {"canvas", false, kFloaterImage, 0, 0, 0, true, Want::Document, 0},
    {"image_floater", true, kFloaterImage, 0, 0, 0, true, Want::Floater, 1},
    {"image_floater_preserving_transparency", true, kFloaterImage, 0, 1, 0, true, Want::Floater, 0},
    // With no plug-in host, a plug-in layer's kept pixels are never painted.
    {"plugin_floater", true, kFloaterPlugin, 0, 0, 0, false, Want::Document, 0},
    {"not_paintable_floater", true, kFloaterImage, kNotPaintable, 0, 0, false, Want::Document, 0},
    // Water-colour and liquid-ink layers are painted; an impasto variant
    // gives the canvas its settings and depth plane.
    {"water_colour_layer", true, kFloaterWaterColor, 0, 0, 0, true, Want::Floater, 1},
    {"liquid_ink_layer", true, kFloaterLiquidInk, 0, 0, 0, true, Want::Floater, 1},
    {"impasto_variant", false, kFloaterImage, 0, 0, 0x02, true, Want::Document, 0},
};

class StrokeTargetSetup : public StrokeDriverTest, public testing::WithParamInterface<SetupCase> {};

TEST_P(StrokeTargetSetup, ChoosesOrRefuses)
{
    const SetupCase& c = GetParam();
    FloaterRecord* floater = layer_new_image(50, 60, 0);
    ASSERT_NE(floater, nullptr);
    floater->type = c.floater_type;
    floater->flags = c.floater_flags;
    document_->current_floater = c.floater ? floater : nullptr;
    set_preserve_transparency(c.preserve_transparency);
    current_variant.z_drawing_mask = c.z_drawing_mask;
    dab_paint_record.layer_transparency = 7;

    EXPECT_EQ(setup_stroke_target(), c.chosen);
    if (c.chosen) {
        EXPECT_EQ(stroke_document, document_);
        EXPECT_EQ(stroke_target_layer,
                  c.want == Want::Document ? static_cast<FloaterRecord*>(document_) : floater);
        EXPECT_EQ(dab_paint_record.layer_transparency, c.layer_transparency);
    }
    EXPECT_EQ(stroke_start(pen_at(5, 5)), c.chosen);
    EXPECT_EQ(stroke_in_progress(), c.chosen);
    stroke_end();
    set_preserve_transparency(0);
    document_->current_floater = nullptr;
    stroke_target_layer = document_;
    picture_release(floater);
}

INSTANTIATE_TEST_SUITE_P(Targets, StrokeTargetSetup, testing::ValuesIn(kSetupCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StrokeDriverTest, NoFrontDocumentNoTarget)
{
    g_front_document = nullptr;
    EXPECT_FALSE(setup_stroke_target());
    EXPECT_FALSE(stroke_start(pen_at(5, 5)));
    EXPECT_EQ(find_stroke_target_layer(), nullptr);
    EXPECT_TRUE(brush_target_unpaintable());
    g_front_document = document_;
}

// The start of a stroke hands the row routines the document's paper colour
// (what the eraser lays on the canvas) and the density tables, which are
// loaded after the brush state starts.
TEST_F(StrokeDriverTest, TheStrokeTakesThePaperColourAndTheDensityTables)
{
    dab_paint_record.paper_color = 0;
    dab_paint_record.density_forward = nullptr;
    dab_paint_record.density_back = nullptr;
    document_->paper_color = 0x00E0D0C0;
    ASSERT_TRUE(setup_stroke_target());
    EXPECT_EQ(dab_paint_record.paper_color, 0x00E0D0C0u);
    EXPECT_EQ(dab_paint_record.density_forward, g_blend_tables.forward);
    EXPECT_EQ(dab_paint_record.density_back, g_blend_tables.back);
    EXPECT_NE(dab_paint_record.density_forward, nullptr);
}

// A floater's points are moved by its origin to the target's coordinates.
TEST_F(StrokeDriverTest, AFloaterIsPaintedInItsOwnCoordinates)
{
    FloaterRecord* floater = layer_new_image(50, 60, 0);
    ASSERT_NE(floater, nullptr);
    floater->h = 30;
    floater->v = 20;
    document_->current_floater = floater;
    ASSERT_TRUE(stroke_start(pen_at(40, 25)));
    ASSERT_EQ(g_seen_dabs.size(), 1u);
    EXPECT_EQ(g_seen_dabs[0].point.x, 10 << 16);
    EXPECT_EQ(g_seen_dabs[0].point.y, 5 << 16);
    stroke_end();
    document_->current_floater = nullptr;
    stroke_target_layer = document_;
    picture_release(floater);
}

// ---- the stroke's records outlive it no more

// However a stroke ends (the driver's end, or a recorded stroke replayed,
// which has no end of its own), it leaves its document, target layer and
// selection behind it: a layer deleted and freed later is named nowhere.
enum class Ending { kDriverEnd, kReplay };
class StrokeRecordsEnd : public StrokeDriverTest, public testing::WithParamInterface<Ending> {};

TEST_P(StrokeRecordsEnd, NothingOfTheStrokeIsKept)
{
    FloaterRecord* floater = layer_new_image(50, 60, 0);
    ASSERT_NE(floater, nullptr);
    document_->current_floater = floater;
    if (GetParam() == Ending::kDriverEnd) {
        ASSERT_TRUE(stroke_start(pen_at(5, 5)));
        stroke_add_point(pen_at(20, 5));
        EXPECT_EQ(stroke_target_layer, floater) << "the stroke paints the layer";
        stroke_end();
    } else {
        ASSERT_TRUE(recorded_stroke.append(pen_at(0, 0)));
        ASSERT_TRUE(recorded_stroke.append(pen_at(10, 0)));
        EXPECT_TRUE(replay_stroke(20 << 16, 20 << 16, true, false, 1, 0));
        EXPECT_FALSE(g_seen_dabs.empty()) << "the replay painted";
    }
    EXPECT_EQ(stroke_document, nullptr);
    EXPECT_EQ(stroke_target_layer, nullptr);
    EXPECT_EQ(stroke_selection, nullptr);
    undo_close_step();
    document_->current_floater = nullptr;
    picture_release(floater);
}

INSTANTIATE_TEST_SUITE_P(Endings, StrokeRecordsEnd, testing::Values(Ending::kDriverEnd, Ending::kReplay),
                         [](const auto& row) {
                             return std::string(row.param == Ending::kDriverEnd ? "end" : "replay");
                         });

// A played script can free the layer a stroke is painting: the stroke is
// given up there, its later points and its end touch nothing.
TEST_F(StrokeDriverTest, ALayerFreedDuringItsStrokeEndsTheStroke)
{
    FloaterRecord* floater = layer_new_image(50, 60, 0);
    ASSERT_NE(floater, nullptr);
    document_->current_floater = floater;
    // No undo step: one would name the layer too (a closed picture frees
    // its steps with it).
    document_->undo_off = 1;
    ASSERT_TRUE(stroke_start(pen_at(5, 5)));
    ASSERT_TRUE(stroke_in_progress());
    document_->current_floater = nullptr;
    picture_release(floater);
    EXPECT_FALSE(stroke_in_progress());
    EXPECT_EQ(stroke_target_layer, nullptr);
    EXPECT_EQ(stroke_document, nullptr);
    const size_t dabs = g_seen_dabs.size();
    stroke_add_point(pen_at(30, 5));
    stroke_end();
    EXPECT_EQ(g_seen_dabs.size(), dabs) << "no dab after the layer went";
    document_->undo_off = 0;
}

// ---- refresh batching

std::vector<OktRect> g_refreshes;

bool recording_refresh(DocumentRecord*, const OktRect* rect, OktRegion*)
{
    g_refreshes.push_back(*rect);
    return false;
}

struct BatchCase {
    const char* name;
    int16_t weight;
    uint32_t ticks_per_dab;
    size_t first_refresh_at; // the dab (1-based) that refreshes first
};
const BatchCase kBatchCases[] = {
    {"eight_dabs_of_weight_one", 1, 0, 8},
    {"fifteen_dabs_of_weight_two", 2, 0, 15},
    {"five_ticks_are_not_enough", 1, 1, 6}, // the 6th dab comes 6 ticks after the last refresh
    {"more_than_five_ticks", 4, 6, 1},
};

class StrokeRefreshBatching : public StrokeDriverTest, public testing::WithParamInterface<BatchCase> {};

TEST_P(StrokeRefreshBatching, RefreshesAfterSevenTimesTheWeightInDabsOrFiveTicks)
{
    const BatchCase& c = GetParam();
    g_refreshes.clear();
    ASSERT_TRUE(setup_stroke_target());
    stroke_state.refresh_enabled = true;
    stroke_state.refresh_first = stroke_state.changed_first = stroke_state.refreshed_first = true;
    stroke_state.last_refresh_tick = g_fake_ticks;
    stroke_state.refresh_procedure = recording_refresh;
    for (size_t dab = 1; dab <= c.first_refresh_at; ++dab) {
        g_fake_ticks += c.ticks_per_dab;
        EXPECT_EQ(g_refreshes.size(), 0u) << dab;
        stroke_add_dirty_rect(OktRect{int16_t(dab), 10, int16_t(dab + 3), 14}, c.weight);
    }
    ASSERT_EQ(g_refreshes.size(), 1u);
    EXPECT_EQ(g_refreshes[0], (OktRect{1, 10, int16_t(c.first_refresh_at + 3), 14}));
    EXPECT_EQ(stroke_state.refresh_dab_count, 0);
    EXPECT_EQ(stroke_state.refreshed_area, g_refreshes[0]);
    // The next dab starts a new refresh area; the display update draws it.
    stroke_add_dirty_rect(OktRect{50, 60, 52, 62}, c.weight);
    stroke_update_display();
    ASSERT_EQ(g_refreshes.size(), 2u);
    EXPECT_EQ(g_refreshes[1], (OktRect{50, 60, 52, 62}));
    stroke_update_display(); // nothing pending
    EXPECT_EQ(g_refreshes.size(), 2u);
    EXPECT_EQ(stroke_state.changed_area, (OktRect{1, 10, 52, 62}));
}

INSTANTIATE_TEST_SUITE_P(Batches, StrokeRefreshBatching, testing::ValuesIn(kBatchCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StrokeDriverTest, ALayersRefreshIsInPictureCoordinatesAndGrowsItsBounds)
{
    FloaterRecord* floater = layer_new_image(50, 60, 0);
    ASSERT_NE(floater, nullptr);
    floater->h = 30;
    floater->v = 20;
    floater->bounds = OktRect{};
    document_->current_floater = floater;
    g_refreshes.clear();
    ASSERT_TRUE(setup_stroke_target());
    stroke_state.refresh_procedure = recording_refresh;
    stroke_state.refresh_first = true;
    stroke_add_dirty_rect(OktRect{-2, 5, 4, 9}, 1); // reaches past the layer's top
    stroke_update_display();
    ASSERT_EQ(g_refreshes.size(), 1u);
    EXPECT_EQ(g_refreshes[0], (OktRect{18, 35, 24, 39}));
    EXPECT_EQ(floater->bounds, (OktRect{20, 35, 24, 39}));
    EXPECT_EQ(floater->bounds_dirty, 1);
    document_->current_floater = nullptr;
    stroke_target_layer = document_;
    picture_release(floater);
}

// The spray, bristle and rendered engines hand what a segment touched to
// the stroke as one rectangle: it must reach the screen like a dab's, in
// the batches a drag refreshes by and in the display update at its end.
TEST_F(StrokeDriverTest, AnEnginesTouchedAreasAreRefreshedLikeDabs)
{
    g_refreshes.clear();
    ASSERT_TRUE(setup_stroke_target());
    stroke_state.refresh_enabled = true;
    stroke_state.refresh_first = stroke_state.changed_first = stroke_state.refreshed_first = true;
    stroke_state.last_refresh_tick = g_fake_ticks;
    stroke_state.refresh_procedure = recording_refresh;
    IntRect empty;
    empty.SetEmpty();
    CBrush::FlushTouchedRect(empty);
    for (int16_t segment = 1; segment <= 8; ++segment) {
        EXPECT_EQ(g_refreshes.size(), 0u) << segment;
        CBrush::FlushTouchedRect(IntRect{10, segment, 20, int16_t(segment + 5)}); // left, top, right, bottom
    }
    ASSERT_EQ(g_refreshes.size(), 1u) << "the eighth segment refreshes, as the eighth dab does";
    EXPECT_EQ(g_refreshes[0], (OktRect{1, 10, 13, 20}));
    CBrush::FlushTouchedRect(IntRect{40, 50, 41, 52});
    stroke_update_display();
    ASSERT_EQ(g_refreshes.size(), 2u);
    EXPECT_EQ(g_refreshes[1], (OktRect{50, 40, 52, 41}));
    EXPECT_EQ(stroke_state.changed_area, (OktRect{1, 10, 52, 41}));
}

// ---- the dab engine's slots

struct EngineCall {
    int slot = 0;
    bool from = false;
    StrokePoint from_point, to_point;
    int32_t length = 0, ux = 0, uy = 0;
    uint8_t first = 0, flip = 0;
};

EngineCall slot_call(int slot)
{
    EngineCall call;
    call.slot = slot;
    return call;
}

class RecordingEngine final : public CBrush {
  public:
    explicit RecordingEngine(BrushEngineContext* context) : CBrush(0, context) {}
    void Prepare() override {}
    void BeginStroke(FloaterRecord*, DocumentRecord*, StrokeSelection*) override
    {
        calls.push_back(slot_call(1));
    }
    void RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first, int32_t,
                       uint8_t flip) override
    {
        EngineCall call = slot_call(2);
        call.from = from != nullptr;
        if (from != nullptr)
            call.from_point = *from->point;
        call.to_point = *to->point;
        call.length = to->velocity;
        call.ux = to->direction_x;
        call.uy = to->direction_y;
        call.first = first;
        call.flip = flip;
        calls.push_back(call);
    }
    void EndStroke(IntRect* touched) override
    {
        calls.push_back(slot_call(3));
        *touched = IntRect{};
    }
    uint32_t* GetColor(uint32_t* out) override { return out; }
    void ResetColors() override {}
    std::vector<EngineCall> calls;
};

TEST_F(StrokeDriverTest, EngineDabTypesGoThroughTheEngineSlots)
{
    BrushEngineContext& context = ensure_brush_engine_context();
    CBrush* const saved = context.current_engine;
    RecordingEngine engine(&context);
    context.current_engine = &engine;
    current_variant.dab_type = 5;
    stroke_click_modifiers = 0x800; // option: the engine flips its spray

    ASSERT_TRUE(stroke_start(pen_at(10, 10)));
    stroke_add_point(pen_at(10, 13));
    stroke_end();
    EXPECT_TRUE(g_seen_dabs.empty()); // no static dab was laid
    ASSERT_EQ(engine.calls.size(), 4u);
    EXPECT_EQ(engine.calls[0].slot, 1);
    EXPECT_EQ(engine.calls[1].slot, 2);
    EXPECT_FALSE(engine.calls[1].from);
    EXPECT_EQ(engine.calls[1].first, 1);
    EXPECT_EQ(engine.calls[1].to_point, pen_at(10, 10));
    EXPECT_EQ(engine.calls[1].length, 0xA0000);
    EXPECT_EQ(engine.calls[1].flip, 1);
    EXPECT_EQ(engine.calls[2].slot, 2);
    EXPECT_TRUE(engine.calls[2].from);
    EXPECT_EQ(engine.calls[2].first, 0);
    EXPECT_EQ(engine.calls[2].from_point, pen_at(10, 10));
    EXPECT_EQ(engine.calls[2].to_point, pen_at(10, 13));
    EXPECT_EQ(engine.calls[2].length, 3 << 16);
    EXPECT_EQ(engine.calls[2].ux, 0);
    EXPECT_EQ(engine.calls[2].uy, 0x10000);
    EXPECT_EQ(engine.calls[3].slot, 3);
    stroke_click_modifiers = 0;
    context.current_engine = saved;
}

} // namespace
