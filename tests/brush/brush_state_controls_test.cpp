// The brush controls refresh: what each state receives and which controls a
// kind of brush enables.
#include "brush/brush_state.h"

#include "brush/brushstate_services.h"
#include "brush/engine_table.h"
#include "brush/method_categories.h"
#include "brush/variant_record.h"
#include "color/color_controls.h"
#include "palettes/palette_obj.h"
#include "platform/okt_menus.h"
#include "script/state_binding.h"
#include "shell/toolbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brush_state_controls_test {

// One call a bound object received, with the state it was bound under.
struct Call {
    int state;
    char what; // 'e' enable, 'v' value, 'f' fixed, 'o' on/off, 'r' redraw
    // Booleans are logged as 0 or 1, fixed values as their raw 16.16 bits (0.5 is 0x8000), and a
    // redraw as 0.
    int32_t value;
};

// Shared log in call order. The order matters, because some tests compare the positions of two
// entries and the lookups below take the latest one.
std::vector<Call> g_calls;

// Stands in for a real control: each override writes to the log and does not call the base class,
// so nothing is drawn and the second argument of the setters is dropped.
class RecordingObject : public palette_obj {
  public:
    // The base gets zeros and nulls because the object is known here by its state id alone.
    explicit RecordingObject(int state)
        : palette_obj(0, 0, 0, nullptr, nullptr, nullptr, nullptr), state_(state)
    {
    }
    void Redraw(bool) override { g_calls.push_back({state_, 'r', 0}); }
    void SetEnabled(bool enable, bool) override { g_calls.push_back({state_, 'e', enable}); }
    void SetOnOff(bool on, bool) override { g_calls.push_back({state_, 'o', on}); }
    void SetIndexValue(int16_t value, bool) override { g_calls.push_back({state_, 'v', value}); }
    void SetFixedValue(OktFixed value, bool) override { g_calls.push_back({state_, 'f', value}); }

  private:
    int state_;
};

// A control bound to every state, the variant and tool restored afterwards.
class BrushControls : public testing::Test {
  protected:
    // The globals are saved before anything changes them, and the log is cleared last, so whatever
    // binding or setting up may have logged is not seen by a test.
    void SetUp() override
    {
        saved_variant_ = current_variant;
        saved_tool_ = current_tool;
        saved_category_ = brush_method_category;
        // Ids run from 0 to kStateIdCount - 1, one object each, so a refresh can reach no state in
        // that range without leaving a trace in the log.
        for (int id = 0; id < kStateIdCount; ++id) {
            objects_.push_back(std::make_unique<RecordingObject>(id));
            bind_state_object(true, id, objects_.back().get());
        }
        current_variant = start_variant();
        current_tool = 0;
        brush_method_category = 1;
        g_calls.clear();
    }
    void TearDown() override
    {
        // The objects must go while the fixture is still in charge of the bindings, since each
        // binding was made with a raw pointer to an object owned by this vector.
        objects_.clear(); // unbinds
        current_variant = saved_variant_;
        current_tool = saved_tool_;
        brush_method_category = saved_category_;
        g_calls.clear();
    }

    // A round opacity brush.
    static BrushVariant start_variant()
    {
        // Fields not set here, such as dab_type and stroke_type, keep the defaults of
        // BrushVariant; tests that depend on them set them themselves.
        BrushVariant v;
        v.radius = 4.0f;
        v.min_radius_fraction = 1.0f;
        v.radius_log = 1.01f;
        v.thinness = 1.0f;
        v.pen_type = kMethodOpacity;
        v.profile = kProfileLinear;
        return v;
    }

    void refresh()
    {
        // Clearing first makes each lookup answer for the latest refresh alone. Without it, a test
        // that refreshes twice could read a value left from the first pass, and the has_value()
        // checks would fail on old entries.
        g_calls.clear();
        refresh_brush_controls();
    }

