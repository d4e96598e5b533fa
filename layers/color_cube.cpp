// layers/color_cube.cpp: the colour cube's record, its growing, feathering
// and blur, and the magic wand's cube state.
#include "layers/color_cube.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#if defined(__SSSE3__)
#include <immintrin.h>
#endif

#include "platform/okt_memory.h"

namespace {

// The channel reductions, 256 entries each.
uint8_t g_cube_red_cells[256];
uint8_t g_cube_green_cells[256];
uint8_t g_cube_blue_cells[256];
bool g_cube_tables_built = false;

void ensure_cube_tables()
{
    if (!g_cube_tables_built)
        init_wand_color_tables();
}

constexpr int32_t kCubeBitmapBytes = 16384;    // 131072 cells, 1 bit each
constexpr int32_t kCubeWeightRowStep = 64;     // red cells of one blue row
constexpr int32_t kCubeWeightPlaneStep = 2048; // 64 x 32 cells of one green plane

// 16.16 setting rounded to a whole number, kept within 0..255.
int32_t cube_rounded_setting(int32_t value)
{
    // Widened to 64 bits so that adding the half cannot overflow near the top of the range. For
    // example 0x00208000, which is 32.5, gives 33.
    int32_t rounded = static_cast<int32_t>((static_cast<int64_t>(value) + 0x8000) >> 16);
    return std::clamp(rounded, 0, 255);
}

// A layer pixel with transparency t > 0 taken as its colour over white.
uint32_t cube_pixel_over_white(uint32_t pixel)
{
    uint32_t t = pixel >> 24;
    if (t == 0)
        return pixel;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t c = (pixel >> shift) & 0xFF;
        // The distance from white is scaled by the opacity (255 - t) / 255, with 257 / 65536
        // standing in for the division and 32768 for rounding. Black with t = 128 gives 255 - 127
        // = 128, and t = 255 gives pure white.
        uint32_t mixed = 255 - (((255 - c) * 257 * (255 - t) + 32768) >> 16);
        out |= mixed << shift;
    }
    return out;
}

// destination[i] = op(source[i], destination[i]), eight bytes at a time.
template <class Op> void merge_bytes(const uint8_t* source, uint8_t* destination, int32_t length, Op op)
{
    int32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t a, b;
        // Op sees eight bytes as one word, so it must work bit by bit; an addition would carry
        // from one byte into the next. Copying through memcpy lets the pointers have any
        // alignment.
        std::memcpy(&a, source + i, 8);
        std::memcpy(&b, destination + i, 8);
        b = op(a, b);
        std::memcpy(destination + i, &b, 8);
    }
    for (; i < length; ++i)
        destination[i] = static_cast<uint8_t>(op(source[i], destination[i]));
}

bool bytes_are_zero(const uint8_t* bytes, int32_t length)
{
    uint8_t any = 0;
    for (int32_t i = 0; i < length; ++i)
        any = static_cast<uint8_t>(any | bytes[i]);
    return any == 0;
}

// Every bit of a bitmap cube ORed into the blocks up to n blocks away along
// one axis (no wrap): `blocks` blocks of `block_bytes`, `stride` apart, in
// each of `groups` groups `group_step` apart.
void cube_dilate_blocks(ColorCube* cube, int32_t n, int32_t blocks, int32_t stride, int32_t block_bytes,
                        int32_t groups, int32_t group_step)
{
    // The stack copy below has room for a bitmap cube only, so a larger weight cube is left
    // unchanged.
    if (n <= 0 || cube->data_size > kCubeBitmapBytes)
        return;
    // Blocks are read from this snapshot. Reading the cube itself would pick up bits just spread
    // into it and carry them further than n blocks.
    uint8_t source[kCubeBitmapBytes];
    std::memcpy(source, cube->data, static_cast<size_t>(cube->data_size));
    for (int32_t group = 0; group < groups; ++group) {
        const int32_t base = group * group_step;
        for (int32_t i = 0; i < blocks; ++i) {
            const uint8_t* from = source + base + i * stride;
            if (bytes_are_zero(from, block_bytes))
                continue;
            // The range is cut off at both ends, so nothing wraps. Of 64 blocks with n = 4, block
            // 2 reaches blocks 0 to 6.
            const int32_t first = std::max(0, i - n);
            const int32_t last = std::min(blocks - 1, i + n);
            for (int32_t j = first; j <= last; ++j)
                or_bytes(from, cube->data + base + j * stride, block_bytes);
        }
    }
}

