// The general sort: ascending order for every size of range and element,
// ranges of 10 or fewer left to the insertion pass alone (which keeps equal
// elements in order), and refused arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fileio/sort_elements.h"

namespace {

// An element of `Size` bytes keyed by its first int; the rest tells copies apart.
template <int Size> struct Element {
    int32_t key;
    int32_t tag;
    uint8_t pad[Size - 8];
};

template <int Size> bool key_less(const void* a, const void* b)
{
    return static_cast<const Element<Size>*>(a)->key < static_cast<const Element<Size>*>(b)->key;
}

struct SortCase {
    const char* name;
    int32_t count;
    int32_t key_range; // small ranges give many equal keys
};

class SortElementsTest : public ::testing::TestWithParam<SortCase> {};

template <int Size> void check_sorts(const SortCase& c)
{
    std::mt19937 random(uint32_t(c.count * 31 + c.key_range));
    std::vector<Element<Size>> items(size_t(c.count));
    for (int32_t i = 0; i < c.count; ++i) {
        items[size_t(i)].key = int32_t(random() % uint32_t(c.key_range));
        items[size_t(i)].tag = i;
        std::memset(items[size_t(i)].pad, i & 0xFF, sizeof items[size_t(i)].pad);
    }
    auto expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.key < b.key; });
    sort_elements(items.data(), c.count, Size, &key_less<Size>);
    std::vector<int32_t> tags;
    for (int32_t i = 0; i < c.count; ++i) {
        ASSERT_EQ(items[size_t(i)].key, expected[size_t(i)].key) << i;
        // Each element moved whole.
        ASSERT_EQ(items[size_t(i)].pad[Size - 9], uint8_t(items[size_t(i)].tag & 0xFF)) << i;
        tags.push_back(items[size_t(i)].tag);
    }
    std::sort(tags.begin(), tags.end());
    for (int32_t i = 0; i < c.count; ++i)
        ASSERT_EQ(tags[size_t(i)], i);
}

TEST_P(SortElementsTest, SortsAscendingWithWholeElements)
{
    check_sorts<12>(GetParam());
    check_sorts<256>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Ranges, SortElementsTest,
                         ::testing::Values(SortCase{"one", 1, 5}, SortCase{"ten", 10, 100},
                                           SortCase{"eleven", 11, 100}, SortCase{"hundred_few_keys", 100, 3},
                                           SortCase{"thousand", 1000, 1000000},
                                           SortCase{"thousand_equal", 1000, 1}),
                         [](const ::testing::TestParamInfo<SortCase>& sort_case) {
                             return std::string(sort_case.param.name);
                         });

TEST(SortElements, TenOrFewerKeepEqualElementsInOrder)
{
    // Keys 3 2 3 1 2 3 1 2 3 1: only the insertion pass runs, which moves an
    // element only past strictly smaller ones.
    const int32_t keys[10] = {3, 2, 3, 1, 2, 3, 1, 2, 3, 1};
    Element<12> items[10];
    for (int32_t i = 0; i < 10; ++i)
        items[i] = {keys[i], i, {}};
    sort_elements_by_predicate(items, 10, 12, &key_less<12>);
    const int32_t tags[10] = {3, 6, 9, 1, 4, 7, 0, 2, 5, 8};
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(items[i].tag, tags[i]) << i;
}

TEST(SortElements, RefusedArgumentsLeaveTheArray)
{
    const int32_t original[4] = {4, 3, 2, 1};
    int32_t values[4 * 65] = {}; // room for four elements of 257 bytes
    auto less = [](const void* a, const void* b) {
        return *static_cast<const int32_t*>(a) < *static_cast<const int32_t*>(b);
    };
    std::memcpy(values, original, sizeof original);
    sort_elements(values, 4, 0, less);
    sort_elements(values, 4, 257, less);
    sort_elements(values, 4, 4, nullptr);
    EXPECT_EQ(std::memcmp(values, original, sizeof original), 0);
    sort_elements(values, 4, 4, less);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[3], 4);
}

} // namespace
