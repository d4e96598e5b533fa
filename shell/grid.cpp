// shell/grid.cpp: the grid's program-wide settings, the show, perspective
// and snap toggles, snapping, the perspective grid's colours and its spacing
// slider, and the start-up binds of the grid commands.
#include "shell/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mosaic/clone_source.h"
#include "palettes/slider_object.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "script/state_binding.h"
#include "shell/dialog_slider.h"
#include "shell/document_window.h"
#include "shell/docwin_services.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"
#include "shell/view_render.h"
#include "toolkit/fixed_point.h"

// Holds the program-wide grid state and the functions that change it. The toggles and the show and
// hide pair first write grid_shown and grid_perspective_mode, then call one shared step that
// updates the command items, ends tracing paper and invalidates the windows. The perspective
// spacing is held twice, as whole pixels for the grid and as 16.16 for the slider: the service and
// the reset derive the 16.16 copy from the pixels, while the slider edits that copy and
// perspective_spacing_changed carries it back. bind_grid_commands connects the routines to command
// names and to the dispatcher's service table.
GridSettings screen_grid_settings;
GridSettings grid_paper_settings;
uint8_t grid_shown = 0;
uint8_t grid_perspective_mode = 0;
uint8_t grid_snap = 1;
PerspectiveGrid perspective_grid;
int32_t perspective_spacing_fixed = 100 * kFixedOne;

namespace {

// The front document's whole picture, invalidated in its window.
void invalidate_grid_front_image()
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // OktRect runs top, left, bottom, right, so the height comes before the width.
    picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
}

// Steps 2 to 4 of both toggles.
void grid_visibility_changed()
{
    // Callers store both flags before coming here, since the item states and the tracing paper
    // test read grid_shown.
    set_command_item_state(kGridShownItem, grid_shown);
    set_command_item_state(kGridShownItem2, grid_shown);
    invalidate_document_windows();
    // A shown grid turns tracing paper off, also on a switch between plain and perspective; hiding
    // the grid does not bring it back.
    if (grid_shown != 0 && tracing_paper_on != 0) {
        tracing_paper_on = 0;
        set_command_item_state(kTracingPaperItem, 0);
        redraw_movie_frame();
    }
    invalidate_grid_front_image();
}

// The nearest line to a coordinate (exact halves towards zero), as 16.16;
// the coordinate unchanged when the lines are not usable.
int32_t snap_grid_coordinate(int32_t value, float offset, float spacing)
{
    if (!std::isfinite(offset) || !std::isfinite(spacing) || spacing <= 0.0f)
        return value;
    const double q = (double(value) / 65536.0 - double(offset)) / double(spacing);
    double n = std::trunc(q);
    if (n < q - 0.5)
        n += 1.0;
    else if (n > q + 0.5)
        n -= 1.0;
    const double snapped = std::trunc((n * double(spacing) + double(offset)) * 65536.0 + 0.5);
    // Converting a double outside the int32_t range is undefined, so such a line is refused. With
    // spacing 100, 32760 pixels would go to 32800, past the 16.16 limit, and stays where it is.
    if (!(snapped >= double(std::numeric_limits<int32_t>::min()) &&
          snapped <= double(std::numeric_limits<int32_t>::max())))
        return value;
    return int32_t(snapped);
}

// ---- command routines

bool toggle_grid_routine(const CommandCall&)
{
    toggle_grid();
    return true;
}

bool toggle_perspective_grid_routine(const CommandCall&)
{
    toggle_perspective_grid();
    return true;
}

bool toggle_snap_to_grid_routine(const CommandCall&)
{
    toggle_snap_to_grid();
    return true;
}

bool grid_options_routine(const CommandCall&)
{
    // Cancel is passed on as false, unlike in the other routines here, which report true even when
    // nothing changed.
    const bool confirmed = grid_options_dialog(&screen_grid_settings);
    return confirmed;
}

bool grid_paper_routine(const CommandCall&)
{
    // The false argument marks a menu call, so the options dialog runs before anything is painted.
    apply_grid_paper(false);
    return true;
}

bool add_preset_routine(const CommandCall&)
{
    add_perspective_grid_preset();
    return true;
}

bool delete_preset_routine(const CommandCall&)
{
    delete_perspective_grid_preset();
    return true;
}

bool load_preset_routine(const CommandCall& call)
{
    CommandSourceControl* source = call.request.source;
    if (source == nullptr || !source->HasTextValue())
        return true;
    // Room for the longest counted string: a length byte and 255 characters.
    uint8_t name[256] = {};
    source->GetText(name);
    load_perspective_grid_preset(name);
    return true;
}