// One step of the feather ramp over `width` cells side by side: each cell of
// `cell` becomes max(cell, max(0, its neighbour in `carried` - a)).
void feather_step(uint8_t* __restrict cell, const uint8_t* __restrict carried, int32_t width, uint8_t a)
{
    int32_t k = 0;
#if defined(__SSSE3__)
    // The saturating subtraction stops at 0, which gives the same max(0, ...) as the scalar loop
    // below, so the leftover cells match.
    const __m128i step = _mm_set1_epi8(static_cast<char>(a));
    for (; k + 16 <= width; k += 16) {
        const __m128i ramp =
            _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(carried + k)), step);
        auto* at = reinterpret_cast<__m128i*>(cell + k);
        _mm_storeu_si128(at, _mm_max_epu8(_mm_loadu_si128(at), ramp));
    }
#endif
    for (; k < width; ++k) {
        const uint8_t ramp = static_cast<uint8_t>(carried[k] - std::min(carried[k], a));
        cell[k] = std::max(cell[k], ramp);
    }
}

// The forward then backward pass of feather_line over `width` parallel lines:
// cell i of a line is at line start + i x stride, line k starts k bytes on.
void feather_parallel_lines(uint8_t* data, int32_t count, int32_t stride, int32_t width, int32_t decrement)
{
    // Neighbouring lines must not overlap, since feather_step takes restrict pointers; width may
    // therefore not exceed stride.
    const auto a = static_cast<uint8_t>(decrement);
    // Each step reads the line finished just before it, so a ramp runs on over many cells. With a
    // = 100, the cells 0 255 0 0 become 0 255 155 55 here and 155 255 155 55 after the backward
    // pass.
    for (int32_t i = 1; i < count; ++i)
        feather_step(data + i * stride, data + (i - 1) * stride, width, a);
    for (int32_t i = count - 2; i >= 0; --i)
        feather_step(data + i * stride, data + (i + 1) * stride, width, a);
}

#if defined(__SSSE3__)
// The 64-cell line `x` (four registers, cell 0 first) with each cell the
// largest of max(0, x[j] - |i - j| x a) over the line, as feather_line's two
// passes leave it: the ramps spread 1, 2, 4 ... 32 cells at a time, each
// distance's decrement saturating at 255.
template <int Shift> inline void feather_spread(__m128i x[4], __m128i amount)
{
    __m128i up[4], down[4]; // x moved Shift cells toward the end, toward the start
    // Byte shifts work inside one register, so alignr fetches the bytes that cross from the
    // neighbouring register. Zeros enter at the ends of the line, which keeps the ramps from
    // wrapping.
    if constexpr (Shift < 16) {
        up[0] = _mm_slli_si128(x[0], Shift);
        down[3] = _mm_srli_si128(x[3], Shift);
        for (int j = 1; j < 4; ++j)
            up[j] = _mm_alignr_epi8(x[j], x[j - 1], 16 - Shift);
        for (int j = 0; j < 3; ++j)
            down[j] = _mm_alignr_epi8(x[j + 1], x[j], Shift);
    } else {
        // Shifts of 16 and 32 cells move whole registers, so no bytes have to be joined.
        constexpr int n = Shift / 16;
        for (int j = 0; j < 4; ++j) {
            up[j] = j >= n ? x[j - n] : _mm_setzero_si128();
            down[j] = j + n < 4 ? x[j + n] : _mm_setzero_si128();
        }
    }
    for (int j = 0; j < 4; ++j)
        x[j] = _mm_max_epu8(x[j], _mm_max_epu8(_mm_subs_epu8(up[j], amount), _mm_subs_epu8(down[j], amount)));
}

void feather_red_lines(uint8_t* data, int32_t lines, int32_t decrement)
{
    auto amount = [decrement](int32_t distance) {
        // Capped because a byte would wrap: decrement 100 over 4 cells is 400, which would become
        // 144 and leave a false ramp, while 255 takes away any weight.
        return _mm_set1_epi8(static_cast<char>(std::min(255, distance * decrement)));
    };
    const __m128i a1 = amount(1), a2 = amount(2), a4 = amount(4), a8 = amount(8), a16 = amount(16),
                  a32 = amount(32);
    for (int32_t i = 0; i < lines; ++i) {
        auto* line = reinterpret_cast<__m128i*>(data + i * 64);
        __m128i x[4];
        for (int j = 0; j < 4; ++j)
            x[j] = _mm_loadu_si128(line + j);
        if (_mm_testz_si128(_mm_or_si128(_mm_or_si128(x[0], x[1]), _mm_or_si128(x[2], x[3])),
                            _mm_set1_epi8(-1)))
            continue; // nothing to spread
        // The six spreads together reach 1 + 2 + 4 + 8 + 16 + 32 = 63 cells, the full length of
        // the line. A distance is made up of its powers of two, so 5 cells cost one step of 1 and
        // one of 4, or 5 decrements in all.
        feather_spread<1>(x, a1);
        feather_spread<2>(x, a2);
        feather_spread<4>(x, a4);
        feather_spread<8>(x, a8);
        feather_spread<16>(x, a16);
        feather_spread<32>(x, a32);
        for (int j = 0; j < 4; ++j)
            _mm_storeu_si128(line + j, x[j]);
    }
}
#endif

