// toolkit/qz_strstream.h: the memory stream.
//
// A growable stream owns its buffer and enlarges it on writes; a fixed one
// reads (and, with the write bit in its mode, writes) caller memory in place
// and never moves outside it. The limit is the number of addressable bytes:
// for a growable stream that is its capacity, not the amount written, so
// reading after writing reaches up to the capacity.
#pragma once
#include <cstdint>

#include "toolkit/qz_iostream.h"

class TQZstrstream : public TQZiostream {
  public:
    // Growable: an owned 4096-byte buffer, position 0, open mode 0, end bit set
    // (fail bit as well when the buffer cannot be had).
    TQZstrstream();
    // Reads the C string in place (not owned); the end bit is set when it is
    // empty or null. Open mode 0: the text is never written.
    explicit TQZstrstream(const char* text);
    // Fixed stream over caller memory (not owned) with the given open mode.
    // Null data with a size fails (17005); a size below 1 with the write bit
    // fails (17004); size 0 means data is a C string of its own length.
    // Without the write bit the memory is only read.
    TQZstrstream(void* data, int32_t size, uint32_t mode);
    ~TQZstrstream() override;

    int32_t Tell() override;
    void Seek(int32_t offset, int32_t whence) override;
    void Read(void* buffer, int32_t n) override;
    void Get(char& ch) override;
    void PutBack(char ch) override;
    void Write(const void* buffer, int32_t n) override;
    // Called when a write does not fit a buffer the stream does not own:
    // fails with 17002, so the write stores nothing.
    virtual void Overflow();

    int32_t Position() const { return int32_t(current_ - start_); }
    // The limit; 0 with 17004 when the open mode lacks the read bit.
    int32_t Length();
    // Hands the buffer to the caller. An owned buffer stops being owned (the
    // caller frees it with memmgr_free) and the stream can no longer be
    // positioned or written (limit -1).
    char* Freeze();

  protected:
    // Fixed stream over read-only memory (open mode 1).
    TQZstrstream(const void* data, int32_t size);
    // Bytes between the position and the limit.
    int32_t Remaining() const { return limit_ > Position() ? limit_ - Position() : 0; }

  private:
    bool Writable() const { return owned_ != nullptr || (OpenMode() & kQZStreamWrite) != 0; }
    bool Grow(int32_t n);

    char* start_ = nullptr;
    int32_t limit_ = 0;
    char* current_ = nullptr;
    char* owned_ = nullptr; // from memmgr_alloc; freed here unless frozen
};
