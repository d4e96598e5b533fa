// shell/preferences_dialog.h: the preferences hub. The preferences are one
// dialog of numbered pages (1 general, 2 brush tracking, 3 function keys, 4
// undo levels, 5 shapes, 6 internet, 7 save options, 8 general option bits,
// 9 palette options); each page edits its own copy of its record, and the
// hub stores every record only when the user confirms on any page.
// User-interface thread only.
#pragma once
#include <cstdint>

struct OktDialogRecord;

// What a page returns besides the number of the page to show next: the
// results that end the whole dialog.
constexpr int16_t kPreferencesConfirmed = 10; // every page's record is stored
constexpr int16_t kPreferencesCancelled = 11; // nothing is stored
// The pop-up menu of the pages, on every page.
constexpr int16_t kPreferencesPagesMenu = 183;
constexpr int16_t kPreferencesFirstPage = 1;
constexpr int16_t kPreferencesLastPage = 9;

// Runs the pages from `first_page` on until one returns
// kPreferencesConfirmed or kPreferencesCancelled, which is the result.
int16_t preferences_dialog(int16_t first_page);

// The pages share one remembered position: a page opening moves there (when
// a page has been shown before), and a page closing remembers where it is.
void move_dialog_to_remembered_position(OktDialogRecord* dialog);
// Remembers the top-left of the dialog's content in screen coordinates; with
// a null dialog, dialog `dialog_id` is opened where it would open, measured
// and disposed (nothing when it cannot be opened).
void remember_dialog_position(OktDialogRecord* dialog, int16_t dialog_id = 0);

// The pages' etched-frame item procedure: frames the item in the
// button-shadow colour and again one pixel down and right in the
// button-highlight colour.
void etched_frame_item_proc(OktDialogRecord* dialog, int16_t item);

// Binds "preferences_dialog", the routine of the nine preferences commands
// (its argument is the first page), at start-up.
void bind_preferences_commands();