    // The last enable state the state received, or none.
    static std::optional<bool> enabled(int state)
    {
        // An empty result means that no enable call came, which differs from being disabled: an
        // empty optional does not compare equal to false, so EXPECT_EQ(enabled(n), false) demands
        // an actual disabling call.
        std::optional<bool> last;
        for (const Call& c : g_calls)
            if (c.state == state && c.what == 'e')
                last = c.value != 0;
        return last;
    }
    // The last value of one kind the state received, or none.
    static std::optional<int32_t> last(int state, char what)
    {
        // Later calls overwrite earlier ones, so the result is what the control would end up
        // showing. The kind must match: a value sent as 'f' is not found when asking for 'v'.
        std::optional<int32_t> value;
        for (const Call& c : g_calls)
            if (c.state == state && c.what == what)
                value = c.value;
        return value;
    }
    // Position of the first call of any kind for the state, or -1 if it received none.
    static std::ptrdiff_t first_index(int state)
    {
        for (std::size_t i = 0; i < g_calls.size(); ++i)
            if (g_calls[i].state == state)
                return std::ptrdiff_t(i);
        return -1;
    }

    BrushVariant saved_variant_;
    int16_t saved_tool_ = 0;
    int16_t saved_category_ = 0;
    // Owns the bound objects; the index in the vector equals the state id.
    std::vector<std::unique_ptr<RecordingObject>> objects_;
};

TEST_F(BrushControls, PushesEachValueInItsStatesForm)
{
    BrushVariant& v = current_variant;
    v.radius_animator = kExpressionPressure; // popup item 3
    // One flags word feeds several states: these two bits turn on 167 and 48, while the jitter bit
    // is left out so that 161 must show 0.
    v.behavior_flags = kBehaviorSizeInvert | kBehaviorRandomGrainLookup;
    v.opacity = 0.5f;
    v.mouse_tilt = 0.5f;
    v.njitter = 12;
    v.post_diffuse = 3;
    // Without the colour bit the draw-to popup (206) must show 1; with colour and depth together
    // it shows 2, as the depth test below checks.
    v.z_drawing_mask = kDrawToDepth | kDrawToInvert;
    v.z_drawing_type = kDepthPenGrain;
    v.liquid_ink_type = kInkOnly;
    v.clone_jitter_amount = 7;
    v.dab_type = kDabCaptured;
    v.stroke_type = kStrokeRake;
    v.radius = 20.0f;
    v.pressure_radius = 1;
    refresh();

    EXPECT_EQ(last(166, 'v'), 3);                             // "Expression Size": source - 1
    EXPECT_EQ(last(167, 'o'), 1);                             // SizeInvert
    EXPECT_EQ(last(161, 'o'), 0);                             // JitterInvert clear
    EXPECT_EQ(last(48, 'v'), 1);                              // random grain as a value
    // 16.16 fixed point: 0.5 * 65536 = 32768 = 0x8000.
    EXPECT_EQ(last(64, 'f'), 0x8000);                         // opacity 0.5
    EXPECT_EQ(last(61, 'f'), brush_fixed(0.5f * 1.5707901f)); // tilt in the slider's units
    EXPECT_EQ(last(7, 'v'), 12);                              // bristle number, a whole number
    EXPECT_EQ(last(88, 'v'), 7);
    // post_diffuse is a whole number like njitter, yet it is sent as fixed point: 3 becomes 3 *
    // 65536 = 196608.
    EXPECT_EQ(last(348, 'f'), 3 << 16); // post-diffusion as 16.16
    EXPECT_EQ(last(206, 'v'), 1);       // draw-to: depth only
    EXPECT_EQ(last(205, 'v'), kDepthPenGrain - 1);
    EXPECT_EQ(last(207, 'o'), 1); // Invert bit
    EXPECT_EQ(last(208, 'o'), 0); // Subtract bit
    EXPECT_EQ(last(50, 'v'), kInkOnly - 1);
    EXPECT_EQ(last(76, 'v'), kProfileLinear - 1);
    EXPECT_EQ(last(145, 'v'), kDabCaptured);
    EXPECT_EQ(last(310, 'v'), kStrokeRake);
    EXPECT_EQ(last(69, 'f'), brush_fixed(std::log(20.0f))); // ln of the radius
    EXPECT_EQ(last(70, 'f'), 0x10000);
    // 0xA0000 is 10.0 in 16.16, the reading shown when the variant does not taper; with tapering
    // on, the same state shows a logarithm instead.
    EXPECT_EQ(last(42, 'f'), 0xA0000); // no tapering
    EXPECT_EQ(last(287, 'o'), 1);
    EXPECT_FALSE(last(18, 'v').has_value()); // "Built Brush" shows nothing
    EXPECT_EQ(enabled(18), false);
}

