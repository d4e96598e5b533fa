// brush/selection_services.h: what choosing a variant asks of subsystems
// not built yet, by their final names.
//
// - Cloning: no clone transform exists, so setting the clone type changes
//   nothing.
// - Collaboration: no session can run.
// - The library item dialog: it cannot be shown; it says that it is not
//   available and answers "stop".
// User-interface thread only.
#pragma once
#include <cstdint>

// Sets the cloning transform of the variant (clone type 0 to 8).
void set_clone_type(uint8_t clone_type, int16_t flag);
// True while a collaboration session runs: never yet.
bool collaboration_active();
// Tells the user a library item is missing (kind 11 a brush library, 12 a
// brush variant, named by the counted `name`); true for "go on" (item 1).
bool library_item_name_dialog(int16_t kind, const uint8_t* name, int16_t flag);
