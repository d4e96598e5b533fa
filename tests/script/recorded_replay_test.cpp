// Recorded operations replay to what was done by hand. Each case starts a
// fresh picture (patches of colour on grey and a ramp of every level), does
// its operation as the program's tools and commands do it while a recording
// collects the tokens, and keeps what the operation left: every element of
// the canvas plane (colours and selection bytes), the depth plane, the
// selection's flags and rectangle, and the clone state. The same start is
// then played the recording as stored tokens, and again from its text form
// read back, which must give the very same tokens; both replays must leave
// exactly what the hand did.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "brush/variant_record.h"
#include "color/brightness_contrast.h"
#include "color/color_tables.h"
#include "color/negative.h"
#include "layers/color_cube.h"
#include "layers/fill_engine.h"
#include "layers/magic_wand.h"
#include "mosaic/clone_commands.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_points.h"
#include "mosaic/clone_source.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "raster/tile_rows.h"
#include "script/player.h"
#include "shell/view_navigation.h"
#include "tests/layers/headless_screen.h"
#include "tests/layers/magic_wand_input.h"
#include "tests/script/recorder_fixture.h"
#include "tests/support/front_picture.h"
#include "tests/support/open_resource_files.h"

namespace recorded_replay_test {
namespace {

using recorder_test::Bytes;
using recorder_test::ByteSink;

constexpr int16_t kHeight = 40;
constexpr int16_t kWidth = 60;
constexpr uint32_t kGrey = 0x808080;
// Two patches of one colour apart, and one of another, as the wand tests
// use them: low bits zero, so that each colour sits on its cube cell's corner.
constexpr uint32_t kPatch = 0x404040;
constexpr OktRect kLeftPatch{4, 4, 14, 14};
constexpr OktRect kRightPatch{24, 40, 34, 50};
constexpr uint32_t kOther = 0xC08040;
constexpr OktRect kOtherPatch{18, 16, 30, 30};
// The bottom rows hold every level, so that a curve shows in some pixel.
constexpr int16_t kRampTop = 36;

// What a replay must give back.
struct Picture {
    std::vector<uint32_t> canvas;
    std::vector<uint32_t> depth;
    uint8_t has_selection = 0, rect_selection = 0;
    OktRect selection_rect{};
    std::vector<double> clone_points; // each point's list, place and exact position
    int16_t clone_offset[2][2] = {};
    int16_t clone_offset_pending = 0;
    uint8_t clone_flags = 0;
};

std::vector<uint32_t> whole_plane(TileGrid* grid)
{
    std::vector<uint32_t> pixels(size_t(kHeight) * size_t(kWidth));
    if (grid->valid == 0)
        return {};
    for (int16_t y = 0; y < kHeight; ++y)
        EXPECT_TRUE(tile_grid_get_row(grid, y, 0, kWidth, pixels.data() + size_t(y) * size_t(kWidth)));
    return pixels;
}

Picture picture_of(DocumentRecord* document)
{
    Picture p;
    p.canvas = whole_plane(&document->color_plane);
    p.depth = whole_plane(&document->third_plane);
    p.has_selection = document->has_selection;
    p.rect_selection = document->rect_selection;
    p.selection_rect = document->selection_rect;
    const ClonePoints& points = clone_points();
    for (int list = 0; list < 2; ++list) {
        const ClonePoint* each = list == 0 ? points.source : points.destination;
        for (int16_t i = 0; i < (list == 0 ? points.source_count : points.destination_count); ++i)
            p.clone_points.insert(p.clone_points.end(),
                                  {double(list), double(each[i].h), double(each[i].v), each[i].x, each[i].y});
    }
    for (int pair = 0; pair < 2; ++pair) {
        p.clone_offset[pair][0] = clone_offsets[pair].h;
        p.clone_offset[pair][1] = clone_offsets[pair].v;
    }
    p.clone_offset_pending = clone_offset_pending;
    p.clone_flags = current_variant.clone_flags;
    return p;
}

std::string hex_word(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", unsigned(value));
    return text;
}

// Names the first difference, so that a failing case says where it lies.
testing::AssertionResult same_picture(const Picture& want, const Picture& got)
{
    if (want.canvas.size() != got.canvas.size())
        return testing::AssertionFailure() << "the canvas plane differs in size";
    for (size_t i = 0; i < want.canvas.size(); ++i)
        if (want.canvas[i] != got.canvas[i])
            return testing::AssertionFailure()
                   << "canvas element (" << i % size_t(kWidth) << ", " << i / size_t(kWidth) << ") is "
                   << hex_word(got.canvas[i]) << ", by hand " << hex_word(want.canvas[i]);
    if (want.depth != got.depth)
        return testing::AssertionFailure() << "the depth plane differs";
    if (want.has_selection != got.has_selection || want.rect_selection != got.rect_selection ||
        !(want.selection_rect == got.selection_rect))
        return testing::AssertionFailure() << "the selection's flags or rectangle differ";
    if (want.clone_points != got.clone_points)
        return testing::AssertionFailure() << "the clone points differ";
    for (int pair = 0; pair < 2; ++pair)
        if (want.clone_offset[pair][0] != got.clone_offset[pair][0] ||
            want.clone_offset[pair][1] != got.clone_offset[pair][1])
            return testing::AssertionFailure() << "clone offset pair " << pair << " differs";
    if (want.clone_offset_pending != got.clone_offset_pending)
        return testing::AssertionFailure() << "the pending clone offset differs";
    if (want.clone_flags != got.clone_flags)
        return testing::AssertionFailure() << "the variant's clone flags differ";
    return testing::AssertionSuccess();
}

// ---- Doing it by hand

void paint(const OktRect& rect, uint32_t rgb)
{
    std::vector<uint32_t> row(size_t(rect.right - rect.left), 0xFF000000u | rgb);
    for (int16_t y = rect.top; y < rect.bottom; ++y)
        ASSERT_TRUE(
            tile_grid_put_row(&g_front_document->color_plane, y, rect.left, int16_t(row.size()), row.data()));
}

void paint_ramp()
{
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (int16_t y = kRampTop; y < kHeight; ++y) {
        for (int16_t x = 0; x < kWidth; ++x) {
            const uint32_t level = uint32_t((x * 4 + (y - kRampTop)) & 0xFF);
            row[size_t(x)] = 0xFF000000u | level << 16 | (255 - level) << 8 | uint32_t((level * 3) & 0xFF);
        }
        ASSERT_TRUE(tile_grid_put_row(&g_front_document->color_plane, y, 0, kWidth, row.data()));
    }
}

// A click that sets a clone point (the option or shift+option click).
void clone_click(int16_t x, int16_t y, bool source)
{
    OktEventRecord event{};
    event.what = kOktMouseDown;
    event.where = OktPoint{y, x};
    clone_source_click(&event, source);
}

// The end of a clone point's drag: the point follows the mouse to its new
// place, then the drag hands over how far it went.
void clone_drag(bool source, int16_t index, FixedPoint to)
{
    ClonePoints& points = clone_points();
    ClonePoint& point = (source ? points.source : points.destination)[index];
    const ClonePoint from = point;
    point = clone_point_at(to);
    clone_point_moved(source, index, point.x - from.x, point.y - from.y);
}

void wand_settings(int32_t tolerance, int32_t feather, int16_t anti_alias, int16_t contiguous)
{
    set_wand_tolerance(tolerance);
    set_wand_color_feather(feather);
    toggle_wand_antialias(anti_alias);
    toggle_wand_contiguous(contiguous);
}

struct ReplayCase {
    const char* name;
    void (*prepare)(); // the state a case starts from, by hand and for each replay
    void (*act)();     // what is done by hand while recording
};

void no_preparation() {}

const ReplayCase kReplayCases[] = {
    {"WandClick", no_preparation, [] { wand_click(8, 8, kWandModeNew); }},
    {"WandAddsWholeTarget", [] { wand_settings(0, 0, 0, 0); },
     [] {
         wand_click(8, 8, kWandModeNew);
         wand_click(20, 20, kWandModeAdd);
     }},
    {"WandFeatheredSmoothedAndSubtracted", [] { wand_settings(8 << 16, 20 << 16, 1, 1); },
     [] {
         wand_click(20, 20, kWandModeNew);
         wand_click(25, 25, kWandModeSubtract);
     }},
    // Ctrl+Shift makes the click contiguous although the setting is off.
    {"WandForcedContiguous", [] { wand_settings(0, 0, 0, 0); },
     [] { wand_click(8, 8, kWandModeNew, 0x0300); }},
    // The drag limits the click's selection to the lower right: the right
    // patch, not the left one.
    {"WandDragLimitsToItsRectangle", [] { wand_settings(0, 0, 0, 0); },
     [] {
         wand_click(8, 8, kWandModeNew);
         wand_drag(OktPoint{20, 35}, OktPoint{39, 59});
     }},
    // 15 pixels or less: the previous click again over the whole target.
    {"WandSmallDragRunsTheClickAgain", [] { wand_settings(0, 0, 0, 0); },
     [] {
         wand_click(20, 20, kWandModeNew);
         wand_click(8, 8, kWandModeAdd);
         wand_drag(OktPoint{2, 2}, OktPoint{12, 12});
     }},
    {"BrightnessContrastNegativeValues", [] { ASSERT_TRUE(alloc_color_tables()); },
     [] {
         OktFixed brightness = -16384, contrast = -19661; // -0.25 and -0.3 as the sliders give them
         brightness_contrast_dialog(1, &brightness, &contrast);
     }},
    {"NegativeThroughTheWandsSelection", no_preparation,
     [] {
         wand_click(20, 20, kWandModeNew);
         negative();
     }},
    {"CloneSourceClick", no_preparation, [] { clone_click(30, 20, true); }},
    {"ClonePointsPlacedAndDragged", [] { set_clone_type(2, 1); },
     [] {
         clone_click(10, 12, true);
         clone_click(30, 14, false);
         clone_click(40, 30, true);
         clone_click(20, 35, false);
         clone_drag(true, 1, FixedPoint{0x2A8000, 0x1F4000});
         clone_drag(false, 0, FixedPoint{0x1C0000, 0x108000});
     }},
    {"FourPointTiling", no_preparation, [] { toggle_4_point_tiling(1); }},
};

class RecordedReplay : public recorder_test::RecorderTest, public testing::WithParamInterface<ReplayCase> {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        saved_variant_ = current_variant;
        saved_wand_ = magic_wand;
    }
    void TearDown() override
    {
        end_picture();
        current_variant = saved_variant_;
        set_clone_type(current_variant.clone_type, 1);
        reset_clone_points();
        clone_point_set = 0;
        wand_clear_color_selection();
        wand_settings(saved_wand_.tolerance, saved_wand_.feather, saved_wand_.anti_alias,
                      saved_wand_.contiguous);
        magic_wand.mode = saved_wand_.mode;
        RecorderTest::TearDown();
        // The pictures opened the program's resources; later cases of the
        // executable run without them.
        close_open_resource_files();
    }

