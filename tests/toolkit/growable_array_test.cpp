/*
 * Pins down how GrowableArray builds its flags, grows its capacity, destroys elements and behaves
 * after a failed allocation, a move or a Destroy. Growth is observed from outside, by appending
 * one element at a time and noting each new capacity. Storage is checked through the memory
 * manager's block headers, sizes and last error, the last being global state. Destructor runs are
 * checked through Tracked, whose static list is likewise shared, so the fixture empties it once
 * its array is filled.
 */
#include "toolkit/growable_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "mem_fail_scope.h"
#include "toolkit/mem_mgr_internal.h"

namespace {

template <size_t N> struct Bytes {
    uint8_t b[N];
};

TEST(GrowableArray, ConstructionIsLivePercentageModeWithA128KLimit)
{
    const GrowableArray<uint32_t> words;
    // The low bits hold the growth limit in elements, not bytes: 131072 / 4 = 32768. Asking for
    // zero fill adds the bit 0x10000000.
    EXPECT_EQ(words.Flags(), 0x80000000u | 0x20000000u | 32768u);
    EXPECT_EQ(words.Count(), 0u);
    EXPECT_EQ(words.Capacity(), 0u);
    EXPECT_EQ(words.Data(), nullptr);

    const GrowableArray<uint32_t> zeroed(GrowableFill::Zero);
    EXPECT_EQ(zeroed.Flags(), 0x80000000u | 0x20000000u | 0x10000000u | 32768u);

    // The same 131072 bytes divided by the element size, rounded down: 131072 / 8 = 16384, / 52 =
    // 2520, / 72 = 1820 and / 272 = 481.
    EXPECT_EQ(GrowableArray<uint64_t>().Flags() & kGrowStepMask, 16384u);
    EXPECT_EQ(GrowableArray<Bytes<52>>().Flags() & kGrowStepMask, 2520u);
    EXPECT_EQ(GrowableArray<Bytes<72>>().Flags() & kGrowStepMask, 1820u);
    EXPECT_EQ(GrowableArray<Bytes<272>>().Flags() & kGrowStepMask, 481u);
}

TEST(GrowableArray, PercentageGrowthSequence)
{
    GrowableArray<uint32_t> a;
    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 27; ++i) {
        ASSERT_TRUE(a.Append(i));
        if (capacities.empty() || capacities.back() != a.Capacity())
            capacities.push_back(a.Capacity());
        if (i == 5) {
            EXPECT_EQ(a.Capacity(), 7u); // six appends
        }
    }
    // Each step is 1 + capacity / 5 in whole numbers: 0 + 1 = 1, 5 + 2 = 7, 11 + 3 = 14, 26 + 6 =
    // 32. The 27th append is the one that needs 32.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 3, 4, 5, 7, 9, 11, 14, 17, 21, 26, 32}));
    for (uint32_t i = 0; i < 27; ++i)
        EXPECT_EQ(a.At(i), i);
}

TEST(GrowableArray, GrowthLimitCapsTheStep)
{
    GrowableArray<uint32_t> a;
    a.SetGrowthLimit(3);
    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 26; ++i) {
        ASSERT_TRUE(a.Append(i));
        if (capacities.empty() || capacities.back() != a.Capacity())
            capacities.push_back(a.Capacity());
    }
    // 1 + 14 / 5 = 3 still fits; from 17 on, 1 + 17 / 5 = 4 is capped at 3.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 3, 4, 5, 7, 9, 11, 14, 17, 20, 23, 26}));
}

TEST(GrowableArray, FixedStepGrowth)
{
    GrowableArray<uint16_t> a;
    a.SetGrowStep(10);
    // A fixed step clears the percentage bit and takes the place of the limit in the same low
    // bits.
    EXPECT_EQ(a.Flags() & (kGrowPercent | kGrowStepMask), 10u);
    std::vector<uint32_t> capacities;
    for (uint16_t i = 0; i < 25; ++i) {
        ASSERT_TRUE(a.Append(i));
        if (capacities.empty() || capacities.back() != a.Capacity())
            capacities.push_back(a.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{10, 20, 30}));

    GrowableArray<uint16_t> byOne;
    byOne.SetGrowStep(0); // no step: each append makes room for one more
    for (uint16_t i = 0; i < 3; ++i)
        ASSERT_TRUE(byOne.Append(i));
    EXPECT_EQ(byOne.Capacity(), 3u);
}

