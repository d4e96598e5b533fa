// shell/dialog_pixmaps.h: the shell's framework pixel maps (32-bit direct and
// 8-bit grey, with or without a pixel block of their own) and the offscreen
// graphics device.
//
// 32-bit maps: pixel type 16, pixel size 32, 8-bit components, no colour
// table, row bytes width x 4. 8-bit grey maps: pixel type 0, pixel size 8,
// one 8-bit component, a 256-entry grey table (entry i is value i with red,
// green and blue i x 257), row bytes the width rounded up to even. Row bytes
// are 15 bits wide (kOktRowBytesMask): a map whose rows would need more is
// refused (a 32-bit row of 8192 pixels or more, a grey row of 32767 or more),
// never described with a wrapped row length. Negative sizes are refused too.
// User-interface thread only.
#pragma once
#include <cstdint>

struct OktDevice;
struct OktPixMap;

// A 32-bit map, three components, bounds (0, 0, height, width), with its own
// zeroed pixel block of height x width x 4 bytes. Null when refused or when
// memory runs out (nothing is left allocated).
OktPixMap* new_pixmap32(int16_t height, int16_t width);
// New bounds and row bytes for a 32-bit map, keeping its pixel block (the
// caller makes sure the block is large enough). False, with the map as it
// was, for a size that is refused.
bool pixmap32_set_size(OktPixMap* map, int16_t height, int16_t width);
// An 8-bit grey map with its own zeroed pixel block of row bytes x height.
// Null when refused or when memory runs out.
OktPixMap* new_pixmap8_grey(int16_t height, int16_t width);

// Records without pixels (empty bounds, null base, row bytes kOktPixMapFlag):
// a 32-bit map with four components, and an 8-bit grey map with its table.
// Null when memory runs out. They are pointed at caller memory with the
// attach calls and freed with OktDisposePixMap, which leaves the pixels alone.
OktPixMap* new_empty_pixmap32();
OktPixMap* new_empty_pixmap8_grey();
// Points a 32-bit record at caller pixels of height x width words with no
// gap between rows: bounds (0, 0, height, width), row bytes width x 4. False,
// with the record as it was, for a size that is refused.
bool pixmap32_attach(OktPixMap* map, int16_t height, int16_t width, void* pixels);
// Points an 8-bit record at caller pixels of `height` rows of `row_bytes`
// bytes: bounds (0, 0, height, row_bytes). False, with the record as it
// was, when row_bytes or height is negative or row_bytes exceeds 15 bits.
bool pixmap8_attach(OktPixMap* map, int16_t height, int16_t row_bytes, void* pixels);

// Frees a map made by new_pixmap32 or new_pixmap8_grey: its pixel block,
// then the record. Null is ignored.
void dispose_pixmap(OktPixMap* map);

// Makes the offscreen device (OktNewGDevice(-99, -1): flags 0xC001, direct,
// bounds -4000..4000, a 32-bit map without pixels, row bytes 0xBE80) the
// current device, remembering the one that was current. Null, with the
// current device unchanged, when memory runs out.
OktDevice* new_offscreen_gdevice();
// Frees the offscreen device and makes the remembered device current again.
// Null is ignored.
void dispose_offscreen_gdevice(OktDevice* device);
