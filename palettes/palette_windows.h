// palettes/palette_windows.h: the behaviour of the palette windows beyond
// drawing and routing clicks: finding and toggling them, closing, dragging
// with magnetic edges and the palettes stuck to them, the zoom box, the size
// box, docking Controls and Brushes against the frame, and the tool tips.
//
// Rectangles are global unless a name says local. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class palette_obj;
struct OktEventRecord;
struct OktWindowRecord;
struct PaletteRecord;
struct PaletteWindowObject;
struct WindowObject;

// Palettes the windows treat apart.
constexpr int16_t kToolsPaletteNumber = 1;
constexpr int16_t kBrushesPaletteNumber = 2;
constexpr int16_t kControlsPaletteNumber = 3;
// A palette edge this close (pixels) to another's, or to the frame's client
// edge, snaps to it.
constexpr int16_t kPaletteSnapDistance = 16;
// Palettes a drag with the shift key moves at most.
constexpr int kStuckGroupLimit = 25;
// Message 521 of string list 1: the session forbids painting.
constexpr int16_t kCollaborationLockedMessage = 521;

// ---- Windows

// A pop-up window (definition 3, no close box) over `rect`, shown at once.
OktWindowRecord* new_popup_window(const OktRect& rect);
// The palette of `number` in the palette list, or null.
PaletteRecord* find_palette_window(int16_t number);
// Hides a shown palette window (through its close box) or shows a hidden one
// in front; Brushes and Controls are docked again.
void toggle_palette_window(PaletteRecord* palette);
// Whether the palette has a window and it is visible.
bool palette_window_is_visible(const PaletteRecord* palette);
// The window object of the palette's window, or null.
PaletteWindowObject* find_palette_window_object(const PaletteRecord* palette);
// Docks Controls along the frame's client top (and Brushes at its top right)
// when they stand within 2 pixels of it, and places the MDI client below.
void layout_docked_palettes();
// Offers a window rectangle being dragged: true with `*rect` moved when one
// of its edges came within kPaletteSnapDistance of another palette's edge or
// of the frame's client edge.
bool snap_palette_rect(OktRect* rect);

// The palette-window kind's close box, drag (title bar) and zoom box.
void palette_window_close(WindowObject* object);
void palette_window_drag(WindowObject* object, OktEventRecord* event);
void palette_window_zoom(WindowObject* object, bool zoom_out);
// Tracks the size box of a resizable palette (flag 0x4) from the mouse-down.
void palette_size_drag(palette_obj* object, const OktEventRecord& event);
// Whether the local point lies in the palette's size box (flag 0x4 only).
bool in_palette_size_box(const PaletteRecord& palette, OktPoint local);

// The palettes that touch `palette`, it first, at most kStuckGroupLimit;
// answers how many. Frames are added to the content rectangles
// before edges are compared.
int collect_stuck_palettes(PaletteRecord* palette, PaletteRecord** group, int capacity);

// ---- Tool tips

// Ticks the mouse must rest before a tip shows.
constexpr uint32_t kToolTipDelay = 10;
// Where a tip stands from the mouse, and how far inside the monitor it stays.
constexpr int16_t kToolTipDown = 20;
constexpr int16_t kToolTipRight = 5;
constexpr int16_t kToolTipHeight = 13;
constexpr int16_t kToolTipMonitorInset = 10;

// Byte 653 of the general preferences.
bool tool_tips_enabled();
// Stores the flag and writes the general preferences back at once.
void set_tool_tips_enabled(bool on);
void toggle_tool_tips();
// The shown tip's window, or null; set keeps the first one.
OktWindowRecord* get_tool_tip_window();
void set_tool_tip_window(OktWindowRecord* window);
void hide_tool_tip();
// The resting step of the click and cursor callbacks: shows the tip of the
// object under the mouse once it rested more than kToolTipDelay ticks on one
// point, hides it on any other event.
void palette_tool_tip_step(PaletteRecord* palette, const OktEventRecord& event);
// The tip of the object under the event's (local) point, shown; or null.
OktWindowRecord* show_palette_object_tip(PaletteRecord* palette, const OktEventRecord& event);
// The counted tip text of `object` (empty: no tip) into `text` (256 bytes).
void palette_object_tip_text(palette_obj* object, uint8_t* text, const OktEventRecord& event);
// The tip rectangle (global) for a text `width` pixels wide under the global
// point, kept kToolTipMonitorInset inside `monitor` on the right and bottom.
OktRect tool_tip_rect(OktPoint global, int16_t width, const OktRect& monitor);
// Shows the counted text in a tip window near the event's point (local to
// `window`); the new tip window.
OktWindowRecord* show_tool_tip(const uint8_t* text, const OktEventRecord& event, OktWindowRecord* window);
