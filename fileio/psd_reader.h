// fileio/psd_reader.h: opening a layered Photoshop-format file ('8BPS',
// version 1) as a document: the canvas, one floater per pixel layer with its
// blend mode, opacity, visibility and layer mask, layer groups, extra alpha
// channels as user masks, guides, grid spacing and resolution.
//
// psd_read_document and psd_probe are declared with the other formats in
// image_formats.h. RGB, grey and multichannel files of 8 bits a channel
// open; CMYK needs the separation tables. Every length, count, offset and
// rectangle in the file is checked against its section and the file before
// it is used; a damaged file is refused with message 31 of string list 1.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "fileio/psd_support.h"

// Messages of string list 1.
constexpr int16_t kPsdAlertUnreadable = 31;
constexpr int16_t kPsdAlertColorMode = 33;
constexpr int16_t kPsdOpeningTitle = 34;
constexpr int16_t kPsdAlertCompression = 209;
constexpr int16_t kPsdAlertLayerNotMade = 249;
constexpr int16_t kPsdAlertDeepChannels = 639; // ^1 the file's name
constexpr int16_t kPsdAskOddLayers = 642;      // the question of alert 146
constexpr int16_t kPsdAlertLayerMaskNotMade = 777;

// One knot of an imported path: 16.16 document coordinates.
struct PsdKnot {
    uint32_t flags = 0; // 0x100000 unlinked
    int32_t anchor_x = 0, anchor_y = 0;
    int32_t leaving_x = 0, leaving_y = 0;           // the control leaving the anchor
    int32_t next_control_x = 0, next_control_y = 0; // the control before the next anchor
};
constexpr uint32_t kPsdKnotUnlinked = 0x100000;

// Converts one 8.24 path point to 16.16 document coordinates into the knot:
// `which` 0 the anchor, 1 the leaving control, 2 the control before the next
// anchor; any other index clears that third point.
void psd_path_point_to_knot(const PsdPathPoint& point, PsdKnot* knot, int16_t which, int32_t height,
                            int32_t width);

// The byte length of a run of PackBits rows: the sum of n row counts (0 for n <= 0).
int32_t sum_row_byte_counts(const uint16_t* counts, int32_t n);

// The compositing method of a layer's blend key, or -1 for a key the table
// does not hold (the floater keeps its default method).
int16_t psd_blend_key_method(uint32_t key);