// A distance of e squared, about 7.389, has the logarithm 2, so the control must read about 2 *
// 65536 = 131072. The first check repeats the float arithmetic exactly; the second pins the real
// number, with a tolerance of two fixed-point units for rounding.
TEST_F(BrushControls, DryoutShowsTheLogOfTheTaperDistance)
{
    current_variant.tapering_resat = 1;
    current_variant.resat_taper_dist = std::exp(2.0f);
    refresh();
    EXPECT_EQ(last(42, 'f'), brush_fixed(std::log(std::exp(2.0f))));
    EXPECT_NEAR(double(*last(42, 'f')), 2.0 * 65536, 2.0);
}

// Separates two behaviours under a dab that is not water colour: state 79 gets no value at all,
// while switch 24 still receives its setting and is merely disabled. After the change of dab both
// are enabled and 79 gets 5 * 65536.
TEST_F(BrushControls, WaterColourValuesArePushedOnlyForWaterColour)
{
    current_variant.wetness = 5.0f;
    current_variant.diffuse_accurate = 1;
    refresh();
    EXPECT_FALSE(last(79, 'f').has_value());
    EXPECT_EQ(enabled(79), false);
    EXPECT_EQ(last(24, 'o'), 1);
    EXPECT_EQ(enabled(24), false);

    current_variant.dab_type = kDabWaterColorCamelHair;
    refresh();
    EXPECT_EQ(last(79, 'f'), 5 << 16);
    EXPECT_EQ(enabled(79), true);
    EXPECT_EQ(enabled(24), true);
    // The wind direction read-out is redrawn after them.
    EXPECT_GT(first_index(350), first_index(79));
}

TEST_F(BrushControls, DabPreviewIsRedrawnBetweenTheExpressionRowsAndTheRest)
{
    refresh();
    // The assertion that follows must stop the test on -1, because the position is then converted
    // to an unsigned index into the log.
    const std::ptrdiff_t preview = first_index(22);
    ASSERT_GE(preview, 0);
    EXPECT_EQ(g_calls[std::size_t(preview)].what, 'r');
    for (int expression : {166, 160, 150, 168, 241, 246})
        EXPECT_LT(first_index(expression), preview) << expression;
    for (int other : {27, 7, 145, 64, 349})
        EXPECT_GT(first_index(other), preview) << other;
}

// ---- Enabling by kind of brush

struct EnableCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the list and
    // made of letters, digits or underscores.
    const char* name;
    int32_t dab_type;
    int16_t stroke_type;
    int16_t method;
    // States expected to be enabled, disabled, or sent no enable call. An untouched state may
    // still receive values: 64 is untouched for the round brush, though the first test sees its
    // opacity pushed. States in none of the lists are not checked.
    std::vector<int> on, off, untouched;
};

// Derives from the fixture and adds the parameter interface, so each case runs with the same bound
// objects, saved globals and lookups as the plain tests.
class EnableByBrush : public BrushControls, public testing::WithParamInterface<EnableCase> {};

TEST_P(EnableByBrush, EnablesExactlyTheControlsThatApply)
{
    const EnableCase& c = GetParam();
    // Three fields are changed on top of the start variant; brush_method_category stays at the 1
    // given by SetUp in every case.
    current_variant.dab_type = c.dab_type;
    current_variant.stroke_type = c.stroke_type;
    current_variant.pen_type = c.method;
    refresh();
    for (int state : c.on)
        EXPECT_EQ(enabled(state), true) << "state " << state;
    for (int state : c.off)
        EXPECT_EQ(enabled(state), false) << "state " << state;
    for (int state : c.untouched)
        EXPECT_FALSE(enabled(state).has_value()) << "state " << state;
}

