// The bristle engine: its table, the bristles each kind prepares (counts,
// offsets, loads), where the bristles land around the pen, the stroke's
// renderer, the spray's degenerate cones and extreme values, and replays
// from a recorded seed.
#include "brush/bristle_brush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_random.h"
#include "brush/engine_helpers.h"
#include "brush/engine_table.h"
#include "brush/segment_renderer.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "raster/dither_tables.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_record.h"
#include "raster/vector_switch.h"
#include "shell/alerts.h"
#include "shell/front_view_state.h"
#include "tests/raster/undo/undo_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"
#include "toolkit/random.h"

namespace bristle_brush_test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr float kPi = 3.14159265358979f;

// The first two values of the brush random source after SetSeed(1).
constexpr float kFirstDraw = 16807.0f;
constexpr float kSecondDraw = 282475249.0f;
constexpr float kThirdDraw = 1622650073.0f;

// A table record: x, y and size as fractions of 2^32.
void add_point(Bytes& bytes, uint32_t x, uint32_t y, uint32_t size)
{
    for (uint32_t word : {x, y, size})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(word >> shift));
}

// A table of `count` (as stored) followed by the given points.
Bytes bristle_table_bytes(int16_t count, std::initializer_list<std::array<uint32_t, 3>> points)
{
    Bytes bytes{uint8_t(uint16_t(count) >> 8), uint8_t(count)};
    for (const auto& p : points)
        add_point(bytes, p[0], p[1], p[2]);
    return bytes;
}

// One point in the middle of its cell, size 0.25: the mean bristle size is
// sqrt(0.25) = 0.5, so a feature size of 1 makes a table unit 2 pixels.
const Bytes kCentredPoint = bristle_table_bytes(1, {{0x80000000u, 0x80000000u, 0x40000000u}});
// One point in the corner of its cell.
const Bytes kCornerPoint = bristle_table_bytes(1, {{0, 0, 0x40000000u}});

using Engine = std::unique_ptr<CBristleBrush>;

// A pen sample at (x, y) pixels with bearing and tilt as fractions of a turn
// and of a quarter turn.
struct Pen {
    StrokePoint point;
    StrokeCursor cursor;
    Pen(float x, float y, float bearing_turns = 0, float tilt_quarters = 0)
    {
        point.x = int32_t(std::lround(x * 65536.0));
        point.y = int32_t(std::lround(y * 65536.0));
        point.pressure = 0x10000;
        point.bearing = int32_t(std::lround(bearing_turns * 65536.0));
        point.tilt = int32_t(std::lround(tilt_quarters * 65536.0));
        point.wheel = 0x10000;
        cursor.point = &point;
        cursor.velocity = 0x10000;
        cursor.direction_x = 0x10000;
    }
    Pen(const Pen& other) : point(other.point), cursor(other.cursor) { cursor.point = &point; }
    Pen& operator=(const Pen&) = delete;
};

class BristleBrushTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        saved_variant_ = current_variant;
        saved_paint_ = dab_paint_record;
        saved_random_ = g_randomState;
        saved_seeded_ = g_randomSeeded;
        current_variant = plain_variant(kDabCamelHair, 4);
        brush_random_set_seed(1);
        context_ = brush_engine_context;
        context_->engine_color = 0x00336699;
        stroke_document = document_;
        stroke_target_layer = document_;
        stroke_selection = nullptr;
        stroke_paints_color = 1;
        stroke_paints_depth = 0;
        engine_depth_pass = 0;
        dab_paint_record.mask_mode = 1;
        dab_paint_record.layer_transparency = 0;
        dab_paint_record.pick_up_underlying = 0;
    }
    void TearDown() override
    {
        if (file_ > 0)
            OktCloseResFile(file_);
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        current_variant = saved_variant_;
        dab_paint_record = saved_paint_;
        g_randomState = saved_random_;
        g_randomSeeded = saved_seeded_;
        UndoTest::TearDown();
    }

    // A variant of `dab_type` at `radius`: full opacity, every expression
    // source none (1.0), sizes fixed at the radius, feature size 1, no
    // resaturation from the canvas (the bristles keep their colour).
    static BrushVariant plain_variant(int32_t dab_type, float radius)
    {
        BrushVariant v;
        v.dab_type = dab_type;
        v.pen_type = 2;
        v.radius = radius;
        v.min_radius_fraction = 1;
        v.feature_size = 1;
        v.opacity = 1;
        v.resat = 1;
        v.spread = 0.5f;
        v.advance = 0.25f;
        for (uint8_t BrushVariant::*animator :
             {&BrushVariant::radius_animator, &BrushVariant::jitter_animator, &BrushVariant::opacity_animator,
              &BrushVariant::resat_animator, &BrushVariant::bleed_animator, &BrushVariant::depth_animator,
              &BrushVariant::feature_size_animator})
            v.*animator = uint8_t(kExpressionNone);
        return v;
    }

    // Makes `bytes` the 'PST2' 1 of a resource file opened over the program's.
    void use_table(const Bytes& bytes)
    {
        std::vector<uint8_t> empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(dir_ / "table.rsr", empty.data(), empty.size()));
        file_ = OktOpenResFile((dir_ / "table.rsr").c_str(), kOktResReadWrite);
        ASSERT_GT(file_, 0);
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        OktAddResource(h, OktFourCC("PST2"), 1, nullptr);
    }

    Engine make(int16_t index)
    {
        return Engine(static_cast<CBristleBrush*>(new_bristle_brush(index, context_)));
    }

    // An engine for `index`, prepared for the current variant from seed 1.
    Engine prepared(int16_t index)
    {
        Engine engine = make(index);
        EXPECT_NE(engine, nullptr);
        if (engine != nullptr) {
            brush_random_set_seed(1);
            engine->Prepare();
        }
        return engine;
    }

    std::vector<uint32_t> canvas() { return read_plane(&document_->color_plane, kHeight, kWidth); }
    // Fills a rectangle of the canvas with one colour.
    void fill(const OktRect& rect, uint32_t color)
    {
        const std::vector<uint32_t> row(size_t(rect.right - rect.left), color);
        for (int16_t y = rect.top; y < rect.bottom; ++y)
            ASSERT_TRUE(
                tile_grid_put_row(&document_->color_plane, y, rect.left, int16_t(row.size()), row.data()));
    }
    // A stroke of `engine` through the pens.
    static void stroke(CBristleBrush& engine, DocumentRecord* target, const std::vector<Pen>& pens)
    {
        engine.BeginStroke(target, target, nullptr);
        engine.RenderSegment(nullptr, &pens[0].cursor, 1, 0, 0);
        for (size_t i = 1; i < pens.size(); ++i)
            engine.RenderSegment(&pens[i - 1].cursor, &pens[i].cursor, 0, 0, 0);
        IntRect end;
        engine.EndStroke(&end);
    }

    BrushVariant saved_variant_;
    DabPaintRecord saved_paint_;
    int32_t saved_random_ = 0;
    uint8_t saved_seeded_ = 0;
    BrushEngineContext* context_ = nullptr;
    TempFolder dir_;
    int16_t file_ = 0;
};

