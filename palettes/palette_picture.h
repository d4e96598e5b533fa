// palettes/palette_picture.h: the pictures palette objects draw.
//
// A 'P3PC' resource is an OktRect (big-endian top, left, bottom, right) and
// then the pixels row by row without padding. The length tells the pixel
// size: at least 4 x w x h bytes are 32-bit pixels, big-endian 0xTTRRGGBB
// (TT the transparency: 0 opaque, 255 transparent); at least 2 x w x h are
// 16-bit pixels, big-endian 1-5-5-5 (top bit set = transparent); fewer are
// 8-bit grey, opaque. 'P3BB' widget pictures use the same layout and 'P3P8'
// masks hold one byte a pixel. Every form is converted into a 32-bit
// PixelMapHandle (raster/pixmap.h), whose memory layout is also the one
// AlphaBlit blends. Sizes are checked in 64 bits against the bytes there are.
#pragma once
#include <cstddef>
#include <cstdint>

#include "raster/pixmap.h"

struct PaletteRecord;

// The picture of `type` and `id` from the owner's resource file (the
// interface resource file when the owner is null or has none), converted; the
// caller owns it. Id -1 gives null quietly; a picture that cannot be had or
// does not hold its pixels gives null after the text alert "P3PC loaded
// failed, id = %d" when `report` is set.
PixelMapHandle fetch_palette_picture(uint32_t type, int16_t id, const PaletteRecord* owner,
                                     bool report = true);
// The same from bytes already read (fuzzing and tests): null when they do
// not hold a picture.
PixelMapHandle palette_picture_from_bytes(const uint8_t* bytes, size_t size);
// An 8-bit map from 'P3P8' bytes (an OktRect, then w x h bytes); null when
// they do not hold one.
PixelMapHandle palette_mask_from_bytes(const uint8_t* bytes, size_t size);
