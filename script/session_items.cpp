// script/session_items.cpp: moving items into and out of sessions.
#include "script/session.h"

#include "script/script_token.h"
#include "script/session_chunks_internal.h"
#include "script/session_file.h"

#include "platform/okt_memory.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Stored form of the item being written or read (items are below 32 KB;
// kind 0 reads go straight to the caller). User-interface thread only, as
// every session is.
std::array<uint8_t, kSessionMaxItemBytes + kDoubleBlockStoredSize> g_item_scratch;

// Appends stored bytes to the chunks, storing each chunk as it fills. A
// chunk the file refuses stops the session: the recorder hears of it.
bool append_to_chunks(Session& session, const uint8_t* bytes, int32_t n)
{
    // The test is strict, so bytes that exactly fill the room leave it at 0 and the full chunk
    // waits for the next append. With 10 bytes of room, a capacity of 16 and n = 25, 10 bytes
    // complete the chunk, it is stored, and the other 15 leave room for 1.
    while (n > session.room) {
        std::memcpy(session.cursor, bytes, size_t(session.room));
        bytes += session.room;
        n -= session.room;
        session.cursor += session.room;
        session.room = 0;
        if (!chunk_store(session, session.capacity)) {
            // Once this is set, session_put_bytes refuses every further item, so nothing is
            // written after the gap.
            session.write_failed = 1;
            return false;
        }
        session.room = session.capacity;
        session.cursor = chunk_buffer_start(session);
    }
    std::memcpy(session.cursor, bytes, size_t(n));
    session.cursor += n;
    session.room -= n;
    return true;
}

// Copies `count` stored bytes to `out` (or past them when null), moving on to
// the continuation chunks; kSessionNoMoreData when the data end first.
int16_t read_raw(Session& session, uint8_t* out, int32_t count)
{
    if (session.kind == kSessionFileEntry) {
        // A file entry has no chunks to follow: the whole count goes to one file read, and a
        // missing stream or a failed read counts as the end of the data.
        const bool have = session.file_stream && session.file_stream->buffer &&
                          session_file_read(session.file_stream, out, count);
        return have ? kSessionReadDone : kSessionNoMoreData;
    }
    if (!session.buffer)
        return kSessionNoMoreData;
    // An item may span several chunks. With count 10 and 4 bytes available, 4 are copied, the next
    // chunk is loaded and the test runs again for the remaining 6.
    while (count > session.available) {
        // A negative available count is taken as 0, so it can neither enlarge count nor reach
        // memcpy as a huge size.
        const int32_t part = std::max(session.available, 0);
        if (out && part > 0) {
            std::memcpy(out, session.cursor, size_t(part));
            out += part;
        }
        count -= part;
        session.available = 0;
        // The tests run from left to right: a chunk is loaded only for a chunked session whose
        // current chunk is not marked as the last.
        if (session.kind != kSessionResourceChunks || (session.flags & kSessionLastChunk) ||
            !chunk_load(session, session.continuation_type, session.next_chunk_id)) {
            chunk_release_buffer(session);
            return kSessionNoMoreData;
        }
        session.available = OktGetHandleSize(session.buffer);
        session.room = session.available;
    }
    if (out && count > 0)
        std::memcpy(out, session.cursor, size_t(count));
    // The position moves on even when out is null, which is how items are skipped.
    session.cursor += count;
    session.available -= count;
    return kSessionReadDone;
}

// A compact header (4 bytes, or 8 with the length escape) into `out`.
int16_t read_compact_header(Session& session, ScriptToken* out)
{
    uint8_t* stored = g_item_scratch.data();
    if (int16_t r = read_raw(session, stored, kCompactHeaderSize); r != kSessionReadDone)
        return r;
    size_t have = kCompactHeaderSize;
    // The escape value in bytes 2 and 3 means that four more bytes follow. They must be read
    // before decoding, or the next item would start inside this header.
    if (load_be16(stored + 2) == kCompactLengthEscape) {
        if (int16_t r = read_raw(session, stored + have, 4); r != kSessionReadDone)
            return r;
        have += 4;
    }
    ScriptToken header;
    size_t consumed = 0;
    const ScriptTokenStatus status = load_compact_script_token(stored, have, &header, &consumed);
    if (status != ScriptTokenStatus::Ok) {
        (void)alert_text(script_token_status_text(status));
        return kSessionBadHeader;
    }
    // A skipped header is still decoded, since its size of 4 or 8 bytes is known only from its
    // content.
    if (out)
        *out = header;
    return kSessionReadDone;
}

} // namespace

// Converts one item to its stored form and hands it to the session's destination: the current
// chunk, the network stream or the file. n is the size in memory, and the stored size is derived
// from it. For kItemHeader, data must point to a ScriptToken.
bool session_put_bytes(Session* session, const void* data, int32_t n, ScriptItemKind item_kind)
{
    if (!session || session->write_failed || n < 0 || n >= kSessionMaxItemBytes)
        return false;
    const bool stream = session->kind == kSessionNetworkStream;
    const bool entry = session->kind == kSessionFileEntry;
    // A file entry needs an open stream with a buffer and a chunked session needs its chunk
    // buffer; a network session needs neither here.
    if (entry ? !(session->file_stream && session->file_stream->buffer) : !session->buffer && !stream)
        return false;
    const size_t stored_size = script_item_stored_size(item_kind, size_t(n));
    // Most items fit the chunk being filled: they are converted straight into it.
    if (session->kind == kSessionResourceChunks && int32_t(stored_size) <= session->room) {
        store_script_item(item_kind, data, size_t(n), session->cursor);
        session->cursor += stored_size;
        session->room -= int32_t(stored_size);
        return true;
    }
    uint8_t* stored = g_item_scratch.data();
    store_script_item(item_kind, data, size_t(n), stored);
    if (stream) {
        // The length of the latest header is kept, so the payload items that follow it are sent
        // with the same token length.
        if (item_kind == kItemHeader)
            session->stream_token_length = static_cast<const ScriptToken*>(data)->length;
        if (!session->stream)
            return false;
        session->stream->send_session_data(stored, int32_t(stored_size), session->stream_token_length,
                                           item_kind == kItemHeader);
        return true;
    }
    if (entry) {
        if (session_file_write(session->file_stream, stored, int32_t(stored_size), false))
            return true;
        // A failed file write stops the session for good, just as a refused chunk does.
        session->write_failed = 1;
        return false;
    }
    if (session->kind != kSessionResourceChunks)
        return false;
    // Only items too big for the current chunk get here; they are split across the boundary.
    return append_to_chunks(*session, stored, int32_t(stored_size));
}

