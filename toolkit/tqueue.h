// toolkit/tqueue.h: the intrusive list node that palette objects, states,
// radio groups and palettes are chained through.
//
// A list is a circular chain through a sentinel node owned by its container.
// The sentinel's `first` link points at the most recently inserted node and
// its `last` link at the first inserted one: inserting puts a node in front,
// so walking from `last` visits the nodes in the order they were added (the
// stored order of a palette, back to front) and walking from `first` visits
// them front to back. A node is in at most one list. Unlinking never
// deletes: the container unlinks, then deletes.
#pragma once

class TQueue {
  public:
    // An empty list, or an unlinked node.
    TQueue() = default;
    TQueue(const TQueue&) = delete;
    TQueue& operator=(const TQueue&) = delete;
    virtual ~TQueue() = default;
    // Called after the node is linked into a list; nothing by default.
    virtual void Linked() {}

    // As a sentinel.
    bool list_empty() const { return next_ == nullptr || next_ == this; }
    TQueue* first() const { return list_empty() ? nullptr : next_; }
    TQueue* last() const { return list_empty() ? nullptr : prev_; }
    // Puts `node` (unlinked) in front: it becomes `first`.
    void insert_first(TQueue* node);
    // Puts `node` (unlinked) at the back: it becomes `last`.
    void insert_last(TQueue* node);

    // As a node of the list `head`: the node added just before this one and
    // just after it, or null at the ends.
    TQueue* older(const TQueue* head) const { return next_ == head ? nullptr : next_; }
    TQueue* newer(const TQueue* head) const { return prev_ == head ? nullptr : prev_; }
    bool linked() const { return next_ != nullptr && next_ != this; }
    // Takes the node out of its list; nothing when it is in none.
    void unlink();

  private:
    // One circular chain through the sentinel: next_ runs from the sentinel
    // to the newest node and on towards older ones, prev_ the other way.
    TQueue* next_ = nullptr;
    TQueue* prev_ = nullptr;
};

// Visits the nodes of `head` in the order they were added; `visit` may unlink
// (and delete) the node it is given.
template <class Node, class Visit> void for_each_in_added_order(const TQueue& head, Visit&& visit)
{
    for (TQueue* n = head.last(); n != nullptr;) {
        TQueue* next = n->newer(&head);
        visit(static_cast<Node*>(n));
        n = next;
    }
}

// Visits them front to back: the most recently added first.
template <class Node, class Visit> void for_each_front_to_back(const TQueue& head, Visit&& visit)
{
    for (TQueue* n = head.first(); n != nullptr;) {
        TQueue* next = n->older(&head);
        visit(static_cast<Node*>(n));
        n = next;
    }
}
