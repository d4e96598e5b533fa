// color/kromble_editor_history.cpp: the ring of the last eight formulas that
// Tab brings back. A formula goes in after each compilation for Apply,
// Preview and OK and before a stored formula is loaded; Tab exchanges the
// current formula with the entry at the browse position, so browsing loses
// nothing.
#include "color/kromble_editor.h"

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "color/kromble_editor_internal.h"

namespace {

struct KrombleHistory {
    CircularList slots[kKrombleHistorySlots];
    int32_t count = 0; // 0..8
    int32_t next = 0;  // the slot the next push writes
    int32_t oldest = 0, newest = 0, browse = 0;
};

KrombleHistory& history()
{
    static KrombleHistory h;
    return h;
}

int32_t wrap(int32_t slot)
{
    return (slot % kKrombleHistorySlots + kKrombleHistorySlots) % kKrombleHistorySlots;
}

} // namespace

void kromble_move_tokens(CircularList* from, CircularList* to)
{
    if (to->next == nullptr)
        list_init(to);
    if (list_is_empty(from))
        return;
    while (from->next != from) {
        CircularList* node = from->next;
        list_unlink(node);
        list_insert_after(to->previous, node);
    }
}

void kromble_history_push()
{
    if (list_is_empty(&g_kromble_formula))
        return;
    KrombleHistory& h = history();
    CircularList& slot = h.slots[h.next];
    h.next = wrap(h.next + 1);
    if (h.count < kKrombleHistorySlots)
        ++h.count;
    kromble_free_tokens(&slot);
    list_init(&slot);
    for (CircularList* node = g_kromble_formula.next; node != &g_kromble_formula; node = node->next) {
        KrombleToken* copy = kromble_copy_token(*kromble_token_of(node), true);
        if (copy == nullptr)
            break;
        kromble_append_token(&slot, copy);
    }
}

void kromble_history_reset_browse()
{
    KrombleHistory& h = history();
    h.oldest = wrap(h.next - h.count);
    h.newest = wrap(h.next - 1);
    h.browse = h.newest;
}

void kromble_history_swap()
{
    KrombleHistory& h = history();
    if (h.count == 0)
        return;
    CircularList held;
    list_init(&held);
    kromble_move_tokens(&g_kromble_formula, &held);
    CircularList& slot = h.slots[h.browse];
    h.browse = h.browse == h.oldest ? h.newest : wrap(h.browse - 1);
    kromble_move_tokens(&slot, &g_kromble_formula);
    kromble_move_tokens(&held, &slot);
    if (!list_is_empty(&g_kromble_formula)) {
        CircularList* last = g_kromble_formula.previous;
        if (kromble_token_of(last)->code == kKrombleEnd) {
            list_unlink(last);
            CircularList dropped;
            list_init(&dropped);
            list_insert_after(&dropped, last);
            kromble_free_tokens(&dropped);
        }
    }
    kromble_deselect_all(&g_kromble_formula);
    kromble_editor_redraw_formula();
}

void kromble_history_clear()
{
    KrombleHistory& h = history();
    for (CircularList& slot : h.slots)
        kromble_free_tokens(&slot);
    h = KrombleHistory{};
}

int32_t kromble_history_count()
{
    return history().count;
}
