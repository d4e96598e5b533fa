// The engine table: the dab type to engine map, the choice and preparing of
// the current engine, the engine colour, the start-up table, the 16.16
// conversion and the fixed-point copies of the variant with the dab matrices.
#include "brush/engine_table.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "brush/brush_state.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "materials/gradation.h"
#include "materials/gradation_record.h"
#include "platform/okt_memory.h"

namespace {

// An engine that counts the slot calls it receives and notes the context's
// colour when it is prepared.
class CountingEngine final : public CBrush {
  public:
    CountingEngine(int16_t index, BrushEngineContext* context) : CBrush(index, context) {}
    void Prepare() override
    {
        ++prepared;
        // Copying the colour at this moment lets a test show that the context received it before
        // Prepare ran, not merely by the end of the call.
        color_when_prepared = context->engine_color;
    }
    void BeginStroke(FloaterRecord*, DocumentRecord*, StrokeSelection*) override { ++other_slots; }
    void RenderSegment(const StrokeCursor*, const StrokeCursor*, uint8_t, int32_t, uint8_t) override
    {
        ++other_slots;
    }
    void EndStroke(IntRect*) override { ++other_slots; }
    uint32_t* GetColor(uint32_t* out) override
    {
        ++other_slots;
        return out;
    }
    void ResetColors() override { ++other_slots; }

    int prepared = 0;
    int other_slots = 0;
    uint32_t color_when_prepared = 0;
};

// The started table with a counting engine in every entry; the real entries,
// the current engine, the variant and the primary colour come back afterwards.
class EngineTable : public testing::Test {
  protected:
    // The table must exist before its entries can be saved, so the start-up call comes first; it
    // can run before each case because a repeated start-up keeps the engines it made. Each
    // counting engine carries the index of the entry it replaces.
    void SetUp() override
    {
        brush_engines_init();
        context_ = brush_engine_context;
        ASSERT_NE(context_, nullptr);
        ASSERT_NE(brush_engine_table, nullptr);
        saved_current_ = context_->current_engine;
        saved_variant_ = current_variant;
        saved_fixed_ = brush_fixed_parameters;
        saved_primary_ = primary_slot;
        for (int16_t i = 0; i < kBrushEngineCount; ++i) {
            saved_entries_[size_t(i)] = brush_engine_table[i];
            fakes_[size_t(i)] = new CountingEngine(i, context_);
            brush_engine_table[i] = fakes_[size_t(i)];
        }
    }
    void TearDown() override
    {
        for (int16_t i = 0; i < kBrushEngineCount; ++i) {
            brush_engine_table[i] = saved_entries_[size_t(i)];
            delete fakes_[size_t(i)];
        }
        context_->current_engine = saved_current_;
        current_variant = saved_variant_;
        // The refresh cases leave the variant's fixed-point form behind.
        brush_fixed_parameters = saved_fixed_;
        primary_slot = saved_primary_;
    }
    // Adds up the calls to every slot, not just Prepare, so an unchanged total means that no
    // engine was touched at all.
    int prepared_total() const
    {
        int total = 0;
        for (const CountingEngine* fake : fakes_)
            total += fake->prepared + fake->other_slots;
        return total;
    }
    // The dab type has to be stored first, because select_brush_engine takes no argument and reads
    // it from the current variant.
    void select(int32_t dab_type)
    {
        current_variant.dab_type = dab_type;
        select_brush_engine();
    }

