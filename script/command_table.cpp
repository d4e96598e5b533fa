// script/command_table.cpp: the command table, one row per CommandId.
#include <array>

#include "script/command_dispatch.h"

namespace {

constexpr std::array<CommandTableRow, kCommandIdCount> kCommandTableRows{{
#include "script/command_table_rows.inc"
}};

// Runs at compile time for the assertion below. Since row i must carry id i, command_table_row can
// index directly instead of searching.
constexpr bool command_rows_in_id_order()
{
    for (int i = 0; i < kCommandIdCount; ++i) {
        if (kCommandTableRows[static_cast<size_t>(i)].id != i)
            return false;
    }
    return true;
}
static_assert(command_rows_in_id_order(), "the command table must hold every id once, in order");

} // namespace

const CommandTableRow* command_table_row(int id)
{
    // Checked before the cast, which would turn a negative id into a huge index.
    if (id < 0 || id >= kCommandIdCount)
        return nullptr;
    return &kCommandTableRows[static_cast<size_t>(id)];
}
