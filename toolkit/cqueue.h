// toolkit/cqueue.h: the queue element that lists of brush-file extents and
// outline contours are chained through.
//
// A list is a circular doubly linked chain through a head element: an empty
// head links to itself in both directions. An element is in at most one
// list; unlinking never deletes. The element's one virtual operation is an
// empty hook, so that elements of derived types are destroyed through it.
#pragma once

class CQueue {
  public:
    CQueue() = default;
    virtual ~CQueue() = default;
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    // As a head: true when no element is linked to it.
    bool Empty() const { return next == this; }
    // Links this (unlinked) element in front of `before`; before the head
    // that puts it last in the head's list.
    void LinkBefore(CQueue* before)
    {
        next = before;
        previous = before->previous;
        before->previous->next = this;
        before->previous = this;
    }
    // Takes this element out of its list; it then links to itself.
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        next = previous = this;
    }

    CQueue* next = this;
    CQueue* previous = this;
};