// The readable name of a case of a table.
template <typename Case> std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// ---- The table

TEST_F(BristleBrushTest, EveryIndexLoadsTheProgramTableButTheKnives)
{
    for (int16_t index : {0, 1, 6, 7, 9, 10, 11, 12, 14, 15, 16, 17}) {
        SCOPED_TRACE(index);
        const Engine engine = make(index);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->engine_index, index);
        if (bristle_engine_is_knife(index)) {
            EXPECT_TRUE(engine->table_points().empty());
            continue;
        }
        // The bristles are as thick, on the mean, as the step of the 16 x 16
        // grid they sit on.
        ASSERT_EQ(engine->table_points().size(), 256u);
        EXPECT_NEAR(engine->mean_bristle_size(), 1.0f / 16, 1e-6f);
        for (const BristleTablePoint& p : engine->table_points()) {
            ASSERT_GE(p.x, 0.0f);
            ASSERT_LT(p.x, 1.0f);
        }
    }
}

struct TableCase {
    const char* name;
    Bytes bytes;
    bool loads;
};

class BristleTableLoad : public BristleBrushTest, public testing::WithParamInterface<TableCase> {};

TEST_P(BristleTableLoad, DiscEnginesNeedAUsableTableKnivesNone)
{
    use_table(GetParam().bytes);
    const Engine camel = make(0);
    EXPECT_EQ(camel != nullptr, GetParam().loads);
    if (camel != nullptr) {
        ASSERT_EQ(camel->table_points().size(), 1u);
        EXPECT_EQ(camel->table_points()[0].x, 0.5f);
        EXPECT_EQ(camel->mean_bristle_size(), 0.5f);
    }
    EXPECT_NE(make(6), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tables, BristleTableLoad,
                         testing::Values(TableCase{"OnePoint", kCentredPoint, true},
                                         TableCase{"ShorterThanItsCount",
                                                   bristle_table_bytes(2, {{0x80000000u, 0x80000000u, 0}}),
                                                   false},
                                         TableCase{"NoPoint", bristle_table_bytes(0, {}), false},
                                         TableCase{"CountOnly", Bytes{0}, false}),
                         case_name<TableCase>);

// ---- Preparing the bristles

// The load of a bristle of strength s drawn with the brush random value N.
float load_of(float strength, float n)
{
    return std::max(0.0f, strength - n * 0x1p-31f * 0.5f);
}

TEST_F(BristleBrushTest, DiscKindsTileTheTableInsideTheRadius)
{
    // One centred point per cell, 2 pixels per table unit, radius 4: the disc
    // of radius 2 units holds the cells with gx^2 + gy^2 < 4, the 3 x 3 block
    // around the centre, every one at full strength.
    use_table(kCentredPoint);
    const Engine camel = prepared(0);
    ASSERT_NE(camel, nullptr);
    ASSERT_EQ(camel->bristle_count(), 9);
    const auto bristles = camel->bristles();
    ASSERT_EQ(bristles.size(), 9u);
    int i = 0;
    for (int gy = -1; gy <= 1; ++gy)
        for (int gx = -1; gx <= 1; ++gx, ++i) {
            EXPECT_EQ(bristles[size_t(i)].offset_x, float(2 * gx)) << i;
            EXPECT_EQ(bristles[size_t(i)].offset_y, float(2 * gy)) << i;
        }
    EXPECT_EQ(bristles[0].load, load_of(1, kFirstDraw));
    EXPECT_EQ(bristles[1].load, load_of(1, kSecondDraw));
    EXPECT_EQ(bristles[0].base_color, 0x00336699u);
    EXPECT_EQ(bristles[0].current_color, 0x00336699u);

    // Bristle spray puts the same points on the unit disc: offset / L.
    current_variant.dab_type = kDabBristleSpray;
    const Engine spray = prepared(7);
    ASSERT_EQ(spray->bristle_count(), 9);
    EXPECT_EQ(spray->bristles()[0].offset_x, -0.5f);
    EXPECT_EQ(spray->bristles()[8].offset_y, 0.5f);
    EXPECT_EQ(spray->bristles()[4].offset_x, 0.0f);
}

TEST_F(BristleBrushTest, StrengthFallsTowardTheRim)
{
    // Radius 2.4: L = 1.2 units. The centre has full strength; its four
    // neighbours at distance 1 have (1 - 1 / 1.2) x 5 = 0.833; the diagonals
    // lie outside. Rows first: (0, -1), (-1, 0), (0, 0), (1, 0), (0, 1).
    use_table(kCentredPoint);
    current_variant.radius = 2.4f;
    const Engine camel = prepared(0);
    ASSERT_EQ(camel->bristle_count(), 5);
    const auto bristles = camel->bristles();
    EXPECT_EQ(bristles[0].offset_y, -2.0f);
    EXPECT_EQ(bristles[2].offset_x, 0.0f);
    const float rim = (1 - 1 / 1.2f) * 5;
    EXPECT_NEAR(bristles[0].load, rim - kFirstDraw * 0x1p-32f, 1e-5f);
    EXPECT_EQ(bristles[2].load, load_of(1, kThirdDraw));
}

TEST_F(BristleBrushTest, TableThatMissesTheDiscGivesOneCentreBristle)
{
    // The corner point lies at least 0.7 units from the centre; a disc of 0.2
    // units holds none of it.
    use_table(kCornerPoint);
    current_variant.radius = 0.4f;
    const Engine camel = prepared(0);
    ASSERT_EQ(camel->bristle_count(), 1);
    EXPECT_EQ(camel->bristles()[0].offset_x, 0.0f);
    EXPECT_EQ(camel->bristles()[0].offset_y, 0.0f);
    EXPECT_EQ(camel->bristles()[0].load, load_of(1, kFirstDraw));
}

struct KnifeCase {
    const char* name;
    float radius, feature_size;
    int16_t count;
};

class KnifeCount : public BristleBrushTest, public testing::WithParamInterface<KnifeCase> {};

TEST_P(KnifeCount, IsTwiceTheRadiusOverTheFeatureSize)
{
    current_variant = plain_variant(kDabPaletteKnife, GetParam().radius);
    current_variant.feature_size = GetParam().feature_size;
    const Engine knife = prepared(6);
    EXPECT_EQ(knife->bristle_count(), GetParam().count);
    EXPECT_EQ(knife->bristles().size(), size_t(GetParam().count));
    EXPECT_EQ(knife->bristles()[0].load, load_of(1, kFirstDraw));
}

INSTANTIATE_TEST_SUITE_P(Knives, KnifeCount,
                         testing::Values(KnifeCase{"Radius4Feature1", 4, 1, 8},
                                         KnifeCase{"Radius7Feature2", 7, 2, 7},
                                         KnifeCase{"BelowOneBristle", 0.3f, 1, 1},
                                         KnifeCase{"FeatureSizeZeroActsAsATenth", 2, 0, 40},
                                         KnifeCase{"NotANumber", std::nanf(""), 1, 1},
                                         KnifeCase{"BeyondTheCount", 1e30f, 1, 32767}),
                         case_name<KnifeCase>);

struct DensityCase {
    const char* name;
    float radius, feature_size;
    int32_t low, high; // about pi (radius / feature size)^2
};

class BristleDensity : public BristleBrushTest, public testing::WithParamInterface<DensityCase> {};

TEST_P(BristleDensity, FeatureSizeIsTheBristleSpacingInPixels)
{
    // The program table: one bristle per feature size squared over the disc.
    current_variant.radius = GetParam().radius;
    current_variant.feature_size = GetParam().feature_size;
    const Engine camel = prepared(0);
    EXPECT_GE(camel->bristle_count(), GetParam().low);
    EXPECT_LE(camel->bristle_count(), GetParam().high);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BristleDensity,
                         testing::Values(DensityCase{"Radius8", 8, 1, 181, 221},
                                         DensityCase{"Radius32", 32, 1, 3056, 3378},
                                         DensityCase{"Radius32Feature2", 32, 2, 764, 844},
                                         DensityCase{"Radius128AtTheLimit", 128, 1, 9000, 10000}),
                         case_name<DensityCase>);

TEST_F(BristleBrushTest, FeatureSizeZeroActsAsATenth)
{
    current_variant.radius = 0.5f;
    current_variant.feature_size = 0.1f;
    const Engine tenth = prepared(0);
    current_variant.feature_size = 0;
    const Engine zero = prepared(0);
    ASSERT_EQ(tenth->bristle_count(), zero->bristle_count());
    EXPECT_GT(zero->bristle_count(), 1);
    for (size_t i = 0; i < zero->bristles().size(); ++i) {
        EXPECT_EQ(zero->bristles()[i].offset_x, tenth->bristles()[i].offset_x);
        EXPECT_EQ(zero->bristles()[i].load, tenth->bristles()[i].load);
    }
}

struct CapCase {
    const char* name;
    float table_points; // n x L^2 x pi before the limit, or a radius when negative
    int32_t low, high;  // the bristle count's bounds
};

class BristleCap : public BristleBrushTest, public testing::WithParamInterface<CapCase> {};

TEST_P(BristleCap, LargeBrushesKeepAboutTenThousandBristles)
{
    // The program table: 256 points per unit cell, 1 / mean size pixels per unit.
    Engine camel = make(0);
    ASSERT_NE(camel, nullptr);
    const float c = 1 / camel->mean_bristle_size();
    const float wanted = GetParam().table_points;
    current_variant.radius = wanted >= 0 ? std::sqrt(wanted / (256 * kPi)) * c : -wanted;
    if (std::isnan(wanted))
        current_variant.radius = wanted;
    brush_random_set_seed(1);
    camel->Prepare();
    EXPECT_GE(camel->bristle_count(), GetParam().low);
    EXPECT_LE(camel->bristle_count(), GetParam().high);
    EXPECT_EQ(camel->bristles().size(), size_t(camel->bristle_count()));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, BristleCap,
    testing::Values(CapCase{"BelowTheLimit", 5000, 4500, 5500},
                    // 70000 points would wrap to 4464 as a 16-bit count and slip under the limit.
                    CapCase{"PastTheSixteenBitCount", 70000, 9000, 11000},
                    CapCase{"JustPastTheLimit", 12000, 9000, 11000},
                    CapCase{"HugeRadius", -1e30f, 9000, 11000},
                    CapCase{"InfiniteRadius", -INFINITY, 9000, 11000},
                    CapCase{"RadiusNotANumber", NAN, 9000, 11000}),
    case_name<CapCase>);

TEST_F(BristleBrushTest, PreparingAgainRepeatsLoadsAndColoursButNotTheFactors)
{
    current_variant.bristle_random_volume = 1;
    current_variant.bristle_random_size = 1;
    const Engine camel = prepared(0);
    const std::vector<BristleState> first(camel->bristles().begin(), camel->bristles().end());
    const int32_t brush_seed = brush_random_seed();
    const int32_t library_state = g_randomState;
    camel->Prepare();
    // Both generators are where preparing found them.
    EXPECT_EQ(brush_random_seed(), brush_seed);
    EXPECT_EQ(g_randomState, library_state);
    ASSERT_EQ(camel->bristles().size(), first.size());
    bool factors_differ = false;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(camel->bristles()[i].load, first[i].load);
        EXPECT_EQ(camel->bristles()[i].base_color, first[i].base_color);
        factors_differ |= camel->bristles()[i].volume_factor != first[i].volume_factor ||
                          camel->bristles()[i].size_factor != first[i].size_factor;
    }
    EXPECT_TRUE(factors_differ);
}

