// platform/plat_file.h: the POSIX file services behind the toolkit's file
// objects and folder listings.
//
// Paths in and out are system-set text (Windows-1252) with "/" separators;
// the layer converts them to and from the UTF-8 names of the file system.
// A path holding a byte the system set leaves undefined cannot name a file
// (EILSEQ). Every call returns 0 or the errno of the failing step; outputs
// are written only on success. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>

// What a status query or a listing entry tells about one file or folder.
struct PlatFindData {
    bool folder = false;
    bool readOnly = false; // no write permission bit at all
    bool hidden = false;   // the name begins with "."
    bool link = false;     // the entry itself is a symbolic link (lstat only)
    uint64_t size = 0;
    // Birth time where the file system records it, else the modification time.
    int64_t creationSeconds = 0;
    uint32_t creationNanoseconds = 0;
    int64_t modificationSeconds = 0;
    uint32_t modificationNanoseconds = 0;
    uint64_t device = 0, inode = 0;
};

// Status of a path; `followLinks` false describes a symbolic link itself.
[[nodiscard]] int plat_file_status(const char* path, bool followLinks, PlatFindData& out);
// 0 when `mode` (1 read, 2 write, 3 both) is allowed on the existing path;
// ENOENT when it is missing, another errno when refused.
[[nodiscard]] int plat_file_check_access(const char* path, uint32_t mode);

// Opens an existing file (not a folder): mode 2 write, 3 read-write, any
// other read. The descriptor does not pass to child programs.
[[nodiscard]] int plat_file_open(const char* path, uint32_t mode, int& fd);
// Creates a new file (EEXIST when the path exists) and closes it again.
[[nodiscard]] int plat_file_create_new(const char* path);
[[nodiscard]] int plat_folder_create(const char* path);
[[nodiscard]] int plat_file_close(int fd);

// Reads until n bytes or the end of the file; `got` is set on success and
// on failure (the bytes that arrived before it).
[[nodiscard]] int plat_file_read(int fd, void* buffer, size_t n, size_t& got);
// Writes all n bytes; `put` counts the bytes written, also on failure.
[[nodiscard]] int plat_file_write(int fd, const void* buffer, size_t n, size_t& put);
// whence 0 start, 1 current, 2 end; anything else is EINVAL.
[[nodiscard]] int plat_file_seek(int fd, int64_t offset, int32_t whence, uint64_t& position);
[[nodiscard]] int plat_file_size(int fd, uint64_t& size);
[[nodiscard]] int plat_file_truncate(int fd, uint64_t length);

// Removes a file (not a folder).
[[nodiscard]] int plat_file_delete(const char* path);
// Renames; EEXIST when `to` exists already.
[[nodiscard]] int plat_file_rename_new(const char* from, const char* to);
// Renames over an existing `to` (EXDEV across file systems).
[[nodiscard]] int plat_file_rename_over(const char* from, const char* to);
// Copies a file's content, permission bits and modification time over `to`,
// which is replaced only once the whole copy is written.
[[nodiscard]] int plat_file_copy(const char* from, const char* to);

// Sets the modification time (the access time is kept), by path or by an
// open descriptor.
[[nodiscard]] int plat_file_set_time(const char* path, int64_t seconds, uint32_t nanoseconds);
[[nodiscard]] int plat_file_set_time_fd(int fd, int64_t seconds, uint32_t nanoseconds);
// Read-only clears every write bit; writable restores the owner's.
[[nodiscard]] int plat_file_set_read_only(const char* path, bool readOnly);

// The absolute path with every link, "." and ".." resolved (the path must
// exist); `out` holds `size` bytes including the NUL (ENAMETOOLONG if short).
[[nodiscard]] int plat_real_path(const char* path, char* out, size_t size);
[[nodiscard]] int plat_current_folder(char* out, size_t size);
// The running program's file (/proc/self/exe).
[[nodiscard]] int plat_application_path(char* out, size_t size);

// A folder's entry names (without "." and ".."), sorted by their bytes, read
// at once so the order is reproducible.
struct PlatFolderListing;
[[nodiscard]] int plat_folder_list(const char* path, PlatFolderListing*& out);
uint32_t plat_folder_listing_count(const PlatFolderListing* listing);
// Null past the end.
const char* plat_folder_listing_name(const PlatFolderListing* listing, uint32_t index);
void plat_folder_listing_free(PlatFolderListing* listing);
