// brush/savedstrokes_services.h: what the saved strokes ask of the brush-look
// library, which is not built yet, by its final name.
//
// - Saved strokes live in the open brush-look library. Until brush-look
//   libraries can be opened, the library is the preferences file, where the
//   program keeps its looks by default.
// User-interface thread only.
#pragma once
#include <cstdint>

// The resource file of the open brush-look library; 0 or less when none is open.
int16_t get_look_library_file();
