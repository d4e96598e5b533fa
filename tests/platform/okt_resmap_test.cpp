/*
 * Exercises an ordered collection of records that are looked up by type together with id, name or
 * position. Each test starts with an empty map from the fixture and gives its records distinct
 * integer tags, so a check can tell which of several records with equal keys was found. The map
 * owns the records it is given, and after a stored id or name is edited in place it must be told
 * before further look-ups.
 */
#include "platform/okt_resmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Ref {
    OktResEntry entry;
    int tag = 0; // which record a look-up found
};

constexpr uint32_t kA = 0x41414141, kB = 0x42424242, kC = 0x43434343;

class OktResMapTest : public testing::Test {
  protected:
    // A null name makes an unnamed record, which differs from one named "". The returned reference
    // is to the record the map holds, so a test can edit it in place.
    Ref& add(uint32_t type, int16_t id, const char* name, int tag)
    {
        auto r = std::make_unique<Ref>();
        r->entry.type = type;
        r->entry.id = id;
        r->entry.named = name != nullptr;
        r->entry.name = name ? name : "";
        r->tag = tag;
        return map_.add(std::move(r));
    }
    // The tags in map order.
    std::vector<int> order() const
    {
        std::vector<int> tags;
        map_.for_each([&](const Ref& r) { tags.push_back(r.tag); });
        return tags;
    }
    // Gives -1 for a failed look-up, so the check reports a mismatch instead of dereferencing
    // null.
    static int tag(const Ref* r) { return r ? r->tag : -1; }

    OktResMap<Ref> map_;
};

TEST_F(OktResMapTest, KeepsMapOrderWithEachTypeTogether)
{
    add(kA, 1, nullptr, 1);
    add(kB, 1, nullptr, 2);
    add(kA, 2, nullptr, 3);
    add(kC, 9, nullptr, 4);
    add(kB, 5, nullptr, 5);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2, 5, 4}));
    ASSERT_EQ(map_.types().size(), 3u);
    EXPECT_EQ(map_.types()[1].type, kB);
    EXPECT_EQ(map_.size(), 5u);
    EXPECT_EQ(map_.count(kA), 2u);
    EXPECT_EQ(map_.count(0x5A5A5A5A), 0u);
    // Positions count from zero within one type: kB holds tags 2 and 5, so 1 gives 5 and 2 is past
    // the end.
    EXPECT_EQ(tag(map_.at(kB, 1)), 5);
    EXPECT_EQ(map_.at(kB, 2), nullptr);
    EXPECT_EQ(map_.at(0x5A5A5A5A, 0), nullptr);
}

TEST_F(OktResMapTest, LookupsFindTheFirstInMapOrderThroughAdditionsAndRemovals)
{
    add(kA, 7, "seven", 1);
    add(kB, 7, "seven", 2);
    add(kA, 7, "again", 3); // same type and id: the earlier one is found
    EXPECT_EQ(tag(map_.find(kA, 7)), 1);
    EXPECT_EQ(tag(map_.find(kB, 7)), 2);
    EXPECT_EQ(tag(map_.find_named(kA, "again")), 3);
    EXPECT_EQ(map_.find(kC, 7), nullptr);
    EXPECT_EQ(map_.find_named(kA, "Seven"), nullptr) << "names compare byte for byte";
    EXPECT_EQ(map_.find_named(kA, ""), nullptr) << "no name is not an empty name";

    add(kA, 7, "seven", 4); // added after the indexes were built: still second
    EXPECT_EQ(tag(map_.find(kA, 7)), 1);
    EXPECT_EQ(tag(map_.find_named(kA, "seven")), 1);

    // Removal hands ownership back, so the record can still be read, and its address passed again
    // below, without dangling.
    auto removed = map_.remove(map_.find(kA, 7));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->tag, 1);
    EXPECT_EQ(tag(map_.find(kA, 7)), 3);
    EXPECT_EQ(tag(map_.find_named(kA, "seven")), 4);
    EXPECT_EQ(map_.remove(removed.get()), nullptr) << "no longer held";
    EXPECT_EQ(map_.remove(map_.find(kA, 7))->tag, 3);
    EXPECT_EQ(tag(map_.find(kA, 7)), 4);
    EXPECT_EQ(map_.find_named(kA, "again"), nullptr);
    EXPECT_EQ(tag(map_.find(kB, 7)), 2);
}

TEST_F(OktResMapTest, ChangedIdsAndNamesAreFoundAfterRekeying)
{
    Ref& r = add(kA, 1, "old", 1);
    add(kA, 2, "other", 2);
    // Looking up before the edit lets the checks below catch an index still holding the old id.
    EXPECT_EQ(tag(map_.find(kA, 1)), 1);
    r.entry.id = 2;
    r.entry.name = "new";
    map_.rekeyed();
    EXPECT_EQ(map_.find(kA, 1), nullptr);
    EXPECT_EQ(tag(map_.find(kA, 2)), 1) << "now first with id 2 in map order";
    EXPECT_EQ(map_.find_named(kA, "old"), nullptr);
    EXPECT_EQ(tag(map_.find_named(kA, "new")), 1);
}

TEST_F(OktResMapTest, RemovingTheLastOfATypeDropsTheTypeAndKeepsTheOthersInOrder)
{
    add(kA, 1, nullptr, 1);
    Ref& b = add(kB, 1, nullptr, 2);
    add(kC, 1, nullptr, 3);
    // The returned owner is a temporary, so the record dies with this statement and b must not be
    // used afterwards.
    ASSERT_NE(map_.remove(&b), nullptr);
    ASSERT_EQ(map_.types().size(), 2u);
    EXPECT_EQ(map_.types()[0].type, kA);
    EXPECT_EQ(map_.types()[1].type, kC);
    EXPECT_EQ(map_.count(kB), 0u);
    EXPECT_EQ(tag(map_.at(kC, 0)), 3);
    add(kB, 4, nullptr, 4);
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 4})) << "a returning type goes last";
}

} // namespace
