// shell/front_view_state.cpp: the remembered effects, the palette
// arrangement check mark, the brush draw style, the Revert rule and the file
// dialogs' starting folder.
#include "shell/front_view_state.h"

#include "brush/brush_tool.h"
#include "platform/okt_stdfile.h"
#include "raster/picture.h"
#include "script/command_binding.h"
#include "script/menu_services.h"
#include "script/state_binding.h"
#include "shell/front_document.h"
#include "shell/frontview_services.h"
#include "shell/menu_state.h"
#include "toolkit/circular_list.h"

namespace {

// Command indexes of "Last Effect" and "2nd Last Effect".
constexpr int kLastEffectIndex = 113;
constexpr int kPreviousEffectIndex = 114;

EffectMenuItem g_last_effect = kInitialLastEffect;
EffectMenuItem g_previous_effect = kInitialPreviousEffect;
int16_t g_menu_201_choice = 0;
// The brush paints freehand until a straight-line style (1) is chosen.
uint8_t g_brush_draw_style_plain = 1;
int16_t g_file_dialog_volume = 0;
int32_t g_file_dialog_folder = 0;

// The menu item bound to the command a palette object sends.
EffectMenuItem palette_command_item(palette_obj* palette)
{
    uint8_t command[256];
    palette_item_text(palette, command);
    int16_t index = -1;
    command_binding_by_name(kPrimaryIndexOfCommand, nullptr, 0, nullptr, command, &index);
    EffectMenuItem found{0, 0};
    find_command_item(index, command, &found.menu_id, &found.item);
    return found;
}

} // namespace

EffectMenuItem last_effect()
{
    return g_last_effect;
}

EffectMenuItem previous_effect()
{
    return g_previous_effect;
}

void reset_last_effects()
{
    g_last_effect = kInitialLastEffect;
    g_previous_effect = kInitialPreviousEffect;
}

uint32_t last_effect_menu_key(int which)
{
    const EffectMenuItem effect = which == 0 ? g_last_effect : g_previous_effect;
    if (effect.menu_id == -1)
        return 0;
    return (uint32_t(uint16_t(effect.menu_id)) << 16) | uint16_t(effect.item);
}

void set_last_effect(int16_t menu_id, int16_t item, palette_obj* palette)
{
    EffectMenuItem chosen{menu_id, item};
    if (menu_id == 0 && item == 0 && palette != nullptr)
        chosen = palette_command_item(palette);
    // A pick that names no menu item (a control whose command is in no menu)
    // has nothing that "Last Effect" could run again.
    if (chosen.menu_id == 0 || chosen == g_last_effect)
        return;
    g_previous_effect = g_last_effect;
    g_last_effect = chosen;
    enable_last_effect_commands();
    update_menus();
}

void enable_last_effect_commands()
{
    set_command_item_state(kLastEffectIndex, g_last_effect.menu_id != -1 ? 1 : 0);
    set_command_item_state(kPreviousEffectIndex, g_previous_effect.menu_id != -1 ? 1 : 0);
}

int16_t menu_201_choice()
{
    return g_menu_201_choice;
}

void set_menu_201_choice(int16_t choice)
{
    g_menu_201_choice = choice;
}

void set_brush_draw_style(int16_t style)
{
    g_brush_draw_style_plain = style != 1 ? 1 : 0;
    if (style == 1)
        erase_stroke_marker();
    set_state_value(kBrushDrawStyleState, style, true);
}

bool brush_draw_style_is_1()
{
    return g_brush_draw_style_plain == 0;
}

bool document_can_revert()
{
    const DocumentRecord* document = front_document();
    if (document == nullptr || document->has_selection != 0)
        return false;
    // The document's undo history is its edit history: anything undoable,
    // or a change not yet saved, can be reverted.
    return !list_is_empty(&document->undo_list) || document->changed != 0;
}

void set_file_dialog_folder(int16_t volume, int32_t folder_id)
{
    g_file_dialog_volume = volume;
    g_file_dialog_folder = folder_id;
    OktSetFileDialogFolder(volume, folder_id);
}

void get_file_dialog_folder(int16_t* volume, int32_t* folder_id)
{
    *volume = g_file_dialog_volume;
    *folder_id = g_file_dialog_folder;
}
