// toolkit/circular_list.h: doubly linked circular lists of records that
// embed their own links.
//
// A record joins a list by starting with a CircularList (next, then
// previous). The list itself is a head node carrying no data, usually a
// field of its owner; an empty list's head points to itself both ways.
// Nothing here allocates or checks membership.
#pragma once
#include <cstdint>

// A head or node that was never linked has null links: an empty list to
// the walks that check for them.
struct CircularList {
    CircularList* next = nullptr;
    CircularList* previous = nullptr;
};

void list_init(CircularList* head);
// Links `node` between `position` and position->next.
void list_insert_after(CircularList* position, CircularList* node);
// Joins node's neighbours to each other; node's own links are left as they were.
void list_unlink(CircularList* node);
// True for a null head, a head never linked (null links) or an empty list.
bool list_is_empty(const CircularList* head);
// Nodes from head->next up to the head, not counting it (0 for an empty list).
int32_t list_count(const CircularList* head);
