// Playing stroke tokens: what the points feed the stroke and when, the
// checks and flags of stroke_start, the end of a stroke, and movie frames
// stepped within a run.
#include "brush/stroke_tokens.h"

#include <string>
#include <vector>

#include "brush/brush_state.h"
#include "brush/dab_methods.h"
#include "brush/method_categories.h"
#include "brush/variant_record.h"
#include "mosaic/clone_source.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "platform/okt_time.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/enable_rule_services.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/input_services.h"
#include "tests/brush/stroke_tokens_fixture.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/current_channel.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/user_abort.h"

namespace {

using namespace stroke_tokens_test;

// Token 3 with no flags and a length of 8, which is its header alone: two bytes of id, two of
// flags and four of length. Placed after another token, it also shows that the token before it was
// read to its last byte, because run() takes the next header from wherever the handler stopped.
const Bytes kEnd = hex("0003 0000 00000008");

// The left side is taken by value, so the operands stay unchanged and a chain such as encoded(a) +
// encoded(b) + kEnd builds one stream in playing order.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lets point and end tokens play without a stroke_start before them: SetUp puts a fresh 64 by 64
// picture in front and names it as stroke document and target layer, while the base fixture's spy
// takes the driver's calls. The brush variant and the playback state are globals, saved here and
// put back in TearDown so that one test does not alter the next.
class StrokePlayback : public StrokeTokenTest {
  protected:
    void SetUp() override
    {
        // The base goes first because it opens the recording target and installs the spy; TearDown
        // undoes that last.
        StrokeTokenTest::SetUp();
        reset_enable_rule_stand_ins();
        brush_method_category = 0;
        saved_variant_ = current_variant;
        current_variant = BrushVariant{};
        last_built_variant.Copy(current_variant); // the dab is not stale
        document_ = picture_new_default(64, 64, nullptr, 0x00FFFFFF, 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests use document_
        // without checking it.
        ASSERT_NE(document_, nullptr);
        g_front_document = document_;
        stroke_document = document_;
        stroke_target_layer = document_;
        // The movie frame test changes movie_mode and frame_interval in place, so the state is
        // kept by value.
        saved_playback_ = playback_state();
    }
    void TearDown() override
    {
        playback_state() = saved_playback_;
        // A movie frame step opens the next frame's undo step, which the
        // stroke's end (the spy stands in for it) would close; a stroke start
        // takes the current channel of the document released here.
        undo_close_step();
        stroke_undo_snapshot = 0;
        // These globals may point at the picture or at parts of it, so they are cleared before
        // picture_release and do not outlive it.
        stroke_selection = nullptr;
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        g_front_document = nullptr;
        g_clone_source = nullptr;
        picture_release(document_);
        current_variant = saved_variant_;
        // The last built variant follows the restored one, so the change of variant does not leave
        // a stale dab behind.
        last_built_variant.Copy(current_variant);
        reset_enable_rule_stand_ins();
        brush_method_category = 0;
        StrokeTokenTest::TearDown();
    }
    // Joins the letters of the spy's calls in the order heard, so one string comparison checks
    // both number and order: a run of three points and an end gives "saae".
    static std::string calls()
    {
        std::string out;
        for (const FedCall& c : stroke_spy().calls)
            out += c.call;
        return out;
    }
    static std::vector<StrokePoint> fed_points()
    {
        std::vector<StrokePoint> out;
        // The spy stores an empty point with 'e', so ends are left out and the list holds just
        // what start and add received.
        for (const FedCall& c : stroke_spy().calls)
            if (c.call != 'e')
                out.push_back(c.point);
        return out;
    }

    DocumentRecord* document_ = nullptr;
    BrushVariant saved_variant_;
    PlaybackState saved_playback_;
};

// The points differ in position, time and pressure, so a swapped or repeated one shows up in a
// comparison. Values are 16.16 fixed point: px(10) is 10 * 65536 and the pressure 0x8000 is 0.5.
const std::vector<StrokePoint> kThree = {point(px(10), px(20), 1, 0x8000), point(px(11), px(21), 2, 0x9000),
                                         point(px(12), px(22), 3, 0xA000)};

// ---- Points

TEST_F(StrokePlayback, TheFirstPointStartsTheStrokeAndTheRestExtendIt)
{
    // The player begins with stroke_pending set, so the first point must arrive as a start, which
    // clears the flag. The fourth point comes in a second token and must still be an add, since
    // the stroke stays open across tokens until the end clears in_stroke.
    ScriptPlayer player = player_in_stroke();
    const StrokePoint fourth = point(px(13), px(23), 4);
    EXPECT_EQ(run(encoded(kThree) + encoded({fourth}) + kEnd, kScriptOpExecute, &player),
              (std::vector<bool>{true, true, true}));
    EXPECT_EQ(calls(), "saaae");
    EXPECT_EQ(fed_points(), (std::vector<StrokePoint>{kThree[0], kThree[1], kThree[2], fourth}));
    EXPECT_EQ(player.stroke_pending, 0);
    EXPECT_EQ(player.in_stroke, 0);
}

TEST_F(StrokePlayback, ARecordedStrokePlaysBackAsThePointsThePenGave)
{
    const std::vector<StrokePoint> pen = pen_stroke(47);
    record_stroke(pen);
    // Token 1 chooses the target; here the player starts in the stroke.
    const Bytes points = Bytes(recorded_.got.begin() + 8, recorded_.got.end());
    ScriptPlayer player = player_in_stroke();
    const std::vector<bool> results = run(points, kScriptOpExecute, &player);
    EXPECT_EQ(results, std::vector<bool>(4, true)); // runs of 20, 20 and 7, then the end
    const std::vector<StrokePoint> fed = fed_points();
    ASSERT_EQ(fed.size(), pen.size());
    for (size_t i = 0; i < pen.size(); ++i) {
        // Positions may be off by less than 256 units, which is 1/256 of a pixel at 65536 units a
        // pixel; the bearing has to come back exactly.
        EXPECT_LT(std::abs(fed[i].x - pen[i].x), 256) << i;
        EXPECT_LT(std::abs(fed[i].y - pen[i].y), 256) << i;
        EXPECT_EQ(fed[i].bearing, pen[i].bearing) << i;
    }
    EXPECT_EQ(calls().back(), 'e');
}

// One way of playing kThree. The defaults describe a player inside an ordinary stroke on the
// canvas, so a row names just what differs. The expected first point is compared only when fed is
// true.
struct PointCase {
    const char* name;
    bool skip_stroke = false;
    bool in_stroke = true;
    bool map_to_selection = false;
    int16_t floater_h = 0, floater_v = 0; // a floater at this origin is painted
    bool fed = true;
    StrokePoint first{};
};

// The floater origin (30, -5) takes (10, 20) to (40, 15). The last row fixes the order of the two
// steps: mapping first gives (112, 74) and then (142, 69), while adding the origin first would map
// (40, 15) to (172, 64). Time and pressure are expected unchanged.
const PointCase kPointCases[] = {
    {.name = "as_recorded", .first = point(px(10), px(20), 1, 0x8000)},
    {.name = "skip_stroke_reads_and_drops", .skip_stroke = true, .fed = false},
    {.name = "outside_a_stroke_reads_and_drops", .in_stroke = false, .fed = false},
    // (10, 20) from the reference (4, 8) at twice the size onto (100, 50).
    {.name = "mapped_to_the_selection", .map_to_selection = true, .first = point(px(112), px(74), 1, 0x8000)},
    {.name = "floater_origin_added",
     .floater_h = 30,
     .floater_v = -5,
     .first = point(px(40), px(15), 1, 0x8000)},
    {.name = "mapped_then_moved_by_the_origin",
     .map_to_selection = true,
     .floater_h = 30,
     .floater_v = -5,
     .first = point(px(142), px(69), 1, 0x8000)},
};

class StrokePlaybackPoints : public StrokePlayback, public testing::WithParamInterface<PointCase> {};

TEST_P(StrokePlaybackPoints, AreFedOrDroppedAndTheWholeTokenIsRead)
{
    const PointCase& c = GetParam();
    ScriptPlayer player = player_in_stroke();
    player.skip_stroke = c.skip_stroke;
    player.in_stroke = c.in_stroke;
    player.map_to_selection = c.map_to_selection;
    // The scale 0x20000 is 2.0 in 16.16, so x becomes (10 - 4) * 2 + 100 = 112 and y becomes (20 -
    // 8) * 2 + 50 = 74. The mapping is filled in for each row; map_to_selection decides whether it
    // is applied.
    player.mapping = FixedMapping{px(4), px(8), 0x20000, 0x20000, px(100), px(50)};
    // An origin of (0, 0) stands for no floater: this layer becomes the target just when one of
    // its offsets is set, otherwise the canvas chosen in SetUp stays.
    FloaterRecord layer{};
    layer.h = c.floater_h;
    layer.v = c.floater_v;
    if (c.floater_h != 0 || c.floater_v != 0)
        stroke_target_layer = &layer;
    // The run is read whole: the end token after it runs.
    EXPECT_EQ(run(encoded(kThree) + kEnd, kScriptOpExecute, &player), (std::vector<bool>{true, true}));
    // The layer is a local, so the global has to let go of it before the test returns.
    stroke_target_layer = document_;
    if (!c.fed) {
        // A dropped stroke gets no end either: kEnd was played as well, and the spy must have
        // heard nothing.
        EXPECT_TRUE(stroke_spy().calls.empty());
        return;
    }
    ASSERT_FALSE(stroke_spy().calls.empty());
    EXPECT_EQ(stroke_spy().calls[0].call, 's');
    EXPECT_EQ(stroke_spy().calls[0].point, c.first);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrokePlaybackPoints, testing::ValuesIn(kPointCases),
                         [](const testing::TestParamInfo<PointCase>& p) {
                             // The row's name becomes part of the test's name, so it must be
                             // unique and hold only letters, digits and underscores.
                             return std::string(p.param.name);
                         });

TEST_F(StrokePlayback, SkipStrokeConsumesTheWholeRun)
{
    ScriptPlayer player = player_in_stroke();
    player.skip_stroke = 1;
    ScriptToken next;
    // The second true means that the end token's header was found right behind the 20 skipped
    // points. That end clears in_stroke although the stroke never reached the driver.
    EXPECT_EQ(run(encoded(pen_stroke(20)) + kEnd, kScriptOpExecute, &player, &next),
              (std::vector<bool>{true, true}));
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(player.in_stroke, 0);
}

TEST_F(StrokePlayback, AStrokeTheDriverCouldNotStartIsNeitherExtendedNorEnded)
{
    // With a start that returns false the spy hears a single 's': the two points left in the run
    // are not added and the end token calls nothing. Both tokens still report success, so a script
    // goes on with what follows the stroke.
    stroke_spy().start_result = false;
    ScriptPlayer player = player_in_stroke();
    EXPECT_EQ(run(encoded(kThree) + kEnd, kScriptOpExecute, &player), (std::vector<bool>{true, true}));
    EXPECT_EQ(calls(), "s");
}

TEST_F(StrokePlayback, ABrushThatCannotPaintStopsAtTheFirstPointWithMessage11)
{
    // The directional-grain procedure without its work planes.
    const PaintProcedureSlots saved = paint_procs;
    alloc_dab_work_buffers(0, 0, OktRect{});
    paint_procs.dab = dab_proc_directional_grain;
    clear_alert_log();
    ScriptPlayer player = player_in_stroke();
    // One false is the whole result because run() stops at the first refusal, so kEnd is not
    // tried.
    EXPECT_EQ(run(encoded(kThree) + kEnd, kScriptOpExecute, &player), std::vector<bool>{false});
    // The procedures are put back before the checks, since a failing ASSERT leaves the test at
    // once.
    paint_procs = saved;
    EXPECT_EQ(calls(), "");
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, kWorkBuffersMissingMessage);
    // The refusal comes before the start, so the stroke is still waiting for its first point.
    EXPECT_EQ(player.stroke_pending, 1);
}

// ---- The end of a stroke

struct EndCase {
    const char* name;
    bool in_stroke, pending, skip;
    bool ended;
};

// An end reaches the driver when a stroke is open, its first point has come and it is not being
// skipped; each of the other rows breaks one of these conditions. In all four rows the token
// succeeds and in_stroke ends up 0.
TEST_F(StrokePlayback, StrokeEndEndsOnlyAStrokeAPointStarted)
{
    const EndCase cases[] = {
        {"started", true, false, false, true},
        {"no_point_came", true, true, false, false},
        {"skipped", true, false, true, false},
        {"no_stroke_open", false, false, false, false},
    };
    for (const EndCase& c : cases) {
        // The spy is one static object, so the calls of the row before have to be dropped.
        stroke_spy().calls.clear();
        ScriptPlayer player;
        player.in_stroke = c.in_stroke;
        player.stroke_pending = c.pending;
        player.skip_stroke = c.skip;
        EXPECT_EQ(run(kEnd, kScriptOpExecute, &player), std::vector<bool>{true}) << c.name;
        EXPECT_EQ(calls(), c.ended ? "e" : "") << c.name;
        EXPECT_EQ(player.in_stroke, 0) << c.name;
    }
    // Without a player there is no open stroke to end: both calls have to accept null, and the
    // token still counts as read.
    finish_stroke_record(nullptr);
    EXPECT_EQ(run(kEnd, kScriptOpExecute, nullptr), std::vector<bool>{true});
}

TEST_F(StrokePlayback, FinishingTheRecordEndsTheStrokeOpenInThePlayer)
{
    // Calling finish_stroke_record without an end token has to do what the token does for a
    // started stroke: one 'e', then in_stroke cleared.
    ScriptPlayer player;
    player.in_stroke = 1;
    finish_stroke_record(&player);
    EXPECT_EQ(calls(), "e");
    EXPECT_EQ(player.in_stroke, 0);
}

// ---- Movie frames within a run

struct MovieCase {
    // An empty points list selects run_of_one, the token written out in the test; stepped says
    // whether frame_tick must have changed.
    const char* name;
    bool movie_mode;
    std::vector<StrokePoint> points;
    bool skip;
    bool stepped;
};

// Frames are stepped between the points of one run, so a step needs movie mode, a run of more than
// one point and a stroke that is not skipped. Each row after the first takes one of these away.
TEST_F(StrokePlayback, InMovieModeALongRunStepsFramesBetweenItsPoints)
{
    const MovieCase cases[] = {
        {"run_in_movie_mode", true, kThree, false, true},
        {"single_point_token", true, {kThree[0]}, false, false},
        {"run_of_one_point", true, {}, false, false},
        {"not_in_movie_mode", false, kThree, false, false},
        {"skipped_stroke", true, kThree, true, false},
    };
    // Token 296 with a count of 1. Its length 0x26 is 38: 8 bytes of header, 2 of count and 28 for
    // one point of seven four-byte values.
    const Bytes run_of_one =
        hex("0128 0000 00000026 0001 00010000 00020000 00000005 00008000 00000000 00000000 00010000");
    // A frame tick no step can leave (a step sets it to the clock, which is
    // far from wrapping), so the test does not depend on the clock having
    // ticked since the program started.
    constexpr uint32_t kNeverStepped = 0xFFFFFFFF;
    for (const MovieCase& c : cases) {
        playback_state().movie_mode = c.movie_mode;
        playback_state().frame_interval = 0; // every point is a frame's worth
        ScriptPlayer player = player_in_stroke();
        player.skip_stroke = c.skip;
        player.picture = document_;
        player.frame_tick = kNeverStepped;
        const Bytes token = c.points.empty() ? run_of_one : encoded(c.points);
        EXPECT_EQ(run(token, kScriptOpExecute, &player), std::vector<bool>{true}) << c.name;
        EXPECT_EQ(player.frame_tick != kNeverStepped, c.stepped) << c.name;
    }
}

// ---- stroke_start

TEST_F(StrokePlayback, StrokeStartOpensTheStrokeEvenWhenItIsRefused)
{
    // A group as the current layer forces the refusal, and skip_stroke begins at 1 to show that
    // stroke_start clears what an earlier stroke left. The player counts as in a stroke with its
    // first point pending although the token returns false. The run behind it is not played, as
    // run() stops there.
    FloaterRecord group{};
    group.type = kFloaterGroup;
    document_->current_floater = &group;
    ScriptPlayer player;
    player.skip_stroke = 1;
    EXPECT_EQ(run(hex("0001 0000 00000008") + encoded(kThree), kScriptOpExecute, &player),
              std::vector<bool>{false});
    // The group is a local, so the picture drops it before TearDown releases the picture.
    document_->current_floater = nullptr;
    EXPECT_EQ(player.in_stroke, 1);
    EXPECT_EQ(player.stroke_pending, 1);
    EXPECT_EQ(player.skip_stroke, 0);
    EXPECT_EQ(calls(), "");
}

TEST_F(StrokePlayback, WithoutAPictureStrokeStartFailsWithMessage606)
{
    // TearDown still releases the picture, because it goes through document_ and not through this
    // global.
    g_front_document = nullptr;
    clear_alert_log();
    ScriptPlayer player;
    EXPECT_EQ(run(hex("0001 0000 00000008"), kScriptOpExecute, &player), std::vector<bool>{false});
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 606);
}

