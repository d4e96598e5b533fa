// layers/seed_fill.h: a scan-line flood fill that knows nothing of pixels.
//
// The caller gives a start point, an inside test and an optional span
// procedure; the fill walks the connected region row by row and reports each
// horizontal run it claims. The test marks a pixel it accepts, so it accepts
// any pixel at most once, and it rejects every pixel outside the caller's
// area: the engine calls it with x - 1 at the left edge and row -1 at the top.
// Spans live in a recycled node list, never on the call stack.
// User-interface thread only; one fill at a time (a nested call is refused).
#pragma once
#include <cstdint>

// A span of the scan (24 bytes as stored; allocated with the C allocator).
struct SpanNode {
    SpanNode* next = nullptr;
    int32_t first_x = 0, last_x = 0;
    int32_t row = 0;
    int32_t parent_row = 0; // the row the span was pushed from
    int32_t active = 0;
};

using SeedFillTest = bool (*)(int32_t x, int32_t y);
using SeedFillSpan = void (*)(int32_t first_x, int32_t last_x, int32_t y);

// 0 when the region was filled; -1 when aborted, out of memory, or called
// while another fill runs. Pixels claimed before an abort stay claimed.
int32_t seed_fill(int32_t x, int32_t y, SeedFillTest inside, SeedFillSpan fill_span);
// Stops the fill in progress before its next span (called from the span
// procedure or the test).
void seed_fill_request_abort();

// Fault injection for tests: at most `nodes` spans come from the allocator
// in each later fill (a negative count restores no limit), so that the
// out-of-memory path can be reached.
void seed_fill_limit_nodes(int32_t nodes);
