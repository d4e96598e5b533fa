// The paint bucket: its settings and commands, what a click chooses to fill,
// the lock-out colour, the rectangle and selection fills, the drag that
// limits a region fill, one undo step per fill and the tokens a click
// records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "color/current_colors.h"
#include "layers/area_fills.h"
#include "layers/channel_list.h"
#include "layers/fill_engine.h"
#include "layers/fill_source.h"
#include "layers/floater_tree.h"
#include "layers/paint_bucket.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "raster/tile_store.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "shell/dialog_slider.h"
#include "shell/general_prefs.h"
#include "tests/layers/floater_drops_fixture.h"
#include "tests/script/state_binding_fakes.h"
#include "toolkit/be_io.h"

namespace paint_bucket_test {
namespace {

using namespace floater_drops_test;

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kFillColor = 0x000080FF;

// Windows show the picture at twice its size, its top-left at window (0, 0):
// window pixels and picture pixels differ, as a drag is measured in the first.
constexpr int32_t kZoom = 0x20000;

class PaintBucket : public FloaterDropsTest {
  protected:
    void SetUp() override
    {
        FloaterDropsTest::SetUp();
        reset_command_routines();
        bind_paint_bucket_commands();
        bind_area_fill_commands();
        primary_slot.rgb = kFillColor;
        set_fill_source(kFillSourceColor);
        set_bucket_tolerance(0);
        set_bucket_color_feather(0);
        toggle_bucket_antialias(0);
        set_paint_bucket_mode(kWhatToFillColor);
        lockout_on = 0;
        lockout_color = 0;
        script_limit_set = 0;
        bucket_fill_pending = 0;
        fill_state.over_white_mode = 0;
        fill_state.transparency_table_mode = 0;
        general_prefs().preserve_transparency = 0;
        for (Probe& probe : probes_)
            (void)register_state_object(probe.state, &probe.control);
        log_.clear();
    }
    void TearDown() override
    {
        for (Probe& probe : probes_)
            (void)unregister_state_object(probe.state, &probe.control);
        fill_state.fill_document = nullptr;
        fill_state.fill_target = nullptr;
        set_bucket_tolerance(32 << 16);
        toggle_bucket_antialias(1);
        reset_command_routines();
        FloaterDropsTest::TearDown();
    }

