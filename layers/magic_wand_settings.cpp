// layers/magic_wand_settings.cpp: the magic wand's settings, their states
// and sliders, the colour selection's lifetime and the command-table
// routines of the wand's commands.
#include "layers/magic_wand.h"

#include <algorithm>

#include "layers/color_cube.h"
#include "script/command_dispatch.h"
#include "script/state_binding.h"
#include "shell/document_window.h"

// Holds the wand's shared state and keeps three things in step with it: the published states, the
// derived radii and the validity of the weight cube. Commands and sliders both end in the same
// setters, which clamp, store, publish and then derive. Clearing the colour selection empties the
// cubes but keeps the settings, while releasing a document drops what refers to it.
MagicWandState magic_wand;
uint8_t wand_tracking = 0;

namespace {

// The 16.16 settings stay within what the token and the cube take: a
// feather above 255 would give the cube a negative decrement.
int32_t held_wand_value(int32_t value)
{
    // Anything below 0 becomes 0, and 300 in 16.16 comes back as the maximum, whose whole part is
    // 255.
    return std::clamp(value, int32_t{0}, kWandValueMaximum);
}

// The radii and decrements follow the settings, and the weight cube is stale.
void wand_settings_changed()
{
    wand_derive_settings(magic_wand.tolerance, magic_wand.feather);
    wand_copy_radii();
    wand_cube_valid = 0;
}

// Empties a cube, or makes it when it is not there yet.
void clear_or_make(ColorCube*& cube, int16_t kind)
{
    // The pointer is taken by reference, so a cube made here lands in the shared variable it was
    // called with.
    if (cube == nullptr)
        cube = color_cube_new(kind);
    else
        color_cube_clear(cube);
}

bool bound_wand_tolerance(const CommandCall& call)
{
    set_wand_tolerance(call.value);
    return true;
}

bool bound_wand_feather(const CommandCall& call)
{
    set_wand_color_feather(call.value);
    return true;
}

bool bound_wand_antialias(const CommandCall& call)
{
    toggle_wand_antialias(int16_t(call.value));
    return true;
}

bool bound_wand_contiguous(const CommandCall& call)
{
    toggle_wand_contiguous(int16_t(call.value));
    return true;
}

bool bound_wand_clear(const CommandCall&)
{
    wand_clear_color_selection();
    return true;
}

} // namespace

// The value is clamped before it is published, so the state shows what is really in use. The
// weight cube is marked stale here, not rebuilt.
void set_wand_tolerance(int32_t tolerance)
{
    magic_wand.tolerance = held_wand_value(tolerance);
    set_state_fixed(kStateWandTolerance, magic_wand.tolerance, true);
    wand_settings_changed();
}

void set_wand_color_feather(int32_t feather)
{
    magic_wand.feather = held_wand_value(feather);
    set_state_fixed(kStateWandColorFeather, magic_wand.feather, true);
    wand_settings_changed();
}

// Sets the flag rather than flipping it: any nonzero value becomes 1. The radii and the weight
// cube are left as they are.
void toggle_wand_antialias(int16_t flag)
{
    magic_wand.anti_alias = flag != 0 ? 1 : 0;
    set_state_flag(kStateWandAntialias, magic_wand.anti_alias, true);
}

void toggle_wand_contiguous(int16_t flag)
{
    magic_wand.contiguous = flag != 0 ? 1 : 0;
    set_state_flag(kStateWandContiguous, magic_wand.contiguous, true);
}

// The pointer gives direct access to the field, past the clamp, so wand_feather_slider_changed has
// to follow a write to bring the value back into range.
int32_t* bind_wand_feather_value()
{
    return &magic_wand.feather;
}

int32_t* bind_wand_tolerance_value()
{
    return &magic_wand.tolerance;
}

void wand_feather_slider_changed()
{
    set_wand_color_feather(magic_wand.feather);
    redraw_state_objects(kStateWandColorFeather, true);
}

void wand_tolerance_slider_changed()
{
    set_wand_tolerance(magic_wand.tolerance);
    redraw_state_objects(kStateWandTolerance, true);
}

void wand_tool_selected()
{
    set_state_fixed(kStateWandColorFeather, magic_wand.feather, true);
    set_state_fixed(kStateWandTolerance, magic_wand.tolerance, true);
    set_state_flag(kStateWandAntialias, magic_wand.anti_alias, true);
    set_state_flag(kStateWandContiguous, magic_wand.contiguous, true);
    set_state_value(kStateWandSelectionMode, get_wand_selection_mode(), true);
}

// A cube that does not exist yet is created, so this also serves as the first set-up. Tolerance,
// feather and the two flags survive.
void wand_clear_color_selection()
{
    clear_or_make(wand_weight_cube, kColorCubeWeight);
    clear_or_make(wand_base_cube, kColorCubeBitmap);
    clear_or_make(wand_sample_cube, kColorCubeBitmap);
    wand_copy_radii();
    wand_cube_valid = 0;
    magic_wand.drag_limit = 0;
    magic_wand.seed = OktPoint{};
    magic_wand.seed_document = nullptr;
    magic_wand.selection_pending = 0;
}

// Does nothing unless the seed came from this document. The pointer is dropped so that it cannot
// outlive the record; the cubes keep their samples.
void wand_release_document(DocumentRecord* document)
{
    if (document == nullptr || magic_wand.seed_document != document)
        return;
    magic_wand.seed_document = nullptr;
    magic_wand.seed = OktPoint{};
    magic_wand.drag_limit = 0;
    magic_wand.selection_pending = 0;
    wand_tracking = 0;
}

void bind_magic_wand_commands()
{
    bind_command_routine("set_wand_tolerance", bound_wand_tolerance);
    bind_command_routine("set_wand_color_feather", bound_wand_feather);
    bind_command_routine("toggle_wand_antialias", bound_wand_antialias);
    bind_command_routine("toggle_wand_contiguous", bound_wand_contiguous);
    bind_command_routine("wand_clear_color_selection", bound_wand_clear);
}
