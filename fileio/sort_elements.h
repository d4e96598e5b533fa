// fileio/sort_elements.h: the general in-place sort of fixed-size elements
// by a predicate. Not stable: equal elements may change their order.
#pragma once
#include <cstdint>

// True when element `a` sorts before element `b`.
using SortPredicate = bool (*)(const void* a, const void* b);

constexpr int32_t kSortMaxElementSize = 256;

// Sorts `count` elements of `size` bytes (1 to 256; anything else, or a
// missing array or predicate, leaves the array as it was) into ascending
// order by `less`: a quicksort with a median-of-three pivot that leaves
// ranges of 10 or fewer elements to one final insertion pass.
void sort_elements(void* array, int32_t count, int32_t size, SortPredicate less);
// The same routine under the name its other callers use.
void sort_elements_by_predicate(void* array, int32_t count, int32_t size, SortPredicate less);