bool horizontal_color_routine(const CommandCall& call)
{
    // The mask keeps the 0x00RRGGBB form; a value of -1 would arrive as 0x00FFFFFF.
    set_grid_horizontal_color(uint32_t(call.value) & 0x00FFFFFFu);
    return true;
}

bool vertical_color_routine(const CommandCall& call)
{
    set_grid_vertical_color(uint32_t(call.value) & 0x00FFFFFFu);
    return true;
}

// The dispatcher's display flags: a value of -1 flips the flag.
void set_grid_flag_service(DispatchGridFlag flag, int8_t value)
{
    // Any negative value flips, and the stored result is 0 or 1 whatever was there: a field of 5
    // flips to 0, and a value of 5 stores 1.
    const auto apply = [value](uint8_t& field) {
        field = value < 0 ? uint8_t(field == 0) : uint8_t(value != 0);
    };
    switch (flag) {
    // This flag is a request and does not flip: -1 sets it just as 1 does.
    case DispatchGridFlag::kResetPosition:
        // The perspective grid's points go back to a quarter and three
        // quarters of the picture at the next draw.
        perspective_grid.reset_pending = value != 0 ? 1 : 0;
        return;
    case DispatchGridFlag::kShowVertical:
        apply(perspective_grid.show_vertical);
        set_state_flag(kStateShowVerticalGrid, perspective_grid.show_vertical, false);
        return;
    case DispatchGridFlag::kShowHorizontal:
        apply(perspective_grid.show_horizontal);
        set_state_flag(kStateShowHorizontalGrid, perspective_grid.show_horizontal, false);
        return;
    }
}

// The dispatcher's redraw of the front document window: its view area, or
// the whole window.
void invalidate_front_window_service(bool view_area_only)
{
    OktWindowRecord* window = front_document_window();
    DocumentRecord* document = front_document();
    if (window == nullptr || document == nullptr)
        return;
    // OktInvalRect takes no window, so the document's window becomes the current port for the call
    // and the caller's port is put back afterwards.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    OktInvalRect(view_area_only ? &document->window_rect : &window->portRect);
    OktSetPort(saved);
}

void set_grid_spacing_service(int32_t pixels)
{
    // The clamp comes before the narrowing to 16 bits: 0 becomes 1 and 40000 becomes 32767, whose
    // 16.16 form still fits in 32 bits. Both copies are stored, but state 387 is not published
    // here.
    perspective_grid.spacing = int16_t(std::clamp<int32_t>(pixels, 1, 32767));
    perspective_spacing_fixed = int32_t(perspective_grid.spacing) * kFixedOne;
}

} // namespace

void reset_grid_settings()
{
    screen_grid_settings = GridSettings{};
    grid_paper_settings = GridSettings{};
    grid_shown = 0;
    grid_perspective_mode = 0;
    grid_snap = 1;
    perspective_grid = PerspectiveGrid{};
    // Taken from the record assigned just above, so the slider's copy cannot keep an old spacing.
    perspective_spacing_fixed = int32_t(perspective_grid.spacing) * kFixedOne;
}

void toggle_grid()
{
    if (front_document() == nullptr)
        return;
    // Leaving perspective keeps grid_shown as it is, so the plain grid appears in its place.
    if (grid_perspective_mode != 0)
        grid_perspective_mode = 0;
    else
        grid_shown = uint8_t(grid_shown == 0);
    grid_visibility_changed();
}

void toggle_perspective_grid()
{
    if (front_document() == nullptr)
        return;
    if (grid_perspective_mode != 0) {
        // With the perspective grid showing, the inverse is 0 and clears both flags, so the grid
        // is hidden instead of falling back to plain.
        const uint8_t inverse = uint8_t(grid_shown == 0);
        grid_perspective_mode = inverse;
        grid_shown = inverse;
    } else if (grid_shown != 0) {
        grid_perspective_mode = 1;
    } else {
        grid_perspective_mode = 1;
        grid_shown = 1;
    }
    grid_visibility_changed();
    // The tool changes last, with both flags already set, so a show_perspective_grid call made as
    // the tool becomes current returns at once. Hiding the grid leaves the tool alone.
    if (grid_shown != 0)
        set_tool(kPerspectiveGridToolNumber);
}

void show_perspective_grid()
{
    if (perspective_grid_on())
        return;
    grid_shown = 1;
    grid_perspective_mode = 1;
    grid_visibility_changed();
}

void hide_perspective_grid()
{
    // A plain grid is not touched here. One that the perspective grid replaced does not come back
    // either, as both flags are cleared below.
    if (!perspective_grid_on())
        return;
    grid_shown = 0;
    grid_perspective_mode = 0;
    grid_visibility_changed();
}

