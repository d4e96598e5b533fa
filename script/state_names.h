// script/state_names.h: the names of the state variables that palette controls
// show or edit, and the StateId numbers behind them.
//
// Palette resources store these names as text, so each name is kept byte for
// byte as the resources spell it, misspellings included ("Canvas Resoultion").
// Eleven ids have two names; ids 127, 240, 265 and 386 have none (their
// binding entries exist, but nothing binds to them by name).
// User-interface thread; pure functions that never allocate.
#pragma once
#include <cstdint>
#include <span>

#include "script/sorted_names_internal.h"

// 0 to 397; -1 means no state.
using StateId = int16_t;
constexpr int kStateIdCount = 398;
constexpr StateId kNoStateId = -1;

// The id whose name equals `name` exactly (whole text, case-sensitive, no
// trimming), or -1 for any other text, the empty text and null.
int state_id_from_name(const char* name);

// The one or two names of `id`, in id-table order; empty for an id without a
// name and for any number outside 0 to 397.
std::span<const NameRow> state_names_of_id(int id);
