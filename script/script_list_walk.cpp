// script/script_list_walk.cpp: the outline walk over a stored script, and
// the row count.
#include "script/script_list.h"

#include <algorithm>

#include "script/recording_auto.h"
#include "script/script_list_internal.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "shell/alerts.h"

namespace {

constexpr int16_t kGroupBeginToken = 1;
constexpr int16_t kGroupEndToken = 3;

// The one walk that runs: what the row callbacks may reach.
struct WalkState {
    Session* session = nullptr;
    int16_t entry = -1;
    int32_t length = 0;    // of the entry: nothing is read past it
    int32_t token_end = 0; // of the token being described
    DescribeRow row = nullptr;
    bool stop = false;
    bool bad = false;
};
WalkState g_walk;

// Parameter rows must lie inside their token: one that does not marks the
// token bad before its value is ever read.
void checked_row(const ParamDescriptor& d, int32_t index)
{
    if (g_walk.bad)
        return;
    const bool inside =
        is_token_row(d) || (d.size >= 0 && d.position >= 0 && d.position <= g_walk.token_end - d.size);
    if (!inside) {
        g_walk.bad = g_walk.stop = true;
        return;
    }
    if (g_walk.row)
        g_walk.row(d, index);
}

// The header at `position`, whole inside the entry; false for a bad one.
bool header_in_entry(int32_t position, ScriptToken* header)
{
    return g_walk.length - position >= kScriptTokenHeaderSize &&
           session_header_at(g_walk.session, position, header) && header->length <= g_walk.length - position;
}

// The end of the group whose begin header stands at `position`: behind its
// end token, or -1 when the entry ends first or a header on the way is bad.
int32_t group_end(int32_t position, const ScriptToken& begin)
{
    for (int32_t at = position + begin.length; at < g_walk.length;) {
        ScriptToken header;
        if (!header_in_entry(at, &header))
            return -1;
        at += header.length;
        if (header.id == kGroupEndToken)
            return at;
    }
    return -1;
}

// A walk's alerts say what stops the outline once for the script shown:
// the list walks it again at every draw.
void walk_alert(int16_t index)
{
    ScriptListState& list = script_list_state();
    if (g_walk.entry == list.shown) {
        if (list.walk_alerted)
            return;
        list.walk_alerted = true;
    }
    alert_script_message(index);
}

bool is_auto_recorded(int16_t session)
{
    const Session* recording = auto_record_session();
    return recording != nullptr && recording->entry == session;
}

void enter_depth(bool opened)
{
    DescribeWalk& walk = describe_walk();
    walk.depth = int16_t(std::min<int>(walk.depth + 1, kDescribeMaxDepth - 1));
    walk.opened[walk.depth] = uint8_t(opened && walk.opened[walk.depth - 1]);
}

void leave_depth(int16_t floor)
{
    DescribeWalk& walk = describe_walk();
    walk.depth = std::max(floor, int16_t(walk.depth - 1));
}

// Step 6 of a token: its parameters one level deeper when it is opened.
// False ends the walk.
bool describe_children(ScriptHandler handler, ScriptToken header, int32_t position, int16_t floor)
{
    const bool opened = (header.aux & kScriptRowOpened) != 0;
    enter_depth(opened);
    bool ok = true;
    if (opened) {
        g_walk.token_end = position + header.length;
        if (!session_seek(g_walk.session, position + kScriptTokenHeaderSize) ||
            !handler(kScriptOpDescribe, g_walk.session, &header, ScriptContext{}, 0)) {
            if (!g_walk.bad)
                walk_alert(kAlertDescribeFailed);
            ok = false;
        } else if (session_tell(g_walk.session) > g_walk.token_end) {
            g_walk.bad = true; // the handler read into the next token
            ok = false;
        }
    }
    leave_depth(floor);
    return ok;
}

// One token at `position`: its rows, and where the walk goes on (-1: the
// walk ends there).
int32_t walk_token(int32_t position, const ScriptToken& header, int16_t floor)
{
    const bool opened = (header.aux & kScriptRowOpened) != 0;
    const bool selected = (header.aux & kScriptRowSelected) != 0;
    const int32_t next = position + header.length;
    if (header.id == kScriptParam32Token || header.id == kScriptParam16Token) {
        const bool is_32bit = header.id == kScriptParam32Token;
        const ScriptExtendedEntry* entry = script_extended_entry(header.aux & 0xFF);
        if (entry == nullptr || header.length != (is_32bit ? kScriptParam32Length : kScriptParam16Length)) {
            g_walk.bad = true;
            return -1;
        }
        if (((entry->flags & kExtendedIs32Bit) != 0) != is_32bit)
            return -1;
        if (entry->handler == nullptr) {
            walk_alert(is_32bit ? kAlertNo32BitHandler : kAlertNo16BitHandler);
            return -1;
        }
        describe_extended_row(int16_t(header.aux & 0xFF), position, is_32bit, opened, selected);
        return describe_children(entry->handler, header, position, floor) ? next : -1;
    }
    if (header.id == kGroupBeginToken) {
        const int32_t end = group_end(position, header);
        if (end < 0) {
            g_walk.bad = true;
            return -1;
        }
        if (!opened) {
            describe_token_row(kGroupBeginToken, position, end - position, header.aux & 1, false, selected);
            return end;
        }
        describe_token_row(kGroupBeginToken, position, kScriptTokenHeaderSize, header.aux & 1, true,
                           selected);
        enter_depth(true);
        return next;
    }
    const ScriptTokenEntry* entry = script_token_entry(header.id);
    if (entry == nullptr || entry->handler == nullptr) {
        walk_alert(kAlertNoTokenHandler);
        return -1;
    }
    describe_token_row(header.id, position, header.length, header.aux & 1, opened, selected);
    if (header.id == kGroupEndToken)
        leave_depth(floor);
    return describe_children(entry->handler, header, position, floor) ? next : -1;
}

} // namespace

