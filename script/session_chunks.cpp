// script/session_chunks.cpp: the resource chunks of kind-0 sessions.
#include "script/session_chunks_internal.h"

#include "script/session.h"

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "toolkit/system_services.h"

#include <initializer_list>
#include <limits>

namespace {

// The first chunk of a chain has a type of its own and the rest share another, so a chain's
// beginning can be told from its continuations by type alone.
constexpr OktResType kScriptFirst = OktFourCC("RECS");
constexpr OktResType kScriptMore = OktFourCC("RECC");
constexpr OktResType kLookFirst = OktFourCC("BLKS");
constexpr OktResType kLookMore = OktFourCC("BLKC");

// Makes the session's library the current resource file for a scope, and
// restores the caller's current file on every way out.
class UseLibraryFile {
  public:
    explicit UseLibraryFile(const Session& session) : saved_(OktCurResFile())
    {
        OktUseResFile(session.resource_file);
    }
    ~UseLibraryFile() { OktUseResFile(saved_); }
    UseLibraryFile(const UseLibraryFile&) = delete;
    UseLibraryFile& operator=(const UseLibraryFile&) = delete;

  private:
    int16_t saved_;
};

// Fetches without loading data for a scope (existence and id checks only).
class NoResLoad {
  public:
    // The destructor turns loading on whatever it was before, so scopes must not be nested: the
    // inner one would end the outer one's effect early.
    NoResLoad() { OktSetResLoad(false); }
    ~NoResLoad() { OktSetResLoad(true); }
    NoResLoad(const NoResLoad&) = delete;
    NoResLoad& operator=(const NoResLoad&) = delete;
};

// Looks in the current resource file, so the caller must already hold a UseLibraryFile for the
// session's library.
bool chunk_exists(uint32_t type, int16_t id)
{
    NoResLoad quiet;
    return OktGet1Resource(type, id) != nullptr;
}

} // namespace

// Records the file and both chunk types together, or leaves the session untouched when no such
// library is open. The functions below rely on all three.
bool chunk_choose_library(Session& session, int16_t type)
{
    const bool script = type == 1 || type == 3;
    const int16_t file =
        script ? session_library_files().script_library : session_library_files().brush_look_library;
    if (file < 0)
        return false;
    session.resource_file = file;
    session.first_chunk_type = script ? kScriptFirst : kLookFirst;
    session.continuation_type = script ? kScriptMore : kLookMore;
    return true;
}

int16_t chunk_highest_id(const Session& session, int16_t none)
{
    UseLibraryFile use(session);
    NoResLoad quiet;
    int16_t highest = none;
    bool found = false;
    // Both types are searched because a chain's continuations take the ids right after its first
    // chunk. Resource indexes count from 1.
    for (uint32_t type : {session.first_chunk_type, session.continuation_type}) {
        const int16_t count = OktCount1Resources(type);
        for (int16_t i = 1; i <= count; ++i) {
            int16_t id = 0;
            OktGetResInfo(OktGet1IndResource(type, i), &id, nullptr, nullptr);
            // The first id found replaces `none` even when it is lower: with none = 0 and ids -7
            // and -3 the answer is -3. Only a library without chunks gives `none` back.
            if (!found || id > highest)
                highest = id;
            found = true;
        }
    }
    return highest;
}