// ---- Where the bristles land

struct LandingCase {
    const char* name;
    int16_t index;
    float bearing_turns, tilt_quarters, spread;
    uint8_t flip;
};

class BristleLanding : public BristleBrushTest, public testing::WithParamInterface<LandingCase> {};

// The bristle's place by the formulas of its kind, for a pen at (px, py).
void expected_place(const LandingCase& c, const BrushVariant& v, const BristleState& b, int i, float px,
                    float py, float* x, float* y)
{
    const float bearing = c.bearing_turns * 2 * kPi;
    if (bristle_engine_is_knife(c.index)) {
        *x = px - float(i) * v.feature_size * std::cos(bearing);
        *y = py + float(i) * v.feature_size * std::sin(bearing);
    } else if (bristle_engine_is_spray(c.index)) {
        // Straight down the spray lands at the radius times the unit offset,
        // whatever the spread.
        *x = px + v.radius * b.offset_x;
        *y = py + v.radius * b.offset_y;
    } else if (bristle_engine_is_flat(c.index)) {
        const float bx = b.offset_x * v.min_radius_fraction, by = b.offset_y;
        *x = px + bx * std::cos(bearing) - by * std::sin(bearing);
        *y = py - bx * std::sin(bearing) - by * std::cos(bearing);
    } else {
        *x = px + b.offset_x;
        *y = py + b.offset_y;
    }
}

