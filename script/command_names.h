// script/command_names.h: the names of the user-level commands and the
// CommandId numbers the dispatcher switches on.
//
// Palette resources, custom palette files and function-key settings store
// these names, so each is kept byte for byte. Eight ids have two names; ids
// 38, 308, 432, 451, 511, 514 and 559 have none. Six texts that palette
// resources carry beside the commands ("Set Brush", "Set Object", "Set
// Script", "Toggle Art Materials Palette", "Toggle Brush Controls Palette",
// "Toggle Objects Palette") are not commands and are not in the table, so they
// look up as -1 like any unknown text.
// User-interface thread; pure functions that never allocate.
#pragma once
#include <cstdint>
#include <span>

#include "script/sorted_names_internal.h"

// 0 to 695; -1 means not a command.
using CommandId = int16_t;
constexpr int kCommandIdCount = 696;
constexpr CommandId kNoCommandId = -1;

// The id whose name equals `name` exactly (whole text, case-sensitive, no
// trimming), or -1 for any other text, the empty text and null.
CommandId command_id_from_name(const char* name);

// The one or two names of `id`, in id-table order; empty for an id without a
// name and for any number outside 0 to 695.
std::span<const NameRow> command_names_of_id(int id);
