// shell/palette_visibility.h: the shell's passes over the floating windows:
// hiding every palette and showing them again (the Hide Palettes command),
// their highlighting as the program is activated and deactivated, the docked
// standard arrangement, and keeping palettes on the screens.
//
// A pass walks the window objects front to back and acts on the floating
// kind (0x4) only: the colour-set and frame-stack windows hide with the
// palettes. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// True while the palettes are all hidden by the command.
bool palettes_hidden();

// Hides every shown floating window, remembering which were shown.
void hide_palettes();
// Shows again, back to front, every floating window that was shown when
// they were hidden and may be restored.
void show_hidden_palettes();
// The command: shows them again while hidden, else hides them.
void toggle_hide_palettes();
// Ends the hidden state when one palette is shown by its own command: the
// others that were hidden stay closed.
void show_palettes();
// Hidden is: no floating window is shown.
void update_palettes_hidden_state();
// The Hide Palettes item's text for the current state (string list 1,
// item 193 shown, 194 hidden).
void hide_palettes_menu_text(uint8_t* out);
// Whether palette `number` (1 Tools, 2 Brushes, 3 Controls) is shown: 1,
// or 0; 2 (no change to its items) when the program has no such palette.
int16_t palette_window_visible_rule(int16_t number);
// Highlights (or not) the title of every visible floating window.
void hilite_floating_windows(bool active);

// The program comes to the front; `clipboard_may_have_changed` as the
// framework passed it.
void app_resume(intptr_t clipboard_may_have_changed);
// The program goes to the background; nothing once the quit sequence has
// shut down.
void app_suspend();

// With a positive number, applies that saved palette layout; with 0 or less,
// arranges the standard docked layout along the frame's client area.
void dock_palettes(int16_t layout_number);
// The standard arrangement within the frame's client area (global): Controls
// at its top-left, Brushes at its top-right, Tools below the top band, the
// ordinary palettes (6 and up) in columns from its right edge leftwards.
void arrange_standard_palettes(const OktRect& client);
// The display configuration changed: the monitors are read again and the
// palettes are kept on them.
void display_changed();
// Moves every ordinary palette whose top-left 32 x 32 pixels lie on no
// monitor onto the first monitor.
void keep_palettes_on_screen();

// Binds the commands' routines (Hide Palettes, the docked layout).
void bind_palette_visibility_commands();
