// layers/seed_fill.cpp: the scan-line seed fill over spans of a row group.
//
// Pending spans are taken a row at a time; each is scanned for runs that
// the caller's test accepts, and every run pushes the spans above and below
// it, less the columns its parent span already covered. Nodes are recycled
// through a free list, so the fill allocates only for spans pending at once.
#include "layers/seed_fill.h"

#include "layers/seed_fill_internal.h"

#include <cstdlib>

namespace seed_fill_detail {

SeedFillModule seed;

namespace {

void free_nodes(SpanNode*& list)
{
    while (list != nullptr) {
        SpanNode* next = list->next;
        std::free(list);
        list = next;
    }
}

SpanNode* new_node()
{
    if (seed.free_list != nullptr) {
        SpanNode* node = seed.free_list;
        seed.free_list = node->next;
        return node;
    }
    if (seed.nodes_left == 0)
        return nullptr;
    auto* node = static_cast<SpanNode*>(std::malloc(sizeof(SpanNode)));
    if (node != nullptr && seed.nodes_left > 0)
        --seed.nodes_left;
    return node;
}

} // namespace

// Pushes [first, last] on `row` at the head of the pending list. Out of
// memory ends the fill: the lists go and the abort flag is set, and the
// callers unwind on `out_of_memory`.
bool span_push(int32_t first, int32_t last, int32_t row, int32_t parent_row)
{
    if (seed.out_of_memory)
        return false;
    SpanNode* node = new_node();
    if (node == nullptr) {
        seed.out_of_memory = true;
        seed.abort = 1;
        free_nodes(seed.current_row);
        free_nodes(seed.pending);
        return false;
    }
    *node = SpanNode{seed.pending, first, last, row, parent_row, 1};
    seed.pending = node;
    return true;
}

namespace {

// The leak pieces of [a, b] against span `t` on row `q`: the parts beyond
// the columns t.first - 1 and t.last + 1, which bounded t's own run.
bool span_push_leaks(int32_t a, int32_t b, const SpanNode& t, int32_t q)
{
    if (a < t.first_x - 1 && !span_push(a, t.first_x - 2, q, t.row))
        return false;
    if (t.last_x + 1 < b && !span_push(t.last_x + 2, b, q, t.row))
        return false;
    return true;
}

// The newest active pending span on `row` among those pushed since `stop`
// (the pending head before the current run's pushes), or null.
SpanNode* newest_pending_on(int32_t row, const SpanNode* stop)
{
    for (SpanNode* node = seed.pending; node != nullptr && node != stop; node = node->next)
        if (node->active && node->row == row)
            return node;
    return nullptr;
}

// Spans of the current row that the run [.., b] reached are cut back to what
// lies beyond it, and the span pushed toward their parent row gives up the
// columns over their parent run. The search for that span stops at the
// spans pushed for this run: an older one may cover columns that this run
// did not settle, and trimming against it would lose them.
bool span_trim_covered(int32_t b, const SpanNode* stop)
{
    for (SpanNode* u = seed.current_row; u != nullptr && u->first_x <= b; u = u->next) {
        if (!u->active)
            continue;
        SpanNode* p = newest_pending_on(u->parent_row, stop);
        if (p == nullptr)
            continue;
        p->active = 0;
        if (!span_push_leaks(p->first_x, p->last_x, *u, p->row))
            return false;
        if (p->last_x + 1 < u->last_x)
            u->first_x = p->last_x + 2;
        else
            u->active = 0;
    }
    return true;
}

} // namespace

bool span_push_neighbours(int32_t a, int32_t b, const SpanNode& s)
{
    const int32_t r = seed.row;
    const SpanNode* stop = seed.pending;
    bool ok = true;
    if (s.parent_row < r)
        ok = span_push(a, b, r + 1, r) && span_push_leaks(a, b, s, r - 1);
    else if (s.parent_row > r)
        ok = span_push(a, b, r - 1, r) && span_push_leaks(a, b, s, r + 1);
    else
        ok = span_push(a, b, r + 1, r) && span_push(a, b, r - 1, r);
    return ok && span_trim_covered(b, stop);
}

// Moves every active pending span of the first active span's row into the
// current-row list in order of first x; spent spans go to the free list.
void span_take_row()
{
    SpanNode* first = seed.pending;
    while (first != nullptr && !first->active)
        first = first->next;
    if (first == nullptr) {
        while (seed.pending != nullptr) {
            SpanNode* node = seed.pending;
            seed.pending = node->next;
            release(node);
        }
        return;
    }
    seed.row = first->row;
    SpanNode** link = &seed.pending;
    while (*link != nullptr) {
        SpanNode* node = *link;
        if (node->active && node->row != seed.row) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        if (!node->active) {
            release(node);
            continue;
        }
        SpanNode** place = &seed.current_row;
        while (*place != nullptr && (*place)->first_x <= node->first_x)
            place = &(*place)->next;
        node->next = *place;
        *place = node;
    }
}

void release(SpanNode* node)
{
    node->next = seed.free_list;
    seed.free_list = node;
}

void free_span_node(SpanNode* node)
{
    std::free(node);
}

void free_all_lists()
{
    free_nodes(seed.current_row);
    free_nodes(seed.pending);
    free_nodes(seed.free_list);
}

void free_free_list()
{
    free_nodes(seed.free_list);
}

bool begin_fill()
{
    if (seed.running)
        return false;
    seed.running = true;
    seed.abort = 0;
    seed.out_of_memory = false;
    seed.nodes_left = seed.node_limit;
    seed.free_list = seed.pending = seed.current_row = nullptr;
    return true;
}

void end_fill()
{
    seed.running = false;
}

} // namespace seed_fill_detail

using namespace seed_fill_detail;

int32_t seed_fill(int32_t x, int32_t y, SeedFillTest inside, SeedFillSpan fill_span)
{
    if (inside == nullptr)
        return -1;
    return seed_fill_with(
        x, y, [inside](int32_t i, int32_t row) { return inside(i, row); },
        [fill_span](int32_t first, int32_t last, int32_t row) {
            if (fill_span != nullptr)
                fill_span(first, last, row);
        });
}
void seed_fill_request_abort()
{
    seed.abort = 1;
}

void seed_fill_limit_nodes(int32_t nodes)
{
    seed.node_limit = nodes < 0 ? -1 : nodes;
}
