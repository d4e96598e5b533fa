// brush/looks_services.h: what the brush looks ask of subsystems that are
// not built yet, by their final names.
//
// - The art-material library chooser does not exist: asking it for a look
//   library tells the user that it is not available and chooses nothing.
// - The script engine's reload after a played look is not built beyond
//   recording the state again into the sessions being recorded, so that a
//   recording that spans a look choice replays it.
// User-interface thread only.
#pragma once
#include <cstdint>

struct OktFileSpec;

// Asks for a library file of `kind` (3: a brush-look library); true with the
// file chosen. Not available yet: the user is told, and the answer is false.
bool open_library_dialog(int16_t kind, OktFileSpec* file);
// Finishes making a played look current in the brush.
void load_brush_look_state();