// An 8-byte MSB-first bit row as one word, its first bit the top one.
uint64_t load_bit_row64(const uint8_t* row)
{
    // The byte swap turns the little-endian load around, so that a right shift of the word moves
    // cells toward the end of the row, across byte borders too.
    uint64_t v;
    std::memcpy(&v, row, 8);
    return __builtin_bswap64(v);
}

void store_bit_row64(uint8_t* row, uint64_t v)
{
    v = __builtin_bswap64(v);
    std::memcpy(row, &v, 8);
}

// out[i] for a row moved by `count` bits toward the end, whole bytes and the
// bits left over; `wrap` makes the move cyclic, else bytes from outside are 0.
void move_bit_row(const uint8_t* row, uint8_t* out, uint8_t* scratch, int32_t length, int32_t count,
                  bool wrap)
{
    if (length <= 0)
        return;
    // Rows of 8 bytes, the red rows of a 64-cell bitmap, are moved as one word. Without wrap,
    // counts of 64 or more must take the general path, because shifting a 64-bit word that far is
    // undefined.
    if (length == 8 && (wrap || (count > -64 && count < 64))) {
        uint64_t v = load_bit_row64(row);
        if (wrap)
            v = std::rotr(v, count & 63);
        else
            v = count >= 0 ? v >> count : v << -count;
        store_bit_row64(out, v);
        return;
    }
    const int64_t bits = static_cast<int64_t>(length) * 8;
    int64_t k = count;
    // Brings the cyclic move into 0 .. bits - 1; the remainder of a negative count is negative in
    // C++ and is lifted by one row.
    if (wrap) {
        k %= bits;
        if (k < 0)
            k += bits;
    } else if (k >= bits || -k >= bits) {
        std::memset(out, 0, static_cast<size_t>(length));
        return;
    }
    // Reading from a copy allows out to be the same row as the input. The scratch buffer needs
    // length bytes and must be separate from both.
    std::memcpy(scratch, row, static_cast<size_t>(length));
    // The move as whole bytes (rounded down) and 0..7 bits on toward the end.
    const int64_t byte_move = k >= 0 ? k / 8 : -((-k + 7) / 8);
    // For k = -3 byte_move is -1 and bit_move is 5: one byte back and five bits on. Rounding down
    // is what keeps the bit part from going negative.
    const int bit_move = static_cast<int>(k - byte_move * 8); // 0..7
    auto byte_at = [&](int64_t i) -> uint32_t {
        if (wrap) {
            i %= length;
            if (i < 0)
                i += length;
            return scratch[i];
        }
        return i >= 0 && i < length ? scratch[i] : 0;
    };
    for (int64_t i = 0; i < length; ++i) {
        // An output byte joins the upper bits of one source byte with the low bits of the byte
        // before it, since cell 0 is the top bit.
        uint32_t high = byte_at(i - byte_move);
        uint32_t value = high >> bit_move;
        if (bit_move != 0)
            value |= byte_at(i - byte_move - 1) << (8 - bit_move);
        out[i] = static_cast<uint8_t>(value);
    }
}

// Weight cell c(r, g, b) of the wand's weight cube.
inline int32_t weight_cell(const uint8_t* data, int32_t r, int32_t g, int32_t b)
{
    return data[g * kCubeWeightPlaneStep + b * kCubeWeightRowStep + r];
}

// p(g, b): along red in one corner row; red 63's neighbour is red 0 of the row.
inline int32_t weight_along_red(const uint8_t* data, int32_t r, int32_t g, int32_t b, int32_t fr)
{
    const int32_t c0 = weight_cell(data, r, g, b);
    const int32_t c1 = weight_cell(data, (r + 1) & 63, g, b);
    // The result is the weight times 256, which keeps the fraction for the later steps. With c0 =
    // 0, c1 = 255 and fr = 128 it is 32640, or 127.5.
    return c0 * 256 + (((c1 - c0) * 256 * fr) >> 8);
}

