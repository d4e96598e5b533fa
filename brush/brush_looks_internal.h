// brush/brush_looks_internal.h: what the files of the brush looks share.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_pictures.h"
#include "raster/pixmap.h"

// 'PICT': a look's preview picture.
constexpr uint32_t kLookPictureType = 0x50494354;
// The state the "Current Brush Look" palette objects are bound to.
constexpr int kStateCurrentBrushLook = 125;

// The 64 x 65 capture pixels (row by row) as a picture: a 32-bit direct pixel
// map of that size drawn with a dithering copy over a frame of the same size,
// clipped to it. Null when memory runs out.
OktPicHandle look_capture_to_picture(const uint32_t* pixels);
// The frame's height and width of a picture that holds at least its
// 10-byte head; false for a smaller handle or an empty, inverted or
// oversized frame (the picture is not drawn then).
bool look_picture_frame_size(OktPicHandle picture, int16_t* height, int16_t* width);
// The picture drawn at its frame's size into a new 32-bit map that starts
// white; null for a damaged frame (as look_picture_frame_size) or when
// memory runs out. The caller owns the map.
PixelMapHandle draw_look_picture(OktPicHandle picture);
// refresh_look_selector with the cell of that 'PICT' id current (when one
// has it) before the current look is played.
void refresh_look_selector_at(int16_t pict_id);
