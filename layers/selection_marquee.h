// layers/selection_marquee.h: the animated outline ("marching ants") of a
// mask selection.
//
// The outline of the canvas mask (a pixel is selected when its mask byte is
// below 128) is traced once per change into a list of short segments along
// the pixel edges, in half-pixel pieces with horizontal runs merged. The
// segments live in pooled nodes of 1,000 so that tracing a large mask costs
// one allocation per thousand segments. The idle step draws the outline over
// the front window through a diagonal stripe pattern that moves by one phase
// per redraw (layers/selection_marquee_bitmaps.h draws it).
//
// Each document owns its pools and lists through `marquee_pools` (made on
// first use, freed with the document). The bitmaps and the phase are shared
// by all documents: only the front window is animated. User-interface thread
// only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/circular_list.h"

struct DocumentRecord;
struct TileGrid;

struct MarqueePool;

// One segment of an outline: a node of a circular list, its end points in
// 16.16 picture coordinates (pixel (x, y) covers [x, x + 1) x [y, y + 1)),
// and the pool the node belongs to.
struct MarqueeSegment : CircularList {
    int32_t x0 = 0, y0 = 0;
    int32_t x1 = 0, y1 = 0;
    MarqueePool* pool = nullptr;
};

constexpr int16_t kMarqueePoolNodes = 1000;

// A block of nodes: the pool's links in the document's pool list, how many
// of its nodes are in use, and the nodes. 28,012 bytes with 4-byte pointers;
// 40,024 bytes with our 8-byte ones.
struct MarqueePool : CircularList {
    int16_t in_use = 0;
    MarqueeSegment nodes[kMarqueePoolNodes];
};

// A document's marquee lists: all its pools, the nodes not in use, and the
// traced outline of its selection in tracing order.
struct MarqueePools {
    CircularList marquee_pool_list;
    CircularList marquee_free_list;
    CircularList marquee_outline;
};

// The message shown when no node can be had (string list 1), and the title
// of the tracing progress (string list 1).
constexpr int16_t kMarqueeOutOfMemoryMessage = 11;
constexpr int16_t kMarqueeProgressTitle = 295;

// ---- pools and lists --------------------------------------------------------

// Makes the document's pool and free lists empty (its outline too), freeing
// any pools it had; makes the lists' record on first use. False when that
// record cannot be allocated.
bool init_marquee_lists(DocumentRecord* document);
// Frees every pool of the document, unlinking each node from whatever list
// holds it first, so that no list is left pointing into a freed pool, and
// frees the lists' record. Null and a document without pools are accepted.
void free_marquee_pools(DocumentRecord* document);
// The document's lists, made empty on first use; null when they cannot be
// allocated.
MarqueePools* marquee_lists(DocumentRecord* document);
// Returns every segment of `list` to its pool's free list; a pool whose
// in-use count reaches 0 is freed at once. A null list is ignored; a list
// never initialised (both links null) is just made empty.
void clear_outline_list(DocumentRecord* document, CircularList* list);
// Adds a pool of 1,000 free nodes to the document's free list, after asking
// the tile store for room; false when it cannot be allocated.
bool grow_marquee_pool(MarqueePools* pools);
// A node from the free list (growing the pools when it is empty), counted in
// its pool; null when none can be had: then every pool of the document has
// been freed and the out-of-memory alert shown.
MarqueeSegment* alloc_segment(DocumentRecord* document);
// Appends the segment (x0, y0) -> (x1, y1) to `list`, or extends the list's
// last segment to (x1, y1) when both are horizontal and the last one ends
// where this one starts. False when no node could be had (the lists have
// then been emptied, see alloc_segment).
bool append_segment(DocumentRecord* document, CircularList* list, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1);
// Moves every segment of the document's outline by (dx, dy) pixels and marks
// the bitmap stale (canvas-size changes).
void offset_marquee_outline(DocumentRecord* document, int16_t dx, int16_t dy);

// ---- tracing -------------------------------------------------------------------

// Emits the segments of the corner cell at (x, y) (16.16 pixel corner) with
// code 8 TL + 4 TR + 2 BL + BR; codes 0 and 15 emit nothing. False when a
// node could not be had.
bool emit_marquee_cell(DocumentRecord* document, CircularList* list, int16_t code, int16_t x, int16_t y);
// Traces the mask bytes of `plane` inside `rect` into segments appended to
// `list` (whose nodes come from the document's pools) and answers the
// bounds of the pixels whose mask byte is not 255, empty when none. Pixels
// outside the rectangle count as unselected. On a node shortage the tracing
// stops: every pool has been freed and `list` emptied, and the bounds found
// so far are answered. Empty bounds, nothing traced, when the row buffers
// cannot be allocated.
OktRect build_marquee_outline(DocumentRecord* document, const TileGrid* plane, const OktRect& rect,
                              CircularList* list);

// ---- the front document's marquee --------------------------------------------

// Retraces the front document's outline: with a rectangle, over the union of
// it and `marquee_bounds` within the canvas (`marquee_bounds` becomes that
// union, or the rectangle when it was empty); without one, over the whole
// canvas, `marquee_bounds` becoming the traced bounds. A non-empty `marquee_bounds` makes the selection a
// traced one. Nothing without a front document.
void update_selection_marquee(const OktRect* rect);
// Forgets the front document's selection outline: invalidates it in the
// front window, renders the paths into the mask, clears the traced, path and
// rectangle flags and `marquee_bounds`, frees the paths and recomputes the
// menus. Nothing without a front document.
void clear_marquee();
// The outline bitmap no longer matches the outline or the window: the next
// idle redraw rebuilds it.
void mark_marquee_erased();

// ---- animation ---------------------------------------------------------------

// The phase of the stripes (0..7), the tick of the last redraw (0 forces the
// next one), and whether the outline bitmap matches the outline and window.
extern int16_t marquee_phase;
extern uint32_t marquee_last_tick;
extern uint8_t marquee_bitmap_current;

// Redraws at most once every 4 ticks.
constexpr uint32_t kMarqueeRedrawTicks = 4;

// The idle step's redraw of the front document's marquee: `step` 0 repaints
// the stripes at the current phase (the first idle after another event), 1
// moves them on by one phase.
void animate_marquee(int16_t step);