TEST_P(BristleLanding, BristlesSitWhereTheirKindPutsThem)
{
    const LandingCase& c = GetParam();
    current_variant.spread = c.spread;
    current_variant.min_radius_fraction = bristle_engine_is_flat(c.index) ? 0.5f : 1.0f;
    const Engine engine = prepared(c.index);
    engine->BeginStroke(document_, document_, nullptr);
    const Pen pen(300.5f, 200.25f, c.bearing_turns, c.tilt_quarters);
    engine->RenderSegment(nullptr, &pen.cursor, 1, 0, c.flip);
    ASSERT_GT(engine->bristle_count(), 1);
    for (int i = 0; i < engine->bristle_count(); ++i) {
        const BristleState& b = engine->bristles()[size_t(i)];
        float x = 0, y = 0;
        expected_place(c, current_variant, b, i, 300.5f, 200.25f, &x, &y);
        EXPECT_NEAR(b.x, x, 1e-3f) << i;
        EXPECT_NEAR(b.y, y, 1e-3f) << i;
        // The first point only places the bristles: both ends are the new place.
        EXPECT_EQ(b.previous_x, b.x);
        EXPECT_EQ(b.current_color, b.base_color);
        EXPECT_EQ(b.well_color, b.current_color);
    }
    IntRect end;
    engine->EndStroke(&end);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BristleLanding,
                         testing::Values(LandingCase{"CamelHair", 0, 0.125f, 0, 0.5f, 0},
                                         LandingCase{"FlatTurnsWithTheBearing", 1, 0.125f, 0, 0.5f, 0},
                                         LandingCase{"FlatAtAQuarterTurn", 15, 0.25f, 0, 0.5f, 0},
                                         LandingCase{"KnifeRowBehindThePen", 6, 0.125f, 0, 0.5f, 0},
                                         LandingCase{"SprayStraightDown", 7, 0.3f, 0, 0.5f, 0},
                                         LandingCase{"SprayOfNoSpreadStraightDown", 7, 0.3f, 0, 0, 0},
                                         LandingCase{"SprayStraightDownFlipped", 17, 0.3f, 0, 0.5f, 1}),
                         case_name<LandingCase>);

