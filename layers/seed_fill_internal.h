// layers/seed_fill_internal.h: the seed fill's scan as a template, so that a
// caller in the tree can have its test and span procedure inlined into the
// scan loops; seed_fill is the same scan over the callers' procedures.
#pragma once
#include <cstdint>

#include "layers/seed_fill.h"

namespace seed_fill_detail {

// The node lists, the row being scanned and the flags of the one fill.
struct SeedFillModule {
    SpanNode* free_list = nullptr;
    SpanNode* pending = nullptr;     // newest first
    SpanNode* current_row = nullptr; // ascending first x
    int32_t row = 0;
    SpanNode* scanning = nullptr;
    int32_t abort = 0;
    bool out_of_memory = false;
    bool running = false;
    int32_t node_limit = -1; // fault injection: nodes the allocator may give a fill
    int32_t nodes_left = -1;
};
extern SeedFillModule seed;

// Pushes [first, last] on `row`; false when memory ran out (the lists are
// then gone and the abort flag set).
bool span_push(int32_t first, int32_t last, int32_t row, int32_t parent_row);
// The spans a run [a, b] of the current row opens, for the span `s` it was
// found in, and the trim of the current-row spans it covered.
bool span_push_neighbours(int32_t a, int32_t b, const SpanNode& s);
void span_take_row();
void release(SpanNode* node);
void free_span_node(SpanNode* node);
void free_all_lists();
void free_free_list();
// Claims the module for a fill (false while one runs) and gives it back.
bool begin_fill();
void end_fill();

template <class Inside, class Span> bool span_scan(const SpanNode& s, Inside& inside, Span& fill_span)
{
    const int32_t row = seed.row;
    for (int32_t i = s.first_x; i <= s.last_x;) {
        // A test that can look along a row without claiming skips the
        // pixels that fail in one tight loop.
        if constexpr (requires { inside.skip(i, s.last_x, row); }) {
            i = inside.skip(i, s.last_x, row);
            if (i > s.last_x)
                break;
        }
        if (!inside(i, row)) {
            ++i;
            continue;
        }
        int32_t start = i, end = i;
        if (i == s.first_x)
            while (inside(start - 1, row))
                --start;
        while (inside(end + 1, row))
            ++end;
        fill_span(start, end, row);
        if (!span_push_neighbours(start, end, s))
            return false;
        i = end + 2;
    }
    return true;
}

template <class Inside, class Span> int32_t run_fill(int32_t x, int32_t y, Inside& inside, Span& fill_span)
{
    if (!span_push(x, x, y, y))
        return -1;
    while (seed.pending != nullptr) {
        span_take_row();
        while (seed.current_row != nullptr) {
            if (seed.abort) {
                free_all_lists();
                return -1;
            }
            SpanNode* span = seed.current_row;
            seed.current_row = span->next;
            seed.scanning = span;
            const bool scanned = !span->active || span_scan(*span, inside, fill_span);
            seed.scanning = nullptr;
            if (!scanned) {
                free_span_node(span);
                free_all_lists();
                return -1;
            }
            release(span);
        }
    }
    free_free_list();
    return seed.abort ? -1 : 0;
}

// seed_fill with callables: inside(x, y) -> bool, fill_span(first, last, y).
// An inside that also has skip(x, last, y) -> the first column from x up to
// last whose test would pass (last + 1 when none), claiming nothing, lets
// the scan pass failing pixels without a call each.
template <class Inside, class Span>
int32_t seed_fill_with(int32_t x, int32_t y, Inside inside, Span fill_span)
{
    if (!begin_fill())
        return -1;
    const int32_t result = run_fill(x, y, inside, fill_span);
    end_fill();
    return result;
}

} // namespace seed_fill_detail
