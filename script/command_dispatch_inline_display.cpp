// script/command_dispatch_inline_display.cpp: the inline rows of what the
// document windows show (grid, impasto, tracing paper, output preview), of the
// palette windows and layouts, and the reset of the text tool.
#include <array>

#include "media/impasto_settings.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/command_dispatch_internal.h"
#include "script/dispatch_services.h"
#include "script/enable_rule_services.h"
#include "script/state_binding.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/modal_level.h"
#include "shell/palette_visibility.h"
#include "toolkit/fixed_point.h"

namespace {

// Rule indexes whose items follow a window or a display state.
constexpr int kImpastoHiddenIndex = 10;
constexpr int kTracingPaperOnIndex = 11;
constexpr int kToolsPaletteIndex = 59;
constexpr int kBrushesPaletteIndex = 60;
// Elements of the palette-window list.
constexpr int16_t kToolsPaletteElement = 1;
constexpr int16_t kBrushesPaletteElement = 2;
// Custom palettes take the palette windows from this number on.
constexpr int16_t kFirstCustomPaletteWindow = 40;

bool document_in_front_window(const DispatchServices& services)
{
    return services.has_front_document() && services.has_front_window();
}

// The grid rows redraw the document's view area of the front window.
void invalidate_grid_area(const DispatchServices& services)
{
    if (document_in_front_window(services))
        services.invalidate_front_window(true);
}

void dispatch_grid_options(const InlineCommandContext& context)
{
    if (context.run(context.row.routine, 1) && context.services.has_front_document() && (grid_shown != 0))
        invalidate_grid_area(context.services);
}

// "Reset Grid Position", "Toggle Show Vertical Grid", "Toggle Show
// Horizontal Grid": one flag of the grid, then the view area again.
void dispatch_grid_flag(const InlineCommandContext& context, DispatchGridFlag flag, int8_t value)
{
    const DispatchServices& services = context.services;
    if (!context.has(services.set_grid_flag, "set_grid_flag"))
        return;
    services.set_grid_flag(flag, value);
    invalidate_grid_area(services);
}

// "Reset Perspective Grid": the grid's colours, directions and spacing as a
// new program has them.
void dispatch_reset_perspective_grid(const InlineCommandContext& context)
{
    const DispatchServices& services = context.services;
    if (!context.has(services.set_grid_flag, "set_grid_flag") ||
        !context.has(services.set_grid_spacing, "set_grid_spacing")) {
        return;
    }
    constexpr int32_t kHorizontalColor = 128 << 16 | 128 << 8 | 255;
    constexpr int32_t kVerticalColor = 128 << 16 | 0 << 8 | 255;
    constexpr int32_t kSpacing = 100;
    context.run("set_grid_horizontal_color", kHorizontalColor);
    context.run("set_grid_vertical_color", kVerticalColor);
    redraw_state_objects(355, false);
    redraw_state_objects(356, false);
    services.set_grid_flag(DispatchGridFlag::kShowVertical, 1);
    services.set_grid_flag(DispatchGridFlag::kShowHorizontal, 1);
    set_state_flag(353, 1, false);
    set_state_flag(354, 1, false);
    services.set_grid_spacing(kSpacing);
    set_state_fixed(387, kSpacing * kFixedOne, false);
    invalidate_grid_area(services);
}

// "Output Preview Options": the output-preview plug-in's own dialog; the
// windows and colour controls then show its new settings.
void dispatch_output_preview_options(const InlineCommandContext& context)
{
    if (output_preview_plugin_available()) {
        context.run("send_plugin_selector");
        context.follow_up("invalidate_document_windows");
        context.follow_up("refresh_color_controls", 0);
        context.follow_up("refresh_color_controls", 1);
        redraw_state_objects(197, true);
        redraw_state_objects(130, true);
    }
    context.follow_up("update_document_window_title");
}

// "Toggle Brushes Palette", "Toggle Tools Palette": the palette's window
// closes (or opens) and its items follow whether it shows.
void dispatch_toggle_palette_window(const InlineCommandContext& context, int16_t element, int index)
{
    context.run(context.row.routine, element);
    set_command_item_state(index, palette_window_visible_rule(element) == 1 ? 1 : 0);
}

// "Toggle Custom Palette": item n of the menu names the n-th custom palette
// that has a window, counted from the menu's first custom-palette item.
void dispatch_toggle_custom_palette(const InlineCommandContext& context)
{
    const int16_t item = context.request.menu_item();
    if (item == 0)
        return;
    const DispatchServices& services = context.services;
    int16_t count = services.first_custom_palette_item();
    const int16_t windows = services.palette_window_count();
    for (int16_t number = kFirstCustomPaletteWindow; number < windows; ++number) {
        if (!services.palette_window_exists(number))
            continue;
        if (count == item) {
            context.run(context.row.routine, number);
            return;
        }
        ++count;
    }
}

// "Set Palette Layout": item n + 1 is layout n; the check moves to it.
void dispatch_set_palette_layout(const InlineCommandContext& context)
{
    const int16_t item = context.request.menu_item();
    if (item == 0)
        return;
    OktMenuHandle menu = OktGetMenuHandle(context.request.menu_id());
    if (menu != nullptr)
        OktCheckMenuItem(menu, static_cast<int16_t>(get_modal_level() + 1), false);
    set_modal_level(static_cast<int16_t>(item - 1));
    if (menu != nullptr)
        OktCheckMenuItem(menu, static_cast<int16_t>(get_modal_level() + 1), true);
}

// One setting of the text tool with the routine that shows it ("" for the
// choices, which need none).
struct TextResetStep {
    const char* routine;
    OktFixed value;
    const char* update;
};

constexpr std::array<TextResetStep, 13> kTextToolDefaults{{
    {"set_text_shadow_state", 0, ""},
    {"set_text_settings_command", 0, ""},
    {"set_text_align", 0, ""},
    {"set_text_blur", 0, "set_text_blur_from_slider"},
    {"set_text_blur_direction", 0, "set_text_blur_direction_from_slider"},
    {"set_text_composite_method", 0, ""},
    {"set_text_curve_style", 0, ""},
    {"set_text_curve_centering", 0, "set_text_curve_centering_from_slider"},
    {"set_text_font", 1, "set_text_font_from_menu"},
    {"set_text_leading", kFixedOne, "set_text_leading_from_slider"},
    {"set_text_opacity", kFixedOne, "set_text_opacity_from_slider"},
    {"set_text_point_size", 24 * kFixedOne, "set_text_point_size_from_slider"},
    {"set_text_tracking", 0, "set_text_tracking_from_slider"},
}};

void dispatch_reset_text_tool(const InlineCommandContext& context)
{
    for (const TextResetStep& step : kTextToolDefaults) {
        context.run(step.routine, step.value);
        if (*step.update != '\0')
            context.run(step.update, step.value);
    }
}

} // namespace

