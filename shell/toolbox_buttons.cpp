// shell/toolbox_buttons.cpp: the toolbox's buttons (a click, a double click)
// and the members of the tool groups.
#include "shell/toolbox.h"

#include "layers/paint_bucket.h"
#include "layers/selection_state.h"
#include "palettes/palette_records.h"
#include "palettes/palette_windows.h"
#include "platform/okt_sound.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/command_dispatch.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/toolbox_internal.h"
#include "shell/toolbox_services.h"
#include "shell/view_presets.h"

namespace {

constexpr int16_t kBeepDuration = 3;
constexpr int kPathGroup = 0;

// With no front document this is false, so the buttons then map as on an ordinary canvas.
bool on_brush_creator_canvas()
{
    const DocumentRecord* document = front_document();
    return document != nullptr && document->brush_creator_canvas != 0;
}

// Choosing in the path group also brings up its outlines and its toolbox
// group, whether or not the tool changed.
void show_path_group(bool tool_changed)
{
    if (DocumentRecord* document = front_document(); tool_changed && document != nullptr)
        notify_dynamic_layers(document);
    set_path_mask_visible(1);
    select_path_tool_group();
    update_menus();
    show_path_outlines_on();
}

// The call's value is a toolbox button counted from 0. The routine answers true even when that
// button picks no tool.
bool select_tool_routine(const CommandCall& call)
{
    select_tool_by_button(int16_t(call.value));
    return true;
}

// Here the value is the tool number itself: 5 means tool 5, while 5 through select_tool_by_button
// is the sixth button, tool 6 on an ordinary canvas.
bool set_tool_routine(const CommandCall& call)
{
    set_tool(int16_t(call.value));
    return true;
}

} // namespace

void select_tool_by_button(int16_t button)
{
    if (palette_by_number(kPropertyBarPalette) == nullptr)
        return;
    // A button past the tools picks none (set_tool ignores 0).
    set_tool(tool_for_button(button, on_brush_creator_canvas()));
}

void select_sub_tool(int16_t member)
{
    const int group = tool_group_index(current_tool);
    // Members count from 0, so with tool 10 current, whose group has two members, 0 and 1 pass and
    // 2 is refused.
    if (group < 0 || member < 0 || member >= kToolGroups[group].members)
        return;
    // With tool 16 current the group starts at 14, so member 3 gives tool 17.
    const int16_t tool = int16_t(kToolGroups[group].first_tool + member);
    const bool changed = tool != current_tool;
    if (changed)
        set_tool(tool);
    // The member is stored even when the tool was already current. The index found before set_tool
    // is used, because current_tool may have changed since.
    tool_group_members[group] = member;
    if (group == kPathGroup)
        show_path_group(changed);
}

int16_t current_sub_tool_index()
{
    const int group = tool_group_index(current_tool);
    // The test keeps -1 from indexing the table. An answer of 0 can therefore mean either no group
    // or a group's first member.
    return group < 0 ? int16_t(0) : tool_group_members[group];
}

void tool_button_double_click(int16_t button)
{
    // The action follows the tool the button maps to, not current_tool. On an ordinary canvas
    // button 20 gives tool 21, which zooms to actual size; a button that maps to no tool gives 0
    // and falls to the default case.
    const int16_t tool = tool_for_button(button, on_brush_creator_canvas());
    DocumentRecord* document = front_document();
    switch (tool) {
    case 1:
        if (PaletteRecord* brushes = palette_by_number(kBrushesPaletteNumber))
            toggle_palette_window(brushes);
        return;
    case 3:
    case 4:
        // Deselecting comes first: the reset is reached only with no document or with nothing
        // selected in it.
        if (document != nullptr && doc_has_selection(document, nullptr))
            deselect(document);
        else
            selection_tool_reset();
        return;
    case 11:
    case 12:
    case 13:
        OktSysBeep(kBeepDuration);
        return;
    case 20:
        paint_bucket_options_dialog();
        return;
    case 21:
        if (document != nullptr)
            zoom_actual_size_and_center();
        return;
    case 22:
        if (document != nullptr)
            zoom_to_fit_and_center();
        return;
    case 23:
        if (document != nullptr && document->rotation_angle != 0)
            reset_view_rotation(document);
        return;
    default:
        return;
    }
}

void bind_tool_commands()
{
    bind_command_routine("select_tool_by_button", select_tool_routine);
    bind_command_routine("set_tool", set_tool_routine);
}
