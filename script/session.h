// script/session.h: one stream of script tokens being written or read, and
// the list of every session open for writing.
//
// A session keeps its bytes as chunks of a resource file (kind 0: a script
// or brush-look library), as an entry of the session file (kind 1), or hands
// them to the collaboration stream (kind 3). Items are stored big-endian by
// item kind (raw bytes, 16-bit words, 32-bit words, an extended double, a
// token header, a block of 33 doubles); readers get them back in native
// order. The record belongs to whoever made it: session_flush and
// session_close end the storage side and never free it (session_free does).
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/circular_list.h"

enum ScriptItemKind : int16_t;
struct ScriptToken;
struct SessionFile;
struct SessionFileStream;

// Storage kinds.
enum : int16_t {
    kSessionResourceChunks = 0,
    kSessionFileEntry = 1,
    kSessionNetworkStream = 3,
};

// Session flag bits.
enum : uint16_t {
    kSessionWriting = 0x0002,
    kSessionFirstChunkNext = 0x0004, // kind 0: the next chunk written is the first one
    kSessionLastChunk = 0x0008,      // nothing follows the chunk or block in the buffer
    kSessionOwnsBuffer = 0x0010,
    kSessionRecordingTarget = 0x0040,
    kSessionBufferDirty = 0x0080, // kind 1
    kSessionCompactHeaders = 0x0100,
    kSessionAutoRecording = 0x0400,
};

// Results of session_get_bytes.
enum : int16_t {
    kSessionReadDone = 0,
    kSessionNoMoreData = 1,
    kSessionBadHeader = -1,
};

// Bytes of a chunk or block.
constexpr int32_t kSessionChunkBytes = 65536;
// Items are below this size.
constexpr int32_t kSessionMaxItemBytes = 32768;

// Where the items of a collaboration stream session go: the collaboration
// layer implements it. `token_length` is the length field of the last header
// written (its own bytes included); `is_header` tells a header from payload.
class SessionStream {
  public:
    virtual ~SessionStream() = default;
    virtual void send_session_data(const uint8_t* bytes, int32_t count, int32_t token_length,
                                   bool is_header) = 0;
};

