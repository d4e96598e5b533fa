// The parameter sliders' callbacks: attach points the control at the
// program's variable, change applies what the control stored there.
#include "script/palette_callbacks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_params.h"
#include "brush/variant_record.h"
#include "color/color_controls.h"
#include "color/current_colors.h"
#include "layers/paint_bucket.h"
#include "materials/paper_grain.h"
#include "palettes/slider_object.h"
#include "script/command_names.h"
#include "script/state_binding.h"
#include "shell/grid.h"
#include "shell/view_navigation.h"
#include "tests/support/saved_color_slots.h"
#include "tests/support/temp_folder.h"

namespace palette_callbacks_sliders_test {
namespace {

// A control on its own variable, as the slider object makes it.
struct Control {
    OktFixed own = 0;
    DialogSlider slider;
    // The slider points into this very object, so a copied or assigned Control still points at the
    // source's `own`, not at its own.
    Control() { slider.variable = &own; }
};

// The variable the attach callback of `command` points a fresh control at.
OktFixed* attached_variable(const char* command)
{
    // Static storage keeps the control's address valid after the return, since the attach callback
    // may have been handed it.
    static Control control;
    // The assignment copies a pointer into the temporary, which is gone after this line. The next
    // line must aim it at the static control's own field before attach runs.
    control = Control{};
    control.slider.variable = &control.own;
    const Counted name(command);
    const SliderAttachProc attach = slider_attach_proc_for_command(name.bytes);
    // Null stands for two outcomes: no attach callback, or a callback that left the control on its
    // own variable. A caller that must tell them apart has to look up the command separately.
    if (attach == nullptr)
        return nullptr;
    EXPECT_EQ(attach(&control.slider), &control.slider) << command;
    return control.slider.variable == &control.own ? nullptr : control.slider.variable;
}

// A palette object that logs the fixed values broadcast to its state.
class FixedLog : public palette_obj {
  public:
    FixedLog(std::vector<std::string>& log, int state)
        : palette_obj(0, kSliderObject, 0, nullptr, nullptr, nullptr, nullptr), log_(log), state_(state)
    {
        // The state table holds this object's address from here on, so the destructor must unbind
        // it under the same state number. The log is held by reference and has to outlive the
        // object.
        bind_state_object(true, state, this);
    }
    ~FixedLog() override { bind_state_object(false, state_, this); }
    void SetFixedValue(OktFixed value, bool now) override
    {
        // An entry reads state, raw 16.16 value, timing: value 0x8000 sent to state 74 without
        // `now` gives "74 32768 later".
        log_.push_back(std::to_string(state_) + " " + std::to_string(value) + (now ? " now" : " later"));
    }