void publish_perspective_grid_states()
{
    set_state_flag(kStateShowHorizontalGrid, perspective_grid.show_horizontal, false);
    set_state_flag(kStateShowVerticalGrid, perspective_grid.show_vertical, false);
    // The slider's copy is renewed before it is published, so a spacing written straight into
    // perspective_grid reaches the slider too.
    perspective_spacing_fixed = int32_t(perspective_grid.spacing) * kFixedOne;
    set_state_fixed(kStatePerspectiveSpacing, perspective_spacing_fixed, false);
    // The tool's panel lists the presets as the preferences file holds them.
    rebuild_grid_presets_menu();
}

void toggle_snap_to_grid()
{
    // Nothing is redrawn, because this flag affects only points passed to snap_to_grid later.
    grid_snap = uint8_t(grid_snap == 0);
}

bool perspective_grid_on()
{
    return grid_shown != 0 && grid_perspective_mode != 0;
}

void snap_to_grid(FixedPoint* point)
{
    // grid_perspective_mode is not looked at: with the perspective grid showing, points still go
    // to the lines of screen_grid_settings.
    if (point == nullptr || grid_shown == 0 || grid_snap == 0)
        return;
    const GridSettings& grid = screen_grid_settings;
    // The axes are handled apart, so a spacing_x of 0 leaves x alone while y can still snap. An
    // unknown kind moves neither.
    if (grid.kind == kGridLines || grid.kind == kGridVertical || grid.kind == kGridDots)
        point->x = snap_grid_coordinate(point->x, grid.offset_x, grid.spacing_x);
    if (grid.kind == kGridLines || grid.kind == kGridHorizontal || grid.kind == kGridDots)
        point->y = snap_grid_coordinate(point->y, grid.offset_y, grid.spacing_y);
}

void set_grid_vertical_color(uint32_t color)
{
    // Stored as given; the command routine has already cleared the top byte.
    perspective_grid.vertical_color = color;
    invalidate_grid_front_image();
}

uint32_t get_grid_vertical_color()
{
    return perspective_grid.vertical_color;
}

void set_grid_horizontal_color(uint32_t color)
{
    perspective_grid.horizontal_color = color;
    invalidate_grid_front_image();
}

uint32_t get_grid_horizontal_color()
{
    return perspective_grid.horizontal_color;
}

void perspective_spacing_changed()
{
    // The slider's copy is 16.16; the grid keeps whole pixels, at least 1.
    const int64_t rounded = (int64_t(perspective_spacing_fixed) + kFixedOne / 2) >> 16;
    // The 64-bit sum cannot overflow near the top of the range. A slider value of 100.5 gives 101,
    // 0.25 rounds to 0 and is raised to 1, and 32767.75 rounds to 32768 and is held at 32767.
    perspective_grid.spacing = int16_t(std::clamp<int64_t>(rounded, 1, 32767));
    // The state receives the whole-pixel value, while this function leaves any fraction in
    // perspective_spacing_fixed.
    set_state_fixed(kStatePerspectiveSpacing, int32_t(perspective_grid.spacing) * kFixedOne, false);
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    // The view is rendered right away here, where the colour setters only invalidate it.
    const OktRect whole{0, 0, document->height, document->width};
    (void)render_document_view(document, &whole, nullptr);
}

void bind_grid_commands()
{
    bind_command_routine("toggle_grid", toggle_grid_routine);
    bind_command_routine("toggle_perspective_grid", toggle_perspective_grid_routine);
    bind_command_routine("toggle_snap_to_grid", toggle_snap_to_grid_routine);
    bind_command_routine("grid_options_dialog", grid_options_routine);
    // The two names are easily confused: "grid_options" runs the Grid Paper effect, while
    // "grid_options_dialog" above edits the overlay's settings.
    bind_command_routine("grid_options", grid_paper_routine);
    bind_command_routine("add_perspective_grid_preset", add_preset_routine);
    bind_command_routine("delete_perspective_grid_preset", delete_preset_routine);
    bind_command_routine("load_perspective_grid_preset", load_preset_routine);
    bind_command_routine("set_grid_horizontal_color", horizontal_color_routine);
    bind_command_routine("set_grid_vertical_color", vertical_color_routine);
    DispatchServices& services = dispatch_services();
    services.set_grid_flag = set_grid_flag_service;
    services.set_grid_spacing = set_grid_spacing_service;
    services.invalidate_front_window = invalidate_front_window_service;
}

void bind_perspective_spacing_slider(palette_obj* object)
{
    // The cast gives null for a null object as well as for one of another class, so both are
    // passed over.
    auto* slider = dynamic_cast<slider_object*>(object);
    if (slider == nullptr || slider->control() == nullptr)
        return;
    // The control keeps the address of a global, which outlives any palette.
    slider->control()->variable = &perspective_spacing_fixed;
}
