/*
 * Maps command names to ids and ids to names from one row table, which is checked while compiling.
 */
#include "script/command_names.h"

namespace {

constexpr std::array kCommandNameRows = std::to_array<NameRow>({
#include "script/command_names_table.inc"
});

static_assert(rows_well_formed(kCommandNameRows, kCommandIdCount, 3, 38, " -/.", "128"));

constexpr SortedNames kCommandsByName(kCommandNameRows);
// A repeated name would make its id ambiguous, so it stops the build.
static_assert(kCommandsByName.names_unique());

} // namespace

CommandId command_id_from_name(const char* name)
{
    return kCommandsByName.find(name);
}

std::span<const NameRow> command_names_of_id(int id)
{
    return rows_of_id(kCommandNameRows, id);
}
