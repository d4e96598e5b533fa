#include "platform/plat_atomic_write.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kTempPrefix[] = ".lumarti-save-";
constexpr char kTempSuffix[] = "-XXXXXX";
constexpr int kMaxLinkHops = 40; // as the kernel's own limit on a path
constexpr size_t kMaxStem = 200; // the whole temporary name stays within NAME_MAX
constexpr int kTempAttempts = 4;

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leaf_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows `path` while it is a symbolic link: the file a save must replace.
// A link to nothing yet gives the path it names.
int resolve_links(const std::string& path, std::string* out)
{
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            *out = current;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            *out = current;
            return 0;
        }
        char link[4096];
        const ssize_t n = readlink(current.c_str(), link, sizeof link);
        if (n < 0)
            return errno;
        if (size_t(n) == sizeof link)
            return ENAMETOOLONG;
        const std::string leads_to(link, size_t(n));
        current = leads_to.front() == '/' ? leads_to : folder_of(current) + "/" + leads_to;
    }
    return ELOOP;
}

// The part of a temporary file's name that says whose it is: the target's
// name with anything but plain letters, digits and ". _ -" as "_".
std::string temp_stem(const std::string& target)
{
    std::string stem = leaf_of(target).substr(0, kMaxStem);
    for (char& c : stem) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain)
            c = '_';
    }
    return stem;
}

// Removes the temporary files an earlier writer of the same target left when
// it died: those nobody holds locked. Best effort.
void remove_stale_temps(const std::string& folder, const std::string& stem)
{
    const std::string own = std::string(kTempPrefix) + stem + "-";
    const size_t name_length = own.size() + std::strlen(kTempSuffix) - 1;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const int dir_fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (std::strlen(entry->d_name) != name_length ||
            std::strncmp(entry->d_name, own.c_str(), own.size()) != 0)
            continue;
        const int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dir_fd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// Makes the temporary file, locked; the descriptor, or -1 with errno set.
int make_temp(const std::string& folder, const std::string& stem, std::string* path)
{
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        std::string pattern = folder + "/" + kTempPrefix + stem + kTempSuffix;
        const int fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // Another writer's clean-up may have taken the file between its
        // making and the lock: then it has no name left, and we make another.
        struct stat st {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &st) == 0 && st.st_nlink > 0) {
            *path = pattern;
            return fd;
        }
        close(fd);
    }
    errno = EAGAIN;
    return -1;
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

// Gives the replacement what the old file had: its owner and group where this
// process may (a change of owner clears set-id bits, so it comes first), then
// its permission bits; a new file gets those of a plain creation.
int keep_owner_and_mode(int fd, const std::string& target)
{
    struct stat st {};
    if (stat(target.c_str(), &st) != 0)
        return fchmod(fd, 0666 & ~process_umask()) == 0 ? 0 : errno;
    if (fchown(fd, st.st_uid, st.st_gid) != 0)
        (void)fchown(fd, uid_t(-1), st.st_gid); // not permitted: keep at least the group where we may
    return fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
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
    std::string target;
    if (const int err = resolve_links(path, &target))
        return error_ = err;
    const std::string folder = folder_of(target);
    const std::string stem = temp_stem(target);
    remove_stale_temps(folder, stem);
    std::string temp;
    const int fd = make_temp(folder, stem, &temp);
    if (fd < 0)
        return error_ = errno;
    target_ = target;
    temp_ = temp;
    fd_ = fd;
    written_back_ = 0;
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

void PlatAtomicWriter::start_writeback(size_t end)
{
    if (fd_ < 0 || error_ != 0 || end <= written_back_)
        return;
    (void)sync_file_range(fd_, off_t(written_back_), off_t(end - written_back_), SYNC_FILE_RANGE_WRITE);
    written_back_ = end;
}

int PlatAtomicWriter::commit()
{
    if (error_ == 0 && fd_ < 0)
        error_ = EBADF;
    if (error_ == 0)
        error_ = keep_owner_and_mode(fd_, target_);
    if (error_ == 0 && fsync(fd_) != 0)
        error_ = errno;
    // The rename comes before the close, so the lock covers the temporary
    // file for as long as it has its name.
    if (error_ == 0 && rename(temp_.c_str(), target_.c_str()) != 0)
        error_ = errno;
    if (error_ != 0) {
        const int failure = error_;
        discard();
        return failure;
    }
    temp_.clear();
    const int fd = fd_;
    fd_ = -1;
    close(fd);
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