TEST_F(BristleBrushTest, FlipMirrorsATiltedSprayAboutThePen)
{
    current_variant.dab_type = kDabBristleSpray;
    const Engine spray = prepared(7);
    spray->BeginStroke(document_, document_, nullptr);
    const Pen pen(300, 200, 0.1f, 0.5f);
    spray->RenderSegment(nullptr, &pen.cursor, 1, 0, 0);
    const std::vector<BristleState> plain(spray->bristles().begin(), spray->bristles().end());
    spray->RenderSegment(nullptr, &pen.cursor, 1, 0, 1);
    bool away_from_pen = false;
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_NEAR(spray->bristles()[i].x - 300, -(plain[i].x - 300), 1e-3f) << i;
        EXPECT_NEAR(spray->bristles()[i].y - 200, -(plain[i].y - 200), 1e-3f) << i;
        away_from_pen |= std::fabs(plain[i].x - 300) > 1;
    }
    EXPECT_TRUE(away_from_pen);
    IntRect end;
    spray->EndStroke(&end);
}

struct DampingCase {
    const char* name;
    int16_t draw_style;
    float damping, pulled_back; // how far toward its previous place a bristle stays
};

class BristleDamping : public BristleBrushTest, public testing::WithParamInterface<DampingCase> {};

TEST_P(BristleDamping, HoldsBristlesBackOnlyInDrawStyleOne)
{
    use_table(kCentredPoint);
    current_variant.damping = GetParam().damping;
    const Engine camel = prepared(0);
    const bool was_style_one = brush_draw_style_is_1();
    set_brush_draw_style(GetParam().draw_style);
    camel->BeginStroke(document_, document_, nullptr);
    const Pen a(100, 100), b(150, 100);
    camel->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    camel->RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    set_brush_draw_style(was_style_one ? 1 : 0);
    for (const BristleState& bristle : camel->bristles())
        EXPECT_FLOAT_EQ(bristle.x, 150 + bristle.offset_x - 50 * GetParam().pulled_back) << bristle.offset_x;
    IntRect end;
    camel->EndStroke(&end);
}

INSTANTIATE_TEST_SUITE_P(Styles, BristleDamping,
                         testing::Values(DampingCase{"HalfInStyleOne", 1, 0.5f, 0.5f},
                                         DampingCase{"OneActsAsNinetyNineHundredths", 1, 1, 0.99f},
                                         DampingCase{"NoneInOtherStyles", 0, 0.5f, 0}),
                         case_name<DampingCase>);

// ---- Degenerate and extreme variants

struct ExtremeCase {
    const char* name;
    int16_t index;
    void (*set)(BrushVariant& v);
    float tilt_quarters;
};

class BristleExtremes : public BristleBrushTest, public testing::WithParamInterface<ExtremeCase> {};

