// palettes/palette_startup_services.h: what loading the palettes asks of
// the compiled interface's settings record, which is not read yet.
// User-interface thread only.
#pragma once
#include <cstdint>

// The interface background colour the compiled interface's settings record
// would give; that record is not read, so it is the colour before reading,
// 0x606060.
uint32_t interface_background_color();
