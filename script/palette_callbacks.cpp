// script/palette_callbacks.cpp: the key lookup and the drawing, click,
// scroll and menu set-up tables of the palette objects.
#include "script/palette_callbacks.h"

#include <cstring>
#include <span>

#include "brush/brush_looks.h"
#include "brush/brush_selectors.h"
#include "brush/build_state.h"
#include "color/color_controls.h"
#include "color/color_palette_controls.h"
#include "color/color_set_palette.h"
#include "color/current_colors.h"
#include "layers/area_fills.h"
#include "layers/channel_list_control.h"
#include "layers/layers_list.h"
#include "materials/gradation_library.h"
#include "materials/nozzle_library.h"
#include "materials/paper_library.h"
#include "materials/pattern_library.h"
#include "materials/portfolio_library.h"
#include "materials/weave_library.h"
#include "materials/weave_record.h"
#include "palettes/drop_down_list.h"
#include "palettes/floating_palette.h"
#include "palettes/palette_obj.h"
#include "platform/okt_events.h"
#include "platform/okt_text.h"
#include "script/command_names.h"
#include "script/palette_callback_services.h"
#include "script/palette_callbacks_internal.h"
#include "script/script_list.h"
#include "shapes/vector/shape_colors.h"
#include "shell/info_box.h"
#include "shell/toolbox.h"

