// script/session_chunks_internal.h: the resource chunks of kind-0 sessions.
//
// A script is a first chunk ('RECS' or 'BLKS') and continuation chunks
// ('RECC' or 'BLKC') with the following resource ids, each at most 64 KB.
// The session's buffer is a handle the session owns between chunks: a full
// chunk is added to the file, written and detached again, so the same block
// goes on serving.
#pragma once
#include <cstdint>

struct Session;

// Chooses the library file and chunk types for `type` (1 and 3 scripts, any
// other brush looks); false when that library is not open.
bool chunk_choose_library(Session& session, int16_t type);
// The highest id of either chunk type in the session's file, or `none`.
int16_t chunk_highest_id(const Session& session, int16_t none);
// Adds the first `size` bytes of the buffer as the next chunk, writes and
// detaches it; false (nothing stored, the buffer kept) when the file refuses.
bool chunk_store(Session& session, int32_t size);
// Loads chunk `id` of `type` as the session's buffer (disposing of the one it
// held), notes whether a continuation follows, and sets next chunk id = id + 1;
// copies the chunk's name (counted string, 256 bytes) to `name` when not null.
// False, with the old buffer kept, when the chunk does not exist.
bool chunk_load(Session& session, uint32_t type, int16_t id, uint8_t* name = nullptr);
// The data size of chunk `id` of this session's script, or -1 when it does
// not exist (nothing is loaded).
int32_t chunk_size(const Session& session, int16_t id);
// The chunk type of resource id `id` in this session's script.
uint32_t chunk_type_of(const Session& session, int16_t id);
// The first byte of the session's chunk buffer, or null when it holds none.
uint8_t* chunk_buffer_start(const Session& session);
// Removes and disposes of chunks first .. next - 1.
void chunk_delete_all(const Session& session);
// Disposes of the buffer (if any).
void chunk_release_buffer(Session& session);
