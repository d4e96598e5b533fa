// fuzz/fuzz_support.h: what the fuzz targets share: an input read as a small
// program of operations, expectations that end the run loudly, and the file
// on disk that readers of files need, with a resource file of one resource.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/okt_files.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"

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

// A destination buffer of exactly n bytes, so that the sanitizer catches a
// write past it. An allocation of 0 bytes still has one usable byte under
// the sanitizer, so an empty buffer is the end of a one-byte block instead.
class FuzzBuffer {
  public:
    explicit FuzzBuffer(size_t n) : block_(new char[n > 0 ? n : 1]), size_(n) {}
    char* Get() const { return block_.get() + (size_ > 0 ? 0 : 1); }
    size_t Size() const { return size_; }
    // A NUL within the buffer (always true of an empty one).
    bool Terminated() const { return size_ == 0 || std::memchr(Get(), '\0', size_) != nullptr; }

  private:
    std::unique_ptr<char[]> block_;
    size_t size_;
};

// An expectation about a reader: when it does not hold, the process ends
// with `what` on standard error. The fuzzer keeps such an input like any
// crash, and its replay test fails.
void fuzz_check(bool ok, const char* what);

// The path of a file named `name` in the process's private folder (see
// FuzzFile), for the files a target makes besides its input.
std::string fuzz_folder_path(const char* name);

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

// A resource file holding one resource, (type, id) with `data` and no name,
// written as the FuzzFile "input" and opened with `permission`: it is at
// the top of the resource chain and current. Closed when this object goes.
class FuzzResFile {
  public:
    FuzzResFile(uint32_t type, int16_t id, const uint8_t* data, size_t size, int8_t permission);
    ~FuzzResFile();
    FuzzResFile(const FuzzResFile&) = delete;
    FuzzResFile& operator=(const FuzzResFile&) = delete;

    int16_t Ref() const { return ref_; }
    // Closes the file, writing what changed, and opens it again, so that
    // what is read afterwards is what the file holds.
    void Reopen();
    // The data of (type, id) in the open file (after Reopen: as the file
    // holds them); `found` false when it has none.
    std::vector<uint8_t> Stored(uint32_t type, int16_t id, bool* found = nullptr);

  private:
    std::unique_ptr<FuzzFile> file_;
    int8_t permission_;
    int16_t ref_ = -1;
};

// A small offscreen port over 32-bit pixels, exactly the map's size so that
// the sanitizer sees a write past it, and the current port for the object's
// life (none after it).
class FuzzPort {
  public:
    FuzzPort(int16_t width, int16_t height, uint32_t fill);
    ~FuzzPort();
    FuzzPort(const FuzzPort&) = delete;
    FuzzPort& operator=(const FuzzPort&) = delete;

    bool Opened() const { return opened_; }
    OktPort& Port() { return port_; }
    uint32_t Pixel(int32_t x, int32_t y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }

  private:
    int16_t width_;
    std::vector<uint32_t> pixels_;
    OktPixMap map_;
    OktPort port_;
    bool opened_ = false;
};
