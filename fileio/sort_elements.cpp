// fileio/sort_elements.cpp: quicksort with a median-of-three pivot, the
// smaller part worked on first, and a final straight insertion pass.
#include "fileio/sort_elements.h"

#include <cstring>

namespace {

constexpr int32_t kInsertionRange = 10;
constexpr int kStackDepth = 64; // the smaller part first keeps the stack within log2(count)

struct SortRange {
    uint8_t* base;
    int32_t size;
    SortPredicate less;
    uint8_t scratch[kSortMaxElementSize];

    uint8_t* at(int32_t i) const { return base + int64_t(i) * size; }
    bool before(int32_t a, int32_t b) const { return less(at(a), at(b)); }
    void swap(int32_t a, int32_t b)
    {
        std::memcpy(scratch, at(a), size_t(size));
        std::memcpy(at(a), at(b), size_t(size));
        std::memcpy(at(b), scratch, size_t(size));
    }

    // Orders the first, middle and last elements and moves the median to
    // lo + 1; the first and last then bound both scans.
    void place_pivot(int32_t lo, int32_t hi)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        if (before(mid, lo))
            swap(lo, mid);
        if (before(hi, lo))
            swap(lo, hi);
        if (before(hi, mid))
            swap(mid, hi);
        swap(mid, lo + 1);
    }

    // Partitions lo..hi around the pivot at lo + 1; returns its final place.
    int32_t partition(int32_t lo, int32_t hi)
    {
        const int32_t pivot = lo + 1;
        int32_t i = lo + 1, j = hi;
        for (;;) {
            do
                ++i;
            while (before(i, pivot));
            do
                --j;
            while (before(pivot, j));
            if (j < i)
                break;
            swap(i, j);
        }
        swap(pivot, j);
        return j;
    }

    // Sorts by insertion from the end of the array towards its start.
    void insertion_pass(int32_t count)
    {
        for (int32_t i = count - 2; i >= 0; --i) {
            if (!less(at(i + 1), at(i)))
                continue;
            std::memcpy(scratch, at(i), size_t(size));
            int32_t j = i + 1;
            for (; j < count && less(at(j), scratch); ++j)
                std::memcpy(at(j - 1), at(j), size_t(size));
            std::memcpy(at(j - 1), scratch, size_t(size));
        }
    }
};

} // namespace

void sort_elements(void* array, int32_t count, int32_t size, SortPredicate less)
{
    if (array == nullptr || less == nullptr || size < 1 || size > kSortMaxElementSize || count < 2)
        return;
    SortRange e{static_cast<uint8_t*>(array), size, less, {}};
    int32_t stack[kStackDepth][2];
    int depth = 0;
    int32_t lo = 0, hi = count - 1;
    for (;;) {
        if (hi - lo + 1 > kInsertionRange) {
            e.place_pivot(lo, hi);
            const int32_t j = e.partition(lo, hi);
            // Push the larger part, work on the smaller.
            if (hi - j > j - lo) {
                stack[depth][0] = j + 1;
                stack[depth][1] = hi;
                hi = j - 1;
            } else {
                stack[depth][0] = lo;
                stack[depth][1] = j - 1;
                lo = j + 1;
            }
            ++depth;
            continue;
        }
        if (depth == 0)
            break;
        --depth;
        lo = stack[depth][0];
        hi = stack[depth][1];
    }
    e.insertion_pass(count);
}

void sort_elements_by_predicate(void* array, int32_t count, int32_t size, SortPredicate less)
{
    sort_elements(array, count, size, less);
}