bool chunk_store(Session& session, int32_t size)
{
    // A chain's ids run on one by one: the last id would leave none after it.
    if (session.next_chunk_id == std::numeric_limits<int16_t>::max())
        return false;
    UseLibraryFile use(session);
    // Only a short final chunk is cut to size; a full one is stored as it stands.
    if (size != session.capacity) {
        OktSetHandleSize(session.buffer, size);
        if (OktMemError() != 0)
            return false;
    }
    const bool first = (session.flags & kSessionFirstChunkNext) != 0;
    const uint32_t type = first ? session.first_chunk_type : session.continuation_type;
    const uint8_t empty_name[1] = {0};
    OktAddResource(session.buffer, type, session.next_chunk_id, empty_name);
    if (OktResError() != 0)
        return false;
    OktWriteResource(session.buffer);
    if (OktResError() != 0) {
        // The chunk never reached the file: take it out of the map again so the
        // file does not name data it lacks, and keep the block as the buffer.
        OktRemoveResource(session.buffer);
        OktSetHandleSize(session.buffer, session.capacity);
        return false;
    }
    // Once detached, the handle belongs to the session again and serves as the buffer of the next
    // chunk. Without this the resource map would still hold it, and refilling it would alter the
    // stored chunk's data in memory.
    OktDetachResource(session.buffer);
    if (size != session.capacity)
        OktSetHandleSize(session.buffer, session.capacity);
    if (first)
        session.first_chunk_id = session.next_chunk_id;
    // Moves on only after a successful write. A chain starting at id 7 stores 7 with the first
    // type and, the flag now cleared, 8 with the continuation type.
    ++session.next_chunk_id;
    session.flags = uint16_t((session.flags & ~kSessionFirstChunkNext) | kSessionOwnsBuffer);
    return OktMemError() == 0;
}

// On failure the session keeps its old buffer and position. On success the caller must still set
// `available` and `room` for the new chunk.
bool chunk_load(Session& session, uint32_t type, int16_t id, uint8_t* name)
{
    UseLibraryFile use(session);
    OktHandle chunk = OktGet1Resource(type, id);
    if (!chunk)
        return false;
    // The name has to be read before the detach, after which the handle is no longer a resource.
    if (name)
        OktGetResInfo(chunk, nullptr, nullptr, name);
    OktDetachResource(chunk);
    // The old buffer goes only now that its replacement is in hand. This also clears the cursor,
    // so the cursor is set afterwards.
    chunk_release_buffer(session);
    session.buffer = chunk;
    session.cursor = reinterpret_cast<uint8_t*>(*chunk);
    // Keeps the rule that the buffer holds chunk next_chunk_id - 1, which session_tell and
    // session_seek build on.
    session.next_chunk_id = int16_t(id + 1);
    // The chain ends where no continuation has the next id, so a gap in the ids ends it as well.
    const bool more = chunk_exists(session.continuation_type, session.next_chunk_id);
    session.flags =
        uint16_t((session.flags & ~kSessionLastChunk) | (more ? 0 : kSessionLastChunk) | kSessionOwnsBuffer);
    return true;
}

// Gives -1 for a missing chunk, which differs from the 0 of an empty one, and does so without
// loading the data.
int32_t chunk_size(const Session& session, int16_t id)
{
    UseLibraryFile use(session);
    NoResLoad quiet;
    OktHandle chunk = OktGet1Resource(chunk_type_of(session, id), id);
    return chunk ? OktSizeResource(chunk) : -1;
}

uint32_t chunk_type_of(const Session& session, int16_t id)
{
    return id == session.first_chunk_id ? session.first_chunk_type : session.continuation_type;
}

uint8_t* chunk_buffer_start(const Session& session)
{
    return session.buffer ? reinterpret_cast<uint8_t*>(*session.buffer) : nullptr;
}

void chunk_delete_all(const Session& session)
{
    UseLibraryFile use(session);
    NoResLoad quiet;
    // With first_chunk_id 5 and next_chunk_id 8 this removes 5, 6 and 7, passing over an id that
    // is not there. Equal ids mean nothing was stored.
    for (int32_t id = session.first_chunk_id; id < session.next_chunk_id; ++id) {
        if (OktHandle chunk = OktGet1Resource(chunk_type_of(session, int16_t(id)), int16_t(id)))
            (void)remove_and_dispose_resource(chunk);
    }
}

// The cleared pointer is what marks a kind-0 session as ended. The counts and ids stay, so
// chunk_delete_all still works afterwards.
void chunk_release_buffer(Session& session)
{
    OktDisposeHandle(session.buffer);
    session.buffer = nullptr;
    session.cursor = nullptr;
}