namespace {

// The stored name as a C text in `text` (64 bytes), or false for a null
// name or one longer than the 63 characters its field holds.
bool name_text(const uint8_t* name, char (&text)[64])
{
    if (name == nullptr || name[0] > 63)
        return false;
    OktPascalToC(name, text);
    return true;
}

// ---- Adapters of the functions that exist

void dab_preview_draw(PixelMapHandle picture, const OktRect&, int16_t pass)
{
    draw_dab_preview(picture, pass);
}

bool dab_preview_click(palette_obj*, const OktEventRecord&)
{
    return toggle_dab_preview_mode();
}

bool swap_colors_click(palette_obj*, const OktEventRecord&)
{
    swap_colors();
    return true;
}

bool hsv_rgb_square_click(palette_obj*, const OktEventRecord& event)
{
    toggle_hsv_rgb_square(event.modifiers);
    return true;
}

// A double click gives the selected shapes the default stroke or fill colour.
template <bool Stroke> bool shape_default_color_click(palette_obj*, const OktEventRecord&)
{
    return Stroke ? apply_default_stroke_on_double_click() : apply_default_fill_on_double_click();
}

// A click on a colour swatch makes its slot active; the second click of a
// double click opens the colour chooser on it.
template <bool Primary> bool color_slot_click(palette_obj*, const OktEventRecord&)
{
    select_color_slot(Primary);
    return true;
}
// The colour palette's own area takes the click and does nothing with it.
bool show_color_palette_click(palette_obj*, const OktEventRecord&)
{
    return true;
}

template <bool Primary> void color_slot_double_click()
{
    (void)choose_slot_color(Primary);
}

// The Info palette's panels draw the whole object whatever the update.
template <bool (*Draw)(palette_obj*)> bool info_panel_draw(palette_obj* object, const OktRect&)
{
    return Draw(object);
}

// A selector's cell (the script, look, category and variant selectors'): its
// current item drawn into the object's rectangle, and a click that drops
// the selector down under it.
template <auto Selector> bool selector_box_draw(palette_obj* object, const OktRect&)
{
    if (auto* selector = Selector())
        selector->DrawBoxAt(object->OwnerWindow(), object->bounds, 0);
    return true;
}

template <auto Selector> bool selector_box_click(palette_obj* object, const OktEventRecord& event)
{
    auto* selector = Selector();
    OktWindowRecord* window = object->OwnerWindow();
    if (selector == nullptr || window == nullptr)
        return true;
    const OktRect& r = object->bounds;
    selector->ClickInBox(local_to_global(window, OktPoint{r.top, r.left}),
                         local_to_global(window, OktPoint{r.bottom, r.right}), event);
    return true;
}

// The paper selector's palette item.
bool paper_selector_item_draw(palette_obj* object, const OktRect&)
{
    draw_paper_selector_item(object);
    return true;
}

bool paper_selector_item_click(palette_obj* object, const OktEventRecord& event)
{
    drop_paper_selector(object, event);
    return true;
}

// The portfolio's current item, framed.
bool current_image_draw(palette_obj* object, const OktRect&)
{
    (void)draw_current_image(object->OwnerWindow(), object->bounds);
    return true;
}

// ---- Tables keyed by state ids

constexpr ProcEntry<RectProgramDrawProc> kRectProgramDraw[] = {
    {22, dab_preview_draw},           // "Brush Dab Preview"
    {171, draw_fill_preview},         // "Fill With"
    {129, program_area_draw_nothing}, // "Current Grad"
    {130, program_area_draw_nothing}, // "Linear Grad"
    {133, program_area_draw_nothing}, // "Current Paper"
    {134, program_area_draw_nothing}, // "Current Pattern"
    {138, program_area_draw_nothing}, // "Current Weave"
    {344, draw_weave_preview},        // "Weave Preview"
    {275, draw_pattern_preview},      // "Pattern Preview"
    {4, draw_secondary_swatch},       // "Background Color"
    {126, draw_primary_swatch},       // "Current Color"
    {172, draw_flat_color_swatch},    // "Flat Color"
    {202, draw_color_readout},        // "Current Color 2", "HSV Square"
    {331, draw_varied_swatch},        // "Variable Color"
    {211, program_area_draw_nothing}, // "Mask Color"
    {217, program_area_draw_nothing}, // "Compute Mixer Swatch 1" ...
    {218, program_area_draw_nothing}, {219, program_area_draw_nothing}, {220, program_area_draw_nothing},
    {221, program_area_draw_nothing}, {222, program_area_draw_nothing}, {223, program_area_draw_nothing},
    {224, program_area_draw_nothing}, {225, program_area_draw_nothing}, {226, program_area_draw_nothing},
    {227, program_area_draw_nothing}, // ... "Compute Mixer Swatch 11"
};

constexpr ProcEntry<QuickdrawRectDrawProc> kQuickdrawRectDraw[] = {
    {124, selector_box_draw<brush_selector>},      // "Current Brush"
    {125, selector_box_draw<look_selector>},       // "Current Brush Look"
    {357, selector_box_draw<variant_selector>},    // "Current Variant"
    {358, variant_label_object_draw},              // "Current Variant Label"
    {370, brushes_menu_object_draw},               // "Brushes Palette Menu"
    {182, palette_draw_nothing},                   // "Floater List"
    {212, palette_draw_nothing},                   // "Mask List"
    {359, info_panel_draw<draw_info_preview>},     // "Info Preview"
    {360, info_panel_draw<draw_info_docinfo>},     // "Info Docinfo"
    {361, info_panel_draw<draw_info_xy>},          // "Info XY"
    {362, info_panel_draw<draw_info_wh>},          // "Info WH"
    {363, info_panel_draw<draw_info_tl>},          // "Info TL"
    {364, info_panel_draw<draw_info_br>},          // "Info BR"
    {129, selector_box_draw<gradation_selector>},  // "Current Grad"
    {133, paper_selector_item_draw},               // "Current Paper"
    {131, selector_box_draw<get_nozzle_selector>}, // "Current Nozzle"
    {134, selector_box_draw<pattern_selector>},    // "Current Pattern"
    {138, selector_box_draw<weave_selector>},      // "Current Weave"
    {383, current_image_draw},                     // "Current Image"
    {102, color_set_list_draw},                    // "Color Set List"
    {380, palette_draw_nothing},                   // "Current Selection"
    {369, palette_draw_nothing},                   // "Fill Selector"
    {87, palette_draw_nothing},                    // "Chat Square"
    {233, palette_draw_nothing},                   // "Net User List"
    {291, script_list_draw},                       // "Script List"
    {136, selector_box_draw<get_script_selector>}, // "Current Script"
};

constexpr ProcEntry<PaletteClickProc> kQuickdrawRectClick[] = {
    {124, selector_box_click<brush_selector>},         // "Current Brush"
    {125, selector_box_click<look_selector>},          // "Current Brush Look"
    {357, selector_box_click<variant_selector>},       // "Current Variant"
    {370, brushes_menu_object_click},                  // "Brushes Palette Menu"
    {182, click_not_available<kLayerListsFeature>},    // "Floater List"
    {212, click_not_available<kLayerListsFeature>},    // "Mask List"
    {129, selector_box_click<gradation_selector>},     // "Current Grad"
    {131, selector_box_click<get_nozzle_selector>},    // "Current Nozzle"
    {133, paper_selector_item_click},                  // "Current Paper"
    {134, selector_box_click<pattern_selector>},       // "Current Pattern"
    {138, selector_box_click<weave_selector>},         // "Current Weave"
    {102, color_set_list_click},                       // "Color Set List"
    {369, click_not_available<kFillSelectorFeature>},  // "Fill Selector"
    {87, click_not_available<kCollaborationFeature>},  // "Chat Square"
    {233, click_not_available<kCollaborationFeature>}, // "Net User List"
    {291, script_list_click},                          // "Script List"
    {136, selector_box_click<get_script_selector>},    // "Current Script"
};

constexpr ProcEntry<PaletteClickProc> kMaskedClick[] = {
    {350, click_not_available<kWindDirectionFeature>}, // "Wind Direction"
    {193, click_not_available<kGradAngleFeature>},     // "Grad Angle Ring"
    {96, hue_ring_click},                              // "Color Hue Ring"
    {99, color_triangle_click},                        // "Color Triangle"
    {201, hue_picker_click},                           // "Horizontal Hue Picker"
    {311, swap_colors_click},                          // "Swap Colors"
    {214, click_not_available<kMixerFeature>},         // "Mixer Palette Click"
};

constexpr ProcEntry<MaskedPictureProc> kMaskedValue[] = {
    {193, masked_picture_nothing}, // "Grad Angle Ring"
    {96, hue_ring_value},          // "Color Hue Ring"
    {99, color_triangle_value},    // "Color Triangle"
    {201, hue_picker_value},       // "Horizontal Hue Picker"
};

constexpr ProcEntry<MaskedPictureProc> kMaskedDraw[] = {
    {350, masked_picture_nothing}, // "Wind Direction"
    {99, color_triangle_draw},     // "Color Triangle"
    {214, masked_picture_nothing}, // "Mixer Palette Click"
};

constexpr ProcEntry<PaletteClickProc> kScrollBarClick[] = {
    {182, layers_list_scroll_click},                   // "Floater List"
    {212, channel_list_scroll_click},                  // "Mask List"
    {249, floating_palette_scroll_click},              // "Palette Scroll"
    {381, portfolio_list_scroll_click},                // "Image List"
    {102, color_set_list_scroll_click},                // "Color Set List"
    {379, click_not_available<kSelectionListFeature>}, // "Current Paper List", "Selection List"
    {382, click_not_available<kBrushTrackerFeature>},  // "Tracker"
    {233, click_not_available<kCollaborationFeature>}, // "Net User List"
    {291, script_list_scroll_bar},                     // "Script List"
};

constexpr ProcEntry<ScrollBarValueProc> kScrollBarValue[] = {
    {182, layers_list_scroll_values},
    {212, channel_list_scroll_values},
    {249, floating_palette_scroll_values},
    {381, portfolio_list_scroll_values},
    {102, color_set_list_scroll_values},
    {379, scroll_range_empty},
    {382, scroll_range_empty},
    {233, scroll_range_empty},
    {291, script_list_scroll_range},
};

constexpr ProcEntry<MenuStateHandler> kMenuStateHandlers[] = {
    {53, menu_setup_nothing},  // "Brush Method"
    {75, menu_setup_nothing},  // "Brush Submethod"
    {175, menu_setup_nothing}, // "Floater Composite Depth"
    {176, menu_setup_nothing}, // "Floater Composite Method"
    {352, menu_setup_nothing}, // "Zoom Factor"
    {320, menu_setup_nothing}, // "Text Font"
};

// ---- Tables keyed by command ids

constexpr ProcEntry<PaletteClickProc> kRectProgramClick[] = {
    {515, dab_preview_click},                          // "Toggle Brush Dab Preview"
    {11, click_not_available<kMaterialOriginFeature>}, // "Adjust Grain Origin"
    {12, track_pattern_preview},                       // "Adjust Pattern Origin"
    {15, click_not_available<kGradAnimationFeature>},  // "Animate Grad Square"
    {301, color_slot_click<false>},                    // "Set Background Color"
    {363, color_slot_click<true>},                     // "Set Current Color"
    {490, show_color_palette_click},                   // "Show Color Palette"
    {548, hsv_rgb_square_click},                       // "Toggle HSV RGB Square"
    {415, click_not_available<kShapeColorsFeature>},   // "Set Mask Color"
    {456, shape_default_color_click<false>},           // "Set Shape Fill Color"
    {457, shape_default_color_click<true>},            // "Set Shape Stroke Color"
    {201, click_not_available<kMixerFeature>},         // "Mixer Swatch"
};

constexpr ProcEntry<RectProgramDoubleClickProc> kRectProgramDoubleClick[] = {
    {301, color_slot_double_click<false>}, // "Set Background Color"
    {363, color_slot_double_click<true>},  // "Set Current Color"
};

// The tool icons, by tool_kind_from_name.
constexpr IconDoubleClickProc kIconDoubleClicks[] = {
    tool_button_double_click,                       // "Tool"
    icon_double_click_not_available<kMixerFeature>, // "Mixer Tool"
};

} // namespace

