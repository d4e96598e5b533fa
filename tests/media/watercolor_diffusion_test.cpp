// The water-colour diffusion step: settling, the wet-area scan, the wind
// weights, the flow between two pixels, the two passes and the step's
// callers, on small layers made by hand.
#include "media/watercolor_diffusion.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "layers/floater_tree.h"
#include "media/watercolor_diffusion_internal.h"
#include "media/watercolor_layer.h"
#include "raster/engine_random.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "raster/vector_switch.h"
#include "script/recording.h"
#include "script/session.h"
#include "tests/support/front_picture.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/circular_list.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The bytes every recording target receives while it lives.
class RecordingSink {
  public:
    // When session_open gives null the object is still built but never joins the session list, so
    // a test has to assert open() before trusting an empty byte vector. sink_ keeps a pointer to
    // this object's own bytes, so a copied or moved sink would write into the wrong vector.
    RecordingSink()
    {
        sink_.out = &bytes;
        session_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        if (session_ == nullptr)
            return;
        session_->stream = &sink_;
        session_->flags = kSessionWriting | kSessionRecordingTarget;
        // Linking comes last, once the stream and flags are set, so a session found in the list is
        // ready to receive. Inserting after the head's previous node puts it at the end of the
        // circular list.
        list_insert_after(session_list()->previous, &session_->links);
    }
    ~RecordingSink()
    {
        if (session_ == nullptr)
            return;
        // The session leaves the shared list before it is freed; the other order would leave the
        // list pointing at released memory.
        list_unlink(&session_->links);
        session_free(session_);
    }
    bool open() const { return session_ != nullptr; }
    // The ids of the headers received (each bare token is 8 bytes).
    std::vector<int16_t> token_ids() const
    {
        std::vector<int16_t> ids;
        // The id is the first two bytes of each 8-byte header, high byte first: 0x01 0x02 reads as
        // 0x0102, or 258. The step of 8 holds as long as tokens carry no payload, and a trailing
        // piece shorter than 8 bytes is skipped.
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8)
            ids.push_back(int16_t(bytes[i] << 8 | bytes[i + 1]));
        return ids;
    }
    std::vector<uint8_t> bytes;

  private:
    struct Sink : SessionStream {
        std::vector<uint8_t>* out = nullptr;
        void send_session_data(const uint8_t* data, int32_t count, int32_t, bool) override
        {
            // Appends instead of replacing, so bytes holds everything sent since construction, in
            // order, however the sender splits it into calls.
            out->insert(out->end(), data, data + count);
        }
    } sink_;
    Session* session_ = nullptr;
};

// Fixture with a 240 x 240 water-colour layer that is not linked into the picture's document; a
// test that needs it there links and unlinks it itself. The brush settings and the random
// generator are globals, so SetUp gives them known values for every test.
class WaterColorDiffusion : public testing::Test {
  protected:
    void SetUp() override
    {
        picture_.open(240, 240, 0xFFFFFF);
        // Saved before the assertion below, because GoogleTest runs TearDown even after a fatal
        // failure in SetUp and would otherwise restore an unfilled variant.
        saved_variant_ = current_variant;
        layer_ = make_layer(240, 240);
        ASSERT_NE(layer_, nullptr);
        BrushVariant& v = current_variant;
        v.pickup = 0.0f;
        // With the threshold of 0.1 this fixes the numbers used further down: 1.0 of water loses
        // 0.1 + 0.9 x 0.5 = 0.55 in a step and keeps 0.45.
        v.dry_rate = 0.5f;
        v.evaporation_threshold = 0.1f;
        v.grain_soak_in = 0.0f;
        v.diffusion_amount = 0.5f;
        v.capillary_factor = 0.0f;
        v.diffuse_direction = 0.0f;
        v.diffuse_direction_amount = 0.0f;
        v.diffuse_accurate = 0;
        // A fixed state gives each test the same draws whatever ran before it.
        g_engineRandomState = 12345;
        g_engineRandomSeeded = 1;
    }
    void TearDown() override
    {
        current_variant = saved_variant_;
        picture_release(layer_);
        picture_.close();
    }

    // Builds an image layer, then turns it into a water-colour one by adding three planes: water
    // as floats, dry pigment and wet pigment as packed 10-bit channels. Note the argument order:
    // height comes first here, but tile_grid_init takes width first. Returns null on failure,
    // after releasing whatever was built.
    static WaterColorLayer* make_layer(int16_t height, int16_t width)
    {
        FloaterRecord* f = layer_new_image(height, width, 0xFFFFFFFF);
        if (f == nullptr)
            return nullptr;
        f->type = kFloaterWaterColor;
        if (!tile_grid_init(&f->second_plane, f, width, height, 0, kElementFloat, 1, 0.0, 0.0) ||
            !tile_grid_init(&f->third_plane, f, width, height, 0, kElementRgb10, 1, 0.0, 0.0) ||
            !tile_grid_init(&f->fourth_plane, f, width, height, 0, kElementRgb10, 1, 0.0, 0.0)) {
            picture_release(f);
            return nullptr;
        }
        // A new layer holds no water, so it starts dry; tests put water in and then call make_wet.
        f->water_color_dry = 1;
        return static_cast<WaterColorLayer*>(f);
    }

