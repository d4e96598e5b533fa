/*
 * Keeps circular doubly linked lists whose links are handles stored at the start of each block,
 * and separately builds a counted table of values. Each access to a link goes through its handle
 * again, so no block address is kept from one step to the next. An empty list is a head linked to
 * itself, so handle_list_init must run before the other calls follow a head's links.
 */
#include "toolkit/handle_list.h"

#include <cstring>

#include "platform/okt_memory.h"

namespace {

HandleListLinks& links_of(OktHandle h)
{
    return *reinterpret_cast<HandleListLinks*>(*h);
}

struct ValueTableHeader {
    uint16_t reserved[2]; // always 0
    uint16_t count;
    uint16_t width;
};
static_assert(sizeof(ValueTableHeader) == 8);

} // namespace

void handle_list_init(OktHandle head)
{
    links_of(head) = {head, head};
}

void handle_list_insert_after(OktHandle position, OktHandle handle)
{
    if (!position || !handle)
        return;
    // The old successor is saved before position's next is overwritten. In an empty list it is the
    // head itself, so both head links end up at the new handle.
    const OktHandle after = links_of(position).next;
    links_of(handle) = {after, position};
    links_of(after).previous = handle;
    links_of(position).next = handle;
}

OktHandle handle_list_unlink(OktHandle handle)
{
    if (!handle)
        return nullptr;
    // The removed block keeps its old links.
    const HandleListLinks links = links_of(handle);
    links_of(links.previous).next = links.next;
    links_of(links.next).previous = links.previous;
    return links.previous;
}

bool handle_list_is_empty(OktHandle head)
{
    return !head || links_of(head).next == head;
}

int32_t handle_list_count(OktHandle head)
{
    int32_t count = 0;
    for (OktHandle h = links_of(head).next; h != head; h = links_of(h).next)
        ++count;
    return count;
}

OktHandle new_value_table_handle(const uint32_t* values, uint16_t count, uint16_t width)
{
    // A width of 2 still gives 4-byte rows, though the header records 2.
    const size_t rowBytes = width > 4 ? width : 4;
    const size_t total = sizeof(ValueTableHeader) + rowBytes * count;
    if (total > size_t(INT32_MAX))
        return nullptr;
    OktHandle h = OktNewHandleClear(int32_t(total));
    if (!h)
        return nullptr;
    const ValueTableHeader header = {{0, 0}, count, width};
    std::memcpy(*h, &header, sizeof header);
    for (size_t row = 0; row < count; ++row)
        std::memcpy(*h + sizeof header + row * rowBytes, &values[row], 4);
    return h;
}
