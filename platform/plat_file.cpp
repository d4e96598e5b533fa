/*
 * Wraps Linux file and folder calls; the file operations return 0 or an errno value. Paths come in
 * as system-set text, and native_path() turns them into UTF-8 before the kernel sees them. Paths
 * and names going out pass back through plat_utf8_to_system(), and one that does not convert
 * exactly is refused or left out of the listing. An opened descriptor belongs to the caller, who
 * closes it with plat_file_close(). A folder listing is a sorted snapshot on the heap, read by
 * index and released with plat_folder_listing_free().
 */
#include "platform/plat_file.h"

#include "platform/plat_atomic_write.h"
#include "platform/plat_codepage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

// Filled and sorted once by plat_folder_list() and not changed after, so the pointers that
// plat_folder_listing_name() gives out last until the listing is freed.
struct PlatFolderListing {
    std::vector<std::string> names; // system set
};

namespace {

// A null or empty path answers ENOENT, as the kernel does for an empty one. EILSEQ means a byte
// the system set leaves undefined.
int native_path(const char* path, std::string& out)
{
    if (!path || !*path)
        return ENOENT;
    return plat_system_to_utf8(path, std::strlen(path), &out) ? 0 : EILSEQ;
}

// Must be called before anything else can change errno. EIO stands in for 0, which the caller
// would return as success.
int failure()
{
    return errno != 0 ? errno : EIO;
}

// A system-set result into the caller's buffer.
int give_path(const std::string& native, char* out, size_t size)
{
    bool exact = true;
    const std::string text = plat_utf8_to_system(native, &exact);
    if (!exact)
        return EILSEQ; // the system set cannot spell it, so it could not be used again
    // The size counts the ending NUL: a four-character path needs five bytes. Nothing is written
    // when it does not fit.
    if (text.size() + 1 > size)
        return ENAMETOOLONG;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

// Judges the last part of the path only, after dropping trailing slashes: "/a/.b//" is hidden
// because of ".b", while "/", "." and ".." are not hidden.
bool name_is_hidden(const std::string& native)
{
    std::string_view view(native);
    while (view.size() > 1 && view.back() == '/')
        view.remove_suffix(1);
    const size_t slash = view.rfind('/');
    const std::string_view leaf = slash == std::string_view::npos ? view : view.substr(slash + 1);
    return !leaf.empty() && leaf[0] == '.' && leaf != "." && leaf != "..";
}

void fill_find_data(const struct statx& sx, const std::string& native, PlatFindData& out)
{
    out.folder = S_ISDIR(sx.stx_mode);
    out.link = S_ISLNK(sx.stx_mode);
    out.readOnly = (sx.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    out.hidden = name_is_hidden(native);
    out.size = out.folder ? 0 : sx.stx_size;
    out.modificationSeconds = sx.stx_mtime.tv_sec;
    out.modificationNanoseconds = sx.stx_mtime.tv_nsec;
    // Some file systems record no birth time; the mask tells whether statx filled it in, and the
    // modification time serves otherwise.
    const bool hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
    out.creationSeconds = hasBirth ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    out.creationNanoseconds = hasBirth ? sx.stx_btime.tv_nsec : sx.stx_mtime.tv_nsec;
    out.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.inode = sx.stx_ino;
}

int open_flags(uint32_t mode)
{
    switch (mode) {
    case 2:
        return O_WRONLY;
    case 3:
        return O_RDWR;
    default:
        return O_RDONLY;
    }
}

// Keeps the nanoseconds below one second without carrying: 1500000000 becomes 500000000. This also
// keeps out the special values UTIME_NOW and UTIME_OMIT, which lie above that range.
timespec make_time(int64_t seconds, uint32_t nanoseconds)
{
    timespec t{};
    t.tv_sec = time_t(seconds);
    t.tv_nsec = long(nanoseconds % 1000000000u);
    return t;
}

} // namespace

int plat_file_status(const char* path, bool followLinks, PlatFindData& out)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    struct statx sx {};
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (statx(AT_FDCWD, native.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return failure();
    fill_find_data(sx, native, out);
    return 0;
}

int plat_file_check_access(const char* path, uint32_t mode)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    // Mode 1 is reading and 2 writing, as in open_flags(); any other asks for both. access() tests
    // with the real user and group, not the effective ones.
    const int want = mode == 1 ? R_OK : mode == 2 ? W_OK : R_OK | W_OK;
    return access(native.c_str(), want) == 0 ? 0 : failure();
}

int plat_file_open(const char* path, uint32_t mode, int& fd)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    const int opened = open(native.c_str(), open_flags(mode) | O_CLOEXEC);
    if (opened < 0)
        return failure();
    struct stat st {};
    // Opening a folder for reading succeeds on Linux, so folders are turned away here.
    if (fstat(opened, &st) != 0 || S_ISDIR(st.st_mode)) {
        // Taken before close(), which may change errno.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : failure();
        close(opened);
        return err;
    }
    fd = opened;
    return 0;
}

int plat_file_create_new(const char* path)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    // O_EXCL makes the existence check and the creation one step, and a link at the path counts as
    // existing even if it leads to nothing.
    const int fd = open(native.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure();
    return close(fd) == 0 ? 0 : failure();
}

int plat_folder_create(const char* path)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    return mkdir(native.c_str(), 0777) == 0 ? 0 : failure();
}