// Leaves current_floater null, so the canvas is the layer in question. The value has to stay apart
// from the floater types used in the rows.
constexpr int16_t kNoLayer = -1;

// One state for check_stroke_start and its expected answer. Refusal 0 with skip false lets the
// stroke be painted, refusal 0 with skip true has it read without painting, and any other refusal
// stops it.
struct StartCase {
    const char* name;
    bool stale_dab = false;
    bool unbuildable = false;
    int16_t method_category = 0;
    bool clone_flag = false;
    int16_t dab_type = 0;
    int16_t pen_type = 0;
    int16_t stroke_type = 0;
    int16_t channel = -1;
    int16_t layer = kNoLayer;
    bool brush_creator = false;
    int16_t refusal = 0;
    bool skip = false;
    bool message = false; // the refusal is a message of string list 1
};

// Where a played script differs from a click: it builds a stale dab
// itself, goes on without painting where a user would be asked, and allows
// no exception on wet layers.
const StartCase kStartCases[] = {
    {.name = "stale_dab_is_built_and_painted", .stale_dab = true},
    {.name = "stale_dab_that_cannot_be_built_is_read_not_painted",
     .stale_dab = true,
     .unbuildable = true,
     .skip = true},
    {.name = "cloning_without_source_is_read_not_painted", .method_category = 5, .skip = true},
    {.name = "clone_flag_without_source_is_read_not_painted", .clone_flag = true, .skip = true},
    {.name = "watercolour_into_mask", .dab_type = 18, .channel = 2, .refusal = 218},
    {.name = "other_brush_on_watercolour_layer_mask",
     .channel = 4,
     .layer = kFloaterWaterColor,
     .refusal = 130},
    {.name = "other_brush_on_brush_creator_watercolour_layer",
     .layer = kFloaterWaterColor,
     .brush_creator = true,
     .refusal = 130},
    {.name = "liquid_ink_into_mask", .dab_type = 15, .channel = 3, .refusal = 625, .message = true},
    {.name = "other_brush_on_liquid_ink_layer_mask",
     .channel = 4,
     .layer = kFloaterLiquidInk,
     .refusal = 627,
     .message = true},
    {.name = "digital_wet_method_into_mask", .pen_type = 36, .channel = 2, .refusal = 643, .message = true},
    {.name = "image_hose_without_nozzle", .stroke_type = 3, .refusal = 136},
    {.name = "group_layer", .layer = kFloaterGroup, .refusal = 219},
    {.name = "canvas", .refusal = 0},
    {.name = "image_layer", .layer = kFloaterImage, .refusal = 0},
    {.name = "watercolour_brush_on_its_layer", .dab_type = 20, .layer = kFloaterWaterColor, .refusal = 0},
};