// Takes the global pointer by reference and fills it on first use. If allocation fails it stays
// null, so a later call tries again. The current radii are given only to a cube made here; an
// existing one keeps its own.
ColorCube* ensure_wand_cube(ColorCube*& cube, int16_t kind)
{
    if (cube == nullptr) {
        cube = color_cube_new(kind);
        if (cube != nullptr) {
            cube->radius_red = wand_radii[0];
            cube->radius_green = wand_radii[1];
            cube->radius_blue = wand_radii[2];
        }
    }
    return cube;
}

} // namespace

// Holds one bit for each cell picked by wand_add_color. The bits stay ungrown here, since growing
// is done on a copy.
ColorCube* wand_sample_cube = nullptr;
// The starting set that the grown samples are added to or taken from; building only reads it.
ColorCube* wand_base_cube = nullptr;
// The built result, one weight of 0..255 per cell, to be read only while wand_cube_valid is set.
ColorCube* wand_weight_cube = nullptr;
// Cleared by wand_add_color and at the start of a build, and set once a build has gone through.
// wand_derive_settings and wand_copy_radii leave it alone, so new settings show only after a
// rebuild.
uint8_t wand_cube_valid = 0;
// Red, green and blue growth in cells of the longest axis; color_cube_dilate scales them for a
// shorter one.
int32_t wand_radii[3] = {4, 4, 4};
// Weight lost per cell of distance along red, green and blue. At 255 nothing reaches the next
// cell, which means no feathering.
int32_t wand_decrements[3] = {255, 255, 255};

// ---- Reduction tables

void init_wand_color_tables()
{
    for (int i = 0; i < 256; ++i) {
        g_cube_red_cells[i] = static_cast<uint8_t>(i >> 2);
        g_cube_green_cells[i] = static_cast<uint8_t>(i >> 2);
        g_cube_blue_cells[i] = static_cast<uint8_t>(i >> 3);
    }
    g_cube_tables_built = true;
}

// The tables must have been built, as this does not check. Red varies fastest, then blue, then
// green, and the top byte is ignored. Pixel 0x00FF8040 has cells 63, 32 and 8, giving 32 * 2048 +
// 8 * 64 + 63 = 66111.
int32_t color_cube_index(uint32_t pixel)
{
    return g_cube_green_cells[(pixel >> 8) & 0xFF] * 2048 + g_cube_blue_cells[pixel & 0xFF] * 64 +
           g_cube_red_cells[(pixel >> 16) & 0xFF];
}

// ---- The record

void color_cube_layout(ColorCube* cube)
{
    // Everything below follows from kind and the three bit counts, so those must be set first.
    // With 6, 6 and 5 bits there are 64 x 64 x 32 cells; a bitmap then has rows of 8 bytes, planes
    // of 256 and 16384 bytes in all, and a weight cube eight times as much.
    const int32_t bits_per_cell = cube->kind == kColorCubeWeight ? 8 : 1;
    cube->cell_width_red = static_cast<int16_t>(1 << (8 - cube->bits_red));
    cube->cell_width_green = static_cast<int16_t>(1 << (8 - cube->bits_green));
    cube->cell_width_blue = static_cast<int16_t>(1 << (8 - cube->bits_blue));
    cube->cells_red = static_cast<int16_t>(1 << cube->bits_red);
    cube->cells_green = static_cast<int16_t>(1 << cube->bits_green);
    cube->cells_blue = static_cast<int16_t>(1 << cube->bits_blue);
    cube->row_step = cube->cells_red * bits_per_cell / 8;
    cube->plane_step = cube->row_step * cube->cells_blue;
    cube->cell_count = cube->cells_red * cube->cells_green * cube->cells_blue;
    // The longest axis is the unit in which radii are given.
    cube->scale_base = std::max({cube->cells_red, cube->cells_green, cube->cells_blue});
    cube->data_size = cube->cell_count * bits_per_cell / 8;
}

ColorCube* color_cube_new(int16_t kind)
{
    char* block = OktNewPtrClear(static_cast<int32_t>(sizeof(ColorCube)));
    if (block == nullptr)
        return nullptr;
    // Construction puts in the record's default values, and color_cube_layout needs the bit counts
    // from there.
    auto* cube = new (block) ColorCube{};
    // Any kind other than weight is taken as a bitmap.
    cube->kind = kind == kColorCubeWeight ? kColorCubeWeight : kColorCubeBitmap;
    color_cube_layout(cube);
    cube->data = reinterpret_cast<uint8_t*>(OktNewPtrClear(cube->data_size));
    // The caller gets a complete cube or null, so the record is given back when its cells cannot
    // be allocated.
    if (cube->data == nullptr) {
        cube->~ColorCube();
        OktDisposePtr(block);
        return nullptr;
    }
    return cube;
}