TEST(GrowableArray, StorageComesFromThePools)
{
    GrowableArray<uint32_t> a;
    // Ten elements of 4 bytes: the block is exactly 40 bytes, with no spare room asked for.
    ASSERT_TRUE(a.SetCapacity(10));
    EXPECT_EQ(mem_header_of(a.Data())->tag, kMemTagPoolUsed);
    EXPECT_EQ(memmgr_block_size(a.Data()), 40u);
}

TEST(GrowableArray, SetCapacityCopiesTheWholeOldCapacityAndZeroFills)
{
    // The 24-byte block freed here is the next one of its class handed out, dirty.
    void* dirty = memmgr_alloc(24);
    ASSERT_NE(dirty, nullptr);
    block_fill_bytes(0xFF, dirty, 24);
    memmgr_free(dirty);

    GrowableArray<uint32_t> a(GrowableFill::Zero);
    ASSERT_TRUE(a.Append(5));
    ASSERT_TRUE(a.SetCapacity(4));
    // Capacity is 4 and the count is 1, so this value survives the next move only if the copy goes
    // by capacity.
    a.Data()[3] = 77; // a slot past the count
    ASSERT_TRUE(a.SetCapacity(6));
    // Having the dirty block back is what gives the zeros in slots 4 and 5 their meaning: they
    // held 0xFF bytes, so the array must have cleared them.
    ASSERT_EQ(a.Data(), dirty);
    EXPECT_EQ(a.Count(), 1u);
    EXPECT_EQ(a.Data()[0], 5u);
    EXPECT_EQ(a.Data()[1], 0u);
    EXPECT_EQ(a.Data()[2], 0u);
    EXPECT_EQ(a.Data()[3], 77u);
    EXPECT_EQ(a.Data()[4], 0u);
    EXPECT_EQ(a.Data()[5], 0u);
}

// Counts its destructions, to see which elements an operation destroys.
struct Tracked {
    // No appended element uses -1, so this value marks an element made by default.
    int value = -1;
    ~Tracked() { destroyed.push_back(value); }
    bool operator==(const Tracked& other) const { return value == other.value; }
    static std::vector<int> destroyed;
};
std::vector<int> Tracked::destroyed;

class GrowableArrayTracked : public testing::Test {
  protected:
    GrowableArrayTracked()
    {
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(array_.Append(Tracked{i}));
        // Forgets the temporaries destroyed while appending, and whatever earlier tests left in
        // the list.
        Tracked::destroyed.clear();
    }
    GrowableArray<Tracked> array_;
};

