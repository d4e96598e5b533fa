// layers/image_pyramid.h: resolution pyramids of placed pictures.
//
// A pyramid holds an image floater at full size (level 0) and copies halved
// again and again down to small sizes, so that a strong reduction can sample
// a copy of fitting size. A transformed floater made by placing a picture
// holds one through its pending transform; duplicating such a floater adds a
// reference and freeing it drops one. Pyramids built here live in memory; a
// pyramid may instead be file-backed (its levels read from a file of
// 240 x 240 tiles on first use). User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;
struct DocumentRecord;

// At most this many levels (level 0 full size).
constexpr int16_t kPyramidMaxLevels = 10;
// A level is halved again while its height or width is at least this.
constexpr int16_t kPyramidHalveFrom = 121;
// File-backed levels: tiles of 240 x 240 pixels, 4 big-endian bytes each.
constexpr int32_t kPyramidTileSide = 240;
constexpr int32_t kPyramidTileBytes = kPyramidTileSide * kPyramidTileSide * 4; // 230400
// Progress titles, of string list 1.
constexpr int16_t kPyramidBuildProgressString = 464;
constexpr int16_t kPyramidRenderProgressString = 466;
// Resolution of pyramids built here: 72 pixels per inch, 16.16.
constexpr int32_t kPyramidDefaultResolution = 72 << 16;

// One level of the level table.
struct PyramidLevel {
    int16_t height = 0, width = 0;           // pixels
    int16_t tile_columns = 0, tile_rows = 0; // of its tile grid
    int32_t first_tile = -1;                 // index of its first tile in the file; -1 when not in a file
};

// Allocated zeroed; the fields in their order.
struct ImagePyramid {
    int16_t count = 0;                             // levels, 1..10
    int16_t references = 0;                        // holders; 1 when built
    FloaterRecord* levels[kPyramidMaxLevels] = {}; // level 0 full size; null while not loaded
    uint8_t file_backed = 0;                       // levels are read from a file when first used
    int16_t file_reference = 0;                    // that file, open for reading
    int32_t tile_stride = 0;                       // bytes between consecutive tiles in the file
    PyramidLevel level_table[kPyramidMaxLevels];
    int32_t resolution = 0;      // pixels per unit, 16.16
    int16_t resolution_unit = 0; // 1 per inch, any other per centimetre
    uint8_t name[32] = {};       // counted string: the name of a floater placed from it
};

// A pyramid of the image floater `source`, halved while a side is 121 or
// more, under a progress window. Level 0 is `source` itself, whose holder the
// pyramid becomes (released with it); when `source` is the front document a
// new layer holding the composited document is level 0. Null, `source` left
// to the caller, when the record, the row buffers or level 0 cannot be had;
// a later level that cannot be made ends the pyramid with the levels made so
// far.
ImagePyramid* build_image_pyramid(FloaterRecord* source);

// Reads level `level` of a file-backed pyramid into a new image layer
// (levels[level]); true when the level is there afterwards. A level whose
// table entry does not fit the file (sizes, tile counts, position) or whose
// tile cannot be read whole is not loaded (false, levels[level] null).
bool load_pyramid_level(ImagePyramid* pyramid, int16_t level);

// Adds one reference (null accepted).
void retain_image_pyramid(ImagePyramid* pyramid);
// Drops one reference; at zero frees the levels, closes the file of a
// file-backed pyramid and frees the record (null accepted).
void release_image_pyramid(ImagePyramid* pyramid);

// The colour at (x, y), 16.16 in level-0 pixels, sampled at `level` (16.16):
// below 0 level 0 and at or past the last level the last one, both without
// blending; a whole level bilinear; between two levels both 2 x 2 blocks
// mixed by the fraction. A level that cannot be loaded gives 0xFF000000.
uint32_t sample_pyramid_trilinear(ImagePyramid* pyramid, int32_t x, int32_t y, int32_t level);

// A new picture of level 0's size scaled to `resolution` (16.16 pixels per
// `unit`: 1 inch, other centimetre), with that resolution, every pixel sampled
// trilinearly at log2 of the ratio plus `bias` (16.16), under a progress
// window. Null for a resolution of 0 or below, a size outside 1..16382, or
// no memory.
DocumentRecord* render_pyramid_at_resolution(ImagePyramid* pyramid, int32_t resolution, int16_t unit,
                                             int32_t bias);

// The 2 x 2 box reduction of one pixel quad, byte by byte: (a + b + c + d + 2) >> 2.
uint32_t pyramid_mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// One output row of a level from rows `upper` and `lower` of `source_width`
// pixels each: ceil(source_width / 2) pixels into `out`, an odd last pixel
// paired with itself.
void pyramid_reduce_row(const uint32_t* upper, const uint32_t* lower, int32_t source_width, uint32_t* out);