void color_cube_free(ColorCube* cube)
{
    if (cube == nullptr)
        return;
    // The cells go first, since their pointer lives in the record. The destructor is called by
    // hand because the record was built by placement new in a raw block.
    OktDisposePtr(cube->data);
    cube->~ColorCube();
    OktDisposePtr(cube);
}

void color_cube_clear(ColorCube* cube)
{
    if (cube != nullptr && cube->data != nullptr)
        std::memset(cube->data, 0, static_cast<size_t>(cube->data_size));
}

void color_cube_copy(const ColorCube* from, ColorCube* to)
{
    if (from == nullptr || to == nullptr || from == to)
        return;
    // The settings are copied even when the cells cannot be. Kind and layout stay those of the
    // target, and cells are copied only between cubes of equal data size.
    to->mode = from->mode;
    to->seed_h = from->seed_h;
    to->seed_v = from->seed_v;
    to->radius_red = from->radius_red;
    to->radius_green = from->radius_green;
    to->radius_blue = from->radius_blue;
    if (from->data_size == to->data_size && from->data != nullptr && to->data != nullptr)
        std::memcpy(to->data, from->data, static_cast<size_t>(from->data_size));
}

// ---- Growing a bitmap cube

void color_cube_dilate_red(ColorCube* cube, int32_t n)
{
    // Red is cyclic, unlike green and blue: with n = 1, a set cell 0 of a 64-cell row also sets
    // cells 1 and 63. The local buffers limit a row to 64 bytes.
    if (n <= 0)
        return;
    // Rotations by -32 .. 32 already reach every cell of a 64-cell row.
    const int32_t bits = cube->row_step * 8;
    n = std::min(n, bits / 2);
    uint8_t scratch[64];
    uint8_t moved[64];
    uint8_t grown[64];
    const int32_t rows = cube->data_size / cube->row_step;
    for (int32_t i = 0; i < rows; ++i) {
        uint8_t* row = cube->data + i * cube->row_step;
        if (bytes_are_zero(row, cube->row_step))
            continue; // nothing to grow
        // Results gather in a separate buffer, so that each rotation starts from the untouched row
        // and n stays the true reach.
        std::memcpy(grown, row, static_cast<size_t>(cube->row_step));
        for (int32_t k = 1; k <= n; ++k) {
            rotate_bit_row(row, moved, scratch, cube->row_step, k);
            or_bytes(moved, grown, cube->row_step);
            rotate_bit_row(row, moved, scratch, cube->row_step, -k);
            or_bytes(moved, grown, cube->row_step);
        }
        std::memcpy(row, grown, static_cast<size_t>(cube->row_step));
    }
}

void color_cube_dilate_green(ColorCube* cube, int32_t n)
{
    // A block is a whole green plane, so all red and blue cells of it move together in a single
    // group.
    cube_dilate_blocks(cube, n, cube->cells_green, cube->plane_step, cube->plane_step, 1, 0);
}

void color_cube_dilate_blue(ColorCube* cube, int32_t n)
{
    // Each green plane is a group of its own, which keeps blue rows from spilling into the next
    // plane.
    cube_dilate_blocks(cube, n, cube->cells_blue, cube->row_step, cube->row_step, cube->cells_green,
                       cube->plane_step);
}

void color_cube_dilate(ColorCube* cube)
{
    if (cube == nullptr || cube->data == nullptr || cube->kind != kColorCubeBitmap)
        return;
    // Each axis grows the result of the one before, so a single cell becomes a box. With radii of
    // 4 and 64 x 64 x 32 cells, blue gets 4 * 32 / 64 = 2, and the box is 9 x 9 x 5 cells. The
    // division rounds down, so a radius of 1 does not grow blue.
    color_cube_dilate_red(cube, cube->radius_red * cube->cells_red / cube->scale_base);
    color_cube_dilate_green(cube, cube->radius_green * cube->cells_green / cube->scale_base);
    color_cube_dilate_blue(cube, cube->radius_blue * cube->cells_blue / cube->scale_base);
}

