/*
 * Hands out an already unlinked scratch descriptor, and reserves, writes and reads file bytes at
 * explicit offsets, so no transfer depends on the descriptor's file position. Errors travel as
 * errno values in the return, with 0 for success. Reserving and writing first consult a table of
 * injected errors shared by the whole process; creating and reading do not.
 */
#include "platform/plat_scratch_file.h"

#include "platform/plat_codepage.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int scratch_native_path(const char* path, std::string& out)
{
    return plat_system_to_utf8(path, std::strlen(path), &out) ? 0 : EILSEQ;
}

// The injected error of each PlatScratchFault operation; 0 = none.
std::atomic<int> g_faults[2];

int injected(PlatScratchFault operation)
{
    return g_faults[static_cast<size_t>(operation)].load(std::memory_order_relaxed);
}

} // namespace

void plat_scratch_set_fault(PlatScratchFault operation, int error)
{
    g_faults[static_cast<size_t>(operation)].store(error, std::memory_order_relaxed);
}

int plat_scratch_file_create(const char* prefix, int& fd)
{
    std::string native;
    if (int error = scratch_native_path(prefix, native))
        return error;
    // The six X's are the template mkostemp requires; it overwrites them in place, so native then
    // holds the real name for unlink.
    native += ".XXXXXX";
    // mkostemp makes the file with O_EXCL and mode 0600, trying other names
    // while one is taken.
    const int opened = ::mkostemp(native.data(), O_CLOEXEC);
    if (opened < 0)
        return errno;
    // Unlinked at once: nothing of it remains once the descriptor is closed,
    // even if the program dies.
    if (::unlink(native.c_str()) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(opened);
        return error;
    }
    fd = opened;
    return 0;
}

int plat_file_reserve(int fd, uint64_t length)
{
    if (int error = injected(PlatScratchFault::reserve))
        return error;
    // off_t is signed, so a larger length would not survive the casts below.
    if (length > static_cast<uint64_t>(INT64_MAX))
        return EFBIG;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    const auto size = static_cast<uint64_t>(info.st_size);
    if (length <= size)
        return 0;
    // posix_fallocate returns its error instead of setting errno. Growing 4096 bytes to 10000 asks
    // for 5904 bytes from offset 4096.
    int error = 0;
    do
        error = ::posix_fallocate(fd, static_cast<off_t>(size), static_cast<off_t>(length - size));
    while (error == EINTR);
    return error;
}

int plat_file_write_at(int fd, const void* buffer, size_t n, uint64_t offset)
{
    if (int error = injected(PlatScratchFault::write))
        return error;
    const auto* bytes = static_cast<const char*>(buffer);
    size_t put = 0;
    // pwrite may take fewer bytes than asked: with n 10 and 4 written, the next pass sends 6 at
    // offset + 4.
    while (put < n) {
        const ssize_t written = ::pwrite(fd, bytes + put, n - put, static_cast<off_t>(offset + put));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        put += static_cast<size_t>(written);
    }
    return 0;
}

int plat_file_read_at(int fd, void* buffer, size_t n, uint64_t offset, size_t& got)
{
    auto* bytes = static_cast<char*>(buffer);
    // Counts as it goes, so after an error got still tells how many leading bytes of buffer were
    // filled.
    got = 0;
    while (got < n) {
        const ssize_t read = ::pread(fd, bytes + got, n - got, static_cast<off_t>(offset + got));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (read == 0)
            break;
        got += static_cast<size_t>(read);
    }
    return 0;
}