TEST_F(GrowableArrayTracked, SetCapacityBelowTheCountDestroysTheRest)
{
    ASSERT_TRUE(array_.SetCapacity(2));
    EXPECT_EQ(array_.Count(), 2u);
    EXPECT_EQ(array_.Capacity(), 2u);
    // Only the elements cut off are destroyed, in ascending order. 0 and 1 change blocks without a
    // destructor run, so elements are moved as raw memory.
    EXPECT_EQ(Tracked::destroyed, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(array_.At(1).value, 1);
}

TEST_F(GrowableArrayTracked, SetCountShrinksAndGrowsWithDefaultValues)
{
    ASSERT_TRUE(array_.SetCount(3));
    EXPECT_EQ(Tracked::destroyed, (std::vector<int>{3, 4}));
    ASSERT_TRUE(array_.SetCount(12));
    // SetCount makes room for exactly the count asked; the percentage steps from 5 would be 7, 9,
    // 11 and 14.
    EXPECT_EQ(array_.Capacity(), 12u);
    EXPECT_EQ(array_[2].value, 2);
    // Slot 3 held 3 before the shrink; growing over it again makes a fresh element and does not
    // bring the old one back.
    EXPECT_EQ(array_[3].value, -1);
    EXPECT_EQ(array_[11].value, -1);
}

TEST_F(GrowableArrayTracked, DestroyDestroysElementsOnceAndFreesOnce)
{
    // Kept beforehand, since Data() is null after Destroy and the block's tag is still to be
    // looked at.
    void* storage = array_.Data();
    array_.Destroy();
    EXPECT_EQ(Tracked::destroyed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(array_.Count(), 0u);
    EXPECT_EQ(array_.Capacity(), 0u);
    EXPECT_EQ(array_.Data(), nullptr);
    EXPECT_EQ(array_.Flags() & kGrowLive, 0u);
    EXPECT_EQ(mem_header_of(storage)->tag, kMemTagPoolFree);
    g_toolkitLastError = 0;
    array_.Destroy();
    EXPECT_EQ(Tracked::destroyed.size(), 5u);
    EXPECT_EQ(memmgr_last_error(), 0u); // a second free would have left 0x80010009
}

TEST_F(GrowableArrayTracked, AppendOfItsOwnElementSurvivesTheMove)
{
    ASSERT_EQ(array_.Capacity(), 5u);
    // The argument refers into the full block that this append replaces, so its value must be
    // taken before that block is freed. The new capacity is 7, so the next append stays in place.
    ASSERT_TRUE(array_.Append(array_[0]));
    ASSERT_TRUE(array_.Append(array_[4]));
    EXPECT_EQ(array_[5].value, 0);
    EXPECT_EQ(array_[6].value, 4);
}

TEST(GrowableArray, FixedStorageIsNeverReallocated)
{
    uint32_t storage[4] = {};
    GrowableArray<uint32_t> a;
    // The array starts with a count of 0 over storage owned by the caller; the 4 is the capacity.
    a.SetFixedStorage(storage, 4);
    for (uint32_t i = 0; i < 4; ++i)
        ASSERT_TRUE(a.Append(10 + i));
    EXPECT_EQ(a.Data(), storage);
    EXPECT_FALSE(a.Append(99));
    EXPECT_EQ(a.Count(), 4u);
    EXPECT_FALSE(a.SetCapacity(8));
    EXPECT_TRUE(a.SetCapacity(4));
    EXPECT_FALSE(a.SetCount(5));
    EXPECT_TRUE(a.SetCount(3));
    EXPECT_EQ(a.Capacity(), 4u);

    a.Destroy();
    EXPECT_EQ(a.Count(), 0u);
    // Destroy resets the count but neither lets go of the caller's storage nor clears it: even
    // slot 3, cut off by SetCount(3), still holds 13.
    EXPECT_EQ(a.Data(), storage);
    EXPECT_EQ(storage[0], 10u);
    EXPECT_EQ(storage[3], 13u);
}

TEST(GrowableArray, AtPastTheEndGivesZeroAndFindSearchesInOrder)
{
    GrowableArray<uint32_t> codes;
    for (uint32_t code : {0x54455854u, 0x50494354u, 0x54455854u})
        ASSERT_TRUE(codes.Append(code));
    EXPECT_EQ(codes.At(1), 0x50494354u);
    EXPECT_EQ(codes.At(3), 0u);
    EXPECT_EQ(codes.At(0xFFFF), 0u);
    // The code is stored at 0 and at 2; the first match is the one returned.
    EXPECT_EQ(codes.Find(0x54455854u), &codes[0]);
    EXPECT_EQ(codes.Find(0x50494354u), &codes[1]);
    EXPECT_EQ(codes.Find(0x3F3F3F3Fu), nullptr);
}

TEST(GrowableArray, FailedAllocationLeavesTheArrayAsItWas)
{
    GrowableArray<uint32_t> a;
    for (uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(a.Append(i));
    const uint32_t* data = a.Data();
    bool appended = true, resized = true, counted = true;
    {
        // Allocation failures are confined to this block. The results go into variables that start
        // as true and are checked once the scope has ended.
        MemFailScope failing(kFailAlmostAlways, 1);
        appended = a.Append(5); // count 5 = capacity 5: needs a new block
        resized = a.SetCapacity(50);
        counted = a.SetCount(60);
    }
    EXPECT_FALSE(appended);
    EXPECT_FALSE(resized);
    EXPECT_FALSE(counted);
    EXPECT_EQ(a.Count(), 5u);
    EXPECT_EQ(a.Capacity(), 5u);
    EXPECT_EQ(a.Data(), data);
    EXPECT_EQ(a.At(4), 4u);
}

TEST(GrowableArray, MoveHandsOverTheStorage)
{
    GrowableArray<uint32_t> a;
    ASSERT_TRUE(a.Append(7));
    const uint32_t* data = a.Data();
    GrowableArray<uint32_t> b(std::move(a));
    EXPECT_EQ(b.Data(), data);
    EXPECT_EQ(b.At(0), 7u);
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_EQ(a.Data(), nullptr);

    GrowableArray<uint32_t> c;
    ASSERT_TRUE(c.Append(1));
    // c already owns a block of its own, which the assignment has to replace. Both arrays hold one
    // element, so it is the data pointer that proves the handover.
    c = std::move(b);
    EXPECT_EQ(c.Data(), data);
    EXPECT_EQ(c.Count(), 1u);
}

} // namespace
