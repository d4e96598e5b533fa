// script/session.cpp: making, ending, positioning and deleting sessions.
#include "script/session.h"

#include "script/script_token.h"
#include "script/session_chunks_internal.h"
#include "script/session_file.h"

#include "raster/tile_store.h"

#include "platform/okt_debug.h"
#include "platform/okt_memory.h"
#include "platform/okt_sound.h"

#include <algorithm>
#include <limits>
#include <new>
#include <type_traits>

// The session list links records through their first member.
static_assert(std::is_standard_layout_v<Session>);

namespace {

// Room the tile cache is asked to leave before a session takes its buffers.
constexpr int32_t kSessionRoomRequest = 128 * 1024;

CircularList& list_head()
{
    // The head points at itself from its first use, which is how an empty circular list looks, so
    // a walk or an insertion works even before session_list_reset has run.
    static CircularList head = {&head, &head};
    return head;
}

// Gives null when memory runs out. Every other field keeps its default, so a half-built session
// can be deleted at any later step.
Session* new_session(int16_t kind, uint16_t flags)
{
    Session* session = new (std::nothrow) Session;
    if (!session)
        return nullptr;
    session->kind = kind;
    session->flags = flags;
    return session;
}

// A session-file session with its block buffers, not yet on an entry.
Session* new_entry_session(uint16_t flags)
{
    SessionFile* file = session_library_files().session_file;
    if (!file)
        return nullptr;
    Session* session = new_session(kSessionFileEntry, flags);
    if (!session)
        return nullptr;
    session->file_stream = new (std::nothrow) SessionFileStream;
    // Deleting the session is enough on either failure: its destructor deletes the stream, and a
    // null stream is harmless there.
    if (!session->file_stream || !session_file_bind_session(session->file_stream, file)) {
        delete session;
        return nullptr;
    }
    session->session_file = file;
    session->capacity = kSessionChunkBytes;
    return session;
}

// The automatic recording among the sessions being written, or null.
Session* automatic_recording()
{
    CircularList& head = list_head();
    // Stops at the head, which is a bare link and not part of a Session, so it must never reach
    // the cast below.
    for (CircularList* node = head.next; node != &head; node = node->next) {
        Session* s = reinterpret_cast<Session*>(node);
        if (s->kind == kSessionFileEntry && (s->flags & kSessionAutoRecording) && s->file_stream)
            return s;
    }
    return nullptr;
}

// Tells whether the storage side is still open. A session-file session keeps its block in the
// stream and leaves its own buffer null, so the two kinds are asked differently.
bool has_buffer(const Session& session)
{
    if (session.kind == kSessionFileEntry)
        return session.file_stream && session.file_stream->buffer;
    return session.buffer != nullptr;
}

int32_t cursor_offset(const Session& session)
{
    const uint8_t* start = chunk_buffer_start(session);
    return start && session.cursor ? int32_t(session.cursor - start) : 0;
}

// A linked node of a circular list has no null next, so null can stand for being off the list. The
// constructor and leave_list both set it.
bool in_list(const Session& session)
{
    return session.links.next != nullptr;
}

// Clearing the links makes a second call harmless: session_flush takes the session off, and
// session_free may then try again.
void leave_list(Session& session)
{
    if (!in_list(session))
        return;
    list_unlink(&session.links);
    session.links = {nullptr, nullptr};
}

Session* open_entry_session(int16_t id, int16_t type, uint8_t* name)
{
    // Both values must be -1 to follow the recording; an id of -1 with another type is looked up
    // as an ordinary entry.
    const bool follow = id == -1 && type == -1;
    Session* writer = follow ? automatic_recording() : nullptr;
    if (follow && !writer)
        return nullptr;
    Session* session = new_entry_session(0);
    if (!session)
        return nullptr;
    if (follow) {
        // The follower shares the writer's entry instead of opening one by id, and `name` is left
        // untouched on this path.
        session_attach_to(session->file_stream, writer->file_stream);
    } else if (!session_file_open_entry(session->session_file, session->file_stream, id, name)) {
        delete session;
        return nullptr;
    }
    session->entry = session->file_stream->entry;
    return session;
}

} // namespace

CircularList* session_list()
{
    return &list_head();
}

void session_list_reset()
{
    list_init(&list_head());
}