int plat_file_close(int fd)
{
    return close(fd) == 0 ? 0 : failure();
}

int plat_file_read(int fd, void* buffer, size_t n, size_t& got)
{
    got = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (got < n) {
        const ssize_t r = read(fd, bytes + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return failure();
        // End of the file: fewer than n bytes with a result of 0 means just that. On an error, got
        // tells how much arrived before it.
        if (r == 0)
            break;
        got += size_t(r);
    }
    return 0;
}

int plat_file_write(int fd, const void* buffer, size_t n, size_t& put)
{
    put = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (put < n) {
        const ssize_t w = write(fd, bytes + put, n - put);
        if (w < 0 && errno == EINTR)
            continue;
        // A write that keeps taking no bytes would otherwise repeat forever.
        if (w <= 0)
            return w < 0 ? failure() : EIO;
        put += size_t(w);
    }
    return 0;
}

int plat_file_seek(int fd, int64_t offset, int32_t whence, uint64_t& position)
{
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (whence < 0 || whence > 2)
        return EINVAL;
    const off_t at = lseek(fd, off_t(offset), kWhence[whence]);
    if (at < 0)
        return failure();
    position = uint64_t(at);
    return 0;
}

int plat_file_size(int fd, uint64_t& size)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return failure();
    size = uint64_t(st.st_size);
    return 0;
}

int plat_file_truncate(int fd, uint64_t length)
{
    // A greater length would turn negative as off_t.
    if (length > uint64_t(INT64_MAX))
        return EFBIG;
    return ftruncate(fd, off_t(length)) == 0 ? 0 : failure();
}

int plat_file_delete(const char* path)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    return unlink(native.c_str()) == 0 ? 0 : failure();
}

int plat_file_rename_new(const char* from, const char* to)
{
    std::string a, b;
    if (int err = native_path(from, a))
        return err;
    if (int err = native_path(to, b))
        return err;
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return failure();
    // File systems without the no-replace flag: check, then rename.
    struct stat st {};
    // lstat, so that a link leading to nothing still counts as a taken name.
    if (lstat(b.c_str(), &st) == 0)
        return EEXIST;
    return rename(a.c_str(), b.c_str()) == 0 ? 0 : failure();
}

int plat_file_rename_over(const char* from, const char* to)
{
    std::string a, b;
    if (int err = native_path(from, a))
        return err;
    if (int err = native_path(to, b))
        return err;
    // Replaces an existing file in one step, but only within one file system; across two it fails
    // with EXDEV. A link at the target is itself replaced.
    return rename(a.c_str(), b.c_str()) == 0 ? 0 : failure();
}