void color_cube_combine(const ColorCube* from, ColorCube* into)
{
    if (from == nullptr || into == nullptr || from->data_size != into->data_size)
        return;
    // When just one of the two cubes has mode 2, the cells of `from` are removed from `into`;
    // otherwise the two sets are joined.
    if ((from->mode == 2) != (into->mode == 2)) {
        for (int32_t i = 0; i < into->data_size; ++i)
            into->data[i] = static_cast<uint8_t>(into->data[i] & ~from->data[i]);
        return;
    }
    or_bytes(from->data, into->data, into->data_size);
}

// Writes 255 for set bits and leaves the other weights as they were, so the target has to be
// cleared beforehand to mirror the bitmap.
void color_cube_expand(const ColorCube* bits, ColorCube* weights)
{
    if (bits == nullptr || weights == nullptr || bits->kind != kColorCubeBitmap ||
        weights->kind != kColorCubeWeight || bits->cell_count != weights->cell_count)
        return;
    for (int32_t byte = 0; byte < bits->data_size; ++byte) {
        const uint8_t set = bits->data[byte];
        if (set == 0)
            continue;
        // The top bit is the first cell, matching how wand_add_color sets it: 0x40 in byte 1 is
        // cell 9.
        for (int32_t bit = 0; bit < 8; ++bit)
            if ((set >> (7 - bit)) & 1)
                weights->data[byte * 8 + bit] = 255;
    }
}

// ---- Feathering and blur of a weight cube

void feather_line(uint8_t* line, int32_t count, int32_t stride, int32_t decrement)
{
    if (count <= 0)
        return;
    const auto a = static_cast<uint8_t>(decrement);
    auto carry = [a](uint8_t value) { return static_cast<uint8_t>(value - std::min(value, a)); };
    uint8_t carried = line[0];
    for (int32_t i = 0; i < count; ++i) {
        uint8_t& cell = line[i * stride];
        cell = std::max(cell, carried);
        carried = carry(cell);
    }
    carried = line[(count - 1) * stride];
    for (int32_t i = count - 1; i >= 0; --i) {
        uint8_t& cell = line[i * stride];
        cell = std::max(cell, carried);
        carried = carry(cell);
    }
}

void color_cube_feather(ColorCube* weights, const int32_t decrements[3])
{
    if (weights == nullptr || weights->data == nullptr || weights->kind != kColorCubeWeight)
        return;
    uint8_t* data = weights->data;
    const int32_t lines = weights->cell_count / weights->cells_red;
    // At 255 a neighbour could receive nothing, so the pass would change no cell and is skipped;
    // the same holds for the other axes. The axes run one after another on the same cells, so
    // losses add up: at decrement 51, a cell two red and one blue step from a lone 255 gets 255 -
    // 153 = 102.
    if (decrements[0] <= 254) {
#if defined(__SSSE3__)
        // feather_red_lines has the 64-byte line built in, so other layouts go through
        // feather_line.
        if (weights->cells_red == 64 && weights->row_step == 64)
            feather_red_lines(data, lines, decrements[0]);
        else
#endif
            for (int32_t i = 0; i < lines; ++i)
                feather_line(data + i * weights->row_step, weights->cells_red, 1, decrements[0]);
    }
    // Green and blue lines run side by side: a green plane or a blue row at a time.
    if (decrements[1] <= 254)
        feather_parallel_lines(data, weights->cells_green, weights->plane_step, weights->plane_step,
                               decrements[1]);
    if (decrements[2] <= 254)
        for (int32_t g = 0; g < weights->cells_green; ++g)
            feather_parallel_lines(data + g * weights->plane_step, weights->cells_blue, weights->row_step,
                                   weights->row_step, decrements[2]);
}

// Replaces each cell by the mean of the 2 * radius + 1 cells around it, rounded down. The scratch
// buffer must hold count + 2 * radius bytes.
void blur_line(uint8_t* line, int32_t count, int32_t stride, int32_t radius, uint8_t* scratch)
{
    if (count <= 0 || radius <= 0)
        return;
    // The line padded with its end cells repeated radius times on each side.
    for (int32_t i = 0; i < radius; ++i) {
        scratch[i] = line[0];
        scratch[radius + count + i] = line[(count - 1) * stride];
    }
    // The sums read this copy, because the line is overwritten as they move along.
    for (int32_t i = 0; i < count; ++i)
        scratch[radius + i] = line[i * stride];
    const int32_t taps = 2 * radius + 1;
    int32_t sum = 0;
    for (int32_t i = 0; i < taps; ++i)
        sum += scratch[i];
    for (int32_t i = 0; i < count; ++i) {
        line[i * stride] = static_cast<uint8_t>(sum / taps);
        // Moves the window one cell on. After the last cell this is left out, as it would read one
        // byte past the padding.
        if (i + 1 < count)
            sum += scratch[i + taps] - scratch[i];
    }
}

