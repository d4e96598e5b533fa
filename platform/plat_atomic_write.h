// platform/plat_atomic_write.h: replacing a file so that a failure never
// leaves it half-written, and a success leaves it as it was in every other way.
//
// The new content goes to a temporary file made beside the target; commit()
// flushes it to disk and renames it over the target. Until then, and
// whenever a step fails, the target is untouched, and the temporary file is
// removed when the writer is destroyed uncommitted.
//
// A path that is a symbolic link is replaced at the file the link leads to,
// so the link stays. The replacement takes the old file's permission bits and,
// where the process may give them, its owner and group; a new file gets 0666
// less the umask. The temporary file is named after its target and locked
// while it is written, so a later writer of the same target removes what a
// crashed one left behind and never one that is still at work.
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

    // Starts replacing `path` (UTF-8). 0, or the errno of the failure
    // (ELOOP for links that lead round in a circle).
    [[nodiscard]] int open(const std::string& path);
    // Appends bytes to the temporary file. 0, or the errno (latched: every
    // later write and the commit fail with it).
    [[nodiscard]] int write(const void* data, size_t size);
    // Starts the disk writing the temporary file's first `end` bytes (written
    // through any descriptor) without waiting for it, so that commit()'s
    // flush finds only the tail left. Best effort: commit() reports errors.
    void start_writeback(size_t end);
    // Flushes, renames over the target and syncs the folder. 0, or the errno;
    // on failure the target is as it was.
    [[nodiscard]] int commit();

    // After a successful open: the file that will be replaced (the end of
    // any links) and the temporary file, which a caller may also write to
    // through a descriptor of its own before commit().
    const std::string& target() const { return target_; }
    const std::string& temp_path() const { return temp_; }

    // Gives up: removes the temporary file; the target stays as it was.
    void discard();

  private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    size_t written_back_ = 0; // bytes start_writeback has handed to the disk
};

// The whole content in one call: 0, or the errno of the step that failed.
[[nodiscard]] int plat_atomic_write(const std::string& path, const void* data, size_t size);
