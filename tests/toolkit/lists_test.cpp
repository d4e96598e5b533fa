/*
 * Exercises two circular doubly linked lists, one joined by plain pointers and one by memory
 * handles, and the builder of a value table inside a handle. Both list fixtures set up an empty
 * head first; their tests then link nodes behind it and read the ring back with a walk that starts
 * after the head and ends on meeting it again. That walk follows the next links alone, so the
 * backward links are checked separately. The table tests build a handle from an array and look at
 * its size and bytes, or at the null returned for an oversized table.
 */
#include "toolkit/circular_list.h"
#include "toolkit/handle_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/okt_memory.h"

namespace {

// A record that embeds its links at its start, as listed records do.
struct Record {
    // Must stay the first member: values() casts a node pointer straight to Record, which works
    // only while both share one address.
    CircularList links;
    int value;
};

class CircularListTest : public testing::Test {
  protected:
    // The head has to point to itself before any insert or walk, because the loop in values() ends
    // only on meeting the head's address.
    CircularListTest() { list_init(&head_); }

    std::vector<int> values() const
    {
        std::vector<int> out;
        for (const CircularList* node = head_.next; node != &head_; node = node->next)
            out.push_back(reinterpret_cast<const Record*>(node)->value);
        return out;
    }

    CircularList head_;
    Record a_{{}, 1}, b_{{}, 2}, c_{{}, 3};
};

TEST_F(CircularListTest, EmptyHeadPointsToItself)
{
    EXPECT_EQ(head_.next, &head_);
    EXPECT_EQ(head_.previous, &head_);
    EXPECT_EQ(list_count(&head_), 0);
    EXPECT_TRUE(list_is_empty(&head_));
    EXPECT_TRUE(list_is_empty(nullptr));
}

// A record zeroed and never set up (a head with null links) holds no nodes.
TEST(CircularList, AHeadNeverLinkedIsEmpty)
{
    const CircularList never{};
    EXPECT_EQ(never.next, nullptr);
    EXPECT_TRUE(list_is_empty(&never));
    EXPECT_EQ(list_count(&never), 0);
}

TEST_F(CircularListTest, InsertAfterKeepsOrderBothWays)
{
    list_insert_after(&head_, &a_.links);
    list_insert_after(&a_.links, &b_.links);
    // Goes directly behind the head again and so in front of a: the ring is head, c, a, b, which
    // reads as 3, 1, 2.
    list_insert_after(&head_, &c_.links);
    EXPECT_EQ(values(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(list_count(&head_), 3);
    EXPECT_FALSE(list_is_empty(&head_));
    // The ring is closed, so the head's previous link is the last node. The next checks follow the
    // ring backwards to the head.
    EXPECT_EQ(head_.previous, &b_.links);
    EXPECT_EQ(b_.links.previous, &a_.links);
    EXPECT_EQ(a_.links.previous, &c_.links);
    EXPECT_EQ(c_.links.previous, &head_);
}

TEST_F(CircularListTest, UnlinkJoinsNeighboursAndLeavesTheNodesLinks)
{
    list_insert_after(&head_, &a_.links);
    list_insert_after(&a_.links, &b_.links);
    list_unlink(&a_.links);
    EXPECT_EQ(head_.next, &b_.links);
    EXPECT_EQ(b_.links.previous, &head_);
    // The removed node still names its old neighbours, so its own links cannot tell whether it is
    // in a list.
    EXPECT_EQ(a_.links.next, &b_.links);
    EXPECT_EQ(a_.links.previous, &head_);
    EXPECT_EQ(list_count(&head_), 1);
    list_unlink(&b_.links);
    EXPECT_TRUE(list_is_empty(&head_));
    EXPECT_EQ(head_.previous, &head_);
}

// Handles whose blocks start with the links, followed by a value.
class HandleListTest : public testing::Test {
  protected:
    HandleListTest()
    {
        for (OktHandle& h : handles_) {
            h = OktNewHandleClear(int32_t(sizeof(HandleListLinks) + sizeof(int)));
            // The value is the handle's index, so expected lists can be read as indices into
            // handles_. The head holds 0, which values() skips.
            const int value = int(&h - handles_);
            std::memcpy(*h + sizeof(HandleListLinks), &value, sizeof value);
        }
        handle_list_init(head());
    }
    ~HandleListTest() override
    {
        for (OktHandle h : handles_)
            OktDisposeHandle(h);
    }

    OktHandle head() const { return handles_[0]; }
    // A handle points to the block's address, so this looks the address up anew on each call
    // instead of keeping a block pointer.
    static const HandleListLinks& links(OktHandle h) { return *reinterpret_cast<const HandleListLinks*>(*h); }
    std::vector<int> values() const
    {
        std::vector<int> out;
        for (OktHandle h = links(head()).next; h != head(); h = links(h).next) {
            int value;
            std::memcpy(&value, *h + sizeof(HandleListLinks), sizeof value);
            out.push_back(value);
        }
        return out;
    }

    OktHandle handles_[4] = {};
};

TEST_F(HandleListTest, EmptyHeadAndNullHead)
{
    EXPECT_EQ(links(head()).next, head());
    EXPECT_EQ(links(head()).previous, head());
    EXPECT_TRUE(handle_list_is_empty(head()));
    EXPECT_EQ(handle_list_count(head()), 0);
    EXPECT_TRUE(handle_list_is_empty(nullptr));
}

TEST_F(HandleListTest, InsertCountAndUnlinkThroughTheBlocks)
{
    handle_list_insert_after(head(), handles_[1]);
    handle_list_insert_after(handles_[1], handles_[2]);
    handle_list_insert_after(head(), handles_[3]);
    EXPECT_EQ(values(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(handle_list_count(head()), 3);
    EXPECT_EQ(links(head()).previous, handles_[2]);

    // Unlinking returns the handle that stood before the removed one: in the order 3, 1, 2,
    // removing 1 gives 3.
    EXPECT_EQ(handle_list_unlink(handles_[1]), handles_[3]);
    EXPECT_EQ(values(), (std::vector<int>{3, 2}));
    EXPECT_EQ(links(handles_[2]).previous, handles_[3]);
    EXPECT_EQ(links(handles_[1]).next, handles_[2]); // the unlinked block keeps its links
    EXPECT_FALSE(handle_list_is_empty(head()));
}

TEST_F(HandleListTest, NullArgumentsDoNothing)
{
    handle_list_insert_after(head(), handles_[1]);
    handle_list_insert_after(nullptr, handles_[2]);
    handle_list_insert_after(head(), nullptr);
    EXPECT_EQ(handle_list_unlink(nullptr), nullptr);
    EXPECT_EQ(values(), (std::vector<int>{1}));
}

TEST(ValueTableHandle, HeaderThenOneRowPerValue)
{
    const uint32_t values[] = {0x11111111, 0x22222222, 0x33333333};
    struct Case {
        uint16_t width;
        size_t rowBytes;
    };
    // A row takes the given width but at least the four bytes of its value: width 6 makes 8 + 18 =
    // 26 bytes in all, width 2 makes 8 + 12 = 20.
    for (const Case c : {Case{6, 6}, Case{2, 4}, Case{4, 4}}) {
        OktHandle h = new_value_table_handle(values, 3, c.width);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(size_t(OktGetHandleSize(h)), 8 + 3 * c.rowBytes) << c.width;
        uint16_t header[4];
        std::memcpy(header, *h, sizeof header);
        EXPECT_EQ(header[0], 0);
        EXPECT_EQ(header[1], 0);
        EXPECT_EQ(header[2], 3);
        // The header records the width as asked for, so the narrow case reads 2 although its rows
        // take 4 bytes.
        EXPECT_EQ(header[3], c.width);
        for (size_t row = 0; row < 3; ++row) {
            uint32_t value;
            std::memcpy(&value, *h + 8 + row * c.rowBytes, 4);
            EXPECT_EQ(value, values[row]) << c.width << ' ' << row;
            // Runs only for width 6, whose bytes 4 and 5 follow the value and must be zero.
            for (size_t i = 4; i < c.rowBytes; ++i)
                EXPECT_EQ((*h)[8 + row * c.rowBytes + i], 0) << c.width << ' ' << row;
        }
        OktDisposeHandle(h);
    }
}

TEST(ValueTableHandle, TooLargeForTheFrameworkGivesNull)
{
    // 8 + 65535 x 65535 bytes does not fit the framework's signed 32-bit size.
    const std::vector<uint32_t> values(65535, 1);
    // The total, 4294836233, would still fit an unsigned 32-bit size; the signed limit is
    // 2147483647.
    EXPECT_EQ(new_value_table_handle(values.data(), 65535, 65535), nullptr);
}

} // namespace
