/*
 * Splices nodes by rewriting their neighbours' links; the head is a node too, so neither end is a
 * special case.
 */
#include "toolkit/circular_list.h"

void list_init(CircularList* head)
{
    head->next = head;
    head->previous = head;
}

void list_insert_after(CircularList* position, CircularList* node)
{
    // position->next must change last: until then it is the way to the old successor.
    node->next = position->next;
    node->previous = position;
    position->next->previous = node;
    position->next = node;
}

void list_unlink(CircularList* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
}

bool list_is_empty(const CircularList* head)
{
    return !head || head->next == nullptr || head->next == head;
}

int32_t list_count(const CircularList* head)
{
    int32_t count = 0;
    if (list_is_empty(head))
        return count;
    for (const CircularList* node = head->next; node != head; node = node->next)
        ++count;
    return count;
}
