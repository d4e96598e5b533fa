// platform/plat_mapped_read.h: read-only views of part of an open file, its
// bytes read where the page cache holds them instead of being copied out by
// read().
//
// A file can shrink while it is mapped (another program truncates it), and
// reading a page past its new end would stop the program (SIGBUS). The layer
// catches that fault at its own views only: the view's pages from the fault
// on read as zeros from then on and the view is marked damaged, so a reader
// asks plat_mapped_view_damaged after reading and before it trusts what it
// read. A fault anywhere else goes to the handler that was there before.
// Errors are errno values, as in plat_file.h. A view is made and ended on
// one thread; any thread may read it meanwhile.
#pragma once
#include <cstddef>
#include <cstdint>

struct PlatMappedView;

// Maps `length` bytes (at least 1) of the descriptor's file from `offset`
// on; the caller has checked that they lie inside the file. EBUSY when the
// layer already holds as many views as it can guard.
[[nodiscard]] int plat_map_read(int fd, uint64_t offset, size_t length, PlatMappedView*& out);
// The first mapped byte (the one at `offset`) and the number mapped.
const uint8_t* plat_mapped_view_bytes(const PlatMappedView* view);
size_t plat_mapped_view_length(const PlatMappedView* view);
// True once a read of the view found the file shorter than the view.
bool plat_mapped_view_damaged(const PlatMappedView* view);
// Ends the view; null is ignored.
void plat_unmap_read(PlatMappedView* view);
