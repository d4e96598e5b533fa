// platform/plat_atomic_write.h: replacing a file so that a failure never
// leaves it half-written.
//
// The new content goes to a temporary file made with mkstemp in the target's
// folder; commit() flushes it to disk and renames it over the target. Until
// then, and whenever a step fails, the target is untouched, and the temporary
// file is removed when the writer is destroyed uncommitted. The target keeps
// its permission bits; a new file gets 0666 less the umask.
// Any thread; one writer per object.
#pragma once
#include <cstddef>
#include <string>

class PlatAtomicWriter {
  public:
    PlatAtomicWriter() = default;
    ~PlatAtomicWriter();
    PlatAtomicWriter(const PlatAtomicWriter&) = delete;
    PlatAtomicWriter& operator=(const PlatAtomicWriter&) = delete;

    // Starts replacing `path` (UTF-8). 0, or the errno of the failure.
    [[nodiscard]] int open(const std::string& path);
    // Appends bytes to the temporary file. 0, or the errno (latched: every
    // later write and the commit fail with it).
    [[nodiscard]] int write(const void* data, size_t size);
    // Flushes, renames over the target and syncs the folder. 0, or the errno;
    // on failure the target is as it was.
    [[nodiscard]] int commit();

  private:
    void discard();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
};

// The whole content in one call: 0, or the errno of the step that failed.
[[nodiscard]] int plat_atomic_write(const std::string& path, const void* data, size_t size);