// The dab alone does not decide the outcome. Round and ImageHose both use kDabCircular: with the
// single stroke 150 is on and 241 is off, and with the hose stroke it is the other way round.
INSTANTIATE_TEST_SUITE_P(
    Rule, EnableByBrush,
    testing::Values(
        // A round static dab: shaped, spaced, tipped; no bristles, flow or hose.
        EnableCase{"Round",
                   kDabCircular,
                   kStrokeSingle,
                   kMethodOpacity,
                   {10, 11, 12, 13, 146, 144, 143, 71, 76, 150, 160, 142, 14, 68, 42, 101, 139, 140, 141},
                   {5, 6, 8, 9, 7, 73, 74, 46, 45, 286, 287, 79, 241, 242, 168, 72, 204, 348, 158, 47, 48},
                   {166, 167, 162, 64, 69, 145, 310, 330, 206}},
        // The static bristle dab under the rake: bristle shape and rake controls.
        EnableCase{"StaticBristleRake",
                   kDabStaticBristle,
                   kStrokeRake,
                   kMethodGrainFlatOpacity,
                   {5, 6, 8, 9, 7, 286, 285, 289, 287, 288, 76, 158, 47, 48},
                   {10, 146, 73},
                   {}},
        EnableCase{"Airbrush",
                   kDabAirbrush,
                   kStrokeSingle,
                   kMethodOpacity,
                   {74, 56, 46, 55, 45, 154, 156, 76, 70},
                   {10, 144, 150, 71, 5, 42, 329, 158},
                   {}},
        EnableCase{"Projection",
                   kDabProjection,
                   kStrokeSingle,
                   kMethodOpacity,
                   {73, 74, 46},
                   {160, 161, 142, 45, 154},
                   {}},
        EnableCase{
            "PaletteKnife", kDabPaletteKnife, kStrokeMulti, kMethodOpacity, {7, 45}, {70, 76, 144, 74}, {}},
        EnableCase{"LiquidInkCamelHair",
                   kDabLiquidInkCamelHair,
                   kStrokeSingle,
                   kMethodOpacity,
                   {72, 78, 57, 50, 54, 67, 66, 15, 17, 16, 168, 169, 144, 143},
                   {76, 74, 79},
                   {}},
        EnableCase{"WaterColorAirbrush",
                   kDabWaterColorAirbrush,
                   kStrokeSingle,
                   kMethodOpacity,
                   {79, 65, 43, 44, 26, 19, 49, 25, 24, 74, 76},
                   {72, 144},
                   {}},
        EnableCase{"ImageHose",
                   kDabCircular,
                   kStrokeImageHose,
                   kMethodOpacity,
                   {241, 242, 243, 244, 245, 246},
                   {101, 150, 151, 14, 148, 68, 164, 71, 42, 29, 139},
                   {}},
        EnableCase{
            "DigitalWet", kDabCircular, kStrokeSingle, kMethodDigitalWetRemoveDensity, {348, 349}, {79}, {}},
        EnableCase{"SinglePixel",
                   kDabSinglePixel,
                   kStrokeSingle,
                   kMethodOpacity,
                   {144, 150},
                   {76, 71, 10, 146},
                   {}}),
    [](const testing::TestParamInfo<EnableCase>& p) { return std::string(p.param.name); });

TEST_F(BrushControls, BleedFollowsTheMethodCategory)
{
    // The method and its category are separate globals, so the test sets both to keep them in
    // step. The dab is still the start variant's, for which 14, 68 and 42 are enabled under the
    // opacity method.
    current_variant.pen_type = kMethodEraser; // a method of category 2
    brush_method_category = 2;
    refresh();
    EXPECT_EQ(enabled(14), false);
    EXPECT_EQ(enabled(68), false);
    EXPECT_EQ(enabled(148), false);
    EXPECT_EQ(enabled(42), false);

    current_variant.pen_type = kMethodOpacity;
    brush_method_category = 1;
    current_variant.dab_type = kDabLineAirbrush;
    refresh();
    EXPECT_EQ(enabled(14), true);
    EXPECT_EQ(enabled(68), false); // the line airbrush has no resaturation
}

