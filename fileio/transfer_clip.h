// fileio/transfer_clip.h: clipping a rectangle transfer between two pictures, as the document-files code does
// it.
#pragma once
#include <cstdint>

// Clips a transfer so that the source rectangle (top, left, width, height) lies
// inside a source of source_width x source_height and the destination at
// (dest_left, dest_top) inside dest_width x dest_height, moving the other
// rectangle by the same amount. A width or height of 0 (or less) copies nothing.
void clip_transfer_rects(int16_t* source_top, int16_t* source_left, int16_t* width, int16_t* height,
                         int16_t* dest_left, int16_t* dest_top, int16_t source_width, int16_t source_height,
                         int16_t dest_width, int16_t dest_height);