std::optional<bool> run_display_inline_row(const InlineCommandContext& context)
{
    const DispatchServices& services = context.services;
    switch (context.row.id) {
    case 148:
        dispatch_grid_options(context);
        return true;
    case 278:
        dispatch_grid_flag(context, DispatchGridFlag::kResetPosition, 1);
        return true;
    case 619:
        dispatch_grid_flag(context, DispatchGridFlag::kShowVertical, -1);
        return true;
    case 620:
        dispatch_grid_flag(context, DispatchGridFlag::kShowHorizontal, -1);
        return true;
    case 679:
        dispatch_reset_perspective_grid(context);
        return true;
    case 237:
        dispatch_output_preview_options(context);
        return true;
    case 516:
        dispatch_toggle_palette_window(context, kBrushesPaletteElement, kBrushesPaletteIndex);
        return true;
    case 580:
        dispatch_toggle_palette_window(context, kToolsPaletteElement, kToolsPaletteIndex);
        return true;
    case 526:
        dispatch_toggle_custom_palette(context);
        return true;
    case 434:
        dispatch_set_palette_layout(context);
        return true;
    case 549: // "Canvas Toggle Impasto"
        context.run(context.row.routine);
        set_command_item_state(kImpastoHiddenIndex,
                               document_shows_impasto(services.front_document()) ? 0 : 1);
        return true;
    case 581: // "Canvas Toggle Tracing Paper"
        context.run(context.row.routine);
        set_command_item_state(kTracingPaperOnIndex, tracing_paper_usable() ? 1 : 0);
        return true;
    case 684:
        dispatch_reset_text_tool(context);
        return true;
    default:
        return std::nullopt;
    }
}
