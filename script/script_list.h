// script/script_list.h: the script list palette, an outline of one script
// of the open library that the user reads and edits in place.
//
// Rows come from a walk over the stored session: one per command, group and
// extended-parameter token, and one per recorded parameter under an opened
// command. A row's opened (bit 15) and selected (bit 14) marks live in the
// aux word of its token's stored header, so they survive closing the palette
// and the program; edited values overwrite the recorded bytes. The palette's
// rectangle and scroll bar find the four handlers below by the state "Script
// List" (291). User-interface thread only; one walk runs at a time.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/text_form_describe.h"

class palette_obj;
struct OktEventRecord;

// Aux bits of a token header that the outline keeps.
constexpr uint16_t kScriptRowOpened = 0x8000;
constexpr uint16_t kScriptRowSelected = 0x4000;

// Row geometry of the list, in pixels.
constexpr int16_t kScriptListRowHeight = 20;
constexpr int16_t kScriptListIndent = 16;

// The session-file entry the palette shows, or -1 for none.
int16_t script_list_shown_script();
// While a selection change is being written: redraws and menu updates wait.
bool script_list_updating();
// Whether a command row of the shown script is selected, and whether the
// script clipboard holds tokens (the enable rules of cut, copy, clear, paste).
bool script_list_item_selected();
bool script_list_clipboard_ready();

// Walks the outline of session-file entry `session`: every row visible from
// depth `first_depth` on goes to `row` (may be null) with its row number.
// With `edit`, the entry is opened for writing, as every walk that changes
// stored headers must. Returns the rows emitted, or -1 when a bad token was
// met (a header shorter than 8 bytes or reaching past the entry's end, a
// group without its end, an id without a handler); nothing is read past the
// entry's end.
int32_t script_outline_walk(int16_t session, DescribeRow row, int16_t first_depth, bool edit);
// Rows of the shown script; 0 when none is shown or it is damaged.
int32_t script_row_count();

// After each player step: shows the playing script, selects the row of the
// command being played and scrolls it into view.
void script_list_follow_playback();
// With `rescroll`, brings the first visible row back into range and redraws
// the palette; then records whether a row is selected and updates the menus.
void script_list_redraw(bool rescroll);

// ---- The palette handlers of state 291

// Draws the visible rows into the list rectangle; true (it always draws).
bool script_list_draw(palette_obj* object, const OktRect& update);
// A click in the list: selection, opening and closing, double-click editing,
// the context menu with control.
bool script_list_click(palette_obj* object, const OktEventRecord& event);
// Tracks the list's scroll bar: arrows by 1 row, pages by visible rows - 1,
// the thumb to a row.
bool script_list_scroll_bar(palette_obj* object, const OktEventRecord& event);
// The scroll bar's range: 0, the row count, the first visible row, the
// visible row count.
void script_list_scroll_range(palette_obj* object, int16_t* minimum, int16_t* total, int16_t* value,
                              int16_t* visible);

// ---- Geometry

// The first visible row and the visible row count (at least 1).
int32_t script_list_first_row();
int32_t script_list_visible_rows();
// Recomputes the visible row count from the list rectangle's height.
void script_list_resized(const OktRect& list);

// ---- The commands

// Binds the nine commands ("New Script", "Open Script", "Close Script",
// "Select All Script List Items", "Deselect Script List Item", "Copy Script
// List Item", "Cut Script List Item", "Clear Script List Item", "Paste Script
// List Item") to their routines. Start-up.
void bind_script_list_commands();

bool script_list_new();
bool script_list_open();
void script_list_close();
void script_list_select_all();
void script_list_deselect_all();
// Leaves the current item alone selected: the command row last clicked, else
// the row playback marked last; nothing changes without one.
void script_list_select_item();
void script_list_copy();
void script_list_cut();
void script_list_clear();
void script_list_paste();
