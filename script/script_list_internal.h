// script/script_list_internal.h: the state the script list's files share,
// and the in-place access to the shown script's stored bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"
#include "script/script_token.h"
#include "script/text_form_describe.h"

struct OktEventRecord;
struct Session;

// The state the palette's list rectangle and scroll bar are bound to.
constexpr int kScriptListState = 291;

struct ScriptListState {
    int16_t shown = -1;    // session-file entry, -1 for none
    int32_t first_row = 0; // first visible row
    int32_t visible_rows = 8;
    int32_t play_limit = 0; // auto-recorded script: rows stop here (0: no limit)
    bool updating = false;  // a selection change is being written
    bool any_selected = false;
    bool walk_alerted = false; // the shown script's walk has said why it stops
    // The last click, for double clicks.
    uint32_t click_time = 0;
    OktPoint click_where{};
    int32_t click_row = -1;
    // The row the playback follower marked last (its header position), -1 for none.
    int32_t followed_position = -1;
    // Whole tokens, header and payload, as stored.
    std::vector<uint8_t> clipboard;
};
ScriptListState& script_list_state();

// ---- The walk

// The session a walk has open (positioned anywhere): the row callbacks may
// read and write through it; null outside a walk.
Session* script_walk_session();
// The end of the token whose rows the walk is emitting, so that a callback
// never reads a value past it.
int32_t script_walk_token_end();
// Ends the walk in progress after the current row (its result stays the
// rows emitted).
void script_walk_stop();

// The shown script's walk from depth 1, `edit` for a walk that writes.
int32_t script_list_walk(DescribeRow row, bool edit);

// A row's command or extended row: kinds 0 and 18.
constexpr bool is_token_row(const ParamDescriptor& d)
{
    return d.kind == kDescribeTokenRow || d.kind == kDescribeExtendedRow;
}
constexpr bool row_selected(const ParamDescriptor& d)
{
    return (d.flags & kDescribeSelected) != 0;
}
constexpr bool row_opened(const ParamDescriptor& d)
{
    return (d.flags & kDescribeOpened) != 0;
}

// ---- Stored bytes of the session a walk or an edit has open

// Puts the session into writing mode (flag 0x0002 on it and on its stream).
void session_open_for_writing(Session* session);
// Reads or writes `n` stored bytes at `position`; false when the bytes are
// not there or cannot be written. A peek leaves the session where it was, as
// a row callback must while a handler describes its token.
[[nodiscard]] bool session_read_at(Session* session, int32_t position, void* bytes, int32_t n);
[[nodiscard]] bool session_peek_at(Session* session, int32_t position, void* bytes, int32_t n);
[[nodiscard]] bool session_write_at(Session* session, int32_t position, const void* bytes, int32_t n);
// The stored header at `position`, checked; false for a bad one.
[[nodiscard]] bool session_header_at(Session* session, int32_t position, ScriptToken* header);
// Sets or clears `bits` of the aux word of the header at `position`; alert
// `fail_alert` of string list 32 when the header cannot be read or written.
void session_change_row_bits(Session* session, int32_t position, uint16_t set, uint16_t clear,
                             int16_t fail_alert);

// The entry's stored length.
int32_t session_entry_length(const Session* session);
// Removes `n` bytes at `position`, or opens `n` zero bytes there, moving the
// tail in pieces of 32000 bytes and setting the entry's new length. False
// when a move failed: the entry is left as far as it was moved.
[[nodiscard]] bool script_session_delete_bytes(Session* session, int32_t position, int32_t n);
[[nodiscard]] bool script_session_insert_bytes(Session* session, int32_t position, int32_t n);

// Opens the shown script for writing; null (nothing shown, or the entry
// cannot be opened). Close it with close_script_session.
Session* open_shown_script_for_writing();
void close_script_session(Session* session);

// Alerts of string list 32.
enum : int16_t {
    kAlertNo32BitHandler = 17,
    kAlertNo16BitHandler = 18,
    kAlertNoTokenHandler = 19,
    kAlertDescribeFailed = 20,
    kAlertNoClipboardRoom = 21,
    kAlertToggleFailed = 22,
    kAlertSelectFailed = 23,
    kAlertDeselectFailed = 24,
    kAlertSelectionGap = 25,
};

// The first visible row that brings `row` of `rows` into a view of
// `visible` rows now starting at `first`: unchanged when it shows, else 0
// within the first half page, the last page within the last half page,
// otherwise the row half a page down.
int32_t script_list_follow_first_row(int32_t row, int32_t rows, int32_t first, int32_t visible);
// Deselects every row of the shown script (stored bit 14).
void script_list_deselect_rows();
// Shows `session` from its first row, every row deselected; closes it again
// when it is damaged. The play limit is set by the caller.
void script_list_show(int16_t session);

// The rows of the shown script in walk order; false (and `rows` empty)
// when nothing is shown or it is damaged.
bool collect_script_rows(std::vector<ParamDescriptor>* rows);
// The command and extended rows among them that are selected.
std::vector<ParamDescriptor> selected_token_rows(const std::vector<ParamDescriptor>& rows);

// Sets (or clears) the stored selection bit of each token row given, in
// one opening of the shown script; redraw and menu updates wait meanwhile.
void write_row_selection(const std::vector<ParamDescriptor>& rows, bool select);
// Flips the stored opened bit of a token row.
void toggle_row_opened(const ParamDescriptor& row);
// Inserts the clipboard's bytes at `position` of the shown script.
[[nodiscard]] bool insert_clipboard_at(int32_t position);

// A click at `local` (window coordinates) in the list rectangle `list`.
bool script_list_click_row(const OktRect& list, OktPoint local, const OktEventRecord& event);

// Shows session-file entry `entry` (when it is not shown yet) and selects
// the first command row at or beyond `position`, scrolled into view.
void script_list_follow(int16_t entry, int32_t position);
