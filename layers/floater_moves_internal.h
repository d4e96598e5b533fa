// layers/floater_moves_internal.h: the steps the layer adjuster and the
// script commands share on the selected floaters.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct ScriptToken;
struct Session;

// A coordinate or a move that 16 bits hold.
inline bool fits_16_bits(int32_t value)
{
    return value >= INT16_MIN && value <= INT16_MAX;
}

// Duplicates every selected floater of the front document in place inside
// one object undo step; a cancel takes the step back at once. True when
// every copy was made; false after a failed copy or a cancel.
bool duplicate_selected_floaters_step();

// Moves the selected floaters of the document by g_floater_move_delta: each
// selected item once (a selected container carries what it holds), its
// top-level group's bounds recomputed. Refused whole, nothing moved, when one
// would leave 16-bit coordinates. With `note_undo` each move is noted in one
// object undo step (label 32). True when moved.
bool move_selected_floaters(DocumentRecord* document, bool note_undo);

// A token of the floater commands that carries no payload: any other length
// is skipped and refused.
bool floater_bare_token_whole(Session* session, const ScriptToken& header);