int plat_file_copy(const char* from, const char* to)
{
    std::string a, b;
    if (int err = native_path(from, a))
        return err;
    if (int err = native_path(to, b))
        return err;
    const int in = open(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failure();
    struct stat st {};
    int err = fstat(in, &st) != 0 ? failure() : S_ISDIR(st.st_mode) ? EISDIR : 0;
    // Its destructor removes the temporary file if a read or write fails, so the target stays
    // untouched until commit().
    PlatAtomicWriter writer;
    if (err == 0)
        err = writer.open(b);
    static constexpr size_t kChunk = 65536;
    std::vector<char> chunk(err == 0 ? kChunk : 0);
    while (err == 0) {
        size_t got = 0;
        err = plat_file_read(in, chunk.data(), kChunk, got);
        if (err != 0 || got == 0)
            break;
        err = writer.write(chunk.data(), got);
    }
    close(in);
    if (err == 0)
        err = writer.commit();
    if (err != 0)
        return err;
    // The copy carries the source's permission bits and modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    // Set after commit(), which gives the file the old target's mode or that of a new file. Both
    // calls follow links, as the writer did, and so reach the replaced file.
    if (chmod(b.c_str(), st.st_mode & 07777) != 0 || utimensat(AT_FDCWD, b.c_str(), times, 0) != 0)
        return failure();
    return 0;
}

int plat_file_set_time(const char* path, int64_t seconds, uint32_t nanoseconds)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    const timespec times[2] = {{0, UTIME_OMIT}, make_time(seconds, nanoseconds)};
    return utimensat(AT_FDCWD, native.c_str(), times, 0) == 0 ? 0 : failure();
}

int plat_file_set_time_fd(int fd, int64_t seconds, uint32_t nanoseconds)
{
    const timespec times[2] = {{0, UTIME_OMIT}, make_time(seconds, nanoseconds)};
    return futimens(fd, times) == 0 ? 0 : failure();
}

int plat_file_set_read_only(const char* path, bool readOnly)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    struct stat st {};
    if (stat(native.c_str(), &st) != 0)
        return failure();
    const mode_t writeBits = S_IWUSR | S_IWGRP | S_IWOTH;
    // Setting clears all three write bits, clearing restores the owner's alone: 0664 becomes 0444,
    // then 0644.
    const mode_t mode = readOnly ? (st.st_mode & ~writeBits) : (st.st_mode | S_IWUSR);
    return chmod(native.c_str(), mode & 07777) == 0 ? 0 : failure();
}

int plat_real_path(const char* path, char* out, size_t size)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    char* resolved = realpath(native.c_str(), nullptr);
    if (!resolved)
        return failure();
    const std::string result(resolved);
    std::free(resolved);
    return give_path(result, out, size);
}

int plat_current_folder(char* out, size_t size)
{
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return failure();
    const std::string result(cwd);
    std::free(cwd);
    return give_path(result, out, size);
}

int plat_application_path(char* out, size_t size)
{
    char buffer[PATH_MAX + 1];
    // readlink writes no ending NUL, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n < 0)
        return failure();
    return give_path(std::string(buffer, size_t(n)), out, size);
}

int plat_folder_list(const char* path, PlatFolderListing*& out)
{
    std::string native;
    if (int err = native_path(path, native))
        return err;
    DIR* dir = opendir(native.c_str());
    if (!dir)
        return failure();
    auto* listing = new PlatFolderListing;
    // readdir returns null both at the end and on failure, and errno alone tells them apart.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool exact = true;
        std::string text = plat_utf8_to_system(name, &exact);
        // A name the system set cannot spell could not be opened again.
        if (exact)
            listing->names.push_back(std::move(text));
    }
    // Saved before closedir() can change it.
    const int err = errno;
    closedir(dir);
    if (err != 0) {
        delete listing;
        return err;
    }
    // Folder order is arbitrary; sorting by byte value makes the index order repeatable, with "B"
    // before "a".
    std::sort(listing->names.begin(), listing->names.end());
    out = listing;
    return 0;
}

uint32_t plat_folder_listing_count(const PlatFolderListing* listing)
{
    return listing ? uint32_t(listing->names.size()) : 0;
}

const char* plat_folder_listing_name(const PlatFolderListing* listing, uint32_t index)
{
    if (!listing || index >= listing->names.size())
        return nullptr;
    return listing->names[index].c_str();
}

void plat_folder_listing_free(PlatFolderListing* listing)
{
    // A null listing is accepted here, as in the two functions above.
    delete listing;
}
