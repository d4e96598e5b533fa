// shell/palette_visibility.h: hiding every palette and showing them again
// (the Hide Palettes command), over the floating window objects.
//
// A pass walks the window objects front to back and acts on the floating
// kind (0x4) only: the colour-set and frame-stack windows hide with the
// palettes. User-interface thread only.
#pragma once
#include <cstdint>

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
// Binds the command's routine.
void bind_palette_visibility_commands();