SessionLibraryFiles& session_library_files()
{
    static SessionLibraryFiles files;
    return files;
}

Session::Session()
{
    links = {nullptr, nullptr};
}

// Releases the stream only. A chunk buffer must already have been given up by session_flush or
// session_close, and a listed session must be unlinked first, as session_free does.
Session::~Session()
{
    delete file_stream;
}

// Call it once the session has its stream: the session flag is what automatic_recording looks for,
// while the stream carries its own copy for block writing.
void session_mark_automatic(Session* session)
{
    session->flags |= kSessionAutoRecording;
    if (session->file_stream)
        session->file_stream->flags |= kStreamAutomatic;
}

Session* session_create(int16_t library_kind, int16_t type)
{
    if (library_kind != kSessionResourceChunks && library_kind != kSessionFileEntry)
        return nullptr;
    tile_cache_make_room(kSessionRoomRequest);
    constexpr uint16_t kNewFlags = kSessionWriting | kSessionFirstChunkNext | kSessionOwnsBuffer;
    if (library_kind == kSessionFileEntry) {
        Session* session = new_entry_session(kNewFlags);
        if (!session)
            return nullptr;
        if (!session_file_new_entry(session->session_file, session->file_stream)) {
            delete session;
            return nullptr;
        }
        session->entry = session->file_stream->entry;
        // Inserting after the head's previous node puts the session at the tail. This comes last
        // because the failure paths above delete the session without unlinking it.
        list_insert_after(list_head().previous, &session->links);
        return session;
    }
    Session* session =
        new_session(library_kind, kSessionWriting | kSessionFirstChunkNext | kSessionOwnsBuffer);
    if (!session)
        return nullptr;
    if (!chunk_choose_library(*session, type)) {
        delete session;
        return nullptr;
    }
    // An empty library starts scripts at id 0 and brush looks at id 1. Ids
    // below those (a library made elsewhere) are passed over, and a library
    // numbered up to the top has no id left for another chain.
    const int16_t lowest = type == 1 ? 0 : 1;
    // Passing lowest - 1 as the answer for an empty library makes the sum come out at lowest: -1 +
    // 1 = 0 for type 1, 0 + 1 = 1 for the others. The sum is 32-bit, so a highest id of 32767
    // gives 32768 and is refused below instead of wrapping; 32766 is refused too, and 32765 still
    // allows a chain at 32766.
    const int32_t next = std::max<int32_t>(chunk_highest_id(*session, int16_t(lowest - 1)) + 1, lowest);
    if (next >= std::numeric_limits<int16_t>::max()) {
        delete session;
        return nullptr;
    }
    session->next_chunk_id = int16_t(next);
    session->first_chunk_id = session->next_chunk_id;
    session->buffer = OktNewHandleClear(kSessionChunkBytes);
    if (!session->buffer) {
        delete session;
        return nullptr;
    }
    session->capacity = kSessionChunkBytes;
    // A new buffer is all room and nothing to read. session_flush later takes capacity - room as
    // the number of bytes written, so the two must start equal.
    session->room = kSessionChunkBytes;
    session->available = 0;
    session->cursor = chunk_buffer_start(*session);
    list_insert_after(list_head().previous, &session->links);
    return session;
}

Session* session_open(int16_t library_kind, int16_t id, int16_t type, uint8_t* name)
{
    if (library_kind == kSessionFileEntry)
        return open_entry_session(id, type, name);
    Session* session = new_session(library_kind, 0);
    if (!session || library_kind != kSessionResourceChunks)
        return session;
    // Emptied first, so that a failed open leaves an empty counted string and not old text.
    if (name)
        name[0] = 0;
    // The library must be chosen first, since that fills in the file and the chunk type that
    // chunk_load works with.
    if (!chunk_choose_library(*session, type) || !chunk_load(*session, session->first_chunk_type, id, name)) {
        delete session;
        return nullptr;
    }
    // Must be set before any seek, because chunk_type_of compares ids with it to tell the first
    // chunk from its continuations.
    session->first_chunk_id = id;
    session->capacity = kSessionChunkBytes;
    session->available = OktGetHandleSize(session->buffer);
    session->room = session->available;
    const uint8_t* start = chunk_buffer_start(*session);
    // The header form is decided once, from the opening bytes of the first chunk; later chunks may
    // begin in the middle of a token and could not be tested this way.
    if (script_stream_is_compact({start, size_t(session->available)}))
        session->flags |= kSessionCompactHeaders;
    return session;
}

