// layers/fill_engine_state.cpp: the fill state, the 1-bit mask of marked
// pixels and the span stack of chunks.
#include "layers/fill_engine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_store.h"

// Holds the shared state of a fill and manages the two stores it works with: a bitmap with one bit
// per target pixel, and a stack of spans kept in a circular list of fixed-size chunks.
// fill_mask_alloc sets up both and must succeed before pixels are marked or looked up;
// fill_mask_free releases both. span_top points just past the newest span in the last chunk, and
// pushes and pops add and remove chunks as it crosses their ends.
FillState fill_state;
uint32_t transparency_table[256];

namespace {

bool transparency_table_built = false;

void build_transparency_table()
{
    // A fully transparent pixel reads as 0 and an opaque one as 0x808080, so
    // a fill seeded on clear pixels stops at any painted one.
    transparency_table[0] = 0x808080;
    // The results run from 254 down to 0, so the top byte is 0 for every entry: i = 64 gives 191
    // and i = 255 gives 0.
    for (uint32_t i = 1; i < 256; ++i)
        transparency_table[i] = 255 - i;
    transparency_table_built = true;
}

// Built at start as well, so that a seed read before the first fill (the
// bucket's lock-out test) sees the table.
[[maybe_unused]] const bool transparency_table_at_start = (build_transparency_table(), true);

SpanChunk* first_chunk()
{
    return static_cast<SpanChunk*>(fill_state.span_chunks.next);
}

SpanChunk* last_chunk()
{
    return static_cast<SpanChunk*>(fill_state.span_chunks.previous);
}

// The list head is not a chunk, so first_chunk and last_chunk give a usable chunk only when this
// holds. It covers both a head that was never initialised and an empty list.
bool stack_ready()
{
    return fill_state.span_chunks.next != nullptr && fill_state.span_chunks.next != &fill_state.span_chunks;
}

SpanChunk* new_span_chunk()
{
    if (!tile_cache_make_room(int32_t(sizeof(SpanChunk))))
        return nullptr;
    void* block = OktNewPtr(int32_t(sizeof(SpanChunk)));
    if (block == nullptr)
        return nullptr;
    auto* chunk = new (block) SpanChunk;
    list_insert_after(fill_state.span_chunks.previous, chunk);
    return chunk;
}

// Leaves an initialised, empty list, and also works on a head whose links are still null.
// span_greatest_depth is kept until the next span_stack_init.
void free_span_chunks()
{
    CircularList* head = &fill_state.span_chunks;
    if (head->next != nullptr)
        while (head->next != head) {
            CircularList* node = head->next;
            list_unlink(node);
            OktDisposePtr(node);
        }
    list_init(head);
    fill_state.span_top = nullptr;
    fill_state.span_depth = 0;
}

} // namespace

bool span_stack_init()
{
    free_span_chunks();
    fill_state.span_greatest_depth = 0;
    SpanChunk* chunk = new_span_chunk();
    if (chunk == nullptr)
        return false;
    fill_state.span_top = chunk->spans;
    return true;
}

void span_push(const SpanRecord& span)
{
    if (!stack_ready()) {
        fill_state.span_overflow = 1;
        return;
    }
    SpanChunk* last = last_chunk();
    // A full last chunk is extended only when another span arrives. If that fails, span_top stays
    // put, the new span is dropped and the earlier ones can still be popped.
    if (fill_state.span_top == last->spans + kSpansPerChunk) {
        SpanChunk* chunk = new_span_chunk();
        if (chunk == nullptr) {
            fill_state.span_overflow = 1;
            return;
        }
        fill_state.span_top = chunk->spans;
    }
    *fill_state.span_top++ = span;
    fill_state.span_greatest_depth = std::max(fill_state.span_greatest_depth, ++fill_state.span_depth);
}

bool span_pop(SpanRecord* span)
{
    if (span_stack_empty())
        return false;
    *span = *--fill_state.span_top;
    --fill_state.span_depth;
    SpanChunk* last = last_chunk();
    // The first chunk is kept even when empty, so a ready stack has a place for the next push. A
    // later chunk goes as soon as its last span is popped.
    if (fill_state.span_top == last->spans && last != first_chunk()) {
        // The stack shrinks back into the chunk before, and the memory goes.
        auto* previous = static_cast<SpanChunk*>(last->previous);
        list_unlink(last);
        OktDisposePtr(last);
        // The chunk before was full when this one was added, so the top returns to its end.
        fill_state.span_top = previous->spans + kSpansPerChunk;
    }
    return true;
}

bool span_stack_empty()
{
    // Comparing with the last chunk alone is enough, since span_pop never leaves an empty chunk
    // after the first.
    return !stack_ready() || fill_state.span_top == last_chunk()->spans;
}

int32_t span_chunk_count()
{
    return stack_ready() ? list_count(&fill_state.span_chunks) : 0;
}

bool fill_mask_alloc()
{
    fill_mask_free();
    if (!transparency_table_built)
        build_transparency_table();
    const FloaterRecord* target = fill_state.fill_target;
    if (target == nullptr || target->width <= 0 || target->height <= 0)
        return false;
    // Rounds up to whole bytes: a width of 17 takes 3 bytes per row.
    const size_t row_bytes = (size_t(target->width) + 7) / 8;
    const size_t bytes = row_bytes * size_t(target->height);
    // The allocation calls take an int32_t size, so the range is checked before the casts.
    if (bytes > size_t(INT32_MAX) || !tile_cache_make_room(int32_t(bytes)))
        return false;
    auto* mask = reinterpret_cast<uint8_t*>(OktNewPtr(int32_t(bytes)));
    if (mask == nullptr)
        return false;
    if (!span_stack_init()) {
        OktDisposePtr(mask);
        free_span_chunks();
        return false;
    }
    std::memset(mask, 0, bytes);
    // Stored only once both allocations have succeeded; on failure fill_mask stays null from the
    // fill_mask_free above.
    fill_state.fill_mask = mask;
    fill_state.fill_mask_row_bytes = int16_t(row_bytes);
    return true;
}

void fill_mask_free()
{
    OktDisposePtr(fill_state.fill_mask);
    fill_state.fill_mask = nullptr;
    free_span_chunks();
}

// Neither this nor fill_mask_marked checks its position: x and y must lie inside the target the
// mask was allocated for. The leftmost pixel of a byte is its highest bit, so x = 10 is bit 0x20
// of byte 1.
void fill_mask_mark(int16_t x, int16_t y)
{
    fill_state.fill_mask[size_t(y) * size_t(fill_state.fill_mask_row_bytes) + size_t(x >> 3)] |=
        uint8_t(0x80u >> (x & 7));
    OktRect& b = fill_state.fill_bounds;
    b.left = std::min(b.left, x);
    b.top = std::min(b.top, y);
    b.right = std::max(b.right, int16_t(x + 1));
    b.bottom = std::max(b.bottom, int16_t(y + 1));
}

bool fill_mask_marked(int16_t x, int16_t y)
{
    return (fill_state.fill_mask[size_t(y) * size_t(fill_state.fill_mask_row_bytes) + size_t(x >> 3)] &
            (0x80u >> (x & 7))) != 0;
}
