// script/session_file.h: the session file, many named scripts (and the
// automatic recording) in one file of 64 KB blocks.
//
// Block 0 (more generally the first `index size` blocks) is the index area:
// a 30-byte header, the entry table (52-byte entries), the block map (4-byte
// chain elements) and the 8192-byte allocation bitmap. Every other block holds
// entry data or three 16392-byte icon pages. All numbers in the file are
// big-endian; the index area is kept in memory exactly as the file holds it,
// so a write of the index is a copy of what was read and changed, never a
// conversion.
//
// Everything the index says is checked when the file is opened (chains,
// block numbers, entry names and lengths, icon pages, free lists); a file
// that does not hold together is refused with a stop alert of string list 32
// and stays closed. Failures are reported by alert and a false or null
// result; outputs are written only on success.
// User-interface thread only, except where the live reader says otherwise.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/okt_files.h"
#include "platform/okt_types.h"

constexpr uint32_t kSessionFileType = 0x50345344; // 'P4SD'
constexpr int32_t kSessionBlockSize = 65536;
constexpr int32_t kSessionIconPageSize = 16392;
constexpr int kSessionNameMax = 31;

// Entry flags (entry offset 46).
constexpr uint16_t kEntryAutomaticRecording = 0x0001;
constexpr uint16_t kEntryOpenForWriting = 0x0100;

// Messages of string list 32 shown by the session file. 10 is ours: an entry
// of the index (name, length, chain or icon page) does not fit the file.
enum SessionFileMessage : int16_t {
    kSfNoMemoryForObject = 2,
    kSfBadIndexSize = 3,
    kSfNoMemoryForIndex = 4,
    kSfIndexReadFailed = 5,
    kSfBadCapacity = 6,
    kSfBadSlotsInUse = 7,
    kSfBadElementCount = 8,
    kSfBadBitmapOffset = 9,
    kSfDamagedEntry = 10,
    kSfBadBlockNumber = 11,
    kSfBadEntryIndex = 12,
    kSfNoFreeElement = 13,
    kSfBadElementOffset = 14,
    kSfSeekPastEnd = 15,
    kSfNotOpenForWriting = 16,
};

// One open session file. Made by session_file_open, freed by
// session_file_close; sessions that use it hold it through `users`.
struct SessionFile {
    int16_t refNum = 0;
    int8_t permission = 0;
    int16_t volume = 0;
    int32_t folder = 0;
    uint8_t name[256] = {};
    std::string path;           // the file's full path: one object per file
    std::vector<uint8_t> index; // the index area, byte for byte as in the file
    bool dirty = false;
    int16_t users = 0;
};

// An entry's icon: the rectangle (0, 0, 64, 64) and 64 x 64 pixels
// (red 16-23, green 8-15, blue 0-7), native order in memory.
struct SessionIcon {
    OktRect bounds{0, 0, 64, 64};
    std::array<uint32_t, 64 * 64> pixels{};
};

// Stream flags, the same bits as the session record's.
constexpr uint16_t kStreamWriting = 0x0002;
constexpr uint16_t kStreamLastBlock = 0x0008;
constexpr uint16_t kStreamBufferDirty = 0x0080;
constexpr uint16_t kStreamAutomatic = 0x0400;

// One of the two write slots: which buffer it carries and how its last
// transfer ended (1 while in progress).
struct SessionWriteSlot {
    uint8_t* buffer = nullptr;
    OktErr result = 0;
};

// The session-file part of a session (kind 1): where it stands in one entry,
// and its two 64 KB block buffers. Not copyable: the attached reader and the
// slots point into it.
struct SessionFileStream {
    SessionFileStream() = default;
    SessionFileStream(const SessionFileStream&) = delete;
    SessionFileStream& operator=(const SessionFileStream&) = delete;

    uint16_t flags = 0;
    SessionFile* file = nullptr; // holds one of the file's users while positioned
    std::unique_ptr<uint8_t[]> block_a, block_b;
    uint8_t* buffer = nullptr; // block_a or block_b: the block being filled or read
    int32_t cursor = 0;        // offset in the buffer
    int32_t available = 0;     // bytes left to read in the buffer
    int32_t room = 0;          // bytes left to write in the buffer
    int32_t position = 0;      // byte position in the entry
    int16_t block_ordinal = 0; // of the current block in the entry's chain
    int16_t current_block = -1;
    int16_t entry = -1;
    uint16_t element = 0, next_element = 0;       // block-map offsets, 0 = none
    SessionFileStream* attached_reader = nullptr; // follows this writer's entry
    SessionFileStream* followed_writer = nullptr; // the writer this reader follows
    std::array<SessionWriteSlot, 2> slots{};
    int slot_in_use = 0;       // the slot being filled; the other was written last
    bool write_failed = false; // a block or index write failed: nothing more is written
};

// The collaboration layer's lock, taken by the live reader of the automatic
// recording around its look at the writer's state.
std::recursive_mutex& net_queue_lock();

