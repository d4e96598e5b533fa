// fuzz/fuzz_support.h: what the fuzz targets share: an input read as a small
// program of operations, expectations that end the run loudly, and the file
// on disk that readers of files need.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/okt_files.h"

// Takes bytes from the front of an input; once it is used up, every read
// gives 0, so a short input is still a whole program.
class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t Byte();
    uint16_t Word(); // big-endian
    // The bytes not taken yet.
    const uint8_t* Rest() const { return data_ + used_; }
    size_t RestSize() const { return size_ - used_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

// An expectation about a reader: when it does not hold, the process ends
// with `what` on standard error. The fuzzer keeps such an input like any
// crash, and its replay test fails.
void fuzz_check(bool ok, const char* what);

// The input written as a file named "input" in a folder of this process's
// own under $TMPDIR (or /tmp). The folder is the framework's default folder
// for the whole run and goes when the process exits; the file goes when this
// object does.
class FuzzFile {
  public:
    FuzzFile(const uint8_t* data, size_t size);
    ~FuzzFile();
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    const std::string& Path() const { return path_; }
    // The file as the framework's file calls address it (volume 0, folder 0,
    // counted name: the default folder).
    const uint8_t* Name() const { return kName; }
    OktFileSpec Spec() const;

  private:
    static constexpr uint8_t kName[] = {5, 'i', 'n', 'p', 'u', 't'};
    std::string path_;
};