    // The last operation a state's controls were sent, without the state.
    std::string last_broadcast(int state) const
    {
        const std::string prefix = std::to_string(state) + " ";
        for (auto it = log_.rbegin(); it != log_.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return it->substr(prefix.size());
        return "";
    }

    // A front document of `size` x `size` (or `height` x `width`), every
    // pixel word(x, y), shown at kZoom.
    template <typename Word> void make_picture(int16_t size, Word word) { make_picture(size, size, word); }
    template <typename Word> void make_picture(int16_t height, int16_t width, Word word)
    {
        make_document(height, width, word);
        g_front_document = document_;
        static const int32_t kUpright[4] = {0x10000, 0, 0, 0x10000};
        view_transform_set(&document_->transforms, FixedPoint{}, FixedPoint{}, kZoom, kUpright);
        clear_recorded_tokens();
    }
    // A white picture with a black square ring whose inside is (3..5, 3..5).
    void make_ring_picture()
    {
        make_picture(9, [](int32_t x, int32_t y) {
            const bool ring = x >= 2 && x <= 6 && y >= 2 && y <= 6 && (x == 2 || x == 6 || y == 2 || y == 6);
            return ring ? kBlack : kWhite;
        });
    }
    static OktPoint window_point(int16_t x, int16_t y) { return OktPoint{int16_t(2 * y), int16_t(2 * x)}; }

    uint32_t colour(FloaterRecord* record, int16_t x, int16_t y) { return pixel(record, x, y) & 0xFFFFFF; }
    size_t undo_steps() const { return size_t(list_count(&document_->undo_list)); }

    // The pixels of the picture that took the fill colour.
    std::vector<OktPoint> filled(FloaterRecord* record)
    {
        std::vector<OktPoint> out;
        for (int16_t y = 0; y < record->height; ++y)
            for (int16_t x = 0; x < record->width; ++x)
                if (colour(record, x, y) == kFillColor)
                    out.push_back(OktPoint{y, x});
        return out;
    }
    static std::vector<OktPoint> rect_points(OktRect r)
    {
        std::vector<OktPoint> out;
        for (int16_t y = r.top; y < r.bottom; ++y)
            for (int16_t x = r.left; x < r.right; ++x)
                out.push_back(OktPoint{y, x});
        return out;
    }

    // A press at the picture point and its release (no drag).
    void click_at(int16_t x, int16_t y)
    {
        if (paint_bucket_click(window_point(x, y), 0))
            finish_pending_bucket_fill();
    }
    struct Probe {
        int state;
        LoggingControl control;
    };
    std::vector<std::string> log_;
    Probe probes_[4] = {{kStateBucketAntialias, {log_, "80"}},
                        {kStateBucketColorFeather, {log_, "81"}},
                        {kStateBucketTolerance, {log_, "82"}},
                        {kStateWhatToFill, {log_, "170"}}};

    void drag_to(OktPoint window)
    {
        OktEventRecord event{};
        event.what = kOktNullEvent;
        event.where = window;
        paint_bucket_idle_feedback(&event);
    }
};

// ---- Settings and commands

TEST_F(PaintBucket, SettersRoundTheFixedValueAndKeepTheThresholdTheSum)
{
    const struct {
        OktFixed tolerance, feather;
        int16_t want_tolerance, want_feather;
    } cases[] = {
        {0x208000, 0x7FFF, 33, 0}, // a half rounds up, less than a half down
        {32 << 16, 16 << 16, 32, 16},
        {300 << 16, 255 << 16, 255, 255}, // 256 and above would divide by zero in the anti-alias ramp
        {-0x30000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        set_bucket_tolerance(c.tolerance);
        set_bucket_color_feather(c.feather);
        EXPECT_EQ(fill_state.tolerance, c.want_tolerance) << c.tolerance;
        EXPECT_EQ(fill_state.feather, c.want_feather) << c.feather;
        EXPECT_EQ(fill_state.fill_threshold, c.want_tolerance + c.want_feather);
        EXPECT_EQ((bucket_tolerance_fixed + 0x8000) >> 16, c.want_tolerance);
        EXPECT_EQ(last_broadcast(kStateBucketTolerance),
                  "fixed " + std::to_string(bucket_tolerance_fixed) + " now");
        EXPECT_EQ(last_broadcast(kStateBucketColorFeather),
                  "fixed " + std::to_string(bucket_feather_fixed) + " now");
    }
}

TEST_F(PaintBucket, ModeTakesOnlyItsTwoValues)
{
    set_paint_bucket_mode(kWhatToFillMaskThreshold);
    EXPECT_EQ(get_paint_bucket_mode(), kWhatToFillMaskThreshold);
    set_paint_bucket_mode(2);
    EXPECT_EQ(get_paint_bucket_mode(), kWhatToFillMaskThreshold);
    EXPECT_EQ(last_broadcast(kStateWhatToFill), "value 1 now");
}

TEST_F(PaintBucket, ToolSelectedShowsTheIntegersAsFixedValues)
{
    set_bucket_tolerance(0x208000);
    set_bucket_color_feather(7 << 16);
    toggle_bucket_antialias(1);
    bucket_tool_selected();
    EXPECT_EQ(bucket_tolerance_fixed, 33 << 16);
    EXPECT_EQ(bucket_feather_fixed, 7 << 16);
    EXPECT_EQ(last_broadcast(kStateBucketTolerance), "fixed " + std::to_string(33 << 16) + " now");
    EXPECT_EQ(last_broadcast(kStateBucketColorFeather), "fixed " + std::to_string(7 << 16) + " now");
    EXPECT_EQ(last_broadcast(kStateBucketAntialias), "flag 1 now");
}

// The palette's sliders move the 16.16 copies; their change callbacks apply
// them through the setters.
TEST_F(PaintBucket, SlidersApplyTheirVariablesThroughTheSetters)
{
    DialogSlider slider{};
    EXPECT_EQ(bind_bucket_tolerance_value(&slider)->variable, &bucket_tolerance_fixed);
    *slider.variable = 0x287FFF;
    bucket_tolerance_slider_changed(&slider);
    EXPECT_EQ(fill_state.tolerance, 0x28);
    EXPECT_EQ(bind_bucket_feather_value(&slider)->variable, &bucket_feather_fixed);
    *slider.variable = 0x48000;
    bucket_feather_slider_changed(&slider);
    EXPECT_EQ(fill_state.feather, 5);
    EXPECT_EQ(fill_state.fill_threshold, 0x28 + 5);
    EXPECT_EQ(bind_bucket_feather_value(nullptr), nullptr);
}

TEST_F(PaintBucket, ResetPaintBucketRestoresEverySettingButTheDialogs)
{
    set_fill_source(kFillSourceGradation);
    set_paint_bucket_mode(kWhatToFillMaskThreshold);
    set_bucket_tolerance(90 << 16);
    set_bucket_color_feather(12 << 16);
    toggle_bucket_antialias(0);
    lockout_on = 1;
    lockout_color = kRed;
    mask_threshold_16 = 0x8000;
    static const uint8_t kName[] = "\x12Reset Paint Bucket";
    dispatch_named_command(kName, nullptr, 0, 0);
    EXPECT_EQ(get_fill_source(), kFillSourceColor);
    EXPECT_EQ(get_paint_bucket_mode(), kWhatToFillColor);
    EXPECT_EQ(fill_state.tolerance, 32);
    EXPECT_EQ(fill_state.feather, 0);
    EXPECT_EQ(fill_state.anti_alias, 1);
    EXPECT_EQ(fill_state.fill_threshold, 32);
    EXPECT_EQ(lockout_on, 1);
    EXPECT_EQ(lockout_color, kRed);
    EXPECT_EQ(mask_threshold_16, 0x8000);
}

// ---- What a click fills

TEST_F(PaintBucket, TheClickChoosesWhatToFill)
{
    const struct {
        const char* name;
        int16_t what;
        uint8_t selection, rect, channel_kind;
        BucketAreaKind want;
    } cases[] = {
        {"nothing selected", kWhatToFillColor, 0, 0, 0, kBucketColorRegion},
        {"mask threshold", kWhatToFillMaskThreshold, 0, 0, 0, kBucketMaskThreshold},
        {"rectangular selection", kWhatToFillColor, 1, 1, 0, kBucketRectSelection},
        {"traced selection", kWhatToFillColor, 1, 0, 0, kBucketSelection},
        {"threshold over a selection", kWhatToFillMaskThreshold, 1, 1, 0, kBucketMaskThreshold},
        {"a mask channel", kWhatToFillMaskThreshold, 1, 1, 2, kBucketColorRegion},
    };
    make_ring_picture();
    for (const auto& c : cases) {
        set_paint_bucket_mode(c.what);
        document_->has_selection = c.selection;
        document_->rect_selection = c.rect;
        document_->marquee_traced = c.selection && !c.rect;
        document_->selection_rect = OktRect{0, 0, 9, 9};
        document_->marquee_bounds = OktRect{0, 0, 9, 9};
        ChannelNode channel;
        channel.kind = c.channel_kind;
        document_->current_channel = c.channel_kind != 0 ? &channel : nullptr;
        bucket_area_kind = kBucketWholeTarget;
        const bool pending = paint_bucket_click(window_point(4, 4), 0);
        EXPECT_EQ(bucket_area_kind, c.want) << c.name;
        // Region fills wait for the release; the others have filled.
        EXPECT_EQ(pending, c.want == kBucketColorRegion || c.want == kBucketMaskThreshold) << c.name;
        bucket_fill_pending = 0;
        document_->current_channel = nullptr;
    }
}

TEST_F(PaintBucket, AColourClickFillsTheInsideOfARingAsOneUndoStep)
{
    make_ring_picture();
    click_at(4, 4);
    EXPECT_EQ(filled(document_), rect_points(OktRect{3, 3, 6, 6}));
    EXPECT_EQ(colour(document_, 2, 4), kBlack);
    EXPECT_EQ(colour(document_, 0, 0), kWhite);
    EXPECT_EQ(undo_steps(), 1u);
    ASSERT_TRUE(undo_perform(0));
    EXPECT_TRUE(filled(document_).empty());
    ASSERT_TRUE(redo_perform());
    EXPECT_EQ(filled(document_), rect_points(OktRect{3, 3, 6, 6}));
    click_at(0, 0);
    EXPECT_EQ(undo_steps(), 2u);
}

// paint_bucket_options_5 (18 bytes), paint_bucket_limit_rect (16) and
// paint_bucket_click_3 (12), big-endian, each after its 8-byte header.
TEST_F(PaintBucket, AClickRecordsItsOptionsLimitAndPoint)
{
    make_ring_picture();
    set_bucket_tolerance(5 << 16);
    set_bucket_color_feather(3 << 16);
    toggle_bucket_antialias(1);
    click_at(4, 4);
    const uint8_t want[] = {
        0x01, 0x0A, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 5, 0, 3,
        0,    1,                                               // 266: what, with, tolerance, feather, aa
        0x00, 0x58, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 9, 0, 9, // 88: top, left, bottom, right
        0x00, 0x75, 0, 0, 0, 0, 0, 12, 0, 4, 0, 4,             // 117: x, y
    };
    EXPECT_EQ(token_recorder().bytes(), std::vector<uint8_t>(std::begin(want), std::end(want)));
}

TEST_F(PaintBucket, AScriptedClickIsClampedAndRecordsItsPointOnly)
{
    make_picture(6, [](int32_t x, int32_t) { return x < 3 ? kWhite : kBlack; });
    // Far outside on the right: the nearest edge pixel is black.
    (void)paint_bucket_click(OktPoint{2, 400}, 1);
    for (int16_t x = 0; x < 6; ++x)
        EXPECT_EQ(colour(document_, x, 0), x < 3 ? kWhite : kFillColor) << x;
    EXPECT_EQ(recorded_tokens(), std::vector<int16_t>{117});
}

TEST_F(PaintBucket, AScriptedLimitIsClippedToTheTarget)
{
    make_picture(6, [](int32_t, int32_t) { return kWhite; });
    fill_state.fill_limit = OktRect{-32767, 2, 32767, 32767};
    script_limit_set = 1;
    (void)paint_bucket_click(OktPoint{0, 3}, 1);
    EXPECT_EQ(fill_state.fill_limit, (OktRect{0, 2, 6, 6}));
    EXPECT_EQ(filled(document_), rect_points(OktRect{0, 2, 6, 6}));
}

TEST_F(PaintBucket, LockOutRefusesExactlyItsColour)
{
    const struct {
        uint32_t seed;
        bool filled;
    } cases[] = {
        {kRed, false},
        {kRed - 0x010000, true}, // red one below
        {kRed | 0x000001, true}, // blue one above
    };
    for (const auto& c : cases) {
        make_picture(4, [&](int32_t, int32_t) { return c.seed; });
        lockout_on = 1;
        lockout_color = kRed;
        click_at(1, 1);
        EXPECT_EQ(colour(document_, 1, 1) == kFillColor, c.filled) << std::hex << c.seed;
        EXPECT_EQ(recorded_tokens().empty(), !c.filled);
        EXPECT_EQ(bucket_fill_pending, 0);
        picture_release(document_);
        document_ = nullptr;
    }
}

TEST_F(PaintBucket, ARectangularSelectionFillsItselfOrAllAroundIt)
{
    const OktRect selection{2, 2, 5, 6};
    const struct {
        int16_t x, y;
        bool inside;
    } cases[] = {{3, 3, true}, {0, 7, false}};
    for (const auto& c : cases) {
        make_picture(8, [](int32_t, int32_t) { return kWhite; });
        document_->has_selection = 1;
        document_->rect_selection = 1;
        document_->selection_rect = selection;
        click_at(c.x, c.y);
        for (int16_t y = 0; y < 8; ++y)
            for (int16_t x = 0; x < 8; ++x) {
                const bool in_rect = OktPtInRect(OktPoint{y, x}, &selection);
                EXPECT_EQ(colour(document_, x, y) == kFillColor, in_rect == c.inside) << x << "," << y;
            }
        EXPECT_EQ(recorded_tokens(), (std::vector<int16_t>{266, 117}));
        EXPECT_EQ(undo_steps(), 1u);
        picture_release(document_);
        document_ = nullptr;
    }
}

// A drag of 15 window pixels is a click: the whole region fills. One of 16
// limits the fill to the rectangle mirrored about the press (8 picture
// pixels each way at twice the size).
TEST_F(PaintBucket, ADragOfMoreThanFifteenPixelsLimitsTheFill)
{
    const struct {
        int16_t drag;
        OktRect want;
    } cases[] = {{15, OktRect{0, 0, 40, 40}}, {16, OktRect{12, 12, 28, 28}}};
    for (const auto& c : cases) {
        make_picture(40, [](int32_t, int32_t) { return kWhite; });
        const OktPoint press = window_point(20, 20);
        ASSERT_TRUE(paint_bucket_click(press, 0));
        drag_to(OktPoint{int16_t(press.v + c.drag), int16_t(press.h + c.drag)});
        EXPECT_EQ(bucket_drag_shown, 1);
        finish_pending_bucket_fill();
        EXPECT_EQ(filled(document_), rect_points(c.want)) << c.drag;
        EXPECT_EQ(fill_state.fill_limit, c.want);
        picture_release(document_);
        document_ = nullptr;
    }
}

// A group cannot be filled; a shape layer must first become an image layer,
// which is refused while that conversion is not available: either way,
// from a click or a script, nothing is filled and nothing recorded.
TEST_F(PaintBucket, AGroupOrARefusedConversionDoesNothingAndRecordsNothing)
{
    make_ring_picture();
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 0, 0, 9, 9, kWhite);
    ASSERT_NE(layer, nullptr);
    set_current_floater(document_, layer);
    for (const int16_t type : {kFloaterGroup, kFloaterShape})
        for (const uint8_t from_script : {uint8_t(0), uint8_t(1)}) {
            layer->type = type;
            EXPECT_FALSE(paint_bucket_click(from_script ? OktPoint{4, 4} : window_point(4, 4), from_script));
            EXPECT_EQ(bucket_fill_pending, 0);
            EXPECT_TRUE(recorded_tokens().empty()) << type;
            EXPECT_EQ(undo_steps(), 0u);
            EXPECT_TRUE(filled(layer).empty());
        }
    layer->type = kFloaterImage;
    set_current_floater(document_, nullptr);
}

TEST_F(PaintBucket, ALayerIsFilledInItsOwnCoordinates)
{
    make_picture(10, [](int32_t, int32_t) { return kWhite; });
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 4, 2, 3, 5, kWhite);
    ASSERT_NE(layer, nullptr);
    set_current_floater(document_, layer);
    click_at(5, 3); // layer pixel (1, 1)
    EXPECT_EQ(filled(layer), rect_points(OktRect{0, 0, 3, 5}));
    EXPECT_TRUE(filled(document_).empty());
    set_current_floater(document_, nullptr);
}

// A press beside a layer, dragged: the mirrored rectangle clipped to the
// layer is empty, so the clamped seed lies outside the limit and nothing is
// marked; the release leaves no (empty) undo step.
TEST_F(PaintBucket, ADragWhoseLimitMissesTheLayerFillsNothing)
{
    make_picture(40, [](int32_t, int32_t) { return kWhite; });
    FloaterRecord* layer = add_flat_layer(&document_->floaters, 30, 30, 6, 6, kWhite);
    ASSERT_NE(layer, nullptr);
    set_current_floater(document_, layer);
    const OktPoint press = window_point(2, 2); // layer pixel (-28, -28)
    ASSERT_TRUE(paint_bucket_click(press, 0));
    drag_to(OktPoint{int16_t(press.v + 16), int16_t(press.h + 16)});
    finish_pending_bucket_fill();
    EXPECT_EQ(fill_state.fill_limit, OktRect{});
    EXPECT_TRUE(filled(layer).empty());
    EXPECT_TRUE(filled(document_).empty());
    EXPECT_EQ(undo_steps(), 0u);
    set_current_floater(document_, nullptr);
}

TEST_F(PaintBucket, TheCloneSourceFillWithoutASourceFillsNothing)
{
    make_ring_picture();
    set_fill_source(kFillSourceClone);
    click_at(4, 4);
    EXPECT_TRUE(filled(document_).empty());
    EXPECT_TRUE(recorded_tokens().empty());
    EXPECT_EQ(undo_steps(), 0u);
}

// The mask-threshold fill keeps 1000 spans in a chunk; with no room for a
// second the spans it drops go unfilled and the fill ends with a beep.
TEST_F(PaintBucket, ASpanOverflowBeeps)
{
    constexpr int16_t kSize = 2400;
    // Every other column is fully unselected (top byte 255) below the first
    // row, so the first row opens some 1200 spans at once.
    make_picture(4, kSize,
                 [](int32_t x, int32_t y) { return y == 0 || x % 2 == 0 ? 0xFF000000u | kWhite : kWhite; });
    set_paint_bucket_mode(kWhatToFillMaskThreshold);
    const int32_t beeps = OktHeadlessBeepCount();
    // Room for the mask (1200 bytes) and the first chunk, once the tile
    // cache has given back all it can, and not for a second chunk.
    OktSetMemoryBudget(OktLiveBytes());
    (void)tile_cache_make_room(1 << 28);
    OktSetMemoryBudget(OktLiveBytes() + 1200 + int64_t(kSpanChunkBytes) + 4000);
    (void)paint_bucket_click(OktPoint{0, 0}, 1);
    OktSetMemoryBudget(0);
    EXPECT_EQ(fill_state.span_overflow, 1);
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
}

} // namespace
} // namespace paint_bucket_test
