#include "palettes/palette_drawing.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/okt_memory.h"
#include "raster/pixel_map_view.h"

OktHandle g_palette_pattern = nullptr;
uint8_t g_palette_pattern_kind = 0;
int16_t g_pattern_vertical_offset = 0;

namespace {

constexpr uint32_t kPatternTopByte = 0xFF000000u;

struct PatternTile {
    const uint8_t* pixels = nullptr;
    int32_t height = 0, width = 0;
    size_t row_bytes = 0;
};

// The tile's pixels when its block holds all that its bounds describe.
bool open_pattern_tile(PixelMapHandle tile, size_t pixel_bytes, PatternTile* out)
{
    if (tile == nullptr || *tile == nullptr)
        return false;
    OktRect bounds{};
    pixmap_get_bounds(tile, &bounds);
    const int32_t height = bounds.bottom - bounds.top, width = bounds.right - bounds.left;
    if (height <= 0 || width <= 0)
        return false;
    const int64_t bytes = int64_t(sizeof(PixelMapHeader)) + int64_t(height) * width * int64_t(pixel_bytes);
    if (OktGetHandleSize(tile) < bytes)
        return false;
    *out = PatternTile{reinterpret_cast<const uint8_t*>(*tile) + sizeof(PixelMapHeader), height, width,
                       size_t(width) * pixel_bytes};
    return true;
}

// The phase as a place in 0 ... size - 1.
int32_t wrap_phase(int64_t phase, int32_t size)
{
    const int64_t r = phase % size;
    return int32_t(r < 0 ? r + size : r);
}

inline uint32_t pattern_colour(uint32_t pixel)
{
    return pixel & ~kPatternTopByte;
}
inline uint32_t pattern_colour(uint8_t grey)
{
    return grey * 0x010101u;
}

#if defined(__SSE2__)
// Four tile pixels as colours, in the low 24 bits of each lane.
inline __m128i pattern_colours4(const uint32_t* tile)
{
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tile)),
                         _mm_set1_epi32(int32_t(~kPatternTopByte)));
}
inline __m128i pattern_colours4(const uint8_t* tile)
{
    int32_t four = 0;
    std::memcpy(&four, tile, sizeof four);
    // Each grey byte repeated four times, the top copy then cleared.
    const __m128i bytes = _mm_cvtsi32_si128(four);
    const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);
    return _mm_and_si128(_mm_unpacklo_epi16(pairs, pairs), _mm_set1_epi32(int32_t(~kPatternTopByte)));
}
#endif

// One run of tile pixels into a row, keeping each destination top byte:
// four at a time where SSE2 is there, the rest (and everything elsewhere)
// one at a time.
template <class Tile>
void copy_pattern_run(uint32_t* __restrict row, const Tile* __restrict tile, int32_t count)
{
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi32(int32_t(kPatternTopByte));
    for (; x + 4 <= count; x += 4) {
        auto* at = reinterpret_cast<__m128i*>(row + x);
        _mm_storeu_si128(at,
                         _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), top), pattern_colours4(tile + x)));
    }
#endif
    for (; x < count; ++x)
        row[x] = (row[x] & kPatternTopByte) | pattern_colour(tile[x]);
}

// Each row: the rest of the tile row from the phase, then whole tile rows.
template <class Tile>
void fill_pattern_rows(PixelMapView& view, const PatternTile& tile, int32_t first_row, int32_t first_column)
{
    auto* base = static_cast<uint8_t*>(view.base);
    int32_t tile_y = first_row;
    for (int32_t y = 0; y < view.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(base + int64_t(view.rowStep) * y);
        const Tile* tile_row = reinterpret_cast<const Tile*>(tile.pixels + size_t(tile_y) * tile.row_bytes);
        int32_t column = first_column;
        for (int32_t x = 0; x < view.width;) {
            const int32_t run = std::min(tile.width - column, view.width - x);
            copy_pattern_run(row + x, tile_row + column, run);
            x += run;
            column = 0;
        }
        if (++tile_y == tile.height)
            tile_y = 0;
    }
}

// The tile (a 32-bit or a grey pixel map) over the 32-bit view from the phases.
void fill_pattern_tiled(PixelMapView& view, PixelMapHandle tile, bool grey, int64_t v, int64_t h)
{
    PatternTile t;
    if (view.base == nullptr || view.depth != 32 || !open_pattern_tile(tile, grey ? 1 : 4, &t))
        return;
    const int32_t first_row = wrap_phase(v, t.height), first_column = wrap_phase(h, t.width);
    if (grey)
        fill_pattern_rows<uint8_t>(view, t, first_row, first_column);
    else
        fill_pattern_rows<uint32_t>(view, t, first_row, first_column);
}

} // namespace

void draw_palette_pattern(PixelMapHandle map, int32_t v, int32_t h)
{
    if (g_palette_pattern == nullptr)
        return;
    PixelMapView view;
    pixmap_view(map, &view);
    fill_pattern_tiled(view, g_palette_pattern, g_palette_pattern_kind != 0,
                       int64_t(v) - g_pattern_vertical_offset, h);
}
