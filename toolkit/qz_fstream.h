// toolkit/qz_fstream.h: the buffered stream over a toolkit file object.
//
// The stream keeps one window of the file in its buffer: reads are served
// from it, writes collect in it and go to the file when it is full, when the
// stream moves elsewhere and at destruction. A buffer size of 0 makes every
// operation go straight to the file object. Positions and the cached file
// length are 32-bit. Names of other files are written relative to this
// stream's file (see stream_paths.h). Not thread-safe.
#pragma once
#include <cstddef>
#include <cstdint>

#include "toolkit/qz_iostream.h"
#include "toolkit/result_codes.h"

class IQZFile;

class TQZfstream : public TQZiostream {
  public:
    // TQZfstream: no file until Open.
    TQZfstream() = default;
    // TQZfstream_name: OpenByName. `created` (may be null) says whether the
    // file was made. Check State() for the outcome.
    TQZfstream(const char* name, uint32_t mode, int32_t bufferSize, bool* created);
    // TQZfstream_file: sets the file's open mode to mode (its read and write
    // bits) unless mode is 0x20, which keeps the file's own, then Open. The
    // stream holds its own reference to the file.
    TQZfstream(IQZFile* file, uint32_t mode, int32_t bufferSize, bool* created);
    // Writes out pending bytes, closes and releases the file.
    ~TQZfstream() override;

    int32_t Tell() override;
    void Seek(int32_t offset, int32_t whence) override;
    void Read(void* buffer, int32_t n) override;
    void PutBack(char ch) override;
    void Write(const void* buffer, int32_t n) override;
    // The file-name forms of the token read and quoted write.
    TQZiostream& ReadToken(char* buffer, std::size_t size) override;
    TQZiostream& WriteQuoted(const char* text) override;
    // A TQZfstreamContext for the file's path, mode, buffer size and position.
    TQZiostreamContext* CreateContext() override;

    // Takes the file (a new reference) and opens it, creating it when it is
    // missing, the mode has the write bit and not 0x40. With the write bit
    // alone the file is truncated. A buffer that cannot be had is halved
    // until one can. Returns a toolkit code and sets the fail bit on failure.
    virtual QZResult Open(IQZFile* file, int32_t bufferSize, bool* created);
    virtual QZResult OpenByName(const char* name, uint32_t mode, int32_t bufferSize, bool* created);

    // A token resolved against this stream's file path into buffer (size bytes).
    TQZiostream& ReadFileName(char* buffer, std::size_t size);
    // path written as a quoted token relative to this stream's file path.
    TQZiostream& WriteFileName(const char* path);

    QZResult CloseFile();
    int32_t FileLength() const { return length_; }
    int32_t BufferSize() const { return bufferSize_; }
    // Writes out pending bytes, reads the file length again and goes to the end.
    void SeekToEnd();
    // Stores the two codes in the file's information record.
    QZResult SetCreatorAndType(uint32_t creator, uint32_t type);
    // Writes the window's bytes when it holds written ones.
    void FlushBuffer();
    // Writes out the window and loads a new one at position.
    void SeekFile(int32_t position);

  private:
    bool Buffered() const { return bufferSize_ > 0; }
    // The window at position with up to the buffer's worth of file bytes.
    void LoadWindow(int32_t position);
    void ReadDirect(void* buffer, int32_t n);
    void WriteDirect(const void* buffer, int32_t n);
    void SeekDirect(int32_t offset, int32_t whence);
    void Release();

    IQZFile* file_ = nullptr;   // a reference of our own
    uint8_t* buffer_ = nullptr; // memmgr_alloc, owned
    int32_t bufferSize_ = 0;
    int32_t valid_ = 0;  // window bytes holding file data or written data
    int32_t offset_ = 0; // current offset within the window
    int32_t windowStart_ = 0;
    int32_t length_ = 0;
    bool dirty_ = false;
    bool loaded_ = false;
    bool noCreate_ = false; // 0x40 asked at construction
};

// Reopens a file stream by name at a remembered position.
class TQZfstreamContext : public TQZiostreamContext {
  public:
    // Copies name into a block of its own.
    TQZfstreamContext(const char* name, uint32_t mode, int32_t bufferSize, int32_t position);
    ~TQZfstreamContext() override;

    // A new TQZfstream by name with the kept mode and buffer size, at the kept
    // position; null when it cannot be opened.
    TQZiostream* OpenStream() override;
    // Selector 1: a and b are C strings; the kept name becomes a copy of b
    // when a agrees with it (cstr_compare). Selector 2: with a null, b points
    // to the new 32-bit open mode. Other selectors change nothing.
    void SetValue(const void* a, const void* b, int32_t selector) override;

    const char* Name() const { return name_ ? name_ : ""; }
    uint32_t Mode() const { return mode_; }
    int32_t BufferSize() const { return bufferSize_; }
    int32_t Position() const { return position_; }

  private:
    char* name_ = nullptr; // memmgr_alloc, owned
    uint32_t mode_ = 0;
    int32_t bufferSize_ = 0;
    int32_t position_ = 0;
};