TEST_F(BrushControls, DepthControlsFollowTheDrawToFlags)
{
    // Colour alone must disable the whole depth group, and adding the depth bit must enable it
    // again. The popup that chooses between them, 206, gets no enable call, as the user needs it
    // to switch back.
    current_variant.z_drawing_mask = kDrawToColor;
    refresh();
    for (int state : {204, 205, 207, 208, 209, 210, 152, 153})
        EXPECT_EQ(enabled(state), false) << state;
    EXPECT_FALSE(enabled(206).has_value());
    current_variant.z_drawing_mask = kDrawToColor | kDrawToDepth;
    refresh();
    for (int state : {204, 205, 207, 208, 209, 210, 152, 153})
        EXPECT_EQ(enabled(state), true) << state;
    EXPECT_EQ(last(206, 'v'), 2);
}

struct DirectionCase {
    const char* name;
    int32_t dab_type;
    int16_t stroke_type;
    // A pointer to member, so one loop can set a different expression source field for each row.
    uint8_t BrushVariant::*source;
    int direction_state;
    // The result expected while the source is the angle; with another source the amount must be
    // disabled in every row.
    bool enabled;
};

TEST_F(BrushControls, DirectionAmountsNeedTheirExpressionEnabledAndTheAngleSource)
{
    const DirectionCase cases[] = {
        {"angle on a round dab", kDabCircular, kStrokeSingle, &BrushVariant::angle_animator, 27, true},
        {"angle on an airbrush", kDabAirbrush, kStrokeSingle, &BrushVariant::angle_animator, 27, false},
        {"opacity always applies", kDabAirbrush, kStrokeSingle, &BrushVariant::opacity_animator, 35, true},
        {"size always applies", kDabRendered, kStrokeSingle, &BrushVariant::radius_animator, 38, true},
        {"jitter on a projection", kDabProjection, kStrokeSingle, &BrushVariant::jitter_animator, 34, false},
        {"flow on an airbrush", kDabAirbrush, kStrokeSingle, &BrushVariant::flow_animator, 32, true},
        {"rank under the hose", kDabCircular, kStrokeImageHose, &BrushVariant::rank2_animator, 36, true},
        {"rank without the hose", kDabCircular, kStrokeSingle, &BrushVariant::rank2_animator, 36, false},
    };
    for (const DirectionCase& c : cases) {
        // Starting afresh keeps the angle source set by one row from leaking into the next, where
        // it could enable another amount.
        current_variant = start_variant();
        current_variant.dab_type = c.dab_type;
        current_variant.stroke_type = c.stroke_type;
        current_variant.*c.source = kExpressionAngle;
        refresh();
        EXPECT_EQ(enabled(c.direction_state), c.enabled) << c.name;
        // Any other source leaves the amount disabled.
        current_variant.*c.source = kExpressionPressure;
        refresh();
        EXPECT_EQ(enabled(c.direction_state), false) << c.name;
    }
}

struct CloneColorCase {
    uint8_t clone_sample;
    int16_t tool;
    bool on;
};

// Cloning counts when clone_sample is set and the tool is 1. For {1, 2, false}, state 330 still
// shows the stored 1, but 395 shows 0 and both colours stay enabled.
TEST_F(BrushControls, CloneColourDisablesTheColoursOnlyUnderToolOne)
{
    const CloneColorCase cases[] = {{1, 1, true}, {1, 2, false}, {0, 1, false}, {1, 0, false}};
    for (const CloneColorCase& c : cases) {
        current_variant.clone_sample = c.clone_sample;
        current_tool = c.tool;
        refresh();
        EXPECT_EQ(last(395, 'o'), c.on ? 1 : 0) << int(c.tool);
        EXPECT_EQ(enabled(kStateCurrentColor), !c.on) << int(c.tool);
        EXPECT_EQ(enabled(kStateBackgroundColor), !c.on) << int(c.tool);
        EXPECT_EQ(last(330, 'o'), c.clone_sample);
    }
}