TEST_P(BristleExtremes, StrokeFinishesWithBoundedBristlesAndPlaces)
{
    const ExtremeCase& c = GetParam();
    current_variant.dab_type = kDabCamelHair;
    current_variant.jitter = 0.5f;
    c.set(current_variant);
    const Engine engine = prepared(c.index);
    ASSERT_NE(engine, nullptr);
    EXPECT_GE(engine->bristle_count(), 1);
    EXPECT_LE(engine->bristle_count(), bristle_engine_is_knife(c.index) ? 32767 : 11000);
    engine->BeginStroke(document_, document_, nullptr);
    const std::vector<Pen> pens{Pen(100, 100, 0.1f, c.tilt_quarters), Pen(140, 110, 0.1f, c.tilt_quarters),
                                Pen(180, 130, 0.2f, c.tilt_quarters)};
    engine->RenderSegment(nullptr, &pens[0].cursor, 1, 0, 0);
    for (size_t i = 1; i < pens.size(); ++i)
        engine->RenderSegment(&pens[i - 1].cursor, &pens[i].cursor, 0, 0, 0);
    for (const BristleState& b : engine->bristles()) {
        ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y));
        ASSERT_TRUE(std::isfinite(b.previous_x) && std::isfinite(b.previous_y));
    }
    IntRect end;
    engine->EndStroke(&end);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, BristleExtremes,
    testing::Values(ExtremeCase{"SprayOfNoSpreadTilted", 7, [](BrushVariant& v) { v.spread = 0; }, 0.5f},
                    ExtremeCase{"SprayOfNoSpreadStraightDown", 7, [](BrushVariant& v) { v.spread = 0; }, 0},
                    ExtremeCase{"SprayNearlyFlat", 7, [](BrushVariant& v) { v.spread = 1.5707963f; }, 1},
                    ExtremeCase{"SprayPastAQuarterTurn", 7, [](BrushVariant& v) { v.spread = 3; }, 0.7f},
                    ExtremeCase{"SpraySpreadNotANumber", 7, [](BrushVariant& v) { v.spread = NAN; }, 0.5f},
                    ExtremeCase{"HugeRadius", 0, [](BrushVariant& v) { v.radius = 1e30f; }, 0},
                    ExtremeCase{"RadiusNotANumber", 1, [](BrushVariant& v) { v.radius = NAN; }, 0},
                    ExtremeCase{"NegativeRadius", 0, [](BrushVariant& v) { v.radius = -50; }, 0},
                    ExtremeCase{"TinyFeatureSize", 0, [](BrushVariant& v) { v.feature_size = 1e-30f; }, 0},
                    ExtremeCase{"HugeJitter", 0, [](BrushVariant& v) { v.jitter = 1e30f; }, 0},
                    ExtremeCase{"KnifeOfHugeRadius", 6, [](BrushVariant& v) { v.radius = 1e30f; }, 0},
                    ExtremeCase{"SprayHugeRadius", 7, [](BrushVariant& v) { v.radius = 1e30f; }, 0.3f}),
    case_name<ExtremeCase>);

TEST_F(BristleBrushTest, TiltedSprayOfNoSpreadLandsNowhere)
{
    // A cone of no width from a tilted nozzle meets the paper only at
    // infinity: every bristle is kept far off the layer and nothing is laid.
    current_variant.spread = 0;
    const Engine spray = prepared(7);
    spray->BeginStroke(document_, document_, nullptr);
    const Pen a(300, 200, 0.1f, 0.5f), b(320, 200, 0.1f, 0.5f);
    spray->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    spray->RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    for (const BristleState& bristle : spray->bristles())
        EXPECT_GT(std::fabs(bristle.x) + std::fabs(bristle.y), 1e6f);
    IntRect end;
    spray->EndStroke(&end);
}

// ---- The stroke's life

TEST_F(BristleBrushTest, RendererLivesFromBeginToEndStroke)
{
    const Engine camel = prepared(0);
    EXPECT_EQ(camel->segment_renderer(), nullptr);
    camel->BeginStroke(document_, document_, nullptr);
    const SegmentRenderer* renderer = camel->segment_renderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->target_layer, document_);
    EXPECT_EQ(renderer->stroke_clip_right, kWidth);
    EXPECT_EQ(renderer->stroke_clip_bottom, kHeight);
    EXPECT_EQ(camel->target_layer, document_);
    const Pen a(100, 100), b(150, 100);
    camel->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    camel->RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    IntRect end{1, 2, 3, 4};
    camel->EndStroke(&end);
    EXPECT_EQ(camel->segment_renderer(), nullptr);
    IntRect empty;
    empty.SetEmpty();
    EXPECT_EQ(std::memcmp(&end, &empty, sizeof end), 0);
    // EndStroke prepared fresh bristles for the next stroke.
    for (const BristleState& bristle : camel->bristles())
        EXPECT_EQ(bristle.has_previous_segment, 0);
}

TEST_F(BristleBrushTest, LiquidInkBristlesStartTheirInkRecordsAndLayNothingWithoutAnInkLayer)
{
    current_variant.dab_type = kDabLiquidInkCamelHair;
    current_variant.bristle_random_size = 0; // size factor 1
    const Engine ink = prepared(9);
    ink->BeginStroke(document_, document_, nullptr);
    EXPECT_EQ(ink->liquid_ink_layer, nullptr);
    const Pen a(100, 100, 0.25f, 0.5f), b(150, 100, 0.25f, 0.5f);
    ink->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    ASSERT_EQ(ink->ink_records().size(), ink->bristles().size());
    for (size_t i = 0; i < ink->bristles().size(); ++i) {
        const BristleInkRecord& r = ink->ink_records()[i];
        EXPECT_EQ(r.x, ink->bristles()[i].x);
        EXPECT_EQ(r.y, ink->bristles()[i].y);
        EXPECT_EQ(r.pressure, 1.0f);
        EXPECT_EQ(r.bearing, 0.25f);
        EXPECT_EQ(r.tilt, 0.5f);
        EXPECT_EQ(r.wheel, 1.0f);
        // q x radius x size factor x advance = 1 x 4 x 1 x 0.25.
        EXPECT_EQ(r.distance, 1.0f);
    }
    const std::vector<uint32_t> before = canvas();
    ink->RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    EXPECT_EQ(canvas(), before);
    IntRect end;
    ink->EndStroke(&end);
}

