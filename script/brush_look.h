// script/brush_look.h: capturing the current brush, paper and materials as a
// named brush look: a short script of 'BLKS'/'BLKC' chunks in the brush-look
// library that replays the state it was captured from.
// User-interface thread only.
#pragma once
#include <cstdint>

// Writes token 132, token 263 (version 8) and the current state into a new
// look, asks its name (dialog 94; a look of that name is replaced after stop
// alert 95) and stores it. True with the counted name in `name` (256 bytes)
// and the look's first chunk id in `id`; false (nothing stored) when
// cancelled or when the look could not be written.
bool capture_brush_look(uint8_t* name, int16_t* id);