// ---- Files

// Replaces any file of that name with a new empty session file (exactly
// 65536 bytes); the old file stays when the new one cannot be made. False on
// failure.
[[nodiscard]] bool session_file_create(const uint8_t* name, int16_t volume, int32_t folder);
// The open file of that name (reopened under the same object when writing is
// asked of a file open read-only; null, and still open, when that fails), or
// the file opened and checked; null (with its alert) when it cannot be opened
// or does not hold together.
SessionFile* session_file_open(const uint8_t* name, int16_t volume, int32_t folder, int8_t permission);
// Writes the index when dirty, closes and frees the object; false when the
// index could not be written.
bool session_file_close(SessionFile* file);
// Writes the index area when it is dirty; false when the write failed.
[[nodiscard]] bool session_file_flush(SessionFile* file);
// The files open now, oldest first.
const std::vector<SessionFile*>& open_session_files();

// ---- Entries (index is the entry's slot; -1 or false when there is none)

int16_t session_file_find_entry(const SessionFile* file, const uint8_t* name);
void session_file_rename_entry(SessionFile* file, int16_t index, const uint8_t* name);
void session_file_set_entry_flags(SessionFile* file, int16_t index, uint16_t bits);
void session_file_clear_entry_flags(SessionFile* file, int16_t index, uint16_t bits);
// Frees the entry's blocks, elements and icon page; false (file unchanged)
// when the index is out of range or the icon page cannot be given back.
bool session_file_delete_entry(SessionFile* file, int16_t index);
int16_t session_file_used_count(const SessionFile* file);
int16_t session_file_nth_used_entry(const SessionFile* file, int16_t n);
// `name` receives a counted string of at most 31 characters (32 bytes).
void session_file_copy_entry_name(const SessionFile* file, int16_t index, uint8_t* name);
void session_file_entry_name(const SessionFile* file, int16_t index, uint8_t* name, bool* has_icon);
uint16_t session_file_entry_flags(const SessionFile* file, int16_t index);
uint32_t session_file_entry_time(const SessionFile* file, int16_t index);
int32_t session_file_entry_size(const SessionFile* file, int16_t index);
// Reads the entry's icon page; false when it has none or it cannot be read
// (a page whose rectangle is not (0, 0, 64, 64) is refused).
[[nodiscard]] bool session_file_read_entry(SessionFile* file, int16_t index, SessionIcon* icon);
// Stores the icon in the entry's page, taking a page first when it has none.
[[nodiscard]] bool session_file_prepare_entry(SessionFile* file, int16_t index, const SessionIcon& icon);

// ---- Streams over one entry

// Gives the stream its two block buffers; false when they cannot be had.
[[nodiscard]] bool session_file_bind_session(SessionFileStream* stream, SessionFile* file);
// Takes an entry for writing (flag 0x0100) with one block and positions the
// stream at its start. False, with nothing taken, when no entry or no block
// can be had.
[[nodiscard]] bool session_file_new_entry(SessionFile* file, SessionFileStream* stream);
// Positions a reading stream at the start of an entry; `name` (32 bytes, may
// be null) receives its name. False when the index or the first block is bad.
[[nodiscard]] bool session_file_open_entry(SessionFile* file, SessionFileStream* stream, int16_t index,
                                           uint8_t* name);
// Makes `reader` follow `writer`'s entry from the writer's position on.
void session_attach_to(SessionFileStream* reader, SessionFileStream* writer);

// Appends n bytes. False when the stream is not open for writing (message
// 16) or a block or index write failed: the bytes not yet in the file stay
// in the buffer, and every later write fails too.
[[nodiscard]] bool session_file_write(SessionFileStream* stream, const void* data, int32_t n,
                                      bool use_write_slots);
// Delivers n bytes (destination null: skips them). False at the end of the
// data; a live reader then has consumed nothing and may try again later.
[[nodiscard]] bool session_file_read(SessionFileStream* stream, void* destination, int32_t n);
// Copies n bytes at the cursor without moving it (across one block boundary
// at most).
[[nodiscard]] bool session_file_read_direct(SessionFileStream* reader, void* destination, int32_t n);
int32_t session_bytes_remaining(const SessionFileStream* reader);
[[nodiscard]] bool session_file_seek(SessionFileStream* stream, int32_t position);
// Ends the entry at the position and frees the blocks after it.
[[nodiscard]] bool session_file_truncate(SessionFileStream* stream);
// Writes the buffer when it is dirty (and the index when that is dirty).
[[nodiscard]] bool session_file_write_back(SessionFileStream* stream);
// Ends a stream: writes a dirty buffer back, lowers the file's user count,
// frees the buffers and unhooks reader and writer links. `finish_writing`
// (ending a recording) also clears the entry's 0x0100 flag. False when the
// last write failed.
bool session_file_end(SessionFileStream* stream, bool finish_writing);