void color_cube_blur(ColorCube* cube, int32_t radius)
{
    if (cube == nullptr || cube->data == nullptr || cube->kind != kColorCubeWeight || radius <= 0)
        return;
    // One buffer serves all three axes, so it is sized for the longest line plus padding on both
    // sides.
    const int32_t longest = std::max({cube->cells_red, cube->cells_green, cube->cells_blue});
    char* scratch_block = OktNewPtr(longest + 2 * radius);
    // Without the buffer the cube stays unblurred, and the caller is not told.
    if (scratch_block == nullptr)
        return;
    auto* scratch = reinterpret_cast<uint8_t*>(scratch_block);
    uint8_t* data = cube->data;
    const int32_t red_lines = cube->cell_count / cube->cells_red;
    for (int32_t i = 0; i < red_lines; ++i)
        blur_line(data + i * cube->row_step, cube->cells_red, 1, radius, scratch);
    // A green line exists for every blue and red pair and steps from plane to plane; blue lines,
    // below, step from row to row inside one plane.
    for (int32_t b = 0; b < cube->cells_blue; ++b)
        for (int32_t r = 0; r < cube->cells_red; ++r)
            blur_line(data + b * cube->row_step + r, cube->cells_green, cube->plane_step, radius, scratch);
    for (int32_t g = 0; g < cube->cells_green; ++g)
        for (int32_t r = 0; r < cube->cells_red; ++r)
            blur_line(data + g * cube->plane_step + r, cube->cells_blue, cube->row_step, radius, scratch);
    OktDisposePtr(scratch_block);
}

// ---- The wand's cubes

void wand_derive_settings(int32_t tolerance, int32_t feather)
{
    // Both settings are 16.16 numbers. A tolerance of 32.0 gives radius 8, since one red or green
    // cell covers 4 levels. Feather 0 gives decrement 255, which means none, and feather 255 gives
    // 0, which spreads without loss.
    const int32_t radius = cube_rounded_setting(tolerance) / 4;
    const int32_t decrement = 255 - cube_rounded_setting(feather);
    for (int i = 0; i < 3; ++i) {
        wand_radii[i] = radius;
        wand_decrements[i] = decrement;
    }
}

void wand_copy_radii()
{
    // Only the sample cube needs them, as it is the one whose copy is grown in
    // wand_build_weight_cube.
    ColorCube* cube = wand_sample_cube; // one made later takes the radii then
    if (cube == nullptr)
        return;
    cube->radius_red = wand_radii[0];
    cube->radius_green = wand_radii[1];
    cube->radius_blue = wand_radii[2];
}

// Marks just the colour's own cell; the tolerance around it is applied when the weights are next
// built. If the cube cannot be made, the colour is dropped.
void wand_add_color(uint32_t pixel, bool on_layer)
{
    ensure_cube_tables();
    ColorCube* cube = ensure_wand_cube(wand_sample_cube, kColorCubeBitmap);
    if (cube == nullptr)
        return;
    if (on_layer)
        pixel = cube_pixel_over_white(pixel);
    const int32_t cell = color_cube_index(pixel);
    cube->data[cell >> 3] = static_cast<uint8_t>(cube->data[cell >> 3] | (0x80 >> (cell & 7)));
    // The rebuild waits until a colour is asked for, so many samples in a row cost one build.
    wand_cube_valid = 0;
}

void wand_build_weight_cube()
{
    ensure_cube_tables();
    ColorCube* weights = ensure_wand_cube(wand_weight_cube, kColorCubeWeight);
    ColorCube* samples = ensure_wand_cube(wand_sample_cube, kColorCubeBitmap);
    ColorCube* base = ensure_wand_cube(wand_base_cube, kColorCubeBitmap);
    // Dropped before any early return, so a failed build leaves it 0 and the next query tries
    // again.
    wand_cube_valid = 0;
    if (weights == nullptr)
        return;
    // Weights of an earlier build must go, because color_cube_expand only adds cells.
    color_cube_clear(weights);
    if (samples == nullptr || base == nullptr)
        return;
    // The work is done on temporary copies. Growing the stored cubes in place would widen them a
    // little more with each rebuild.
    ColorCube* first = color_cube_new(kColorCubeBitmap);
    ColorCube* second = color_cube_new(kColorCubeBitmap);
    if (first == nullptr || second == nullptr) {
        // Either one may be null here, which color_cube_free accepts.
        color_cube_free(first);
        color_cube_free(second);
        return;
    }
    color_cube_copy(base, first);
    // The copy also brings along the radii that color_cube_dilate reads and the mode that
    // color_cube_combine compares.
    color_cube_copy(samples, second);
    // Only the samples are grown; the base goes in as it stands.
    color_cube_dilate(second);
    color_cube_combine(second, first);
    color_cube_expand(first, weights);
    color_cube_feather(weights, wand_decrements);
    wand_cube_valid = 1;
    color_cube_free(first);
    color_cube_free(second);
}

