// shell/dialog_placement.h: opening dialogs where the program wants them and
// keeping windows on the desktop.
//
// The main screen is the main device's rectangle; its free area is the part
// below the menu bar. Positions are global content top-lefts. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktDialogRecord;
struct OktWindowRecord;

// The top-left at which a dialog of width x height lies centred horizontally
// on `screen` with its top at `percent` of the free vertical space:
//   h = screen.left + (screen width - width) / 2
//   v = free top + percent x (free height - height) / 100
// the free area being `screen` less its top `menu_bar_height` rows (integer
// division, so a dialog larger than the screen starts above or left of it).
OktPoint dialog_position_at(const OktRect& screen, int16_t menu_bar_height, int16_t width, int16_t height,
                            int16_t percent);

// Makes dialog `id` (get_new_dialog: storage, behind as OktGetNewDialog) and
// moves it, selecting it, to dialog_position_at on the main screen. Null, with
// nothing moved, when the dialog cannot be made; callers show their own
// message then.
OktDialogRecord* open_dialog_at(int16_t id, void* storage, OktDialogRecord* behind, int16_t percent);
// open_dialog_at half-way down the free space.
OktDialogRecord* open_dialog(int16_t id, void* storage, OktDialogRecord* behind);
// open_dialog, then the arrow cursor, the dialog shown and its default
// button ringed (draw_default_button_ring).
OktDialogRecord* open_and_show_dialog(int16_t id, void* storage, OktDialogRecord* behind);

// The position at which a window of width x height wanted at `wanted` stays
// on `desktop`: its right and bottom edges are pulled inside the desktop,
// then h is kept at 0 or more and v at `menu_bar_height` or more (so a window
// larger than the desktop keeps its top-left in sight).
OktPoint clamp_window_position(const OktRect& desktop, int16_t menu_bar_height, int16_t width, int16_t height,
                               OktPoint wanted);
// Moves the window, selecting it, to clamp_window_position of (h, v) on the
// main screen.
void move_window_clamped(OktWindowRecord* window, int16_t h, int16_t v);
// The window's content top-left relative to the main screen's top-left.
void get_window_position(OktWindowRecord* window, int16_t* v, int16_t* h);