  private:
    std::vector<std::string>& log_;
    int state_;
};

TEST(SliderAttach, EveryBrushSliderMovesItsParameter)
{
    // Each pair is a first and last command id, both included: {303, 307} stands for five commands
    // and {348, 348} for one. The pairs add up to the 74 checked at the end.
    const int ranges[][2] = {{303, 307}, {309, 319}, {321, 325}, {329, 339}, {344, 345}, {348, 348},
                             {350, 350}, {357, 358}, {360, 360}, {365, 367}, {369, 382}, {396, 396},
                             {403, 403}, {410, 410}, {413, 414}, {417, 418}, {421, 424}, {426, 426},
                             {447, 449}, {459, 459}, {484, 485}};
    int count = 0;
    for (const auto& range : ranges)
        for (int id = range[0]; id <= range[1]; ++id, ++count) {
            const std::string name(command_names_of_id(id).front().name);
            OktFixed* variable = attached_variable(name.c_str());
            EXPECT_NE(variable, nullptr) << name;
            // Not null is not enough here: the callback must hand out the same address the brush
            // module gives for that command id, or a slider would move another parameter.
            EXPECT_EQ(variable, brush_param_slider_for_command(id)) << name;
        }
    EXPECT_EQ(count, 74);
}

TEST(SliderAttach, TheOtherSubsystemsVariables)
{
    struct Case {
        const char* command;
        OktFixed* variable;
    };
    // A null row means that the command is known but attach leaves the control where it was.
    const Case cases[] = {
        {"Set Red", &color_slider_values[0]},
        {"Set Green", &color_slider_values[1]},
        {"Set Blue", &color_slider_values[2]},
        {"Set Paper Scale", &current_paper().scale},
        {"Set Paper Brightness", &current_paper().brightness},
        {"Set Paper Contrast", &current_paper().contrast},
        {"Set Rotation Angle", &rotation_state_value},
        {"Perspective Grid Spacing", &perspective_spacing_fixed},
        {"Set Bucket Tolerance", &bucket_tolerance_fixed},
        {"Set Bucket Color Feather", &bucket_feather_fixed},
        // Not built yet: the control keeps its own variable.
        {"Set Text Point Size", nullptr},
        {"Set Mixer Brush Size", nullptr},
    };
    for (const Case& c : cases) {
        const Counted name(c.command);
        // Needed for the null rows: without it, a command absent from the tables would pass too,
        // because attached_variable gives null for both.
        EXPECT_NE(slider_change_proc_for_command(name.bytes), nullptr) << c.command;
        EXPECT_EQ(attached_variable(c.command), c.variable) << c.command;
    }
}

TEST(SliderAttach, AControlThatCouldNotBeMadeStaysNull)
{
    // Tries every name of every command id, not a chosen list, so a callback added later is
    // covered too. Commands without an attach callback are skipped.
    for (int id = 0; id < kCommandIdCount; ++id)
        for (const NameRow& row : command_names_of_id(id)) {
            const Counted name(row.name);
            if (const SliderAttachProc attach = slider_attach_proc_for_command(name.bytes)) {
                // Attach must hand back the null it was given instead of writing a variable
                // pointer through it.
                EXPECT_EQ(attach(nullptr), nullptr) << row.name;
            }
        }
}

TEST(SliderAttach, NamesThatAreNoSliderCommandGetNoCallbacks)
{
    // Four ways to miss: a real command that is no slider, an unknown name, a slider command in
    // the wrong case, and the empty name.
    for (const char* command : {"Set Current Color", "No Such Command", "set brush size", ""}) {
        const Counted name(command);
        EXPECT_EQ(slider_change_proc_for_command(name.bytes), nullptr) << command;
        EXPECT_EQ(slider_attach_proc_for_command(name.bytes), nullptr) << command;
    }
    EXPECT_EQ(slider_change_proc_for_command(nullptr), nullptr);
    EXPECT_EQ(slider_attach_proc_for_command(nullptr), nullptr);
}

TEST(SliderAttach, TheSliderObjectAsksByItsCommandName)
{
    slider_object slider(1, nullptr, nullptr, nullptr, nullptr);
    pstr_copy(slider.command_name, Counted("Set Brush Size").bytes);
    pstr_copy(slider.state_name, Counted("Set Red").bytes); // not the key
    EXPECT_EQ(slider_object_change_proc(slider), slider_change_proc_for_command(slider.command_name));
    EXPECT_EQ(slider_object_attach_proc(slider), slider_attach_proc_for_command(slider.command_name));
    // The two comparisons above would also hold if both sides were null; this rules that out.
    EXPECT_NE(slider_object_attach_proc(slider), nullptr);
    // The state name is still "Set Red", which has callbacks of its own, so the null results below
    // show that it is not used as a fallback key.
    pstr_copy(slider.command_name, Counted("Set Red Eye").bytes);
    EXPECT_EQ(slider_object_change_proc(slider), nullptr);
    EXPECT_EQ(slider_object_attach_proc(slider), nullptr);
}

class SliderChange : public testing::Test {
  protected:
    void SetUp() override
    {
        // Starts with no bound objects, so a broadcast reaches only the logs a test binds itself.
        clear_state_bindings();
        saved_variant_ = current_variant;
        saved_sliders_ = brush_param_sliders;
        saved_paper_scale_ = current_paper().scale;
        init_color_slots();
        // The color test feeds the three sliders as red, green and blue, so they must not be left
        // in HSV mode by whatever ran before.
        if (color_sliders_show_hsv())
            toggle_color_info_hsv();
    }
    void TearDown() override
    {
        current_variant = saved_variant_;
        brush_param_sliders = saved_sliders_;
        current_paper().scale = saved_paper_scale_;
        // The FixedLog objects are locals of the test body and have already unbound themselves by
        // now; this clears whatever else was bound.
        clear_state_bindings();
    }

    // Attaches a control to `command`, moves it to `value` as the control
    // does (the variable first) and calls the change callback.
    static void move(const char* command, OktFixed value)
    {
        // Only for commands that have both callbacks: neither lookup is checked before it is
        // called.
        const Counted name(command);
        Control control;
        // Attach has to come first. It swings the pointer from the local control to the program's
        // variable, so the write that follows lands there and the change callback finds the new
        // value.
        slider_attach_proc_for_command(name.bytes)(&control.slider);
        *control.slider.variable = value;
        slider_change_proc_for_command(name.bytes)(&control.slider);
    }

    std::vector<std::string> log_;

  private:
    BrushVariant saved_variant_;
    BrushParamSliders saved_sliders_;
    int32_t saved_paper_scale_ = 0;
    SavedColorSlots saved_slots_;
};

TEST_F(SliderChange, ABrushSliderStoresTheParameterAndBroadcastsIt)
{
    FixedLog spread(log_, 74); // "Spread"
    // 0x8000 is 32768 / 65536 = 0.5 in 16.16: the parameter gets the float 0.5, while the
    // broadcast carries the fixed value unchanged.
    move("Set Spread", 0x8000);
    EXPECT_EQ(current_variant.spread, 0.5f);
    EXPECT_EQ(log_, std::vector<std::string>{"74 32768 later"});
}

TEST_F(SliderChange, TheColorSlidersMakeTheCurrentColor)
{
    // A channel value is the whole part of a 16.16 number: 0x0A << 16 is 10.0. The three moves
    // then pack as 0x0A, 0x14, 0x1E into 0x000A141E.
    move("Set Red", 0x0A << 16);
    move("Set Green", 0x14 << 16);
    move("Set Blue", 0x1E << 16);
    EXPECT_EQ(primary_slot.rgb, 0x000A141Eu);
}

TEST_F(SliderChange, ThePaperScaleIsStoredAndShown)
{
    FixedLog scale(log_, kStatePaperScale);
    move("Set Paper Scale", 0x20000);
    EXPECT_EQ(current_paper().scale, 0x20000);
    // 0x20000 is 131072, a scale of 2.0. The whole log is compared, so a second broadcast would
    // fail, and so would a deferred one: unlike the brush slider, this one asks for `now`.
    EXPECT_EQ(log_, std::vector<std::string>{"259 131072 now"});
}

} // namespace
} // namespace palette_callbacks_sliders_test
