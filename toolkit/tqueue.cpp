/*
 * Splices nodes into and out of a circular chain, giving a fresh sentinel its self-links on first
 * insertion.
 */
#include "toolkit/tqueue.h"

void TQueue::insert_first(TQueue* node)
{
    if (next_ == nullptr)
        next_ = prev_ = this;
    node->next_ = next_;
    node->prev_ = this;
    // Runs before next_ changes, while it still names the old front.
    next_->prev_ = node;
    next_ = node;
    node->Linked();
}

void TQueue::insert_last(TQueue* node)
{
    if (next_ == nullptr)
        next_ = prev_ = this;
    node->prev_ = prev_;
    node->next_ = this;
    prev_->next_ = node;
    prev_ = node;
    node->Linked();
}

void TQueue::unlink()
{
    if (!linked())
        return;
    prev_->next_ = next_;
    next_->prev_ = prev_;
    next_ = prev_ = nullptr;
}
