// platform/plat_scratch_file.h: a private scratch file that vanishes when
// closed, space reserved for it, and positioned reads and writes on it or on
// any other open file.
//
// Paths are system-set text (Windows-1252) with "/" separators, as in
// plat_file.h. Calls return 0 or the errno of the failing step; outputs are
// written only on success. Any thread.
#pragma once
#include <cstddef>
#include <cstdint>

// Creates a file of its own for reading and writing, named `prefix` followed
// by "." and six characters that make the name unique (so that no file
// already there, whoever owns it, can stand in the way), and removes its
// directory entry at once: the file lives only as long as the descriptor.
// The descriptor does not pass to child programs.
[[nodiscard]] int plat_scratch_file_create(const char* prefix, int& fd);
// Lengthens the file to `length` bytes with its disk space allocated now, not
// left sparse, so that a full disk shows here rather than at a later write.
// A length not above the current size changes nothing. ENOSPC (or EFBIG past
// the file size limit) when the space cannot be had; the file may then have
// grown by part of the request.
[[nodiscard]] int plat_file_reserve(int fd, uint64_t length);
// Writes all n bytes at `offset`; a short write is an error (ENOSPC when the
// system gave no reason).
[[nodiscard]] int plat_file_write_at(int fd, const void* buffer, size_t n, uint64_t offset);
// Reads up to n bytes at `offset`, stopping early only at the end of the
// file; `got` is set on success and on failure.
[[nodiscard]] int plat_file_read_at(int fd, void* buffer, size_t n, uint64_t offset, size_t& got);

// Fault injection, for tests only (the program never sets a fault): from now
// on every call of `operation` (on any file) fails with `error` (ENOSPC, EIO ...) at once,
// leaving the file as it was; an error of 0 lets the operation work again.
// Any thread.
enum class PlatScratchFault : uint8_t { reserve, write };
void plat_scratch_set_fault(PlatScratchFault operation, int error);