bool session_file_put_item(Session* session, const void* data, int32_t n, ScriptItemKind item_kind)
{
    return session && session->kind == kSessionFileEntry && session_put_bytes(session, data, n, item_kind);
}

bool session_put_token(Session* session, int16_t id)
{
    return session_put_token_aux(session, id, 0);
}

bool session_put_token_aux(Session* session, int16_t id, uint16_t aux)
{
    // The length counts the header itself, so a token without payload has exactly the header size.
    const ScriptToken header{id, aux, kScriptTokenHeaderSize};
    return session_put_bytes(session, &header, sizeof header, kItemHeader);
}

bool session_put_param32(Session* session, int16_t extended_id, int32_t value)
{
    // Only the low byte of the id is kept: 258 would be written as 2.
    const ScriptToken header = script_param32_header(uint8_t(extended_id));
    return session_put_bytes(session, &header, sizeof header, kItemHeader) &&
           session_put_bytes(session, &value, sizeof value, kItemInt32);
}

bool session_put_ext16(Session* session, int16_t extended_id, int16_t value)
{
    const ScriptToken header = script_param16_header(uint8_t(extended_id));
    return session_put_bytes(session, &header, sizeof header, kItemHeader) &&
           session_put_bytes(session, &value, sizeof value, kItemWords16);
}

bool session_put_pstring_token(Session* session, int16_t id, const uint8_t* counted)
{
    // The pad byte goes into a copy: the caller's string stays as it was.
    std::array<uint8_t, 257> padded{};
    // The longest string, 255 characters, copies 256 bytes and leaves one of the 257 for padding.
    // The array starts zeroed, so the pad byte is 0.
    std::memcpy(padded.data(), counted, size_t(counted[0]) + 1);
    const auto size = int32_t(counted_string_stored_size(counted[0]));
    const ScriptToken header{id, 0, kScriptTokenHeaderSize + size};
    return session_put_bytes(session, &header, sizeof header, kItemHeader) &&
           session_put_bytes(session, padded.data(), size, kItemBytes);
}

// Reads one item by one of three routes: compact headers are decoded separately, plain bytes and
// skipped items go through read_raw directly, and the rest are converted by way of the scratch
// buffer.
int16_t session_get_bytes(Session* session, void* destination, int32_t n, ScriptItemKind item_kind)
{
    if (!session || n < 0)
        return kSessionBadHeader;
    // This test comes before the null-destination case because a compact header's stored size does
    // not follow from n, which is ignored here.
    if (item_kind == kItemHeader && (session->flags & kSessionCompactHeaders))
        return read_compact_header(*session, static_cast<ScriptToken*>(destination));
    if (item_kind == kItemBytes || !destination) {
        const auto stored_size = int32_t(script_item_stored_size(item_kind, size_t(n)));
        return read_raw(*session, static_cast<uint8_t*>(destination), stored_size);
    }
    // The limit guards the scratch buffer, so it does not apply to the direct reads above.
    if (n >= kSessionMaxItemBytes)
        return kSessionBadHeader;
    uint8_t* stored = g_item_scratch.data();
    const auto stored_size = int32_t(script_item_stored_size(item_kind, size_t(n)));
    // A read that ends early returns before the conversion, leaving the destination untouched.
    if (int16_t r = read_raw(*session, stored, stored_size); r != kSessionReadDone)
        return r;
    const ScriptTokenStatus status = load_script_item(item_kind, stored, size_t(n), destination);
    if (status != ScriptTokenStatus::Ok) {
        (void)alert_text(script_token_status_text(status));
        return kSessionBadHeader;
    }
    return kSessionReadDone;
}

// A header whose length is below the header size gives a negative count, which session_get_bytes
// rejects as kSessionBadHeader.
int16_t session_get_payload(Session* session, const ScriptToken& header, void* buffer)
{
    return session_get_bytes(session, buffer, header.length - kScriptTokenHeaderSize, kItemBytes);
}

// Passing a null destination moves the session past the payload without copying. The result is
// true however the read ends.
bool session_skip_payload(Session* session, const ScriptToken& header)
{
    (void)session_get_bytes(session, nullptr, header.length - kScriptTokenHeaderSize, kItemBytes);
    return true;
}

// The buffer must hold 256 bytes: the length byte and at most 255 more, pad included.
int16_t session_get_pstring(Session* session, uint8_t* buffer)
{
    if (int16_t r = session_get_bytes(session, buffer, 1, kItemBytes); r != kSessionReadDone)
        return r;
    // The length byte, text and pad together make an even size: length 3 reads 3 more bytes, 4 in
    // all, while length 4 reads 5 more, 6 in all.
    const int32_t rest = buffer[0] + ((buffer[0] & 1) ? 0 : 1);
    return session_get_bytes(session, buffer + 1, rest, kItemBytes);
}