    // The grid hands out raw 32-bit words, so the float is recovered with memcpy, which keeps the
    // bits and breaks no aliasing rule. EXPECT is used because GoogleTest's ASSERT macros can't
    // return from a function that gives a value; after a failed read the result is whatever the
    // word holds, 0 if untouched.
    float water(int16_t y, int16_t x)
    {
        uint32_t bits = 0;
        EXPECT_TRUE(tile_grid_get_row(&layer_->second_plane, y, x, 1, &bits));
        float w;
        std::memcpy(&w, &bits, 4);
        return w;
    }
    void set_water(int16_t y, int16_t x, float w)
    {
        uint32_t bits;
        std::memcpy(&bits, &w, 4);
        // A failed ASSERT here returns from this helper alone; the calling test carries on with
        // the failure recorded.
        ASSERT_TRUE(tile_grid_put_row(&layer_->second_plane, y, x, 1, &bits));
    }
    uint32_t word(TileGrid* grid, int16_t y, int16_t x)
    {
        uint32_t v = 0;
        EXPECT_TRUE(tile_grid_get_row(grid, y, x, 1, &v));
        return v;
    }
    void set_word(TileGrid* grid, int16_t y, int16_t x, uint32_t v)
    {
        ASSERT_TRUE(tile_grid_put_row(grid, y, x, 1, &v));
    }
    uint32_t dry(int16_t y, int16_t x) { return word(&layer_->third_plane, y, x); }
    uint32_t wet(int16_t y, int16_t x) { return word(&layer_->fourth_plane, y, x); }
    // Sets the rectangle and clears the dry flag together, since the flag decides whether a step
    // looks at the layer at all. It writes no water. Rectangles run top, left, bottom, right with
    // the last two exclusive, so {10, 20, 11, 21} is the single pixel in row 10, column 20.
    void make_wet(const OktRect& r)
    {
        layer_->water_color_wet_rect = r;
        layer_->water_color_dry = 0;
    }
    // Sums over the whole layer: water, and each pigment channel of both planes.
    double total_water()
    {
        double sum = 0;
        std::vector<uint32_t> row(size_t(layer_->width));
        for (int16_t y = 0; y < layer_->height; ++y) {
            EXPECT_TRUE(tile_grid_get_row(&layer_->second_plane, y, 0, layer_->width, row.data()));
            for (uint32_t bits : row) {
                float w;
                std::memcpy(&w, &bits, 4);
                sum += w;
            }
        }
        return sum;
    }
    // Integer sums, so the conservation test can demand exact equality for pigment, while water,
    // being float, needs a tolerance.
    std::array<int64_t, 3> total_pigment(TileGrid* grid)
    {
        std::array<int64_t, 3> sum{};
        std::vector<uint32_t> row(size_t(layer_->width));
        for (int16_t y = 0; y < layer_->height; ++y) {
            EXPECT_TRUE(tile_grid_get_row(grid, y, 0, layer_->width, row.data()));
            for (uint32_t v : row) {
                sum[0] += pigment_red(v);
                sum[1] += pigment_green(v);
                sum[2] += pigment_blue(v);
            }
        }
        return sum;
    }

    FrontPicture picture_;
    BrushVariant saved_variant_;
    WaterColorLayer* layer_ = nullptr;
};