    BrushEngineContext* context_ = nullptr;
    CBrush* saved_current_ = nullptr;
    BrushVariant saved_variant_;
    BrushFixedParameters saved_fixed_;
    ColorSlot saved_primary_;
    std::array<CBrush*, kBrushEngineCount> saved_entries_{};
    std::array<CountingEngine*, kBrushEngineCount> fakes_{};
};

// The engine index of every dab type, -1 where there is no engine.
constexpr int16_t kExpectedIndex[] = {-1, -1, -1, -1, 0,  1,  6,  7,  2,  3,  8, 4,
                                      5,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18};

TEST(EngineIndex, EveryDabTypeHasItsEngine)
{
    for (int32_t type = 0; type <= kLastEngineDabType; ++type)
        EXPECT_EQ(engine_index_for_dab_type(type), kExpectedIndex[type]) << type;
    // Numbers below the first type and beyond the last one must answer -1 and not be used to index
    // the map.
    for (int32_t type : {-1, 23, 100})
        EXPECT_EQ(engine_index_for_dab_type(type), -1) << type;
}

TEST_F(EngineTable, SelectingMakesTheTypesEngineCurrentAndPreparesItWithTheColour)
{
    // Selecting copies the primary colour into the context and then prepares the engine, so the
    // colour is set before the loop.
    primary_slot.rgb = 0x00123456;
    std::set<CBrush*> bristle_engines;
    for (int32_t type = kFirstEngineDabType; type <= kLastEngineDabType; ++type) {
        CountingEngine* expected = fakes_[size_t(kExpectedIndex[type])];
        // The check is on the difference, so one selection must mean exactly one Prepare, even for
        // an engine that had been prepared earlier.
        const int before = expected->prepared;
        select(type);
        EXPECT_EQ(context_->current_engine, expected) << type;
        EXPECT_EQ(expected->prepared, before + 1) << type;
        EXPECT_EQ(expected->color_when_prepared, 0x00123456u) << type;
        // These six types map to entries 0, 1, 9, 10, 14 and 15. The set must end with six
        // members, which shows that no two of them share an engine.
        if (type == 4 || type == 5 || type == 13 || type == 14 || type == 18 || type == 19)
            bristle_engines.insert(context_->current_engine);
    }
    EXPECT_EQ(bristle_engines.size(), 6u);
    for (const CountingEngine* fake : fakes_)
        EXPECT_EQ(fake->other_slots, 0);
}

TEST_F(EngineTable, TypesWithoutAnEngineKeepTheCurrentOneAndCallNoSlot)
{
    // Flat is entry 1, and it should remain current through all the types that follow.
    select(kDabFlat);
    const int calls = prepared_total();
    for (int32_t type : {0, 1, 2, 3, 23, 40}) {
        select(type);
        // The context still names the flat engine, but stroke_engine looks at the dab type as well
        // and answers null. Code that is about to paint must therefore ask stroke_engine and not
        // read the context's pointer.
        EXPECT_EQ(context_->current_engine, fakes_[1]) << type;
        brush_engine_prepare();
        EXPECT_EQ(stroke_engine(), nullptr) << type;
    }
    EXPECT_EQ(prepared_total(), calls);
}

TEST_F(EngineTable, AnEmptyEntryPaintsNothing)
{
    // The counting engine itself stays in fakes_, so TearDown still deletes it.
    brush_engine_table[2] = nullptr; // the airbrush could not be made
    select(kDabAirbrush);
    // Unlike a type without an engine, which keeps the previous one, a type whose entry is empty
    // makes the current engine null. Preparing and setting the colour must then both do nothing to
    // the engines.
    EXPECT_EQ(context_->current_engine, nullptr);
    EXPECT_EQ(stroke_engine(), nullptr);
    brush_engine_prepare();
    set_engine_color();
    EXPECT_EQ(prepared_total(), 0);
}

TEST_F(EngineTable, TheEngineColourPreparesOnlyAnEngineDabType)
{
    select(kDabCamelHair);
    ASSERT_EQ(fakes_[0]->prepared, 1);
    primary_slot.rgb = 0x00ABCDEF;
    // The current engine is still entry 0, but the variant's type now has no engine. The colour
    // must reach the context even so, while Prepare is held back.
    current_variant.dab_type = kDabCircular;
    set_engine_color();
    EXPECT_EQ(engine_context_color(), 0x00ABCDEFu);
    EXPECT_EQ(fakes_[0]->prepared, 1);
    // Back on an engine type, the next colour is stored and the engine prepared again, which takes
    // the count from 1 to 2.
    current_variant.dab_type = kDabCamelHair;
    primary_slot.rgb = 0x00010203;
    set_engine_color();
    EXPECT_EQ(fakes_[0]->prepared, 2);
    EXPECT_EQ(fakes_[0]->color_when_prepared, 0x00010203u);
    EXPECT_EQ(stroke_engine(), fakes_[0]);
}

TEST_F(EngineTable, ANewGradationPreparesTheCurrentEngine)
{
    select(kDabRendered);
    const int before = fakes_[5]->prepared;
    GradationHead head;
    head.count = 2;
    // Room for the head and two colours of four bytes each, matching the count of 2; the cleared
    // handle leaves both colours zero.
    OktHandle record = OktNewHandleClear(int32_t(kGradationHeadSize + 8));
    ASSERT_NE(record, nullptr);
    std::memcpy(*record, &head, sizeof head);
    ASSERT_TRUE(choose_gradation(record, nullptr));
    // Choosing a gradation must prepare the current engine once without the caller asking for it.
    EXPECT_EQ(fakes_[5]->prepared, before + 1);
}

TEST_F(EngineTable, StartUpMakesEachEngineOnceForItsIndex)
{
    // Put the engines the factories made back and start up again: nothing changes.
    for (int16_t i = 0; i < kBrushEngineCount; ++i)
        brush_engine_table[i] = saved_entries_[size_t(i)];
    // The table, the context and the random generator are compared as pointers, so a second
    // start-up that rebuilt any of them would be noticed.
    CBrush** table = brush_engine_table;
    ParkMillerRandom* random = context_->random;
    ASSERT_NE(random, nullptr);
    brush_engines_init();
    EXPECT_EQ(brush_engine_table, table);
    EXPECT_EQ(brush_engine_context, context_);
    EXPECT_EQ(context_->random, random);
    std::set<CBrush*> made;
    for (int16_t i = 0; i < kBrushEngineCount; ++i) {
        CBrush* engine = brush_engine_table[i];
        // An engine that could not be made leaves a null entry, which is allowed and has nothing
        // to check.
        if (engine == nullptr)
            continue;
        EXPECT_EQ(engine->engine_index, i);
        EXPECT_EQ(engine->context, context_);
        EXPECT_EQ(engine->target_layer, nullptr);
        EXPECT_EQ(engine->liquid_ink_layer, nullptr);
        EXPECT_TRUE(made.insert(engine).second) << "engines are separate objects: " << i;
    }
    for (int16_t i = 0; i < kBrushEngineCount; ++i)
        brush_engine_table[i] = fakes_[size_t(i)];
}

TEST(BrushFixed, ConvertsTowardZero)
{
    struct Case {
        float value;
        int32_t fixed;
    };
    // The conversion multiplies by 65536, adds 0.5 and cuts toward zero. That rounds positive
    // values to nearest but pulls negative ones up: -1.0 becomes -65536 + 0.5 = -65535.5 and ends
    // as -65535. Expected values elsewhere in these tests show -0xFFFF for this reason. Values
    // beyond the range stop at the limits of int32_t, and NaN gives 0.
    const Case cases[] = {
        {1.0f, 0x10000},
        {-1.0f, -0xFFFF},     // -65535.5 truncates toward zero
        {-1.75f / 65536, -1}, // -1.25 truncates to -1; rounding to nearest would give -2
        {1.75f / 65536, 2},   // 2.25 truncates to 2
        {0.5f / 65536, 1},    // halves go up for positive values
        {-0.5f / 65536, 0},
        {3.14159274f, 205887},                           // 205887.4 + 0.5 truncates
        {40000.0f, std::numeric_limits<int32_t>::max()}, // beyond 16.16: saturates
        {-std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brush_fixed(c.value), c.fixed) << c.value;
}

// Builds on EngineTable because refresh_brush_parameters ends by selecting an engine, which should
// be a counting one here.
class FixedParameters : public EngineTable {};

TEST_F(FixedParameters, TheDabMatricesFollowAngleAndThinness)
{
    struct Case {
        float angle, thinness;
        std::array<int32_t, 4> inverse, forward;
    };
    // With c and s for the cosine and sine and t for the thinness, the rows fit forward = {c, s t,
    // -s, c t} and inverse = {c, -s, s / t, c / t}, whose product is the identity. For the quarter
    // turn with t = 2 that gives 2 and -1 forward, and -1 and 0.5 in the inverse.
    const Case cases[] = {
        {0.0f, 0.5f, {0x10000, 0, 0, 0x20000}, {0x10000, 0, 0, 0x8000}},
        // A quarter turn: cos is -4.4e-8 in single precision, which converts to 0.
        {1.5707964f, 2.0f, {0, -0xFFFF, 0x8000, 0}, {0, 0x20000, -0xFFFF, 0}},
        // A half turn: -1 converts toward zero, to -0xFFFF.
        {3.1415927f, 1.0f, {-0xFFFF, 0, 0, -0xFFFF}, {-0xFFFF, 0, 0, -0xFFFF}},
    };
    for (const Case& c : cases) {
        current_variant.base_angle = c.angle;
        current_variant.thinness = c.thinness;
        refresh_dab_transform();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dab_transform.inverse[i], c.inverse[size_t(i)]) << c.angle << " m" << i;
            EXPECT_EQ(dab_transform.forward[i], c.forward[size_t(i)]) << c.angle << " m" << i;
        }
    }
}

