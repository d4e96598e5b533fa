// script/command_enable_bindings.cpp: the per-command binding lists.
//
// The rows are kept in id order so that a lookup is a binary search; a
// command bound to several indexes lists each (index, check mode, sense)
// once. Commands no rule names have no row.
#include <algorithm>

#include "script/command_enable_rules.h"

namespace {

constexpr int kMaxBindingPairs = 8;

struct BindingRow {
    int16_t id;
    int16_t primary_index;
    int16_t count;
    CommandBindingPair pairs[kMaxBindingPairs];
};

constexpr BindingRow kBindingRows[] = {
#include "script/command_enable_bindings.inc"
};

constexpr bool rows_in_id_order()
{
    for (size_t i = 1; i < std::size(kBindingRows); ++i)
        if (kBindingRows[i - 1].id >= kBindingRows[i].id)
            return false;
    return true;
}
static_assert(rows_in_id_order(), "binding rows must be in strictly ascending id order");

} // namespace

CommandBinding command_binding_of_id(int id)
{
    const auto* end = std::end(kBindingRows);
    const auto* row = std::lower_bound(std::begin(kBindingRows), end, id,
                                       [](const BindingRow& r, int wanted) { return r.id < wanted; });
    if (row == end || row->id != id)
        return {};
    return {std::span<const CommandBindingPair>(row->pairs, size_t(row->count)), row->primary_index};
}