Session* script_walk_session()
{
    return g_walk.session;
}

int32_t script_walk_token_end()
{
    return g_walk.token_end;
}

void script_walk_stop()
{
    g_walk.stop = true;
}

int32_t script_outline_walk(int16_t session, DescribeRow row, int16_t first_depth, bool edit)
{
    if (g_walk.session != nullptr)
        return -1; // one walk at a time: a callback must not start another
    Session* opened = session_open(kSessionFileEntry, session, 1, nullptr);
    if (opened == nullptr)
        return -1;
    if (edit)
        session_open_for_writing(opened);
    g_walk = WalkState{opened, session, session_entry_length(opened), 0, row, false, false};
    const int16_t floor = std::clamp<int16_t>(first_depth, 0, kDescribeMaxDepth - 3);
    DescribeWalk& walk = describe_walk();
    walk = DescribeWalk{};
    walk.row = checked_row;
    walk.depth = floor;
    walk.opened[floor] = 1;
    const ScriptListState& list = script_list_state();
    const bool limited = list.play_limit > 0 && session == list.shown && is_auto_recorded(session);
    for (int32_t position = 0; !g_walk.stop && position < g_walk.length;) {
        if (limited && position >= list.play_limit)
            break;
        ScriptToken header;
        if (!header_in_entry(position, &header)) {
            g_walk.bad = true;
            break;
        }
        position = walk_token(position, header, floor);
        if (position < 0)
            break;
    }
    const int32_t count = g_walk.bad ? -1 : walk.count;
    walk = DescribeWalk{};
    g_walk = WalkState{};
    close_script_session(opened);
    return count;
}

int32_t script_list_walk(DescribeRow row, bool edit)
{
    const int16_t shown = script_list_state().shown;
    return shown < 0 ? 0 : script_outline_walk(shown, row, 1, edit);
}

int32_t script_row_count()
{
    return std::max(0, script_list_walk(nullptr, false));
}

int16_t script_list_shown_script()
{
    return script_list_state().shown;
}

namespace {

std::vector<ParamDescriptor>* g_collected = nullptr;

void collect_row(const ParamDescriptor& d, int32_t)
{
    g_collected->push_back(d);
}

} // namespace

bool collect_script_rows(std::vector<ParamDescriptor>* rows)
{
    rows->clear();
    g_collected = rows;
    const bool ok = script_list_state().shown >= 0 && script_list_walk(collect_row, false) >= 0;
    g_collected = nullptr;
    if (!ok)
        rows->clear();
    return ok;
}

std::vector<ParamDescriptor> selected_token_rows(const std::vector<ParamDescriptor>& rows)
{
    std::vector<ParamDescriptor> selected;
    for (const ParamDescriptor& d : rows)
        if (is_token_row(d) && row_selected(d))
            selected.push_back(d);
    return selected;
}
