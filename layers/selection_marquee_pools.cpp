// The marquee's node pools and outline lists.
#include "layers/selection_marquee.h"

#include <new>

#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"

// Stores a document's marquee outline as segments taken from blocks of 1,000 nodes, each node
// moving between the free list and an outline. The list heads are made on first use; taking a
// segment adds a pool when the free list is empty, and clearing an outline returns its nodes. A
// pool's in_use rises when a node is taken and falls when it comes back, and clearing frees the
// pool once it reaches zero. When no node can be had, every pool goes and every outline ends up
// empty.
static_assert(sizeof(void*) != 8 || sizeof(MarqueePool) == 40024, "a pool is a head and 1,000 nodes");
static_assert(sizeof(void*) != 4 || sizeof(MarqueePool) == 28012, "a pool is a head and 1,000 nodes");

namespace {

// Callers must rule out the list head first, since it has no segment around it.
MarqueeSegment* as_segment(CircularList* node)
{
    return static_cast<MarqueeSegment*>(node);
}

// Unlinks every node of the pool from the list that holds it (each node is
// always in one: the free list or an outline), then frees the pool.
void free_pool(MarqueePool* pool)
{
    for (MarqueeSegment& node : pool->nodes)
        list_unlink(&node);
    list_unlink(pool);
    // The pool was built by placement new in an OktNewPtr block, so its destructor is called by
    // hand before the block goes back.
    pool->~MarqueePool();
    OktDisposePtr(pool);
}

// Frees every pool; the lists stay, all of them empty.
void free_all_pools(MarqueePools* pools)
{
    while (!list_is_empty(&pools->marquee_pool_list))
        free_pool(static_cast<MarqueePool*>(pools->marquee_pool_list.next));
    list_init(&pools->marquee_free_list);
    list_init(&pools->marquee_outline);
}

} // namespace

MarqueePools* marquee_lists(DocumentRecord* document)
{
    if (document == nullptr)
        return nullptr;
    if (document->marquee_pools == nullptr) {
        void* memory = OktNewPtr(int32_t(sizeof(MarqueePools)));
        if (memory == nullptr)
            return nullptr;
        MarqueePools* pools = new (memory) MarqueePools;
        list_init(&pools->marquee_pool_list);
        list_init(&pools->marquee_free_list);
        list_init(&pools->marquee_outline);
        // Stored only once all three heads are initialised; a failed allocation leaves the field
        // null, so a later call tries again.
        document->marquee_pools = pools;
    }
    return document->marquee_pools;
}

// Lists that already exist are emptied but their block is kept. False means a null document or no
// memory for the heads.
bool init_marquee_lists(DocumentRecord* document)
{
    if (document != nullptr && document->marquee_pools != nullptr)
        free_all_pools(document->marquee_pools);
    return marquee_lists(document) != nullptr;
}

void free_marquee_pools(DocumentRecord* document)
{
    if (document == nullptr || document->marquee_pools == nullptr)
        return;
    free_all_pools(document->marquee_pools);
    // The list heads live in this block, so it is released only after the pools have been unlinked
    // from them.
    OktDisposePtr(document->marquee_pools);
    document->marquee_pools = nullptr;
}

void clear_outline_list(DocumentRecord* document, CircularList* list)
{
    if (list == nullptr)
        return;
    MarqueePools* pools = document != nullptr ? document->marquee_pools : nullptr;
    if (list->next == nullptr || list->previous == nullptr || pools == nullptr) {
        // Never initialised, or no pool exists to hold its nodes.
        list_init(list);
        return;
    }
    CircularList* node = list->next;
    while (node != list) {
        // Read before the node moves, because afterwards its next link runs through the free list.
        CircularList* next = node->next;
        MarqueeSegment* segment = as_segment(node);
        MarqueePool* pool = segment->pool;
        list_unlink(segment);
        list_insert_after(pools->marquee_free_list.previous, segment);
        // At zero, no node of this pool is left in `list`, so the saved `next` is the head or lies
        // in another pool and outlives this one.
        if (--pool->in_use == 0)
            free_pool(pool);
        node = next;
    }
    list_init(list);
}

bool grow_marquee_pool(MarqueePools* pools)
{
    constexpr int32_t kPoolBytes = int32_t(sizeof(MarqueePool));
    // The tile cache is asked for room before the allocation is tried, not after it has failed.
    tile_cache_make_room(kPoolBytes);
    void* memory = OktNewPtr(kPoolBytes);
    if (memory == nullptr)
        return false;
    MarqueePool* pool = new (memory) MarqueePool;
    list_insert_after(pools->marquee_pool_list.previous, pool);
    for (MarqueeSegment& node : pool->nodes) {
        node.pool = pool;
        list_insert_after(pools->marquee_free_list.previous, &node);
    }
    return true;
}

MarqueeSegment* alloc_segment(DocumentRecord* document)
{
    MarqueePools* pools = marquee_lists(document);
    if (pools != nullptr && list_is_empty(&pools->marquee_free_list))
        grow_marquee_pool(pools);
    if (pools == nullptr || list_is_empty(&pools->marquee_free_list)) {
        // Every outline loses its nodes with the pools: the lists are left
        // empty rather than pointing into freed memory.
        if (pools != nullptr)
            free_all_pools(pools);
        alert_message(kMarqueeOutOfMemoryMessage);
        return nullptr;
    }
    MarqueeSegment* segment = as_segment(pools->marquee_free_list.next);
    list_unlink(segment);
    ++segment->pool->in_use;
    return segment;
}

bool append_segment(DocumentRecord* document, CircularList* list, int32_t x0, int32_t y0, int32_t x1,
                    int32_t y1)
{
    // A horizontal piece that starts where the last segment ended extends it instead of taking a
    // node: 0x8000 to 0x10000, then 0x10000 to 0x18000 on the same y, become one segment from
    // 0x8000 to 0x18000. Only the tail is compared, so pieces must arrive left to right to join.
    if (y0 == y1 && !list_is_empty(list)) {
        MarqueeSegment* last = as_segment(list->previous);
        if (last->y0 == last->y1 && last->x1 == x0 && last->y1 == y0) {
            last->x1 = x1;
            return true;
        }
    }
    MarqueeSegment* segment = alloc_segment(document);
    if (segment == nullptr)
        return false;
    segment->x0 = x0;
    segment->y0 = y0;
    segment->x1 = x1;
    segment->y1 = y1;
    list_insert_after(list->previous, segment);
    return true;
}

void offset_marquee_outline(DocumentRecord* document, int16_t dx, int16_t dy)
{
    if (document == nullptr || document->marquee_pools == nullptr)
        return;
    // Whole pixels become 16.16 by multiplying, which also holds for negative moves: -3 gives
    // -0x30000.
    const int32_t fx = int32_t(dx) * 0x10000, fy = int32_t(dy) * 0x10000;
    CircularList* outline = &document->marquee_pools->marquee_outline;
    for (CircularList* node = outline->next; node != outline; node = node->next) {
        MarqueeSegment* segment = as_segment(node);
        segment->x0 += fx;
        segment->y0 += fy;
        segment->x1 += fx;
        segment->y1 += fy;
    }
    mark_marquee_erased();
}
