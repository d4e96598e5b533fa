// shell/front_view_state.h: small pieces of program state around the front
// document: the remembered effects behind "Last Effect" and "2nd Last
// Effect", the palette arrangement menu's check mark, the brush draw style,
// the Revert rule and the folder the next file dialog starts in.
// User-interface thread only.
#pragma once
#include <cstdint>

class palette_obj;

// A remembered effect: the menu and item it was chosen from; menu -1 is none.
struct EffectMenuItem {
    int16_t menu_id = -1;
    int16_t item = 0;
    bool operator==(const EffectMenuItem&) const = default;
};
constexpr EffectMenuItem kInitialLastEffect{170, 3};
constexpr EffectMenuItem kInitialPreviousEffect{167, 6};
EffectMenuItem last_effect();
EffectMenuItem previous_effect();
// Back to the initial pair (start-up and tests).
void reset_last_effects();
// The menu key ((menu << 16) | item) of the last (0) or second-last (1)
// effect; 0 when it is none.
uint32_t last_effect_menu_key(int which);

// Remembers the effect run from (menu id, item), or, when both are 0, from
// the menu item bound to the palette object's command. The same effect twice
// in a row changes nothing; otherwise the last one becomes the previous one.
void set_last_effect(int16_t menu_id, int16_t item, palette_obj* palette);
// Command indexes 113 and 114 follow whether a last and a previous effect exist.
void enable_last_effect_commands();

// The checked item of menu 201 (palette arrangements), less one.
int16_t menu_201_choice();
void set_menu_201_choice(int16_t choice);

// The brush draw style; style 1 erases the stroke marker. Published as state 40.
constexpr int kBrushDrawStyleState = 40;
void set_brush_draw_style(int16_t style);
bool brush_draw_style_is_1();

// The Revert rule: a front document without an active selection step whose
// edit history (when it keeps one) reports changes, or that has paths or a
// marquee.
bool document_can_revert();

// The folder the next file dialog starts in.
void set_file_dialog_folder(int16_t volume, int32_t folder_id);
void get_file_dialog_folder(int16_t* volume, int32_t* folder_id);
