// layers/color_cube.h: the magic wand's colour cube.
//
// Every colour reduces to a cell of a 64 x 64 x 32 cube (R >> 2, G >> 2,
// B >> 3; index G' x 2048 + B' x 64 + R', red fastest). The wand samples
// colours into a bitmap cube, the cube grows them by the tolerance (red
// wraps from cell 63 to 0, green and blue do not) and spreads a feather ramp
// into a weight cube of 0..255, so that one lookup (or an interpolation
// between eight cells when feathered) weighs any pixel. Built lazily: a
// change of samples, tolerance or feather clears wand_cube_valid and the next
// test rebuilds it. User-interface thread only.
#pragma once
#include <cstdint>

enum ColorCubeKind : int16_t {
    kColorCubeBitmap = 1, // 1 bit per cell, 16384 bytes
    kColorCubeWeight = 8, // 1 byte per cell, 131072 bytes
};

struct ColorCube {
    int16_t kind = kColorCubeBitmap;
    int16_t mode = 1;               // 1 add; 2 subtract in color_cube_combine
    int16_t seed_h = 0, seed_v = 0; // the clicked point the cube was sampled at (target coordinates)
    int32_t radius_red = 0, radius_green = 0, radius_blue = 0; // dilation radii in cells
    int16_t bits_red = 6, bits_green = 6, bits_blue = 5;
    int16_t cell_width_red = 4, cell_width_green = 4, cell_width_blue = 8;
    int16_t cells_red = 64, cells_green = 64, cells_blue = 32;
    int32_t row_step = 0, plane_step = 0; // bytes: 8 and 256 (bitmap), 64 and 2048 (weight)
    int32_t cell_count = 131072;
    int32_t scale_base = 64; // the largest cell count, the radii's scaling base
    int32_t data_size = 0;
    uint8_t* data = nullptr;
};

// The three reduction tables (red[i] = i >> 2, green[i] = i >> 2,
// blue[i] = i >> 3), built at start.
void init_wand_color_tables();
// The cell index of a colour (the low 24 bits of `pixel`).
int32_t color_cube_index(uint32_t pixel);

void color_cube_layout(ColorCube* cube);
ColorCube* color_cube_new(int16_t kind); // null when either block cannot be had
void color_cube_free(ColorCube* cube);
void color_cube_clear(ColorCube* cube);
void color_cube_copy(const ColorCube* from, ColorCube* to);
// Grows the set bits of a bitmap cube by its radii: the counts are radius x
// cells of the axis / scale base (the blue count is half the radius). Red
// rows rotate cyclically (red cell 63 neighbours cell 0); green and blue stop
// at the cube's faces. An axis with count 0 is skipped.
void color_cube_dilate(ColorCube* cube);
void color_cube_dilate_red(ColorCube* cube, int32_t n);
void color_cube_dilate_green(ColorCube* cube, int32_t n);
void color_cube_dilate_blue(ColorCube* cube, int32_t n);
// Into gains from's bits, or loses them when exactly one of the two has mode 2.
void color_cube_combine(const ColorCube* from, ColorCube* into);
// Every set bit of a bitmap cube becomes 255 in a weight cube.
void color_cube_expand(const ColorCube* bits, ColorCube* weights);
// Along red, green, then blue lines (an axis with decrement above 254 is
// skipped): a cell ends as max(0, 255 - a x its city-block distance in cells
// from the nearest 255 cell).
void color_cube_feather(ColorCube* weights, const int32_t decrements[3]);
// One line, forward then backward: each cell becomes max(cell, carried), the
// carried value then max(0, cell - decrement).
void feather_line(uint8_t* line, int32_t count, int32_t stride, int32_t decrement);
// Box blur in place of a weight cube along red, green, then blue lines.
void color_cube_blur(ColorCube* cube, int32_t radius);
// One line: each cell the truncated mean of the 2 x radius + 1 cells around
// it, the ends repeated; `scratch` holds count + 2 x radius bytes.
void blur_line(uint8_t* line, int32_t count, int32_t stride, int32_t radius, uint8_t* scratch);

// The wand's cubes and settings.
extern ColorCube* wand_sample_cube;
extern ColorCube* wand_base_cube;
extern ColorCube* wand_weight_cube;
extern uint8_t wand_cube_valid;
extern int32_t wand_radii[3];      // red, green, blue; 4 each at first
extern int32_t wand_decrements[3]; // 255 each at first

// Radii = rounded tolerance / 4, decrements = 255 - rounded feather, from
// the wand's 16.16 settings ((value + 0x8000) >> 16, kept within 0..255).
void wand_derive_settings(int32_t tolerance, int32_t feather);
// Puts the radii into wand_sample_cube when it exists; a sample cube made
// later starts with the radii in force.
void wand_copy_radii();
// Samples a pixel into wand_sample_cube (read over white first on a layer).
void wand_add_color(uint32_t pixel, bool on_layer);
void wand_build_weight_cube();
bool wand_color_in_cube(uint32_t pixel);
// The pixel with its top byte set from its weight: w in mode 2 (subtract),
// 255 - w in modes 0 and 1.
uint32_t wand_pixel_weight(uint32_t pixel, int16_t mode);

// Bit rows, most significant bit first; a negative count moves bits toward
// the start of the row.
void or_bytes(const uint8_t* source, uint8_t* destination, int32_t length);
void and_bytes(const uint8_t* source, uint8_t* destination, int32_t length);
void rotate_bit_row(const uint8_t* row, uint8_t* out, uint8_t* scratch, int32_t length, int32_t count);
void shift_bit_row(const uint8_t* row, uint8_t* out, uint8_t* scratch, int32_t length, int32_t count);