    // A new picture, the wand, the colour tables and the clone state as a
    // fresh start has them, then the case's own preparation.
    void start_picture(const ReplayCase& c)
    {
        end_picture();
        front_.open(kHeight, kWidth, 0xFF000000u | kGrey);
        DocumentRecord* document = front_.document;
        document->window_origin = document->picture_origin = FixedPoint{0, 0};
        recompute_view(document, 0);
        paint(kLeftPatch, kPatch);
        paint(kRightPatch, kPatch);
        paint(kOtherPatch, kOther);
        paint_ramp();
        init_wand_color_tables();
        wand_clear_color_selection();
        wand_settings(0, 0, 0, 1);
        magic_wand.mode = kWandModeNew;
        fill_state.channel_target = 0;
        current_variant.clone_flags = 0;
        set_clone_type(0, 1);
        reset_clone_points();
        clone_point_set = 0;
        c.prepare();
    }
    void end_picture()
    {
        if (front_.document == nullptr)
            return;
        wand_release_document(front_.document);
        wand_tracking = 0;
        front_.close();
    }
    // Does the case by hand into a recording; the tokens it recorded.
    Bytes record(const ReplayCase& c)
    {
        ByteSink sink;
        Session* target = recorder_test::open_recording_target(&sink);
        EXPECT_NE(target, nullptr);
        c.act();
        recorder_test::close_recording_target(target);
        return sink.got;
    }
    // Plays the tokens through the player from the case's start.
    Picture replay(const ReplayCase& c, const Bytes& tokens)
    {
        start_picture(c);
        EXPECT_TRUE(play_script(store_script(tokens), kPlayerScript));
        return picture_of(front_.document);
    }

    HeadlessScreen screen_;
    FrontPicture front_;
    BrushVariant saved_variant_;
    MagicWandState saved_wand_;
};

TEST_P(RecordedReplay, PlaysBackAsDoneThroughTheTokensAndTheirText)
{
    const ReplayCase& c = GetParam();
    start_picture(c);
    const Picture before = picture_of(front_.document);
    const Bytes recorded = record(c);
    ASSERT_FALSE(recorded.empty()) << "nothing was recorded";
    const Picture by_hand = picture_of(front_.document);
    ASSERT_FALSE(same_picture(before, by_hand)) << "the operation changed nothing to replay";

    EXPECT_TRUE(same_picture(by_hand, replay(c, recorded))) << "played from the tokens";

    const std::string text = print_tokens(recorded);
    const Bytes read_back = import_text(text);
    EXPECT_EQ(read_back, recorded) << "the text form does not read back as the tokens:\n" << text;
    EXPECT_TRUE(same_picture(by_hand, replay(c, read_back))) << "played from the text form:\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Operations, RecordedReplay, testing::ValuesIn(kReplayCases),
                         [](const testing::TestParamInfo<ReplayCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

} // namespace
} // namespace recorded_replay_test
