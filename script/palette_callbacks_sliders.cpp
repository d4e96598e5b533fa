// script/palette_callbacks_sliders.cpp: the change and attach callbacks of
// the parameter sliders, by command id.
#include "script/palette_callbacks.h"

#include <array>
#include <span>
#include <utility>

#include "brush/brush_params.h"
#include "color/color_controls.h"
#include "layers/floater_attributes.h"
#include "layers/magic_wand.h"
#include "layers/paint_bucket.h"
#include "materials/nozzle_library.h"
#include "materials/paper_grain.h"
#include "materials/pattern_library.h"
#include "materials/weave_commands.h"
#include "palettes/slider_object.h"
#include "script/command_names.h"
#include "script/palette_callback_services.h"
#include "shell/grid.h"
#include "shell/view_navigation.h"

namespace {

struct SliderEntry {
    int16_t id;
    SliderChangeProc change;
    SliderAttachProc attach;
};

// Points the control at the program's variable; a control that could not
// be made (null) stays null, and without a variable the control keeps its own.
DialogSlider* point_at(DialogSlider* slider, OktFixed* variable)
{
    if (slider != nullptr && variable != nullptr)
        slider->variable = variable;
    return slider;
}

// ---- Brush parameters: the parameter table keeps each one's slider value
// and its action (store in the current variant, refresh, broadcast).

template <int16_t Command> void brush_slider_change(DialogSlider*)
{
    (void)brush_param_slider_action_for_command(Command);
}

template <int16_t Command> DialogSlider* brush_slider_attach(DialogSlider* slider)
{
    return point_at(slider, brush_param_slider_for_command(Command));
}

constexpr int16_t kBrushSliderCommands[] = {
    303, 304, 305, 306, 307,                                         //
    309, 310, 311, 312, 313, 314, 315, 316, 317, 318, 319,           //
    321, 322, 323, 324, 325,                                         //
    329, 330, 331, 332, 333, 334, 335, 336, 337, 338, 339,           //
    344, 345, 348, 350, 357, 358, 360, 365, 366, 367,                //
    369, 370, 371, 372, 373, 374, 375, 376, 377, 378, 379, 380, 381, //
    382, 396, 403, 410, 413, 414, 417, 418, 421, 422, 423, 424, 426, //
    447, 448, 449, 459, 484, 485,
};
static_assert(std::size(kBrushSliderCommands) == 74);

template <size_t... I> constexpr auto brush_slider_entries(std::index_sequence<I...>)
{
    return std::array<SliderEntry, sizeof...(I)>{
        {{kBrushSliderCommands[I], brush_slider_change<kBrushSliderCommands[I]>,
          brush_slider_attach<kBrushSliderCommands[I]>}...}};
}
constexpr auto kBrushSliders =
    brush_slider_entries(std::make_index_sequence<std::size(kBrushSliderCommands)>{});

// ---- Colour: the three component sliders (0 red, 1 green, 2 blue).

void color_slider_change(DialogSlider*)
{
    apply_color_sliders();
}

template <int Index> DialogSlider* color_slider_attach(DialogSlider* slider)
{
    return point_at(slider, &color_slider_values[Index]);
}

// ---- Paper: the setting is stored and shown; the command sent when the
// slider is let go reloads the paper.

template <int32_t CurrentPaper::*Field, void (*Set)(int32_t)> void paper_slider_change(DialogSlider*)
{
    Set(current_paper().*Field);
}

template <int32_t CurrentPaper::*Field> DialogSlider* paper_slider_attach(DialogSlider* slider)
{
    return point_at(slider, &(current_paper().*Field));
}

// ---- The view's rotation.

void rotation_slider_change(DialogSlider*)
{
    rotation_state_changed();
}

DialogSlider* rotation_slider_attach(DialogSlider* slider)
{
    return point_at(slider, &rotation_state_value);
}

// ---- Layer attributes: the slider shows the state; moving it publishes
// the state, and the command sent when it is let go applies it.

template <int32_t LayerAttributeState::*Field, void (*Publish)(int32_t)>
void layer_slider_change(DialogSlider*)
{
    Publish(g_layer_attributes.*Field);
}

template <int32_t LayerAttributeState::*Field> DialogSlider* layer_slider_attach(DialogSlider* slider)
{
    return point_at(slider, &(g_layer_attributes.*Field));
}

template <int32_t LayerAttributeState::*Field, void (*Publish)(int32_t)>
constexpr SliderEntry layer_slider(int16_t id)
{
    return {id, layer_slider_change<Field, Publish>, layer_slider_attach<Field>};
}

// ---- The magic wand: the slider edits the wand's 16.16 setting, which the
// change notice applies.

template <void (*Changed)()> void wand_slider_change(DialogSlider*)
{
    Changed();
}

template <int32_t* (*Value)()> DialogSlider* wand_slider_attach(DialogSlider* slider)
{
    return point_at(slider, Value());
}

constexpr SliderEntry stand_in_slider(int16_t id)
{
    return {id, slider_change_nothing, slider_attach_nothing};
}

// The perspective grid's spacing: the slider edits the grid's 16.16 copy.
void perspective_slider_change(DialogSlider*)
{
    perspective_spacing_changed();
}

DialogSlider* perspective_slider_attach(DialogSlider* slider)
{
    return point_at(slider, &perspective_spacing_fixed);
}

constexpr SliderEntry kOtherSliders[] = {
    // Layers and selections
    {346, bucket_feather_slider_changed, bind_bucket_feather_value},             // "Set Bucket Color Feather"
    {347, bucket_tolerance_slider_changed, bind_bucket_tolerance_value},         // "Set Bucket Tolerance"
    layer_slider<&LayerAttributeState::feather, set_floater_feather>(400),       // "Set Floater Feather"
    layer_slider<&LayerAttributeState::opacity, set_floater_opacity_state>(402), // "Set Floater Opacity"
    layer_slider<&LayerAttributeState::shape_stroke_width, set_shape_line_width_state>(
        458), // "Set Shape Stroke Width"
    {476, wand_slider_change<wand_feather_slider_changed>,
     wand_slider_attach<bind_wand_feather_value>}, // "Set Wand Color Feather"
    {478, wand_slider_change<wand_tolerance_slider_changed>,
     wand_slider_attach<bind_wand_tolerance_value>}, // "Set Wand Tolerance"
    // Shell
    {623, rotation_slider_change, rotation_slider_attach},       // "Set Rotation Angle"
    {661, perspective_slider_change, perspective_slider_attach}, // "Perspective Grid Spacing"
    // Art materials
    {431, nozzle_scale_slider_track, bind_nozzle_scale_slider}, // "Set Nozzle Scale"
    {436, paper_slider_change<&CurrentPaper::brightness, set_paper_brightness>,
     paper_slider_attach<&CurrentPaper::brightness>}, // "Set Paper Brightness"
    {438, paper_slider_change<&CurrentPaper::contrast, set_paper_contrast>,
     paper_slider_attach<&CurrentPaper::contrast>}, // "Set Paper Contrast"
    {439, paper_slider_change<&CurrentPaper::scale, set_paper_scale>,
     paper_slider_attach<&CurrentPaper::scale>}, // "Set Paper Scale"
    // Patterns
    {441, pattern_offset_slider_track, bind_pattern_offset_slider}, // "Set Pattern Offset"
    {442, pattern_scale_slider_track, bind_pattern_scale_slider},   // "Set Pattern Scale"
    // Weaves
    {480, weave_h_scale_slider_track, bind_weave_h_scale_slider},         // "Set Weave H Scale"
    {481, weave_h_thickness_slider_track, bind_weave_h_thickness_slider}, // "Set Weave H Thickness"
    {482, weave_v_scale_slider_track, bind_weave_v_scale_slider},         // "Set Weave V Scale"
    {483, weave_v_thickness_slider_track, bind_weave_v_thickness_slider}, // "Set Weave V Thickness"
    // Colour
    {302, color_slider_change, color_slider_attach<2>}, // "Set Blue"
    {408, color_slider_change, color_slider_attach<1>}, // "Set Green"
    {450, color_slider_change, color_slider_attach<0>}, // "Set Red"
    // Text
    stand_in_slider(462), // "Set Text Blur"
    stand_in_slider(463), // "Set Text Blur Direction"
    stand_in_slider(465), // "Set Text Curve Centering"
    stand_in_slider(468), // "Set Text Leading"
    stand_in_slider(469), // "Set Text Opacity"
    stand_in_slider(470), // "Set Text Point Size"
    stand_in_slider(473), // "Set Text Tracking"
    // Colour mixer
    stand_in_slider(419), // "Set Mixer Brush Size"
};
static_assert(std::size(kBrushSliders) + std::size(kOtherSliders) == 104);

const SliderEntry* slider_entry(int16_t command)
{
    if (command < 0)
        return nullptr;
    for (std::span<const SliderEntry> table :
         {std::span<const SliderEntry>(kBrushSliders), std::span<const SliderEntry>(kOtherSliders)})
        for (const SliderEntry& entry : table)
            if (entry.id == command)
                return &entry;
    return nullptr;
}

} // namespace

SliderChangeProc slider_change_proc_for_command(const uint8_t* command_name)
{
    const SliderEntry* entry = slider_entry(palette_command_id_of(command_name));
    return entry != nullptr ? entry->change : nullptr;
}

SliderAttachProc slider_attach_proc_for_command(const uint8_t* command_name)
{
    const SliderEntry* entry = slider_entry(palette_command_id_of(command_name));
    return entry != nullptr ? entry->attach : nullptr;
}

SliderChangeProc slider_object_change_proc(const slider_object& slider)
{
    return slider_change_proc_for_command(slider.command_name);
}

SliderAttachProc slider_object_attach_proc(const slider_object& slider)
{
    return slider_attach_proc_for_command(slider.command_name);
}