TEST_F(FixedParameters, TheSizeRangeRunsFromOnePixelWithoutAMinimumFraction)
{
    // The range is held as the centre and half width of the logarithms of its ends. With radius e
    // squared the upper end is 2, and a zero fraction, which has no logarithm, puts the lower end
    // at ln 1 = 0.
    current_variant.radius = std::exp(2.0f);
    current_variant.min_radius_fraction = 0;
    refresh_brush_parameters();
    // A reference and not a copy, so the checks after the second refresh see the new values.
    const BrushFixedParameters& p = brush_fixed_parameters;
    EXPECT_EQ(p.size_log_center, 0x10000); // (ln r) / 2 = 1
    EXPECT_EQ(p.size_log_half_width, 0x10000);
    EXPECT_EQ(p.size_log_center - p.size_log_half_width, 0); // ln 1: one pixel
    EXPECT_EQ(p.radius_ln, 0x20000);

    // A quarter of 8 is 2, so the sizes run from 2 to 8 pixels: the centre is ln 4 = 1.3863, or
    // 90852 in 16.16, and the half width is ln 2 = 0.6931, or 45426.
    current_variant.radius = 8.0f;
    current_variant.min_radius_fraction = 0.25f;
    refresh_brush_parameters();
    EXPECT_EQ(p.size_log_center, 90852);     // (ln 2 + ln 8) / 2 = ln 4
    EXPECT_EQ(p.size_log_half_width, 45426); // -ln(0.25) / 2 = ln 2
    EXPECT_EQ(p.min_radius_fraction, 0x4000);
}