struct Session {
    CircularList links; // in session_list while open for writing
    uint16_t flags = 0;
    int16_t tag = 0; // the collaboration layer marks its stream session 1
    int16_t kind = 0;
    int16_t resource_file = 0;  // kind 0: the library's reference number
    OktHandle buffer = nullptr; // kind 0: the current chunk
    uint8_t* cursor = nullptr;
    int32_t capacity = 0;
    int32_t available = 0; // bytes left to read in the buffer
    int32_t room = 0;      // bytes left to write in the buffer
    int16_t next_chunk_id = 0;
    int16_t first_chunk_id = 0;
    uint32_t first_chunk_type = 0;
    uint32_t continuation_type = 0;
    SessionFile* session_file = nullptr;      // kind 1: the file of the entry (in the open session-file list)
    int16_t entry = -1;                       // kind 1: the entry's index, kept after the stream ends
    SessionFileStream* file_stream = nullptr; // kind 1, owned: the place in the entry and the block buffers
    SessionStream* stream = nullptr;          // kind 3; owned by the collaboration layer
    int32_t stream_token_length = 0;          // kind 3: the last header's length
    uint8_t write_failed = 0;                 // a full chunk could not be stored: later items are refused

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// Marks a session-file session as the automatic recording (its blocks then
// always go through the write slots).
void session_mark_automatic(Session* session);

// The open sessions made by session_create, oldest first (the head carries no data).
CircularList* session_list();
// Makes the list empty (start-up; the sessions in it are not touched).
void session_list_reset();

// The resource files kind-0 sessions use: the open script library (types 1
// and 3) and the brush-look library (every other type); -1 when none is open.
// Kind-1 sessions use the session file of the open script library (null when
// the library is a resource file). This is the one place the open script
// library's kind, file and session file are kept; script/script_library.h
// opens and switches libraries through it.
struct SessionLibraryFiles {
    int16_t kind = kSessionResourceChunks; // what the open script library is
    int16_t script_library = -1;
    int16_t brush_look_library = -1;
    SessionFile* session_file = nullptr;
};
SessionLibraryFiles& session_library_files();

// A new session for writing, at the tail of the session list; null when the
// record or its buffer cannot be had, or when the library is not open.
[[nodiscard]] Session* session_create(int16_t library_kind, int16_t type);
// A session for reading an existing script: kind 0 reads the chunks from
// resource id `id` on and copies the first chunk's name (counted string, 256
// bytes) to `name`; kind 1 reads entry `id` of the session file and copies
// its name (32 bytes), or with id -1 and type -1 follows the automatic
// recording from where its writer stands now; other kinds give an empty record of that kind (the
// collaboration layer sets `stream` on its kind-3 session). Null when the
// script is missing or nothing can be allocated.
[[nodiscard]] Session* session_open(int16_t library_kind, int16_t id, int16_t type, uint8_t* name);
// Frees a record after session_flush or session_close (null is ignored),
// taking it off the session list where a close without a flush left it.
void session_free(Session* session);

// Appends one item of n bytes (0 <= n < 32768; a kind-5 item is one double,
// a kind-6 item one ScriptToken, a kind-7 item one ScriptDoubleBlock), stored
// big-endian by item kind. The caller's data is left unchanged. False when
// the item could not be stored (the session has ended, or a full chunk could
// not be written to its file): the caller must not go on as if it had been.
bool session_put_bytes(Session* session, const void* data, int32_t n, ScriptItemKind item_kind);
// The same for a session-file session only; false, writing nothing, for any
// other kind.
bool session_file_put_item(Session* session, const void* data, int32_t n, ScriptItemKind item_kind);
bool session_put_token(Session* session, int16_t id);
bool session_put_token_aux(Session* session, int16_t id, uint16_t aux);
bool session_put_param32(Session* session, int16_t extended_id, int32_t value);
bool session_put_ext16(Session* session, int16_t extended_id, int16_t value);
// Header {id, 0, 8 + padded length}, then the counted string padded to an even size.
bool session_put_pstring_token(Session* session, int16_t id, const uint8_t* counted);

// Ends writing: stores what the buffer holds and leaves the session list.
// A session without a buffer (flushed already) is left untouched.
void session_flush(Session* session);

// Reads one item into `destination` (native order), or past it when null.
// kSessionReadDone, kSessionNoMoreData at the end of the data (what was there
// is copied), or kSessionBadHeader for a kind-6 item whose id is 334 or more
// or whose length is odd or 2^24 or more (shown as a plain alert).
[[nodiscard]] int16_t session_get_bytes(Session* session, void* destination, int32_t n,
                                        ScriptItemKind item_kind);
// Reads the payload of the token whose header was just read (length - 8 raw
// bytes) into `buffer`, which must hold them.
[[nodiscard]] int16_t session_get_payload(Session* session, const ScriptToken& header, void* buffer);
// Reads past the payload of the token whose header was just read.
bool session_skip_payload(Session* session, const ScriptToken& header);
// Reads a counted string and its pad byte; `buffer` holds 256 bytes.
[[nodiscard]] int16_t session_get_pstring(Session* session, uint8_t* buffer);

// Position: kind 0 chunk id << 16 | offset in the chunk; kind 1 the byte
// position in the entry; kind 3 the offset from the buffer's start.
int32_t session_tell(const Session* session);
// True when done; a missing chunk beeps and gives false; a network session
// does not move (debugging message "session_address not allowed").
bool session_seek(Session* session, int32_t position);

// Ends reading and releases the buffer.
void session_close(Session* session);
// Removes what a written (and flushed) session stored.
void session_delete_storage(Session* session);