bool wand_color_in_cube(uint32_t pixel)
{
    if (!wand_cube_valid)
        wand_build_weight_cube();
    // Tested again because the build can fail, in which case no colour matches and the weights are
    // not read.
    if (!wand_cube_valid)
        return false;
    // Looks at the colour's own cell without interpolation, so any feathered weight above 0 counts
    // as inside.
    return wand_weight_cube->data[color_cube_index(pixel)] != 0;
}

uint32_t wand_pixel_weight(uint32_t pixel, int16_t mode)
{
    if (!wand_cube_valid)
        wand_build_weight_cube();
    // Remains 0 if no cube could be built, and the pixel is then treated as wholly outside.
    int32_t w = 0;
    if (wand_cube_valid) {
        const uint8_t* data = wand_weight_cube->data;
        const int32_t red = (pixel >> 16) & 0xFF;
        const int32_t green = (pixel >> 8) & 0xFF;
        const int32_t blue = pixel & 0xFF;
        const bool unfeathered =
            wand_decrements[0] == 255 && wand_decrements[1] == 255 && wand_decrements[2] == 255;
        if (unfeathered) {
            // Without feathering the weights are 0 or 255, and interpolating would soften the hard
            // edge between them.
            w = data[color_cube_index(pixel)];
        } else {
            const int32_t r = red >> 2, g = green >> 2, b = blue >> 3;
            // The top green and blue cells stand in for the next ones.
            const int32_t g1 = std::min(g + 1, 63), b1 = std::min(b + 1, 31);
            // The bits lost in the reduction become fractions of 256. Red 130 is cell 32 with
            // fraction 128, so weights 255 and 155 in cells 32 and 33 give 205.
            const int32_t fr = (red & 3) * 64, fg = (green & 3) * 64, fb = (blue & 7) * 32;
            // Interpolates red first, then blue, then green. Values stay scaled by 256 throughout.
            auto along_blue = [&](int32_t gg) {
                const int32_t p0 = weight_along_red(data, r, gg, b, fr);
                const int32_t p1 = weight_along_red(data, r, gg, b1, fr);
                return p0 + (((p1 - p0) * fb) >> 8);
            };
            const int32_t q0 = along_blue(g), q1 = along_blue(g1);
            // Adding 128 before the shift rounds to the nearest whole weight.
            w = (q0 + (((q1 - q0) * fg) >> 8) + 128) >> 8;
            w = std::clamp(w, 0, 255);
        }
    }
    // Mode 2 stores the weight itself and other modes its complement: a weight of 255 gives a top
    // byte of 255 in mode 2 and 0 otherwise. The colour bytes pass through unchanged.
    const uint32_t top = static_cast<uint32_t>(mode == 2 ? w : 255 - w);
    return (pixel & 0x00FFFFFF) | (top << 24);
}

// ---- Bit rows

void or_bytes(const uint8_t* source, uint8_t* destination, int32_t length)
{
    // The generic lambda serves both the eight-byte words and the single bytes left at the end.
    merge_bytes(source, destination, length, [](auto a, auto b) { return a | b; });
}

void and_bytes(const uint8_t* source, uint8_t* destination, int32_t length)
{
    merge_bytes(source, destination, length, [](auto a, auto b) { return a & b; });
}

// Positive counts move cells toward the end of the row and negative ones toward its start. In a
// 64-cell row, count 1 brings cell 63 round to cell 0.
void rotate_bit_row(const uint8_t* row, uint8_t* out, uint8_t* scratch, int32_t length, int32_t count)
{
    move_bit_row(row, out, scratch, length, count, true);
}

// Cells pushed past either end are lost and zeros come in at the other, so with count 1 cell 63
// disappears.
void shift_bit_row(const uint8_t* row, uint8_t* out, uint8_t* scratch, int32_t length, int32_t count)
{
    move_bit_row(row, out, scratch, length, count, false);
}