TEST_F(BristleBrushTest, NoMemoryForTheBristlesShowsTheOutOfMemoryAlertAndPaintsNothing)
{
    const Engine camel = make(0);
    current_variant.radius = 8; // about 200 bristles
    // Short of the bristles' bytes even after the tile cache gives back all it can.
    OktSetMemoryBudget(OktLiveBytes() - tile_cache_spare_bytes() + 1000);
    brush_random_set_seed(1);
    camel->Prepare();
    OktSetMemoryBudget(0);
    // The count stays as computed; the arrays are missing.
    EXPECT_GT(camel->bristle_count(), 100);
    EXPECT_TRUE(camel->bristles().empty());
    EXPECT_TRUE(camel->ink_records().empty());
    clear_alert_log();
    camel->BeginStroke(document_, document_, nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 11);
    EXPECT_EQ(alert_log()[0].list, 1);
    uint8_t message[256] = {};
    OktGetIndString(message, 1, 11);
    EXPECT_GT(message[0], 0) << "the out-of-memory message is in the program's string list 1";
    const std::vector<uint32_t> before = canvas();
    const Pen a(100, 100), b(150, 100);
    camel->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    camel->RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    EXPECT_EQ(canvas(), before);
    // The end of the stroke prepares again, with memory this time.
    IntRect end;
    camel->EndStroke(&end);
    EXPECT_EQ(camel->bristles().size(), size_t(camel->bristle_count()));
}

// ---- Painting

