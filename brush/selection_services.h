// brush/selection_services.h: what choosing a variant asks of subsystems
// not built yet, by their final names.
//
// - Collaboration: no session can run.
// - The library item dialog: it cannot be shown; it says that it is not
//   available and answers "stop".
// User-interface thread only.
#pragma once
#include <cstdint>

// True while a collaboration session runs: never yet.
bool collaboration_active();
// Tells the user a library item is missing (kind 11 a brush library, 12 a
// brush variant, named by the counted `name`); true for "go on" (item 1).
bool library_item_name_dialog(int16_t kind, const uint8_t* name, int16_t flag);