// The popups' menus, inserted in the menu list for the test.
class BrushControlMenus : public BrushControls {
  protected:
    void TearDown() override
    {
        // Each menu leaves the menu list before it is disposed of, so the list does not hold a
        // dead handle.
        for (const auto& [id, menu] : menus_) {
            OktDeleteMenu(id);
            OktDisposeMenu(menu);
        }
        BrushControls::TearDown();
    }
    OktMenuHandle make_menu(int16_t id, int items)
    {
        // The text is a Pascal string: the leading byte 4 is the length of "Menu". The next letter
        // is not a hex digit, so the escape ends where it should.
        const OktMenuHandle menu = OktNewMenu(id, reinterpret_cast<const uint8_t*>("\x04Menu"));
        for (int i = 0; i < items; ++i)
            OktAppendMenu(menu, reinterpret_cast<const uint8_t*>("\x04Item"));
        OktInsertMenu(menu, kOktHierMenu);
        // Remembered so that TearDown can remove and dispose of it.
        menus_.emplace_back(id, menu);
        return menu;
    }
    static std::vector<bool> items_enabled(OktMenuHandle menu)
    {
        // Menu items count from 1, so element 0 of the result is item 1.
        std::vector<bool> enabled;
        for (int16_t item = 1; item <= OktCountMenuItems(menu); ++item)
            enabled.push_back(OktIsMenuItemEnabled(menu, item));
        return enabled;
    }
    std::vector<std::pair<int16_t, OktMenuHandle>> menus_;
};

TEST_F(BrushControlMenus, BrushSourceItemsFollowTheDabType)
{
    // The refresh is given no handle; it has to find this menu by its id, so the number must match
    // the one it looks up.
    const OktMenuHandle sources = make_menu(210, 6);
    const struct {
        int32_t dab_type;
        std::vector<bool> enabled;
    } cases[] = {
        {kDabLineAirbrush, {true, true, false, false, false, false}},
        {kDabProjection, {true, true, true, true, true, false}},
        {kDabRendered, {true, true, true, true, true, true}},
    };
    // The rows run on one menu and their order matters: the first turns items 3 to 6 off, the
    // second must bring 3 to 5 back, and the third must bring back 6.
    for (const auto& c : cases) {
        current_variant.dab_type = c.dab_type;
        refresh();
        EXPECT_EQ(items_enabled(sources), c.enabled) << c.dab_type;
    }
    // Other dab types leave the menu as it was.
    OktDisableMenuItem(sources, 6);
    current_variant.dab_type = kDabAirbrush;
    refresh();
    EXPECT_EQ(items_enabled(sources), std::vector<bool>({true, true, true, true, true, false}));
}

TEST_F(BrushControlMenus, StrokeAndDabTypeItems)
{
    const OktMenuHandle strokes = make_menu(209, 20);
    const OktMenuHandle dabs = make_menu(160, 6);
    current_variant.stroke_type = kStrokeMulti;
    current_variant.dab_type = kDabAirbrush;
    refresh();
    std::vector<bool> expected(20, true);
    // Items 5 to 18 are elements 4 to 17, which leaves 1 to 4, 19 and 20 enabled.
    for (int item = 5; item <= 18; ++item)
        expected[std::size_t(item - 1)] = false;
    EXPECT_EQ(items_enabled(strokes), expected);
    EXPECT_EQ(items_enabled(dabs), std::vector<bool>({true, false, false, false, true, true}));

    // The same menus are used again, so this also proves that items turned off by the previous
    // refresh are turned back on.
    current_variant.stroke_type = kStrokeSingle;
    current_variant.dab_type = kDabCircular;
    refresh();
    EXPECT_EQ(items_enabled(strokes), std::vector<bool>(20, true));
    EXPECT_EQ(items_enabled(dabs), std::vector<bool>(6, true));
}

// Besides informing the controls, a refresh derives the engine's fixed-point globals from the
// variant: the radius as its logarithm (ln 30 is about 3.401) and the angle both directly and as a
// cosine (cos 0.5 is about 0.878) in the dab transform.
TEST_F(BrushControls, RefreshMakesTheVariantTheEnginesOwn)
{
    current_variant.radius = 30.0f;
    current_variant.base_angle = 0.5f;
    refresh();
    EXPECT_EQ(brush_fixed_parameters.radius_ln, brush_fixed(std::log(30.0f)));
    EXPECT_EQ(brush_fixed_parameters.base_angle, brush_fixed(0.5f));
    EXPECT_EQ(dab_transform.forward[0], brush_fixed(std::cos(0.5f)));
}

} // namespace brush_state_controls_test