bool same_rect(const OktRect& a, const OktRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// ---- directions and wind

TEST(WaterColorDirections, TheBorderOfTheFiveByFiveSquareCounterClockwise)
{
    // Pairs of dx and q, starting at the right, with q positive upwards. Even entries lie at
    // multiples of 45 degrees; odd ones do not fall halfway between them: entry 1 is (2, 1), at
    // about 26.6 degrees, not 22.5.
    const int16_t expected[16][2] = {{2, 0},  {2, 1},  {2, 2},  {1, 2},   {0, 2},   {-1, 2},
                                     {-2, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2},
                                     {0, -2}, {1, -2}, {2, -2}, {2, -1}};
    for (int16_t d = 0; d < 16; ++d) {
        // 9 lies outside the square's -2 to 2, so an output left unwritten fails the comparison.
        int16_t dx = 9, q = 9;
        watercolor_direction_offset(d, &dx, &q);
        EXPECT_EQ(dx, expected[d][0]) << d;
        EXPECT_EQ(q, expected[d][1]) << d;
        float ux = 0, uq = 0;
        watercolor_direction(d, &ux, &uq);
        EXPECT_NEAR(ux * ux + uq * uq, 1.0f, 1e-6f) << d;
        // Direction 8 sits on the cut of atan2. Its uq must not be negative, not even -0.0, or the
        // angle becomes -pi instead of pi and the difference is a whole turn.
        EXPECT_NEAR(std::atan2(uq, ux), std::atan2(float(q), float(dx)), 1e-6f) << d;
    }
    // Indices outside 0 to 15 must write zeros to both outputs; starting from 5 shows that they
    // are written and not just left alone.
    for (int16_t d : {int16_t(-1), int16_t(16), int16_t(300)}) {
        float ux = 5, uq = 5;
        watercolor_direction(d, &ux, &uq);
        EXPECT_EQ(ux, 0.0f);
        EXPECT_EQ(uq, 0.0f);
    }
}

// One wind setting, with the angle in radians, and the weights it should give. Directions other
// than first and second are expected to have weight 0.
struct WindCase {
    const char* name;
    float angle;
    uint8_t accurate;
    int16_t first, second; // the two directions expected to share the weight
    float first_weight, second_weight;
};

class WindWeights : public testing::TestWithParam<WindCase> {
  protected:
    void SetUp() override { saved_ = current_variant; }
    void TearDown() override { current_variant = saved_; }
    BrushVariant saved_;
};

// Checks all 16 weights, so wind leaking into a third direction fails too. A partner whose
// expected weight is 0 is held to the same value as the unnamed directions, so its index does not
// affect the outcome.
TEST_P(WindWeights, AtMostTwoNeighbouringDirectionsShareTheWind)
{
    const WindCase& c = GetParam();
    current_variant.diffuse_direction = c.angle;
    current_variant.diffuse_direction_amount = 1.0f;
    current_variant.diffuse_accurate = c.accurate;
    watercolor_wind_weights();
    const WaterColorWind& wind = watercolor_wind();
    for (int16_t d = 0; d < 16; ++d) {
        float expected = 0.0f;
        if (d == c.first)
            expected = c.first_weight;
        else if (d == c.second)
            expected = c.second_weight;
        EXPECT_NEAR(wind.weights[d], expected, 1e-5f) << c.name << " direction " << d;
    }
    EXPECT_EQ(wind.computed, 1);
}

// The accurate cases use even directions only, 45 degrees apart: pi/8 is halfway between direction
// 0 at 0 and direction 2 at pi/4, hence 0.5 each. An angle that falls right on a direction gives
// it everything, as pi/2 does for direction 4. -pi/2 becomes 3 pi/2, which is direction 12.
INSTANTIATE_TEST_SUITE_P(
    Angles, WindWeights,
    testing::Values(WindCase{"right", 0.0f, 0, 0, 1, 1.0f, 0.0f},
                    WindCase{"up", kPi / 2, 0, 3, 4, 0.0f, 1.0f},
                    WindCase{"up_accurate", kPi / 2, 1, 2, 4, 0.0f, 1.0f},
                    WindCase{"halfway_0_2_accurate", kPi / 8, 1, 0, 2, 0.5f, 0.5f},
                    WindCase{"left", kPi, 0, 8, 9, 1.0f, 0.0f},
                    // Not finite: no wind angle at all, so the right.
                    WindCase{"nan", std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 1.0f, 0.0f},
                    WindCase{"infinite", std::numeric_limits<float>::infinity(), 1, 0, 2, 1.0f, 0.0f},
                    // Outside [0, 2 pi): brought into it.
                    WindCase{"minus_half_pi", -kPi / 2, 1, 12, 14, 1.0f, 0.0f},
                    WindCase{"two_pi_and_an_eighth", 2 * kPi + kPi / 8, 1, 0, 2, 0.5f, 0.5f}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WaterColorWindAngle, IsFiniteAndInsideOneTurn)
{
    // The float nearest to 2 pi. It is also one of the inputs, and since the upper bound is strict
    // it must not come back unchanged.
    const float two_pi = 6.2831855f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Covers both sides of the range: 7.0 is one turn too far and -0.5 is below zero. At 1e30
    // neighbouring floats are much more than a turn apart, so only the range of the result can be
    // checked, not its value.
    for (float a : {0.0f, 1.0f, 3.0f, 6.28f, two_pi, 7.0f, -0.5f, -7.0f, 1e30f, -1e30f, nan, inf, -inf}) {
        const float b = watercolor_wind_angle(a);
        EXPECT_TRUE(std::isfinite(b)) << a;
        EXPECT_GE(b, 0.0f) << a;
        EXPECT_LT(b, two_pi) << a;
    }
    EXPECT_EQ(watercolor_wind_angle(nan), 0.0f);
    // An angle already in range comes back bit for bit, with no rounding from the reduction.
    EXPECT_EQ(watercolor_wind_angle(2.5f), 2.5f);
    EXPECT_NEAR(watercolor_wind_angle(-1.0f), two_pi - 1.0f, 1e-6f);
}

TEST(WaterColorWindWeightsCache, RecomputesOnlyWhenASettingChanges)
{
    // There is no fixture here to restore the settings. Only EXPECT checks are used, so the
    // restore on the last line is reached even when one fails; an ASSERT would return early and
    // pass these settings on to later tests.
    const BrushVariant saved = current_variant;
    current_variant.diffuse_direction = 0.0f;
    current_variant.diffuse_accurate = 0;
    current_variant.diffuse_direction_amount = 2.0f;
    watercolor_wind_weights();
    // A weight changed behind the cache's back stays while nothing changes...
    watercolor_wind().weights[0] = 0.25f;
    // No setting differs from the previous call, so the planted 0.25 must survive; a recomputation
    // would put 1.0 back.
    watercolor_wind_weights();
    EXPECT_EQ(watercolor_wind().weights[0], 0.25f);
    // ...and is rebuilt when the amount changes.
    current_variant.diffuse_direction_amount = 3.0f;
    watercolor_wind_weights();
    // Angle 0 points straight at direction 0, so its weight is 1 even with an amount of 3: the
    // amount is kept beside the weights and not multiplied into them.
    EXPECT_EQ(watercolor_wind().weights[0], 1.0f);
    EXPECT_EQ(watercolor_wind().amount, 3.0f);
    current_variant = saved;
}

// ---- flow between two pixels

struct FlowCase {
    const char* name;
    uint32_t source_pigment;
    float source_water, target_water;
    uint32_t target_pigment;
    float amount;
    uint32_t new_source, new_target; // pigment after
    // Water that leaves the source and arrives at the target; both sides are checked against this
    // one number.
    float moved_water;
};

class FlowToNeighbour : public testing::TestWithParam<FlowCase> {};

TEST_P(FlowToNeighbour, MovesTheShareOfWaterAndPigmentDownhillOnly)
{
    const FlowCase& c = GetParam();
    const BrushVariant saved = current_variant;
    current_variant.diffusion_amount = c.amount;
    uint32_t source = c.source_pigment, target = c.target_pigment;
    float source_water = c.source_water, target_water = c.target_water;
    // The source's state goes in twice, as values and as the variables to be changed, and so does
    // the target's water. Here the two agree at the start, so each case is a single flow with
    // nothing from earlier flows mixed in.
    watercolor_flow_to_neighbour(c.source_pigment, c.source_water, &source, &source_water, c.target_water,
                                 &target, &target_water);
    EXPECT_EQ(source, c.new_source) << c.name;
    EXPECT_EQ(target, c.new_target) << c.name;
    // In the negative_target case the water difference is 1 - (-3) = 4 and all 4 moves, leaving
    // the source at -3 and the target at 1. The limit applies to the share of pigment, not to the
    // water.
    EXPECT_FLOAT_EQ(source_water, c.source_water - c.moved_water) << c.name;
    EXPECT_FLOAT_EQ(target_water, c.target_water + c.moved_water) << c.name;
    current_variant = saved;
}

// In "quarter" (1.0 - 0.5) x 0.5 = 0.25 of water moves, with a quarter of each channel: 400 gives
// 100, 200 gives 50, and 3 gives 0 because 0.75 is truncated. In "half_into_pigment" red gives
// 1023 x 32768 >> 16 = 511 and keeps 512; the target's 1000 + 511 is clamped to 1023, so 488 is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowToNeighbour,
    testing::Values(
        // Half the difference flows; half of the pigment share 0.25 of 1.0 water.
        FlowCase{"quarter", pack_pigment10(400, 200, 3), 1.0f, 0.5f, 0, 0.5f, pack_pigment10(300, 150, 3),
                 pack_pigment10(100, 50, 0), 0.25f},
        // f / W = 0.5: fraction 32768, (d x 32768) >> 16.
        FlowCase{"half_into_pigment", pack_pigment10(1023, 1, 2), 1.0f, 0.0f, pack_pigment10(1000, 0, 0),
                 0.5f, pack_pigment10(512, 1, 1), pack_pigment10(1023, 0, 1), 0.5f},
        // Equal water and a wetter target exchange nothing.
        FlowCase{"equal", pack_pigment10(500, 500, 500), 0.7f, 0.7f, 0, 1.0f, pack_pigment10(500, 500, 500),
                 0, 0.0f},
        FlowCase{"uphill", pack_pigment10(500, 500, 500), 0.3f, 0.7f, 0, 1.0f, pack_pigment10(500, 500, 500),
                 0, 0.0f},
        // No pigment on either side: water alone.
        FlowCase{"water_only", 0, 2.0f, 0.0f, 0, 0.25f, 0, 0, 0.5f},
        // A target below no water (as a damaged file may hold): the share
        // would exceed the whole source; it is held to all of it.
        FlowCase{"negative_target", pack_pigment10(600, 60, 6), 1.0f, -3.0f, 0, 1.0f, 0,
                 pack_pigment10(600, 60, 6), 4.0f},
        // An amount above 1 is held to 1, one that is not a number to 0.
        FlowCase{"amount_above_one", pack_pigment10(100, 0, 0), 1.0f, 0.0f, 0, 4.0f, 0,
                 pack_pigment10(100, 0, 0), 1.0f},
        FlowCase{"amount_nan", pack_pigment10(100, 0, 0), 1.0f, 0.0f, 0,
                 std::numeric_limits<float>::quiet_NaN(), pack_pigment10(100, 0, 0), 0, 0.0f}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- settling

struct SettleCase {
    // The settings, then one pixel's water and pigment before and after settling. soak is the
    // grain_soak_in setting.
    const char* name;
    float water, threshold, dry_rate, pickup, soak;
    uint32_t dry, wet;
    float water_after;
    uint32_t dry_after, wet_after;
};

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in beside the fixture's own.
class Settling : public WaterColorDiffusion, public testing::WithParamInterface<SettleCase> {};

TEST_P(Settling, PickupEvaporationAndDeposit)
{
    const SettleCase& c = GetParam();
    BrushVariant& v = current_variant;
    v.evaporation_threshold = c.threshold;
    v.dry_rate = c.dry_rate;
    v.pickup = c.pickup;
    v.grain_soak_in = c.soak; // no paper: grain 0 everywhere
    set_water(10, 20, c.water);
    set_word(&layer_->third_plane, 10, 20, c.dry);
    set_word(&layer_->fourth_plane, 10, 20, c.wet);
    make_wet(OktRect{10, 20, 11, 21});
    // Calls the settling alone, so no scan or flow changes the pixel and the expected values come
    // from evaporation, pickup and deposit.
    watercolor_settle_pigment(layer_);
    EXPECT_FLOAT_EQ(water(10, 20), c.water_after) << c.name;
    EXPECT_EQ(dry(10, 20), c.dry_after) << c.name;
    EXPECT_EQ(wet(10, 20), c.wet_after) << c.name;
}

// In "pickup" the dry 200 drops to 150 and 50 becomes wet; trunc(50 x 0.55) = 27 settles back,
// giving 177 dry and 23 wet. In "clamped" 600 + 600 stops at 1023. A pixel with a little water and
// one with none differ: 0.05 settles all its pigment, while non-finite water is set to 0 and
// leaves both pigments as they were, so "infinite_water" keeps 100 dry despite a pickup of 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Settling,
    testing::Values(
        // E = 0.1 + 0.9 x 0.5 = 0.55, F = 0.55: trunc(100 x 0.55) settles.
        SettleCase{"evaporates_and_settles", 1.0f, 0.1f, 0.5f, 0.0f, 0.0f, 0, pack_pigment10(100, 20, 1),
                   0.45f, pack_pigment10(55, 11, 0), pack_pigment10(45, 9, 1)},
        // Grain 0 with soak-in 0.5 halves F: trunc(100 x 0.275) = 27.
        SettleCase{"low_grain_keeps_pigment", 1.0f, 0.1f, 0.5f, 0.0f, 0.5f, 0, pack_pigment10(100, 0, 0),
                   0.45f, pack_pigment10(27, 0, 0), pack_pigment10(73, 0, 0)},
        // Below the threshold: all water goes and all pigment settles, whatever the grain.
        SettleCase{"below_threshold", 0.05f, 0.1f, 0.5f, 0.0f, 1.0f, pack_pigment10(10, 10, 10),
                   pack_pigment10(1000, 20, 3), 0.0f, pack_pigment10(1010, 30, 13), 0},
        // Settling clamps the dry pigment at 1023.
        SettleCase{"clamped", 0.05f, 0.1f, 0.5f, 0.0f, 0.0f, pack_pigment10(600, 0, 0),
                   pack_pigment10(600, 0, 0), 0.0f, pack_pigment10(1023, 0, 0), 0},
        // Pickup 0.25 lifts trunc(200 x 0.25) = 50 first, then F = 0.55 of 50 settles back.
        SettleCase{"pickup", 1.0f, 0.1f, 0.5f, 0.25f, 0.0f, pack_pigment10(200, 0, 0), 0, 0.45f,
                   pack_pigment10(177, 0, 0), pack_pigment10(23, 0, 0)},
        // With pickup 0 and nothing wet, the settled pigment stays.
        SettleCase{"no_pickup", 1.0f, 0.1f, 0.5f, 0.0f, 0.0f, pack_pigment10(200, 300, 400), 0, 0.45f,
                   pack_pigment10(200, 300, 400), 0},
        // Water that is not a number (from a damaged file) counts as none.
        SettleCase{"nan_water", std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.5f, 0.0f, 0.0f, 0,
                   pack_pigment10(100, 0, 0), 0.0f, 0, pack_pigment10(100, 0, 0)},
        SettleCase{"infinite_water", std::numeric_limits<float>::infinity(), 0.1f, 0.5f, 0.5f, 0.0f,
                   pack_pigment10(100, 0, 0), pack_pigment10(100, 0, 0), 0.0f, pack_pigment10(100, 0, 0),
                   pack_pigment10(100, 0, 0)}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- wet-area scan

TEST_F(WaterColorDiffusion, TheScanShrinksTheRectangleToTheWaterOrMarksTheLayerDry)
{
    set_water(30, 40, 0.5f);
    set_water(35, 38, 0.25f);
    set_water(33, 60, -1.0f); // no water
    // Starts from the whole layer. The wet pixels span rows 30 to 35 and columns 38 to 40, which
    // gives {30, 38, 36, 41} with exclusive ends; the negative pixel in column 60 must not stretch
    // the right edge.
    make_wet(OktRect{0, 0, 240, 240});
    watercolor_update_wet_area(layer_);
    EXPECT_TRUE(same_rect(layer_->water_color_wet_rect, OktRect{30, 38, 36, 41}));
    EXPECT_EQ(layer_->water_color_dry, 0);

    // With no water left the flag is set but the rectangle keeps its old value, so a reader has to
    // test the flag before using the rectangle.
    set_water(30, 40, 0.0f);
    set_water(35, 38, 0.0f);
    watercolor_update_wet_area(layer_);
    EXPECT_EQ(layer_->water_color_dry, 1);
    EXPECT_TRUE(same_rect(layer_->water_color_wet_rect, OktRect{30, 38, 36, 41}));
}

// ---- steps

TEST_F(WaterColorDiffusion, ADryStepDoesNothingAndRecordsNothing)
{
    RecordingSink sink;
    ASSERT_TRUE(sink.open());
    layer_->water_color_dry = 1;
    layer_->water_color_wet_rect = OktRect{1, 2, 3, 4};
    // Filled with a non-empty rectangle to show that the step clears it even when it returns
    // false.
    OktRect out{5, 5, 9, 9};
    EXPECT_FALSE(watercolor_diffuse_step(layer_, &out));
    EXPECT_TRUE(same_rect(out, OktRect{0, 0, 0, 0}));
    EXPECT_TRUE(sink.bytes.empty());
    EXPECT_TRUE(same_rect(layer_->water_color_wet_rect, OktRect{1, 2, 3, 4}));
}

// accurate selects the pass: 0 for the sixteen directions, 1 for the eight neighbours. grow is how
// far that pass can carry water in one step, in pixels on each side.
struct OnePixelCase {
    const char* name;
    uint8_t accurate;
    int16_t grow;
};

class OneWetPixel : public WaterColorDiffusion, public testing::WithParamInterface<OnePixelCase> {};

// The step shrinks the dab's rectangle to the one wet pixel and then grows it by the reach of the
// pass: sixteen directions give {98, 118, 103, 123}, eight give {99, 119, 102, 122}. The pixel's
// 1.0 of water falls to 0.45 by evaporation, and half of the difference to a dry neighbour, 0.225,
// flows out.
TEST_P(OneWetPixel, GrowsTheWetRectangleByThePassReachAndRecordsTheStep)
{
    const OnePixelCase& c = GetParam();
    current_variant.diffuse_accurate = c.accurate;
    set_water(100, 120, 1.0f);
    set_word(&layer_->fourth_plane, 100, 120, pack_pigment10(800, 400, 0));
    make_wet(OktRect{90, 110, 110, 130}); // a dab's rectangle
    // Opened after the setup, so the bytes received come from the step alone and exactly one token
    // is expected.
    RecordingSink sink;
    ASSERT_TRUE(sink.open());
    OktRect out;
    ASSERT_TRUE(watercolor_diffuse_step(layer_, &out));
    const OktRect grown{int16_t(100 - c.grow), int16_t(120 - c.grow), int16_t(101 + c.grow),
                        int16_t(121 + c.grow)};
    EXPECT_TRUE(same_rect(layer_->water_color_wet_rect, grown)) << c.name;
    EXPECT_EQ(layer_->water_color_dry, 0);
    // The rectangle before united with the one after: here the dab's.
    EXPECT_TRUE(same_rect(out, OktRect{90, 110, 110, 130})) << c.name;
    EXPECT_EQ(sink.token_ids(), std::vector<int16_t>{kTokenDiffuseWaterColorLayer});
    // The pixel gave half its remaining water (0.45) to exactly one neighbour
    // inside the reach, and a share of its pigment with it.
    int wetted = 0;
    for (int16_t y = int16_t(100 - c.grow); y <= 100 + c.grow; ++y)
        for (int16_t x = int16_t(120 - c.grow); x <= 120 + c.grow; ++x)
            if ((y != 100 || x != 120) && water(y, x) > 0.0f) {
                ++wetted;
                EXPECT_FLOAT_EQ(water(y, x), 0.225f);
                EXPECT_NE(wet(y, x), 0u);
            }
    // A pass picks one neighbour per pixel and does not spread the water over all of them, so
    // exactly one other pixel may be wet.
    EXPECT_EQ(wetted, 1) << c.name;
    EXPECT_FLOAT_EQ(water(100, 120), 0.225f);
}

INSTANTIATE_TEST_SUITE_P(Passes, OneWetPixel,
                         testing::Values(OnePixelCase{"sixteen", 0, 2}, OnePixelCase{"eight", 1, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WaterColorDiffusion, ALayerThatDriesOutSetsItsDryFlag)
{
    set_water(50, 50, 0.05f); // below the threshold: gone in one step
    set_word(&layer_->fourth_plane, 50, 50, pack_pigment10(300, 0, 0));
    make_wet(OktRect{48, 48, 53, 53});
    OktRect out;
    // Returns true although the layer ends up dry: this step still changed pixels, and out covers
    // them. The next call finds the flag set and returns false.
    ASSERT_TRUE(watercolor_diffuse_step(layer_, &out));
    EXPECT_EQ(layer_->water_color_dry, 1);
    EXPECT_TRUE(same_rect(out, OktRect{48, 48, 53, 53})); // the rectangle before
    EXPECT_EQ(dry(50, 50), pack_pigment10(300, 0, 0));
    EXPECT_EQ(wet(50, 50), 0u);
    EXPECT_FALSE(watercolor_diffuse_step(layer_, &out));
}

TEST_F(WaterColorDiffusion, APassConservesWaterAndPigmentAwayFromTheEdges)
{
    // No evaporation and no settling: only the flow moves anything.
    current_variant.evaporation_threshold = 0.0f;
    current_variant.dry_rate = 0.0f;
    current_variant.capillary_factor = 0.5f;
    current_variant.diffuse_direction_amount = 0.01f;
    for (int16_t y = 80; y < 100; ++y)
        for (int16_t x = 60; x < 90; ++x) {
            // Water from 0 to 1.0 in steps of 0.1; the first pixel has (560 + 180) % 11 = 3, so
            // 0.3. The patch is at least 60 pixels from every edge, and three steps of reach 2
            // plus three of reach 1 carry water at most 9 pixels, so none can leave the layer.
            set_water(y, x, float((y * 7 + x * 3) % 11) * 0.1f);
            // Red stays below 200 and green below 150, which leaves plenty of room under the clamp
            // at 1023 while pigment gathers in a pixel.
            set_word(&layer_->fourth_plane, y, x, pack_pigment10((x * 37) % 200, (y * 11) % 150, 5));
        }
    for (uint8_t accurate : {uint8_t(0), uint8_t(1)}) {
        current_variant.diffuse_accurate = accurate;
        // Measured again for each pass, because the second one starts from the layer the first
        // left behind.
        const double water_before = total_water();
        const auto pigment_before = total_pigment(&layer_->fourth_plane);
        for (int step = 0; step < 3; ++step) {
            // The passes are called directly, so the test does the scan itself: mark everything
            // wet, then shrink to the water, which includes what the previous step spread.
            make_wet(OktRect{0, 0, 240, 240});
            watercolor_update_wet_area(layer_);
            accurate ? watercolor_diffuse_8(layer_) : watercolor_diffuse_16(layer_);
        }
        EXPECT_NEAR(total_water(), water_before, 1e-3) << int(accurate);
        const auto pigment_after = total_pigment(&layer_->fourth_plane);
        // Truncated shares are taken from the source before they are added:
        // nothing is made; only a target clamped at 1023 could lose some.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(pigment_after[size_t(c)], pigment_before[size_t(c)])
                << int(accurate) << " channel " << c;
    }
}

TEST_F(WaterColorDiffusion, WaterFlowingOffTheLayerIsLostWithItsPigment)
{
    current_variant.evaporation_threshold = 0.0f;
    current_variant.dry_rate = 0.0f;
    current_variant.diffuse_accurate = 1;
    current_variant.diffusion_amount = 1.0f;
    set_water(0, 0, 1.0f); // in the corner: 5 of its 8 neighbours lie outside
    set_word(&layer_->fourth_plane, 0, 0, pack_pigment10(1000, 0, 0));
    double lost = 0;
    for (int run = 0; run < 20; ++run) {
        // With an amount of 1 the corner gives away all its water in a run, so it is refilled and
        // its three inner neighbours emptied; otherwise the sum below would count water from
        // earlier runs.
        set_water(0, 0, 1.0f);
        set_water(0, 1, 0.0f);
        set_water(1, 0, 0.0f);
        set_water(1, 1, 0.0f);
        make_wet(OktRect{0, 0, 1, 1});
        watercolor_diffuse_8(layer_);
        // The sum is about 1 when the water went to a neighbour inside the layer and 0 when it
        // went outside, so lost roughly counts the runs that flowed off the edge.
        lost += 1.0 - (water(0, 0) + water(0, 1) + water(1, 0) + water(1, 1));
    }
    // Each run gives all of the water to one neighbour; most runs pick one
    // outside the layer (the draws differ from run to run).
    EXPECT_GT(lost, 0.5);
}

TEST_F(WaterColorDiffusion, TheSameGeneratorStateGivesTheSameStep)
{
    for (int16_t x = 100; x < 140; ++x)
        set_water(60, x, float(x % 5) * 0.3f + 0.2f);
    // The window reaches five pixels beyond the strip on every side, more than one step can carry
    // water, so it sees all of the result.
    const auto snapshot = [&] {
        std::vector<float> w;
        for (int16_t y = 55; y < 66; ++y)
            for (int16_t x = 95; x < 145; ++x)
                w.push_back(water(y, x));
        return w;
    };
    const auto run = [&] {
        // The generator state and the wet rectangle are both changed by a step, so each run sets
        // them again; leaving either out would make the second run start differently.
        g_engineRandomState = 777;
        make_wet(OktRect{60, 100, 61, 140});
        OktRect out;
        EXPECT_TRUE(watercolor_diffuse_step(layer_, &out));
        return snapshot();
    };
    const std::vector<float> start = snapshot();
    const std::vector<float> first = run();
    // The first run spread water beyond the strip, so the whole window is cleared before the strip
    // is written again; the comparison with start proves the reset.
    for (int16_t x = 95; x < 145; ++x)
        for (int16_t y = 55; y < 66; ++y)
            set_water(y, x, 0.0f);
    for (int16_t x = 100; x < 140; ++x)
        set_water(60, x, float(x % 5) * 0.3f + 0.2f);
    EXPECT_EQ(snapshot(), start);
    EXPECT_EQ(run(), first);
    // Guards against a step that changes nothing, which would make the two runs equal for the
    // wrong reason.
    EXPECT_NE(first, start);
}

TEST_F(WaterColorDiffusion, FourPixelsAtATimeGiveWhatOneAtATimeGives)
{
    // Varied water (some dry, some below the threshold, some not finite),
    // pigment and settings with every part of the step at work; the wet
    // area's width is no multiple of four so both codes run in each row.
    BrushVariant& v = current_variant;
    v.pickup = 0.1f;
    v.grain_soak_in = 0.4f;
    v.capillary_factor = 0.02f;
    v.diffuse_direction = 2.0f;
    v.diffuse_direction_amount = 0.01f;
    // The contents depend on the coordinates alone and cover the whole layer, so each way of
    // computing starts from identical planes with nothing left over from the one before.
    const auto fill = [&] {
        for (int16_t y = 0; y < 240; ++y)
            for (int16_t x = 0; x < 240; ++x) {
                const uint32_t h = (uint32_t(y) * 0x9E3779B1u) ^ (uint32_t(x) * 0x85EBCA6Bu);
                const uint32_t m = h ^ (h >> 13);
                // Gives seven values from -0.2 to 0.58: -0.2 and -0.07 count as no water, 0.06
                // lies below the threshold of 0.1, and the other four stay wet after evaporation.
                float w = float(m % 7) * 0.13f - 0.2f;
                if (m % 97 == 0)
                    w = std::numeric_limits<float>::quiet_NaN();
                set_water(y, x, w);
                set_word(&layer_->third_plane, y, x, pack_pigment10(int32_t(m % 1024), int32_t(m >> 22), 7));
                set_word(&layer_->fourth_plane, y, x,
                         pack_pigment10(int32_t((m >> 8) % 1024), int32_t(m % 300), int32_t(m >> 23)));
            }
    };
    // Collects the raw words of all three planes, so results are compared bit for bit. Compared as
    // floats, a NaN would be unequal even to itself.
    const auto planes = [&] {
        std::vector<uint32_t> all;
        std::vector<uint32_t> row(240);
        for (TileGrid* g : {&layer_->second_plane, &layer_->third_plane, &layer_->fourth_plane})
            for (int16_t y = 0; y < 240; ++y) {
                EXPECT_TRUE(tile_grid_get_row(g, y, 0, 240, row.data()));
                all.insert(all.end(), row.begin(), row.end());
            }
        return all;
    };
    for (uint8_t accurate : {uint8_t(0), uint8_t(1)}) {
        v.diffuse_accurate = accurate;
        // Eight at a time (where the processor has AVX2), four at a time, one at a time.
        struct Way {
            bool lanes, avx2;
        };
        std::vector<uint32_t> results[3];
        int i = 0;
        for (const Way& way : {Way{true, true}, Way{true, false}, Way{false, false}}) {
            // The setters return the previous value, which is put back at the end of each turn.
            // The checks in between are EXPECT, so a failure can't skip the restore and leave
            // other tests on the wrong code.
            const bool was = set_diffusion_lanes(way.lanes);
            const bool avx2_was = set_kernels_allow_avx2(way.avx2);
            fill();
            g_engineRandomState = 99991;
            for (int step = 0; step < 3; ++step) {
                // 229 columns wide: 57 groups of four and one pixel over, or 28 groups of eight
                // and five over. The rectangle is set again before each of the three steps, and
                // later steps work on what the earlier ones wrote.
                make_wet(OktRect{3, 5, 230, 234});
                OktRect out;
                EXPECT_TRUE(watercolor_diffuse_step(layer_, &out));
            }
            results[i] = planes();
            // The generator's final state is compared as well, so the ways must leave it in the
            // same place and not merely produce equal pixels.
            results[i].push_back(uint32_t(g_engineRandomState));
            ++i;
            set_kernels_allow_avx2(avx2_was);
            set_diffusion_lanes(was);
        }
        // The one-at-a-time result, index 2, is the reference for both wider ones.
        EXPECT_TRUE(results[0] == results[2]) << "accurate " << int(accurate);
        EXPECT_TRUE(results[1] == results[2]) << "accurate " << int(accurate);
    }
}

// ---- rows and writers

TEST_F(WaterColorDiffusion, RowWritersClipToTheLayer)
{
    const std::vector<uint32_t> row(20, pack_pigment10(1, 2, 3));
    watercolor_put_wet_pigment_row(layer_, 5, -10, 20, row.data()); // columns 0 .. 9 land
    EXPECT_EQ(wet(5, 0), pack_pigment10(1, 2, 3));
    EXPECT_EQ(wet(5, 9), pack_pigment10(1, 2, 3));
    EXPECT_EQ(wet(5, 10), 0u);
    // Columns 230 to 249 are asked for and 230 to 239 exist, so the row is cut at the right edge.
    watercolor_put_row_clipped(layer_, kWaterColorDryPigmentPlane, 7, 230, 20, row.data());
    EXPECT_EQ(dry(7, 239), pack_pigment10(1, 2, 3));
    EXPECT_EQ(dry(7, 229), 0u);
    // Rows outside the layer and unknown planes are skipped.
    watercolor_put_row_clipped(layer_, kWaterColorDryPigmentPlane, -1, 0, 20, row.data());
    watercolor_put_row_clipped(layer_, kWaterColorDryPigmentPlane, 240, 0, 20, row.data());
    watercolor_put_row_clipped(layer_, 1, 8, 0, 20, row.data());
    // The colour plane still holds the fill it was created with, so plane number 1 was skipped and
    // not written there.
    EXPECT_EQ(word(&layer_->color_plane, 8, 0), 0xFFFFFFFFu);
    const std::vector<float> w(4, 0.5f);
    // The last row, two columns from the right edge: of the four values two land, in columns 238
    // and 239.
    watercolor_put_water_row(layer_, 239, 238, 4, w.data());
    EXPECT_EQ(water(239, 239), 0.5f);
}

TEST(WaterColorDiffusionRows, GrowOnDemandAndNeverShrink)
{
    ASSERT_TRUE(watercolor_diffusion_rows_alloc(100));
    const int16_t grown = watercolor_diffusion_rows_capacity();
    // At least 100 and not exactly 100, because the rows are shared by the whole process and an
    // earlier test may have grown them further. The later checks are therefore relative to this
    // value.
    EXPECT_GE(grown, 100);
    ASSERT_TRUE(watercolor_diffusion_rows_alloc(10));
    EXPECT_EQ(watercolor_diffusion_rows_capacity(), grown);
    ASSERT_TRUE(watercolor_diffusion_rows_alloc(int16_t(grown + 50)));
    EXPECT_EQ(watercolor_diffusion_rows_capacity(), grown + 50);
    DiffusionRows& rows = diffusion_rows();
    rows.new_water[4][grown + 49] = 1.0f; // the last element of the last row is there
    EXPECT_EQ(rows.new_water[4][grown + 49], 1.0f);
}

// ---- the callers

TEST_F(WaterColorDiffusion, ADabWetsADryLayerOrGrowsTheWetRectangle)
{
    // The dab is clipped to the layer, so the top of -5 becomes 0, and a dry layer takes the
    // clipped rectangle as its wet area.
    watercolor_add_pending_wet_area(layer_, OktRect{-5, 10, 20, 30});
    EXPECT_EQ(layer_->water_color_dry, 0);
    EXPECT_TRUE(same_rect(layer_->water_color_wet_rect, OktRect{0, 10, 20, 30}));
    // The layer is wet now, so the result is the bounding box of both rectangles, {0, 5, 60, 30},
    // which also covers pixels that neither dab touched.
    watercolor_add_pending_wet_area(layer_, OktRect{50, 5, 60, 15});
    EXPECT_TRUE(same_rect(layer_->water_color_wet_rect, OktRect{0, 5, 60, 30}));
    // A dab entirely outside the layer changes nothing.
    watercolor_add_pending_wet_area(layer_, OktRect{300, 300, 310, 310});
    EXPECT_TRUE(same_rect(layer_->water_color_wet_rect, OktRect{0, 5, 60, 30}));
    // Other layer kinds are left alone.
    layer_->type = kFloaterImage;
    layer_->water_color_dry = 1;
    watercolor_add_pending_wet_area(layer_, OktRect{0, 0, 5, 5});
    EXPECT_EQ(layer_->water_color_dry, 1);
    layer_->type = kFloaterWaterColor;
}

TEST_F(WaterColorDiffusion, TheLoopDiffusesOnlyAfterAStrokeOrWettingStepOnTheLayer)
{
    DocumentRecord* document = picture_.document;
    // The loop looks for its layer through the document, so the fixture's layer is linked at the
    // end of the floater list and made current.
    list_insert_after(document->floaters.previous, layer_);
    document->current_floater = layer_;
    set_water(20, 20, 1.0f);
    make_wet(OktRect{20, 20, 21, 21});
    EXPECT_EQ(live_diffusion_layer(document), nullptr); // no undo step yet

    struct Case {
        int16_t label;
        bool live;
    };
    for (const Case& c : {Case{kLiveDiffusionLabelStroke, true}, Case{kLiveDiffusionLabelWet, true},
                          Case{int16_t(2), false}, Case{int16_t(41), false}}) {
        // The label of the open undo step decides whether the layer is live. Each step is closed
        // before the next begins, so every case is judged by its own label.
        ASSERT_TRUE(undo_begin_layer(document, layer_, 0, c.label, nullptr));
        EXPECT_EQ(live_diffusion_layer(document) == layer_, c.live) << c.label;
        undo_close_step();
    }
    ASSERT_TRUE(undo_begin_layer(document, layer_, 0, kLiveDiffusionLabelStroke, nullptr));
    recording_state().playback_running = 1; // a played session steps by its tokens only
    EXPECT_EQ(live_diffusion_layer(document), nullptr);
    // The playback flag is global state, so it is cleared before the idle step, which must now
    // find the layer live again under the stroke step that is still open.
    recording_state().playback_running = 0;
    EXPECT_TRUE(watercolor_idle_step(document));
    layer_->water_color_dry = 1;
    EXPECT_EQ(live_diffusion_layer(document), nullptr);
    EXPECT_FALSE(watercolor_idle_step(document));
    undo_close_step();
    document->current_floater = nullptr;
    // Taken out of the document before TearDown releases the layer and then closes the picture;
    // otherwise the document would still list a released layer while it closes.
    list_unlink(layer_);
}

} // namespace
