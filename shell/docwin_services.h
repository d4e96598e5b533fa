// shell/docwin_services.h: what the document windows ask of subsystems that
// are not built yet, and of the other halves of the shell until their
// headers arrive.
//
// Each call stands in for its owner's final name and does nothing observable
// or answers "not there": no brush creator (no handler is ever made), no
// movies (no frame stack), no
// output-preview plug-in, no docked palettes,
// no rulers or guides to refresh, no path controls, no info palette. The
// owners replace each one with the real routine and delete it here.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class BLEventHandler;
struct DocumentRecord;
struct FloaterRecord;
struct FrameStack;
struct OktRegion;
struct OktWindowRecord;

// ---- Brush creator

// A new handler for the canvas, or null (not available).
BLEventHandler* brush_creator_handler_new(DocumentRecord* document);
void brush_creator_handler_release(BLEventHandler* handler);
void brush_creator_handler_activate(BLEventHandler* handler, bool active);
void brush_creator_handler_draw(BLEventHandler* handler, const OktRegion* visible);
void brush_creator_handler_window_moved(BLEventHandler* handler, OktPoint delta);
void brush_creator_handler_refresh_preview(BLEventHandler* handler);
// The toolbox button the brush creator remembers while its canvas is open.
int16_t current_toolbox_button();

// ---- Layers

// ---- Movies

void close_frame_stack(DocumentRecord* document);
// Takes the document's frame stack as the open movie and refreshes its palette.
void set_open_movie(FrameStack* stack);
void redraw_movie_frame();

// ---- Palettes, paths, rulers and the info display

bool output_preview_plugin_exists();
// The docked palette in `slot` and its global rectangle: false when none.
bool docked_palette_rect(int16_t slot, OktRect* rect);
void refresh_path_controls();
// The frame window's maximized state (the frame covers the desktop here; the
// state is only remembered, for full-screen mode to restore).
bool frame_window_maximized();
void set_frame_window_maximized(bool maximized);

// ---- The other halves of the shell, until their branches merge here
//
// Front document and view scale (signatures as theirs): the current layer,
// the zoom preset shown, the image menus, the window title, the zoom that
// fits the front window, the scroll bars, the clone source.

// View rendering: draws `rect` (window coordinates) of the view into the
// window's port; `pending` (null: none) collects what is left to draw.
// Save questions: false when the user cancelled (none are asked yet: true,
// and closing goes ahead).
