// script/script_list_clipboard.cpp: copying, cutting, clearing and pasting
// whole commands of the shown script.
#include "script/script_list.h"

#include <algorithm>
#include <new>

#include "platform/okt_sound.h"
#include "script/script_list_internal.h"
#include "script/session.h"
#include "shell/alerts.h"

namespace {

// The clipboard grows by at least this much at a time.
constexpr size_t kClipboardStep = 512;
// The piece bytes move in: what one item may hold.
constexpr int32_t kPastePiece = 32000;

// Appends the stored token of `d`; false (beep, clipboard emptied) when the
// clipboard cannot grow or the bytes cannot be read.
bool append_token(Session* session, const ParamDescriptor& d, std::vector<uint8_t>& clipboard)
{
    // The old end is remembered so that the token can be taken off again if reading it fails.
    const size_t at = clipboard.size();
    try {
        // Room is reserved in steps so that many small tokens do not each force a reallocation.
        // With 500 bytes held, room for 512 and a token of 20, the 520 needed do not fit, so at
        // least 500 + 512 = 1012 are reserved.
        if (clipboard.capacity() < at + size_t(d.size))
            clipboard.reserve(at + std::max(size_t(d.size), kClipboardStep));
        clipboard.resize(at + size_t(d.size));
    } catch (const std::bad_alloc&) {
        OktSysBeep(1);
        clipboard.clear();
        return false;
    }
    // A token of 70000 bytes is read as 32000, 32000 and 6000.
    for (int32_t done = 0; done < d.size; done += kPastePiece) {
        const int32_t k = std::min(kPastePiece, d.size - done);
        if (!session_read_at(session, d.position + done, clipboard.data() + at + size_t(done), k)) {
            // Only this token is dropped; the whole tokens before it stay, so the clipboard never
            // ends in half a token.
            clipboard.resize(at);
            return false;
        }
    }
    return true;
}

// The first run of selected token rows that follow one another in the
// stored bytes: its start and end, or false when none is selected.
bool first_selected_run(const std::vector<ParamDescriptor>& rows, int32_t* start, int32_t* end)
{
    bool found = false;
    for (const ParamDescriptor& d : rows) {
        if (!is_token_row(d) || !row_selected(d))
            continue;
        // The run is half open. Selected tokens at 100 (20 bytes) and 120 (30 bytes) give 100 to
        // 150; a next one at 180 ends the search, because the bytes from 150 to 180 belong to
        // something not selected.
        if (!found) {
            *start = d.position;
            *end = d.position + d.size;
            found = true;
        } else if (d.position == *end) {
            *end += d.size;
        } else {
            break;
        }
    }
    return found;
}

} // namespace

void script_list_copy()
{
    std::vector<ParamDescriptor> rows;
    if (!collect_script_rows(&rows))
        return;
    Session* session = session_open(kSessionFileEntry, script_list_state().shown, 1, nullptr);
    if (session == nullptr)
        return;
    std::vector<uint8_t>& clipboard = script_list_state().clipboard;
    // The old contents go only once the script is open, so a failed opening keeps them.
    clipboard.clear();
    int32_t copied_end = -1;
    for (const ParamDescriptor& d : selected_token_rows(rows)) {
        // Tokens must touch in the stored bytes: after one that ends at 150, the next has to start
        // at 150. At a gap the tokens gathered so far remain on the clipboard.
        if (copied_end >= 0 && d.position != copied_end) {
            alert_script_message(kAlertSelectionGap);
            break;
        }
        if (!append_token(session, d, clipboard))
            break;
        copied_end = d.position + d.size;
    }
    close_script_session(session);
    script_list_redraw(false);
}

void script_list_cut()
{
    // Copying has to come first, since clearing deletes the very bytes it reads.
    script_list_copy();
    script_list_clear();
}

void script_list_clear()
{
    std::vector<ParamDescriptor> rows;
    int32_t start = 0, end = 0;
    // One run is deleted per pass, and the rows are collected afresh each time because a deletion
    // moves every later position.
    while (collect_script_rows(&rows) && first_selected_run(rows, &start, &end)) {
        Session* session = open_shown_script_for_writing();
        const bool deleted = session != nullptr && script_session_delete_bytes(session, start, end - start);
        close_script_session(session);
        // Without this stop a failed deletion would find the same run again without end.
        if (!deleted)
            break;
    }
    script_list_redraw(true);
}

bool insert_clipboard_at(int32_t position)
{
    const std::vector<uint8_t>& clipboard = script_list_state().clipboard;
    Session* session = open_shown_script_for_writing();
    if (session == nullptr)
        return false;
    const auto n = int32_t(clipboard.size());
    // The gap is opened at full size first and then filled piece by piece; the first failure ends
    // the filling.
    bool ok = script_session_insert_bytes(session, position, n);
    for (int32_t done = 0; ok && done < n; done += kPastePiece)
        ok = session_write_at(session, position + done, clipboard.data() + done,
                              std::min(kPastePiece, n - done));
    close_script_session(session);
    return ok;
}

void script_list_paste()
{
    const ScriptListState& list = script_list_state();
    if (list.shown < 0 || list.clipboard.empty())
        return;
    std::vector<ParamDescriptor> rows;
    if (!collect_script_rows(&rows))
        return;
    int32_t at = 0;
    // An empty script takes the paste at 0. Otherwise exactly one command must be selected, and
    // the paste goes in front of it; none or several change nothing.
    if (!rows.empty()) {
        const std::vector<ParamDescriptor> selected = selected_token_rows(rows);
        if (selected.size() != 1)
            return;
        at = selected.front().position;
    }
    // This must precede the insertion, which shifts the selected command and makes the collected
    // positions stale.
    write_row_selection(selected_token_rows(rows), false);
    (void)insert_clipboard_at(at);
    script_list_redraw(true);
}
