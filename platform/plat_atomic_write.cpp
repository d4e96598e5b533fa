#include "platform/plat_atomic_write.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Read without changing it: umask() would race with other threads creating files.
mode_t process_umask()
{
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(f);
    }
    return mask & 0777;
}

// The permission bits the replacement should carry: the target's own, or
// those a plain creation would give.
mode_t wanted_mode(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return st.st_mode & 07777;
    return 0666 & ~process_umask();
}

void sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd); // best effort: the rename itself has happened
    close(fd);
}

} // namespace

PlatAtomicWriter::~PlatAtomicWriter()
{
    discard();
}

void PlatAtomicWriter::discard()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

int PlatAtomicWriter::open(const std::string& path)
{
    discard();
    error_ = 0;
    if (path.empty() || path.back() == '/')
        return error_ = EINVAL;
    std::string pattern = folder_of(path) + "/.lumarti-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return error_ = errno;
    target_ = path;
    temp_ = pattern;
    fd_ = fd;
    return 0;
}

int PlatAtomicWriter::write(const void* data, size_t size)
{
    if (error_ != 0)
        return error_;
    if (fd_ < 0)
        return error_ = EBADF;
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return error_ = errno;
        }
        p += n;
        size -= size_t(n);
    }
    return 0;
}

int PlatAtomicWriter::commit()
{
    if (error_ == 0 && fd_ < 0)
        error_ = EBADF;
    if (error_ == 0 && fchmod(fd_, wanted_mode(target_)) != 0)
        error_ = errno;
    if (error_ == 0 && fsync(fd_) != 0)
        error_ = errno;
    if (error_ == 0) {
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0)
            error_ = errno;
    }
    if (error_ == 0 && rename(temp_.c_str(), target_.c_str()) != 0)
        error_ = errno;
    if (error_ != 0) {
        const int failure = error_;
        discard();
        return failure;
    }
    temp_.clear();
    sync_folder(folder_of(target_));
    return 0;
}

int plat_atomic_write(const std::string& path, const void* data, size_t size)
{
    PlatAtomicWriter writer;
    int err = writer.open(path);
    if (err == 0)
        err = writer.write(data, size);
    if (err == 0)
        err = writer.commit();
    return err;
}