class StrokeStartChecks : public StrokePlayback, public testing::WithParamInterface<StartCase> {};

TEST_P(StrokeStartChecks, RefuseSkipOrPassInOrder)
{
    const StartCase& c = GetParam();
    EnableRuleStandIns& state = enable_rule_stand_ins();
    brush_method_category = c.method_category;
    state.use_clone_color = c.clone_flag;
    current_variant.dab_type = c.dab_type;
    current_variant.pen_type = c.pen_type;
    current_variant.stroke_type = c.stroke_type;
    // The copy comes after the types are set and before the size changes below, so a row without
    // stale_dab has nothing to build and a stale one differs from the last built variant by its
    // size values alone.
    last_built_variant.Copy(current_variant);
    if (c.stale_dab) {
        // A round dab that builds, or one with no size that cannot.
        current_variant.radius = c.unbuildable ? 0.0f : 1.0f;
        current_variant.min_radius_fraction = 1.0f;
        current_variant.radius_log = 1.1f;
        current_variant.thinness = 1.0f;
    }
    DocumentRecord document{};
    FloaterRecord layer{};
    ShownCurrentChannel channel;
    channel.make_current(document, c.channel);
    if (c.layer != kNoLayer) {
        layer.type = c.layer;
        document.current_floater = &layer;
    }
    document.brush_creator_canvas = c.brush_creator ? 1 : 0;
    clear_alert_log();
    // The check is called directly on a local document, without tokens or a player, so its two
    // answers can be compared apart.
    const StrokeCheckResult result = check_stroke_start(&document, StrokeCheckCaller::Playback);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_EQ(result.skip, c.skip);
    if (c.message) {
        // This has to be fatal, because back() on an empty log is undefined.
        ASSERT_FALSE(alert_log().empty());
        EXPECT_EQ(alert_log().back().index, c.refusal);
    }
    if (c.stale_dab && !c.unbuildable) {
        // The check must have built the dab itself, not just let the stroke pass.
        EXPECT_FALSE(brush_needs_rebuild());
    }
}

