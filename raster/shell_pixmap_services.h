// raster/shell_pixmap_services.h: the application shell's framework pixel-map
// records that the raster core points at memory of its own, until the shell
// exists.
#pragma once
#include <cstdint>

struct OktPixMap;

// A new 32-bit direct pixel map record (four 8-bit components, no colour
// table) without pixels: null base address, empty bounds. Null when memory
// runs out; freed with OktDisposePixMap, which leaves the pixels alone.
OktPixMap* new_empty_pixmap32();
// Points the record at caller-owned pixels of height x width 32-bit words
// with no gap between rows: bounds 0, 0, height, width and row bytes
// width x 4. Row bytes are 15 bits wide: widths of 8192 and more cannot be
// described and leave the record as it was (false).
bool pixmap32_attach(OktPixMap* map, int16_t height, int16_t width, void* pixels);