TEST_F(FixedParameters, RefreshShiftsTheCountsAndEndsBySelectingTheEngine)
{
    BrushVariant& v = current_variant;
    v.radius = 10.0f;
    v.dab_type = kDabAirbrush;
    // Counts are whole numbers in the variant and are shifted into the upper 16 bits: 3 becomes
    // 0x30000 and -5 becomes -0x50000. The cubic intermediates are also kept as a plain count.
    v.njitter = 3;
    v.ncubicintermediates = -5;
    v.clone_jitter_amount = 7;
    v.clone_jitter_time_threshold = 2;
    v.opacity = -1.75f / 65536;
    v.damping = 0.5f;
    v.dab_flags = 0;
    // A marker that differs from the 0x8000 a damping of 0.5 would give, so the test can tell
    // whether the refresh wrote the field.
    brush_fixed_parameters.damping = 123;
    refresh_brush_parameters();
    const BrushFixedParameters& p = brush_fixed_parameters;
    EXPECT_EQ(p.njitter, 0x30000);
    EXPECT_EQ(p.ncubicintermediates, -0x50000);
    EXPECT_EQ(p.ncubicintermediates_count, -5);
    EXPECT_EQ(p.clone_jitter_amount, 0x70000);
    EXPECT_EQ(p.clone_jitter_time_threshold, 0x20000);
    EXPECT_EQ(p.opacity, -1);
    EXPECT_EQ(p.damping, 123) << "damping is kept unless the variant saves it";
    EXPECT_EQ(context_->current_engine, fakes_[2]);
    // The refresh must select the engine once, at its end; preparing it twice would show here as
    // 2.
    EXPECT_EQ(fakes_[2]->prepared, 1);

    // With the flag set, the same refresh copies the variant's damping: 0.5 becomes 0x8000 and
    // replaces the marker.
    v.dab_flags = kDabFlagSaveRestoreDamping;
    refresh_brush_parameters();
    EXPECT_EQ(p.damping, 0x8000);
}

} // namespace