TEST_F(BristleBrushTest, StraightStrokePaintsOneLinePerBristleRow)
{
    // Nine bristles on a 2-pixel grid around the pen: a stroke along y = 100
    // lays lines on rows 98, 100 and 102 from the first place of the
    // bristles (x = 98) to the last (x = 202) and nowhere else.
    use_table(kCentredPoint);
    fill(OktRect{0, 0, kHeight, kWidth}, 0x00FFFFFF);
    context_->engine_color = 0;
    const Engine camel = prepared(0);
    std::vector<Pen> pens;
    for (int x = 100; x <= 200; x += 10)
        pens.emplace_back(float(x), 100.0f);
    stroke(*camel, document_, pens);
    const std::vector<uint32_t> after = canvas();
    for (int16_t y = 90; y < 110; ++y)
        for (int16_t x = 90; x < 212; ++x) {
            const uint32_t pixel = after[size_t(y) * kWidth + size_t(x)];
            const bool line = (y == 98 || y == 100 || y == 102) && x >= 99 && x < 201;
            const bool outside = (y != 98 && y != 100 && y != 102) || x < 97 || x >= 204;
            if (line) {
                EXPECT_LT(pixel & 0xFF, 0x80u) << x << ", " << y;
            }
            if (outside) {
                EXPECT_EQ(pixel, 0x00FFFFFFu) << x << ", " << y;
            }
        }
    // Nothing beyond the band.
    for (int16_t y : {0, 96, 97, 103, 104, 599})
        for (int16_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(after[size_t(y) * kWidth + size_t(x)], 0x00FFFFFFu) << x << ", " << y;
}

struct BleedCase {
    const char* name;
    float end_x; // the pen moves from x = 100 to here
};

class BristleBleed : public BristleBrushTest, public testing::WithParamInterface<BleedCase> {};

TEST_P(BristleBleed, FullBleedFillsTheWellWithThePaintUnderTheMove)
{
    // One knife bristle painting blue over red: before it paints, it takes
    // up the red under its move (or under its end when it did not move).
    current_variant = plain_variant(kDabPaletteKnife, 0.3f);
    current_variant.bleed = 1;
    ASSERT_TRUE(dither_tables_init()); // a full weight then mixes to the far colour exactly
    fill(OktRect{0, 0, kHeight, kWidth}, 0x00C80000);
    context_->engine_color = 0x000000FF;
    const Engine knife = prepared(6);
    ASSERT_EQ(knife->bristle_count(), 1);
    knife->BeginStroke(document_, document_, nullptr);
    const Pen a(100, 100), b(GetParam().end_x, 100);
    knife->RenderSegment(nullptr, &a.cursor, 1, 0, 0);
    knife->RenderSegment(&a.cursor, &b.cursor, 0, 0, 0);
    EXPECT_EQ(knife->bristles()[0].current_color, 0x000000FFu);
    EXPECT_EQ(knife->bristles()[0].well_color & 0x00FFFFFFu, 0x00C80000u);
    IntRect end;
    knife->EndStroke(&end);
}

INSTANTIATE_TEST_SUITE_P(Moves, BristleBleed,
                         testing::Values(BleedCase{"AlongTheStroke", 120},
                                         BleedCase{"PenStandingStill", 100}),
                         case_name<BleedCase>);

TEST_F(BristleBrushTest, ColorIsTheLoadWeightedMeanOfWhatTheBristlesPickedUp)
{
    // A knife of two bristles 10 pixels apart takes up the canvas under each
    // (resaturation 0): blue under the pen, red under the second bristle.
    current_variant = plain_variant(kDabPaletteKnife, 10);
    current_variant.feature_size = 10;
    current_variant.resat = 0;
    fill(OktRect{0, 0, kHeight, 105}, 0x00C80000);
    fill(OktRect{0, 105, kHeight, kWidth}, 0x000000FF);
    const Engine knife = prepared(6);
    ASSERT_EQ(knife->bristle_count(), 2);
    knife->BeginStroke(document_, document_, nullptr);
    const Pen pen(110, 100);
    knife->RenderSegment(nullptr, &pen.cursor, 1, 0, 0);
    EXPECT_EQ(knife->bristles()[0].current_color, 0x000000FFu);
    EXPECT_EQ(knife->bristles()[1].current_color, 0x00C80000u);
    const float l0 = load_of(1, kFirstDraw), l1 = load_of(1, kSecondDraw);
    const auto mean = [&](float blue_part, float red_part) {
        return uint32_t(std::floor((blue_part * l0 + red_part * l1) / (l0 + l1) + 0.5f));
    };
    uint32_t color = 0xDEADBEEF;
    EXPECT_EQ(knife->GetColor(&color), &color);
    EXPECT_EQ(color, (mean(0, 200) << 16) | mean(255, 0));
    IntRect end;
    knife->EndStroke(&end);
}

// ---- Replay

TEST_F(BristleBrushTest, StrokeReplayedFromItsSeedPaintsTheSamePixels)
{
    current_variant.jitter = 2;
    current_variant.opacity = 0.7f;
    context_->engine_color = 0x00102030;
    const Engine camel = make(0);
    const std::vector<Pen> pens{Pen(100, 100), Pen(130, 120), Pen(170, 150), Pen(220, 150)};
    const auto paint = [&] {
        fill(OktRect{0, 0, kHeight, kWidth}, 0x00FFFFFF);
        camel->Prepare();
        stroke(*camel, document_, pens);
        return canvas();
    };
    brush_random_set_seed(4242);
    const std::vector<uint32_t> first = paint();
    const std::vector<uint32_t> other = paint();
    brush_random_set_seed(4242);
    const std::vector<uint32_t> replay = paint();
    EXPECT_TRUE(replay == first);
    EXPECT_FALSE(other == first);
    EXPECT_FALSE(first == std::vector<uint32_t>(first.size(), 0x00FFFFFF));
}

// Whole strokes over tile borders, straight along a row (every line one
// colour) and wandering with jitter, partial opacity and a well that mixes
// back toward the bristle's paint (lines whose colour ramps), at a small and
// a large radius: the shallow lines' eight-column kernel leaves exactly the
// canvas the scalar walk leaves.
struct KernelStrokeCase {
    const char* name;
    float radius;
    float jitter, opacity, resat;
    std::vector<std::array<float, 2>> path;
};

class BristleKernelStroke : public BristleBrushTest, public testing::WithParamInterface<KernelStrokeCase> {
  protected:
    void SetUp() override
    {
        BristleBrushTest::SetUp();
        // These strokes keep no undo, and no failed save that an earlier
        // test's undo step left makes them skip their tiles.
        undo_close_step();
        saved_undo_snapshot_ = stroke_undo_snapshot;
        stroke_undo_snapshot = 0;
    }
    void TearDown() override
    {
        set_kernels_allow_avx2(true);
        stroke_undo_snapshot = saved_undo_snapshot_;
        BristleBrushTest::TearDown();
    }
    uint8_t saved_undo_snapshot_ = 0;
};

TEST_P(BristleKernelStroke, PaintsWhatTheScalarWalkPaints)
{
    if (!cpu_has_avx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    const KernelStrokeCase& c = GetParam();
    current_variant = plain_variant(kDabCamelHair, c.radius);
    current_variant.jitter = c.jitter;
    current_variant.opacity = c.opacity;
    current_variant.resat = c.resat;
    context_->engine_color = 0x00A03020;
    const Engine camel = make(0);
    std::vector<Pen> pens;
    for (const auto& [x, y] : c.path)
        pens.emplace_back(x, y);
    const std::vector<uint32_t> white(size_t(kWidth) * kHeight, 0x00FFFFFF);
    std::vector<uint32_t> results[2];
    // The well's mixes take dither noise in turn: both strokes start it alike.
    int32_t* const dither = g_dither_table.cursor;
    for (int vector = 0; vector < 2; ++vector) {
        set_kernels_allow_avx2(vector != 0);
        fill(OktRect{0, 0, kHeight, kWidth}, 0x00FFFFFF);
        g_dither_table.cursor = dither;
        brush_random_set_seed(77);
        camel->Prepare();
        stroke(*camel, document_, pens);
        results[vector] = canvas();
    }
    EXPECT_NE(results[1], white);
    EXPECT_TRUE(results[0] == results[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, BristleKernelStroke,
    testing::Values(
        KernelStrokeCase{"StraightSmall",
                         6,
                         0,
                         1,
                         1,
                         {{150, 240.3f}, {180, 240.3f}, {210, 240.3f}, {260, 240.3f}, {330, 240.3f}}},
        KernelStrokeCase{"StraightLarge", 24, 0, 1, 1, {{100, 235}, {150, 235}, {230, 235}, {300, 235}}},
        KernelStrokeCase{"WanderingSmall",
                         6,
                         0.6f,
                         0.7f,
                         0.4f,
                         {{200, 200}, {225, 215}, {250, 236}, {262, 250}, {300, 262}, {340, 270}}},
        KernelStrokeCase{"WanderingLarge",
                         24,
                         0.3f,
                         0.8f,
                         0.6f,
                         {{180, 220}, {230, 228}, {300, 250}, {360, 244}, {420, 230}}}),
    case_name<KernelStrokeCase>);

} // namespace
} // namespace bristle_brush_test