// ---- Key lookup

int16_t palette_state_id_of(const uint8_t* name)
{
    char text[64];
    return name_text(name, text) ? int16_t(state_id_from_name(text)) : int16_t(-1);
}

int16_t palette_command_id_of(const uint8_t* name)
{
    char text[64];
    return name_text(name, text) ? int16_t(command_id_from_name(text)) : int16_t(-1);
}

int tool_kind_from_name(const char* name)
{
    if (name == nullptr)
        return -1;
    if (std::strcmp(name, "Tool") == 0)
        return 0;
    if (std::strcmp(name, "Mixer Tool") == 0)
        return 1;
    return -1;
}

// ---- Selectors

RectProgramDrawProc rect_program_draw_proc(const uint8_t* draw_name)
{
    return find_proc<RectProgramDrawProc>(kRectProgramDraw, palette_state_id_of(draw_name));
}

QuickdrawRectDrawProc quickdraw_rect_draw_proc(const uint8_t* draw_name)
{
    return find_proc<QuickdrawRectDrawProc>(kQuickdrawRectDraw, palette_state_id_of(draw_name));
}

PaletteClickProc quickdraw_rect_click_proc(const uint8_t* click_name)
{
    return find_proc<PaletteClickProc>(kQuickdrawRectClick, palette_state_id_of(click_name));
}

