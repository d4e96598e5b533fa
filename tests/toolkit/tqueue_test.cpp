// The intrusive list: the order of each walk, unlinking during a walk, and
// the ends of the list.
#include "toolkit/tqueue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Linked() is the list's hook for an inserted node; counting the calls shows that one insertion
// triggers it once.
struct Node : TQueue {
    explicit Node(char c) : name(c) {}
    void Linked() override { ++link_calls; }
    char name;
    int link_calls = 0;
};

std::string added_order(const TQueue& head)
{
    std::string s;
    for_each_in_added_order<Node>(head, [&](Node* n) { s += n->name; });
    return s;
}

std::string front_to_back(const TQueue& head)
{
    std::string s;
    for_each_front_to_back<Node>(head, [&](Node* n) { s += n->name; });
    return s;
}

TEST(TQueue, WalksInBothOrders)
{
    TQueue head;
    EXPECT_TRUE(head.list_empty());
    EXPECT_EQ(head.first(), nullptr);
    Node a('a'), b('b'), c('c'), z('z');
    // insert_first makes a node the newest, so after a, b and c the front is c; the added-order
    // walk runs from the back.
    head.insert_first(&a);
    head.insert_first(&b);
    head.insert_first(&c);
    head.insert_last(&z); // behind everything: the oldest
    EXPECT_EQ(added_order(head), "zabc");
    EXPECT_EQ(front_to_back(head), "cbaz");
    EXPECT_EQ(head.first(), &c);
    EXPECT_EQ(head.last(), &z);
    // The steps take the head as an argument and give null at either end, not the head itself.
    EXPECT_EQ(c.newer(&head), nullptr);
    EXPECT_EQ(z.older(&head), nullptr);
    EXPECT_EQ(a.link_calls, 1);
}

TEST(TQueue, UnlinkingKeepsTheRestAndMayHappenDuringAWalk)
{
    TQueue head;
    Node a('a'), b('b'), c('c');
    for (Node* n : {&a, &b, &c})
        head.insert_first(n);
    // The callback unlinks the node it is given, so the walk must not need that node's links after
    // the call.
    for_each_in_added_order<Node>(head, [](Node* n) {
        if (n->name != 'c')
            n->unlink();
    });
    EXPECT_EQ(added_order(head), "c");
    EXPECT_FALSE(a.linked());
    a.unlink(); // twice: nothing
    c.unlink();
    EXPECT_TRUE(head.list_empty());
    // An unlinked node can be inserted again.
    head.insert_first(&a);
    EXPECT_EQ(front_to_back(head), "a");
    a.unlink();
}

} // namespace
