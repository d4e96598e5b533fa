// script/script_list_storage.cpp: reading and writing the shown script's
// stored bytes in place, and moving its tail to open or close a gap.
#include "script/script_list_internal.h"

#include <algorithm>
#include <vector>

#include "script/session.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"

namespace {

// The piece the tail moves in: what one item may hold.
constexpr int32_t kMovePiece = 32000;

} // namespace

ScriptListState& script_list_state()
{
    static ScriptListState state;
    return state;
}

void session_open_for_writing(Session* session)
{
    session->flags |= kSessionWriting;
    if (session->file_stream)
        session->file_stream->flags |= kStreamWriting;
}

int32_t session_entry_length(const Session* session)
{
    if (!session || !session->session_file || session->entry < 0)
        return 0;
    return session_file_entry_size(session->session_file, session->entry);
}

bool session_read_at(Session* session, int32_t position, void* bytes, int32_t n)
{
    if (position < 0 || n < 0 || n > session_entry_length(session) - position)
        return false;
    return session_seek(session, position) &&
           session_get_bytes(session, bytes, n, kItemBytes) == kSessionReadDone;
}

bool session_peek_at(Session* session, int32_t position, void* bytes, int32_t n)
{
    // A row callback reads values while a handler is describing its token
    // from the same session: the handler must find its place unchanged.
    const int32_t place = session_tell(session);
    const bool read = session_read_at(session, position, bytes, n);
    return session_seek(session, place) && read;
}

bool session_write_at(Session* session, int32_t position, const void* bytes, int32_t n)
{
    // A position past the end is reached by zeros: writing seeks fill the gap.
    if (position < 0 || n < 0)
        return false;
    return session_seek(session, position) && session_file_put_item(session, bytes, n, kItemBytes);
}

bool session_header_at(Session* session, int32_t position, ScriptToken* header)
{
    uint8_t stored[kScriptTokenHeaderSize];
    return session_read_at(session, position, stored, sizeof stored) &&
           load_script_token(stored, header) == ScriptTokenStatus::Ok;
}

void session_change_row_bits(Session* session, int32_t position, uint16_t set, uint16_t clear,
                             int16_t fail_alert)
{
    uint8_t aux[2];
    if (!session_read_at(session, position + 2, aux, sizeof aux)) {
        alert_script_message(fail_alert);
        return;
    }
    const uint16_t old = load_be16(aux);
    const uint16_t now = uint16_t((old | set) & ~clear);
    if (now == old)
        return;
    store_be16(aux, now);
    if (!session_write_at(session, position + 2, aux, sizeof aux))
        alert_script_message(fail_alert);
}

bool script_session_delete_bytes(Session* session, int32_t position, int32_t n)
{
    const int32_t length = session_entry_length(session);
    if (position < 0 || n < 0 || n > length - position)
        return false;
    if (n == 0)
        return true;
    std::vector<uint8_t> piece(size_t(std::min(kMovePiece, length - position)));
    for (int32_t from = position + n; from < length; from += kMovePiece) {
        const int32_t k = std::min(kMovePiece, length - from);
        if (!session_read_at(session, from, piece.data(), k) ||
            !session_write_at(session, from - n, piece.data(), k))
            return false;
    }
    return session_seek(session, length - n) && session_file_truncate(session->file_stream);
}

bool script_session_insert_bytes(Session* session, int32_t position, int32_t n)
{
    const int32_t length = session_entry_length(session);
    if (position < 0 || n < 0 || position > length)
        return false;
    if (n == 0)
        return true;
    // From the end backwards, so that no piece lands on bytes not yet moved.
    std::vector<uint8_t> piece(size_t(std::clamp(length - position, 1, kMovePiece)));
    for (int32_t end = length; end > position; end -= kMovePiece) {
        const int32_t from = std::max(position, end - kMovePiece);
        const int32_t k = end - from;
        if (!session_read_at(session, from, piece.data(), k) ||
            !session_write_at(session, from + n, piece.data(), k))
            return false;
    }
    // The gap the tail left, or the new end of an entry that had no tail.
    const std::vector<uint8_t> zeros(size_t(std::min(n, kMovePiece)), 0);
    for (int32_t at = position; at < position + n; at += kMovePiece)
        if (!session_write_at(session, at, zeros.data(), std::min(kMovePiece, position + n - at)))
            return false;
    return true;
}

Session* open_shown_script_for_writing()
{
    const int16_t shown = script_list_state().shown;
    if (shown < 0)
        return nullptr;
    Session* session = session_open(kSessionFileEntry, shown, 1, nullptr);
    if (session)
        session_open_for_writing(session);
    return session;
}

void close_script_session(Session* session)
{
    if (!session)
        return;
    session_close(session);
    session_free(session);
}
