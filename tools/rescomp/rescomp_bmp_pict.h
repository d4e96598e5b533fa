// tools/rescomp/rescomp_bmp_pict.h: a BMP image as a version-2 picture.
//
// The picture ('PICT' data, big-endian): picSize (the low 16 bits of the
// size), picFrame {0, 0, height, width}; opcodes 0x0011 version 0x02FF,
// 0x0C00 header (version -2, 0, 72 dpi across and down, the source rectangle,
// 0), 0x0001 clip region (10 bytes: the frame), 0x009A DirectBitsRect (base
// address 0x000000FF; rowBytes = 4 x width | 0x8000, bounds, version 0,
// packType, packSize 0, 72 dpi, pixelType 16, pixelSize 32, cmpCount 3,
// cmpSize 8, planeBytes, pmTable and reserved 0; source and destination
// rectangles, the frame; mode 0 copy; the rows, top first, padded to even),
// 0x00FF end.
// packType 4 (width 8 or more): each row's red, green and blue planes packed
// together with PackBits, after their packed byte count (a byte when rowBytes
// is 250 or less, else a big-endian word). packType 1 (narrower): rows of
// 32-bit pixels 0, red, green, blue, unpacked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Converts the BMP file `bmp` (as read_bmp takes it, rescomp_bmp.h; a 32-bit
// pixel's fourth byte is ignored) into `pict`. False, with `message` saying
// why, for anything else or for a file that is cut short.
bool pict_from_bmp(const uint8_t* bmp, size_t size, std::vector<uint8_t>& pict, std::string& message);
