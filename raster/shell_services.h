// raster/shell_services.h: the services of the application shell that the
// raster core and the undo engine call, until the shell exists.
//
// alert_message only records the alert (for tests and the log) and names it on
// stderr: nobody answers it. There is no document window or menu bar yet, so
// front_document() is null, the window refresh does nothing, update_menus runs
// the command rules over the bound menu items and buttons,
// recompute_view only applies the view parameters to the transforms, and
// progress reporting shows nothing and never reports a cancel. update_edit_menu
// computes the Undo and Redo items' states into edit_menu_state(); the
// general preferences, the undo levels and large_memory are the shell's
// (shell/general_prefs.h, shell/settings_resources.h, shell/app_startup.h).
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Kept for the callers that still reach general_prefs() through this file.
#include "shell/general_prefs.h"

struct DocumentRecord;
struct OktEventRecord;
struct Session;

// ---- Tools

// The 16-bit id of the current tool.
extern int16_t current_tool;
// Makes tool 1 to 25 current; other ids are ignored. There is no property bar
// or tool state yet: only the id changes.
void set_tool(int16_t tool);

// ---- Alerts

// Alert parameters ^1 to ^3 for the next alert_message (counted strings);
// n outside 1 to 3 is ignored.
void set_alert_param(int16_t n, const uint8_t* counted);
// Shows the stop alert with message `index` of string list 1 as ^0. Here it
// appends {index, ^1..^3} to the alert log and writes the index to stderr;
// the result is 0: no item was hit, since nobody was asked.
int16_t alert_message(int16_t index);

struct AlertLogEntry {
    int16_t index = 0;
    std::string params[3]; // ^1, ^2, ^3 as set when the alert was shown
};
const std::vector<AlertLogEntry>& alert_log();
void clear_alert_log();

// ---- Progress

void progress_begin(const uint8_t* title);
// True when the user asked to cancel.
bool progress_update(uint16_t fraction, uint8_t check_cancel);
void progress_end();

// ---- Documents, views and windows

// The front document, or null when no document window is open.
DocumentRecord* front_document();
extern DocumentRecord* g_front_document;

// Recomputes the document's view transforms (and redraws when asked).
void recompute_view(DocumentRecord* document, uint8_t redraw);
// Zooms the front document to `zoom` (16.16).
void set_view_scale(int32_t zoom, const OktEventRecord* event);
// Updates the scroll bars, the view scale or layout and transform, and the
// chrome after a resize is taken back or put forward.
void refresh_window_after_resize(DocumentRecord* document);

// ---- Modal states, volumes and the artist

// Shows stop alert `alert_id` (an 'ALRT' of the resource chain) with the
// texts of OktParamText as ^0 to ^3 and returns the item hit (1 = the first
// button); when the alert is missing or its stage does not show it, beeps
// and answers 2.
int16_t stop_alert(int16_t alert_id);

// True greys the whole menu bar for a modal state (a dialog of the program's
// own that is up); false restores it. Calls nest: the bar comes back with the
// last false.
void disable_menus_for_modal(bool disable);
// True while a modal state keeps the menu bar greyed.
bool menus_disabled_for_modal();

// The application-wide artist name (counted string, 256 bytes), recorded by
// token 13; set_artist_name_from_login makes it the user's login name at
// start-up.
uint8_t* artist_name();
void set_artist_name_from_login();

// The preserve-transparency option of the general settings (off at start).
uint8_t get_preserve_transparency();
void set_preserve_transparency(uint8_t on);

// Token 42 `new_tool` with the 16-bit tool number, into `session`, or into
// every recording session when it is null.
void record_new_tool_to(Session* session, int16_t tool);
void record_new_tool(int16_t tool);

// ---- Menus

// The Edit menu's Undo and Redo items as update_edit_menu last computed them
// (entries of string lists 1 and 17, whose texts live in the localized library).
struct EditMenuItem {
    uint8_t enabled = 0;
    int16_t prefix = 0; // entry of string list 1 (68/69, or 70 when disabled)
    int16_t label = 0;  // entry of string list 17, 0 when `named` or disabled
    uint8_t named = 0;  // the record's own name is shown instead of a label
};
struct EditMenuState {
    EditMenuItem undo;
    EditMenuItem redo;
    uint8_t command_100_enabled = 0;
};
const EditMenuState& edit_menu_state();

void update_edit_menu();
void update_menus();
