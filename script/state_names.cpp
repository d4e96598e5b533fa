/*
 * Answers lookups both ways from one compile-time table: name to id through a sorted copy, id to
 * names through the original order.
 */
#include "script/state_names.h"

namespace {

constexpr std::array kStateNameRows = std::to_array<NameRow>({
#include "script/state_names_table.inc"
});

// Ascending ids are essential, because rows_of_id finds them by binary search.
static_assert(rows_well_formed(kStateNameRows, kStateIdCount, 3, 31, " -/", "4"));

constexpr SortedNames kStatesByName(kStateNameRows);
static_assert(kStatesByName.names_unique());

} // namespace

int state_id_from_name(const char* name)
{
    return kStatesByName.find(name);
}

std::span<const NameRow> state_names_of_id(int id)
{
    return rows_of_id(kStateNameRows, id);
}
