// toolkit/buffered_file.h: sequential reading and writing of an open file
// through one slot of a shared I/O buffer pool.
//
// The caller owns the record, opens the file itself and puts its reference
// into pb.refNum before BeginRead or BeginWrite; a writer must Flush before
// closing. Streams active at the same time use distinct slots of the pool.
// Streams never stop on an error: the first real error stays in
// stickyError (-34 disk full when the handler gave up, -39 end of file, or
// the framework's code), and writes after one drop their bytes.
// User-interface thread only (the pool is shared).
#pragma once
#include <cstdint>

#include "platform/okt_files.h"

struct BufferedFile;
// Writing: called on disk full (0 = room was made, write again). Reading:
// called at the end of the data (0 = more data may exist now, read again).
using BufferedFileHandler = int16_t (*)(BufferedFile* file);

// Results of the read functions.
enum : int16_t {
    kBufferedReadOk = 0,
    kBufferedReadPartial = 1, // the end came after part of the request
    kBufferedReadNothing = 2, // nothing was left
    kBufferedLineTooLong = -1,
};

struct BufferedFile {
    OktParamBlock pb;
    char* slotStart = nullptr;
    char* current = nullptr;
    int32_t slotSize = 0;    // a multiple of 1024
    int32_t room = 0;        // writing: free bytes in the slot; reading: unread bytes in it
    int32_t remaining = 0;   // reading: bytes from the current position to the end of the data
    int32_t slotFilePos = 0; // reading: file position of the slot's first byte
    int32_t origin = 0;      // reading: 1 KB alignment is counted from here
    int16_t slotIndex = 0;
    int16_t slotCount = 0;
    int16_t stickyError = 0;
    BufferedFileHandler handler = nullptr;

    // Writing from file position 0.
    void BeginWrite(int16_t index, int16_t count);
    void Write(const void* bytes, int32_t n);
    // Room for the next n bytes in the slot, which the caller fills before
    // any other call (the slot's bytes so far are written out first when n
    // does not fit its rest). Null, nothing claimed, when n is below 1 or
    // more than a slot holds, or after a real error: the caller then Writes.
    char* Claim(int32_t n);
    void Flush();
    // The file position after the bytes written so far.
    int32_t Position() const;
    // Writes the first n bytes of the slot at the file position.
    void WriteChunk(int32_t n);

    // Reading from `start`; returns the file's length.
    int32_t BeginRead(int16_t index, int16_t count, int32_t start);
    // n of 0 or less touches nothing.
    int16_t Read(void* destination, int32_t n);
    // The next n bytes where they lie whole in the slot (an empty slot is
    // refilled first), consumed, for a caller that reads them in place
    // before any other call. Null, nothing consumed, when they do not: the
    // caller then Reads.
    const char* Take(int32_t n);
    // At most n - 1 bytes and a NUL into destination; the line end (CR, LF,
    // CR LF or LF CR) is stored as one CR and counted in *count. An n of 0
    // or less writes nothing and reports the line as too long.
    int16_t ReadLine(char* destination, int32_t* count, int32_t n);
    void Seek(int32_t position);
    // True when the end of the data is reached.
    bool Skip(int32_t n);
    int32_t Tell() const;
    int16_t Refill(bool partial);

  private:
    void NoteError(OktErr err);
    int32_t AlignDown(int32_t position) const;
    // Reads a full slot at windowStart; the bytes delivered.
    int32_t ReadWindow(int32_t windowStart);
    // Puts the cursor at `wanted` inside the `got` bytes read at windowStart.
    void PlaceCursor(int32_t wanted, int32_t windowStart, int32_t got);
    void Consume(int32_t n);
};

// Sizes the shared pool: a negative reserve asks for -reserve bytes; else the
// free memory less the reserve, at most 64 KB. Rounded down to 512 bytes, at
// least 1024, and lowered 1 KB at a time until a block is had. True when a
// pool exists afterwards (an existing pool is kept).
bool alloc_io_buffer_pool(int32_t reserve);
void free_io_buffer_pool();
int32_t io_buffer_pool_size();