PaletteClickProc masked_24_bit_click_proc(const uint8_t* click_name)
{
    return find_proc<PaletteClickProc>(kMaskedClick, palette_state_id_of(click_name));
}

MaskedPictureProc masked_24_bit_value_proc(const uint8_t* value_name)
{
    return find_proc<MaskedPictureProc>(kMaskedValue, palette_state_id_of(value_name));
}

MaskedPictureProc masked_24_bit_draw_proc(const uint8_t* click_name)
{
    return find_proc<MaskedPictureProc>(kMaskedDraw, palette_state_id_of(click_name));
}

PaletteClickProc scroll_bar_click_proc(const uint8_t* list_name)
{
    return find_proc<PaletteClickProc>(kScrollBarClick, palette_state_id_of(list_name));
}

ScrollBarValueProc scroll_bar_value_proc(const uint8_t* list_name)
{
    return find_proc<ScrollBarValueProc>(kScrollBarValue, palette_state_id_of(list_name));
}

MenuStateHandler menu_state_handler_for_state(StateId state)
{
    return find_proc<MenuStateHandler>(kMenuStateHandlers, state);
}

MenuStateHandler popup_state_handler(const uint8_t* state_name)
{
    return menu_state_handler_for_state(palette_state_id_of(state_name));
}

MenuStateHandler rect_picture_menu_state_handler(const uint8_t* state_name)
{
    return menu_state_handler_for_state(palette_state_id_of(state_name));
}

PaletteClickProc rect_program_click_proc(const uint8_t* command_name)
{
    return find_proc<PaletteClickProc>(kRectProgramClick, palette_command_id_of(command_name));
}

RectProgramDoubleClickProc rect_program_click_proc2(const uint8_t* command_name)
{
    return find_proc<RectProgramDoubleClickProc>(kRectProgramDoubleClick,
                                                 palette_command_id_of(command_name));
}

IconDoubleClickProc rect_rb_icon_click_proc(const uint8_t* icon_name)
{
    char text[64];
    if (!name_text(icon_name, text))
        return nullptr;
    const int kind = tool_kind_from_name(text);
    return kind < 0 ? nullptr : kIconDoubleClicks[kind];
}