void session_free(Session* session)
{
    // A session closed without a flush is still on the list of open ones.
    if (session)
        leave_list(*session);
    delete session;
}

// Failures are not returned but left in write_failed, which the caller can check before freeing
// the record.
void session_flush(Session* session)
{
    if (!session || !has_buffer(*session))
        return;
    if (session->kind == kSessionFileEntry && !session_file_end(session->file_stream, true))
        session->write_failed = 1;
    if (session->kind == kSessionResourceChunks) {
        // With capacity 65536 and room 65000, 536 bytes are stored as a final short chunk. An
        // untouched buffer gives 0 and adds no chunk.
        const int32_t written = session->capacity - session->room;
        if (written > 0 && !chunk_store(*session, written))
            session->write_failed = 1;
        // Released even when the store failed, so a second flush finds no buffer and returns at
        // the top.
        chunk_release_buffer(*session);
    }
    leave_list(*session);
}

void session_close(Session* session)
{
    if (!session)
        return;
    if (session->kind == kSessionFileEntry && has_buffer(*session))
        (void)session_file_end(session->file_stream, false);
    chunk_release_buffer(*session);
}

void session_delete_storage(Session* session)
{
    if (!session)
        return;
    // Covers the ids from first_chunk_id up to next_chunk_id, so the session must be flushed first
    // for its last chunk to be counted.
    if (session->kind == kSessionResourceChunks)
        chunk_delete_all(*session);
    // The entry goes only once the session is done with it.
    else if (session->kind == kSessionFileEntry && session->session_file && !has_buffer(*session))
        (void)session_file_delete_entry(session->session_file, session->entry);
}

int32_t session_tell(const Session* session)
{
    if (session->kind == kSessionFileEntry)
        return session->file_stream ? session->file_stream->position : 0;
    const int32_t offset = cursor_offset(*session);
    if (session->kind != kSessionResourceChunks)
        return offset;
    // At the end of a chunk with more to come, the position is the start of the next one. An
    // offset of 65536 would not fit the low 16 bits and would spill into the id.
    const bool used_up = session->available <= 0;
    if (used_up && !(session->flags & kSessionLastChunk))
        return int32_t(uint32_t(uint16_t(session->next_chunk_id)) << 16);
    // The buffer holds chunk next_chunk_id - 1. With next_chunk_id 4 and offset 0x120 the result
    // is 0x00030120. The unsigned casts keep a negative id from spreading its sign or overflowing
    // the shift.
    return int32_t(uint32_t(uint16_t(session->next_chunk_id - 1)) << 16 | uint32_t(offset));
}

bool session_seek(Session* session, int32_t position)
{
    if (session->kind == kSessionNetworkStream) {
        static const uint8_t message[] = "\x1Asession_address not allowed";
        OktDebugStr(message);
        return true;
    }
    if (session->kind == kSessionFileEntry)
        return has_buffer(*session) && session_file_seek(session->file_stream, position);
    if (session->kind != kSessionResourceChunks)
        return false;
    // Undoes the packing of session_tell: 0x00030120 gives id 3 and offset 288.
    const int16_t id = int16_t(uint32_t(position) >> 16);
    const int32_t offset = position & 0xFFFF;
    const bool held = session->buffer && id == session->next_chunk_id - 1;
    // A missing chunk has size -1, which is below even offset 0 and so fails the test that
    // follows. The size is checked before chunk_load replaces the buffer, and an offset equal to
    // the size is accepted, leaving nothing to read.
    const int32_t size = held ? OktGetHandleSize(session->buffer) : chunk_size(*session, id);
    // A missing chunk, or an offset past the chunk's end, leaves the session
    // where it was.
    if (size < offset || (!held && !chunk_load(*session, chunk_type_of(*session, id), id))) {
        OktSysBeep(1);
        return false;
    }
    // Both counts are set here because chunk_load changes only the buffer, the cursor, the next id
    // and the flags.
    session->available = size - offset;
    session->room = session->capacity - offset;
    session->cursor = chunk_buffer_start(*session) + offset;
    return true;
}
