// fileio/eps_stream.h: one output stream of the EPS writer: the main file
// (the save's buffered output file), a plate file (a temporary file beside
// its target, renamed over it on commit) or, for tests, memory.
//
// Writes never stop on an error; the first one is latched and reported by
// ok() and by commit(). User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BufferedFile;
class PlatAtomicWriter;

class EpsStream {
  public:
    EpsStream();
    ~EpsStream();
    EpsStream(const EpsStream&) = delete;
    EpsStream& operator=(const EpsStream&) = delete;

    // Writes through `file` (not owned; the save's output file).
    void attach(BufferedFile* file);
    // Starts replacing the file at `path` (UTF-8): 0, or the errno.
    [[nodiscard]] int open_plate(const std::string& path);
    // Collects the bytes in `memory` (not owned).
    void attach_memory(std::string* memory);

    void write(const void* bytes, size_t count);
    // Room for `count` bytes at the end of the stream, filled by the caller
    // before the next call; null when none can be had (then write()).
    char* claim(size_t count);
    bool ok() const;
    // A plate: flushes the buffer. The main file flushes through its own file.
    void flush();
    // A plate: flushes and renames over the target: 0, or the errno.
    [[nodiscard]] int commit();
    // A plate: removes the temporary file.
    void discard();
    bool is_open() const { return file_ != nullptr || writer_ != nullptr || memory_ != nullptr; }

  private:
    BufferedFile* file_ = nullptr;
    std::unique_ptr<PlatAtomicWriter> writer_;
    std::string* memory_ = nullptr;
    std::vector<char> buffer_; // a plate's pending bytes
    size_t used_ = 0;
    int error_ = 0;
};