INSTANTIATE_TEST_SUITE_P(ByState, StrokeStartChecks, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(StrokePlayback, AStrokeThatCannotBePaintedIsReadWholeAndNeverEnded)
{
    // A cloning brush without a clone source: the user lets the script go
    // on. Each token is read whole, so the next one's header is found.
    brush_method_category = 5;
    ScriptPlayer player;
    const Bytes stroke = hex("0001 0000 00000008") + encoded(pen_stroke(20)) + encoded({kThree[0]}) + kEnd;
    EXPECT_EQ(run(stroke, kScriptOpExecute, &player), std::vector<bool>(4, true));
    // The start sets skip_stroke and the end leaves it set; the next stroke_start is what clears
    // it.
    EXPECT_EQ(player.skip_stroke, 1);
    EXPECT_EQ(calls(), "");
}

TEST_F(StrokePlayback, StrokeStartOnTheCanvasChoosesItAndThePointsPaintIt)
{
    ScriptPlayer player;
    // Cleared so that the target checked below can come only from stroke_start and not from SetUp.
    stroke_target_layer = nullptr;
    EXPECT_EQ(run(hex("0001 0000 00000008") + encoded(kThree) + kEnd, kScriptOpExecute, &player),
              std::vector<bool>(3, true));
    EXPECT_EQ(stroke_document, document_);
    // A DocumentRecord converts to FloaterRecord, so one target pointer serves both the canvas and
    // the floaters.
    EXPECT_EQ(stroke_target_layer, static_cast<FloaterRecord*>(document_));
    EXPECT_EQ(calls(), "saae");
    EXPECT_EQ(fed_points(), kThree);
}

// The question a played cloning stroke asks, answered as a user would: the
// alert's Stop button (Escape) cancels the playback, Continue (Return) reads
// the stroke without painting it.
class PlaybackCloneQuestion : public testing::Test {
  protected:
    void SetUp() override
    {
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        // Events and windows are emptied so that nothing left by an earlier test can answer the
        // alert or stand in front of it.
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        reset_enable_rule_stand_ins();
        brush_method_category = 0;
        brush_method_category = 5;
        saved_variant_ = current_variant;
        current_variant = BrushVariant{};
        // Equal variants mean the dab is not stale, which leaves the missing clone source as the
        // thing to ask about.
        last_built_variant.Copy(current_variant);
        user_cancelled = 0;
    }
    void TearDown() override
    {
        user_cancelled = 0;
        current_variant = saved_variant_;
        last_built_variant.Copy(current_variant);
        reset_enable_rule_stand_ins();
        brush_method_category = 0;
        // Windows and events are reset while the headless backend is still in place, and only then
        // is the backend removed.
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
    }
    BrushVariant saved_variant_;
};

TEST_F(PlaybackCloneQuestion, StopCancelsThePlaybackAndContinueSkipsTheStroke)
{
    // Escape gives refusal 110 and leaves user_cancelled at 1. Return gives refusal 0 with skip
    // set, the same answer the cloning rows of kStartCases expect.
    const struct {
        uint8_t keycode, character;
        int16_t refusal;
        bool skip;
        uint8_t cancelled;
    } answers[] = {
        {kOktKeyEscape, kOktCharEscape, 110, false, 1},
        {kOktKeyReturn, kOktCharReturn, 0, true, 0},
    };
    DocumentRecord document{};
    const LiveAlerts shown;
    for (const auto& a : answers) {
        user_cancelled = 0;
        StrokeCheckResult result;
        {
            // The script lives in this inner scope, so it is gone before the next answer makes its
            // own.
            const window_test::Script keys({[&a] {
                OktHeadlessPostKey(a.keycode, a.character, 0, true);
                OktHeadlessPostKey(a.keycode, a.character, 0, false);
            }});
            result = check_stroke_start(&document, StrokeCheckCaller::Playback);
            // Exactly one step must have been played; otherwise the result was reached without the
            // keys.
            EXPECT_EQ(window_test::Script::played(), 1u) << int(a.character);
        }
        EXPECT_EQ(result.refusal, a.refusal) << int(a.character);
        EXPECT_EQ(result.skip, a.skip) << int(a.character);
        EXPECT_EQ(user_cancelled, a.cancelled) << int(a.character);
    }
}

// ---- Registration

TEST(StrokeTokenRegistration, EachTokenHasItsHandlerAndFlags)
{
    ASSERT_TRUE(script_init_handlers());
    // Ids 53 and 296 are the 0x0035 and 0x0128 of the tokens written out in hex. Ids are part of
    // stored scripts, so renumbering one would send stored tokens to another handler. Of the six,
    // stroke_end is the one without bit 0x100.
    const struct {
        int16_t id;
        ScriptHandler handler;
        uint16_t flags;
    } tokens[] = {{1, script_stroke_start, 0x102}, {2, script_pnt, 0x102},
                  {3, script_stroke_end, 0x002},   {53, script_stroke_run, 0x102},
                  {295, script_pnt6, 0x102},       {296, script_stroke_points, 0x102}};
    for (const auto& t : tokens) {
        EXPECT_EQ(script_token_entry(t.id)->handler, t.handler) << t.id;
        EXPECT_EQ(script_token_entry(t.id)->registration_flags, t.flags) << t.id;
    }
}

} // namespace
