// shapes/paths/path_walk_internal.h: the walk over a list of paths that the
// path files share. The next node is taken before the visit, so a visit may
// unlink and free the path it is given.
#pragma once

#include "shapes/paths/path_record.h"

template <class Visit> void for_each_path_node(CircularList* head, Visit visit)
{
    if (list_is_empty(head))
        return;
    for (CircularList* node = head->next; node != head;) {
        CircularList* next = node->next;
        visit(as_path(node));
        node = next;
    }
}
