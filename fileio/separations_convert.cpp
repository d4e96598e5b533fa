// fileio/separations_convert.cpp: the conversions of the separations colour
// model, by rows: RGB to CMYK, RGB to one plate and CMYK back to RGB.
#include "fileio/separations.h"

#include <algorithm>
#include <vector>

#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

#include "fileio/separations_internal.h"
#include "shell/render_services.h"

namespace {

// The messages of the colour-management plug-in; the host fills the header.
struct PixelConversionMessage {
    uint8_t header[16] = {};
    const uint32_t* source = nullptr;
    void* destination = nullptr;
    int32_t count = 0;
};
struct SeparationsConversionMessage {
    uint8_t header[16] = {};
    int32_t count = 0;
    const uint32_t* source = nullptr;
    int32_t source_channels = 3;
    int32_t source_row_bytes = 0;
    int32_t source_pixel_bytes = 4;
    void* destination = nullptr;
    int32_t destination_channels = 4;
    int32_t destination_row_bytes = 0;
    int32_t destination_pixel_bytes = 4;
};

// The row the plug-in's plate conversion fills, kept for the row length.
std::vector<uint32_t> g_plate_row;

// Sends a row conversion to the chosen plug-in. The plug-in host gives no
// result back yet, so nothing counts as converted.
bool plugin_row(const char* selector, const uint32_t* source, void* destination, int32_t count)
{
    PixelConversionMessage message;
    message.source = source;
    message.destination = destination;
    message.count = count;
    send_plugin_selector(active_color_conversion_plugin, selector, &message);
    return false;
}

// The four inks of the pixel's cell, trilinear: along red between the cell's
// near and far faces, then along green, then along blue. The lerps stay
// between their ends, so every step holds 16 bits. One node's four inks lie
// together and go through the lerps at once.
struct CellPoint {
    const int16_t* p;
    int32_t fr, fg, fb;
};

inline CellPoint cell_point(const SeparationTables& t, uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return {t.grid + t.red_offset[r] + t.green_offset[g] + t.blue_offset[b], t.fraction[r], t.fraction[g],
            t.fraction[b]};
}

#if defined(__SSE4_1__)
inline __m128i node_inks(const int16_t* p)
{
    return _mm_cvtepi16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

inline __m128i lerp4(__m128i a, __m128i b, __m128i fraction)
{
    return _mm_add_epi32(a, _mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(b, a), fraction), 15));
}

inline __m128i cell_inks4(const SeparationTables& t, uint32_t pixel)
{
    const CellPoint c = cell_point(t, pixel);
    const int32_t rs = t.red_stride, gs = t.green_stride, bs = t.blue_stride;
    const __m128i fr = _mm_set1_epi32(c.fr), fg = _mm_set1_epi32(c.fg), fb = _mm_set1_epi32(c.fb);
    const __m128i c0 = lerp4(node_inks(c.p), node_inks(c.p + rs), fr);
    const __m128i c1 = lerp4(node_inks(c.p + gs), node_inks(c.p + gs + rs), fr);
    const __m128i c2 = lerp4(node_inks(c.p + bs), node_inks(c.p + bs + rs), fr);
    const __m128i c3 = lerp4(node_inks(c.p + gs + bs), node_inks(c.p + gs + bs + rs), fr);
    return lerp4(lerp4(c0, c1, fg), lerp4(c2, c3, fg), fb);
}

inline void cell_inks(const SeparationTables& t, uint32_t pixel, int32_t inks[4])
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(inks), cell_inks4(t, pixel));
}
#else
constexpr int32_t lerp(int32_t a, int32_t b, int32_t fraction)
{
    return a + (((b - a) * fraction) >> 15);
}

inline void cell_inks(const SeparationTables& t, uint32_t pixel, int32_t inks[4])
{
    const CellPoint c = cell_point(t, pixel);
    const int32_t rs = t.red_stride, gs = t.green_stride, bs = t.blue_stride;
    for (int ink = 0; ink < 4; ++ink) {
        const int16_t* p = c.p + ink;
        const int32_t c0 = lerp(p[0], p[rs], c.fr);
        const int32_t c1 = lerp(p[gs], p[gs + rs], c.fr);
        const int32_t c2 = lerp(p[bs], p[bs + rs], c.fr);
        const int32_t c3 = lerp(p[gs + bs], p[gs + bs + rs], c.fr);
        inks[ink] = lerp(lerp(c0, c1, c.fg), lerp(c2, c3, c.fg), c.fb);
    }
}
#endif

inline uint32_t ink_byte(int32_t v)
{
    return v < 0 ? 0 : v < 4096 ? uint32_t(v >> 4) : 255;
}

// Splits the area of every overprint without `bit` by one ink: the inked
// part, area x ink >> 15, goes to the overprint with `bit` set. The ink is
// 0..0x7FFF with 0x7FFF taken as 0x8000, so that a full ink moves the whole
// area and no ink none of it, with no rounding loss.
constexpr int32_t full_ink(int32_t ink)
{
    return ink + (ink == 0x7FFF);
}

[[maybe_unused]] inline void split_areas(int32_t* area, int32_t count, int32_t bit, int32_t ink)
{
    const int32_t full = full_ink(ink);
    for (int32_t i = 0; i < count; ++i) {
        if (i & bit)
            continue;
        const int32_t inked = (area[i] * full) >> 15;
        area[i | bit] = inked;
        area[i] -= inked;
    }
}

} // namespace

uint32_t separation_cmyk_of(const SeparationTables& t, uint32_t pixel)
{
    const uint32_t black_mask = t.inks == 4 ? 0xFFFFFFFFu : 0xFFFFFF00u;
#if defined(__SSE4_1__)
    // ink_byte in lanes: below 0 gives 0, 4096 and above 255, else v >> 4.
    const __m128i held =
        _mm_min_epi32(_mm_max_epi32(cell_inks4(t, pixel), _mm_setzero_si128()), _mm_set1_epi32(4095));
    const __m128i bytes = _mm_shuffle_epi8(_mm_srli_epi32(held, 4), _mm_set_epi32(-1, -1, -1, 0x0004080C));
    return uint32_t(_mm_cvtsi128_si32(bytes)) & black_mask;
#else
    int32_t inks[4];
    cell_inks(t, pixel, inks);
    return (ink_byte(inks[0]) << 24 | ink_byte(inks[1]) << 16 | ink_byte(inks[2]) << 8 | ink_byte(inks[3])) &
           black_mask;
#endif
}

uint32_t separation_rgb_of(const SeparationTables& t, uint32_t word)
{
    const uint32_t c = word >> 24, m = (word >> 16) & 0xFF, y = (word >> 8) & 0xFF, k = word & 0xFF;
    int32_t ic, im, iy, ik = 0;
    if (!t.curve_per_ink) {
        ic = t.output_curve[0][c], im = t.output_curve[0][m], iy = t.output_curve[0][y],
        ik = t.output_curve[0][k];
    } else if (t.inks == 4) {
        ic = t.output_curve[0][c], im = t.output_curve[1][m], iy = t.output_curve[2][y],
        ik = t.output_curve[3][k];
    } else {
        ic = t.output_curve[2][c], im = t.output_curve[1][m], iy = t.output_curve[0][y];
    }
#if defined(__SSE4_1__)
    // Demichel coverages in 15-bit fixed point, as split_areas makes them,
    // four overprints a vector: the paper and yellow split by magenta give
    // 0, 2, 4, 6; cyan splits those into themselves and 1, 3, 5, 7; black
    // splits both into themselves and 8 .. 15.
    const int32_t yellow = full_ink(iy), magenta = full_ink(im);
    const int32_t a0 = 0x8000 - yellow, a2 = (a0 * magenta) >> 15, a6 = (yellow * magenta) >> 15;
    __m128i even = _mm_setr_epi32(a0 - a2, a2, yellow - a6, a6);
    const __m128i cyan = _mm_set1_epi32(full_ink(ic));
    __m128i odd = _mm_srai_epi32(_mm_mullo_epi32(even, cyan), 15);
    even = _mm_sub_epi32(even, odd);
    __m128i even_black = _mm_setzero_si128(), odd_black = _mm_setzero_si128();
    if (t.inks == 4) {
        const __m128i black = _mm_set1_epi32(full_ink(ik));
        even_black = _mm_srai_epi32(_mm_mullo_epi32(even, black), 15);
        odd_black = _mm_srai_epi32(_mm_mullo_epi32(odd, black), 15);
        even = _mm_sub_epi32(even, even_black);
        odd = _mm_sub_epi32(odd, odd_black);
    }
    // The areas add up to 0x8000 and the overprints lie within +-0x4000, so
    // the sums hold 32 bits.
    __m128i sums[3];
    for (int channel = 0; channel < 3; ++channel) {
        const __m128i* lanes = reinterpret_cast<const __m128i*>(t.overprint_lanes[channel]);
        sums[channel] = _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(even, _mm_loadu_si128(lanes)),
                                                    _mm_mullo_epi32(odd, _mm_loadu_si128(lanes + 1))),
                                      _mm_add_epi32(_mm_mullo_epi32(even_black, _mm_loadu_si128(lanes + 2)),
                                                    _mm_mullo_epi32(odd_black, _mm_loadu_si128(lanes + 3))));
    }
    const __m128i rgb =
        _mm_hadd_epi32(_mm_hadd_epi32(sums[0], sums[1]), _mm_hadd_epi32(sums[2], _mm_setzero_si128()));
    const __m128i scaled = _mm_srai_epi32(_mm_mullo_epi32(_mm_srai_epi32(rgb, 15), _mm_set1_epi32(255)), 10);
    alignas(16) int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index),
                    _mm_min_epi32(_mm_max_epi32(scaled, _mm_setzero_si128()), _mm_set1_epi32(1023)));
    return uint32_t(t.output[index[0]]) << 16 | uint32_t(t.output[index[1]]) << 8 | t.output[index[2]];
#else
    // Demichel coverages in 15-bit fixed point: the paper and yellow, each
    // split by magenta, then by cyan, then by black.
    const int32_t count = 1 << t.inks;
    int32_t area[16] = {0x8000};
    split_areas(area, count, 4, iy);
    split_areas(area, count, 2, im);
    split_areas(area, count, 1, ic);
    if (t.inks == 4)
        split_areas(area, count, 8, ik);
    // The areas add up to 0x8000 and the overprints lie within +-0x4000, so
    // the sums hold 32 bits.
    uint32_t pixel = 0;
    for (int channel = 0; channel < 3; ++channel) {
        int32_t sum = 0;
        for (int32_t i = 0; i < count; ++i)
            sum += area[i] * t.overprint[i][channel];
        pixel = pixel << 8 | t.output[std::clamp(((sum >> 15) * 255) >> 10, 0, 1023)];
    }
    return pixel;
#endif
}

void free_plugin_plate_row()
{
    std::vector<uint32_t>().swap(g_plate_row);
}

bool rgb_to_cmyk_pixels(const uint32_t* source, uint32_t* destination, int32_t count)
{
    if (active_color_conversion_plugin)
        return plugin_row("RGB to CMYK pixel conversion", source, destination, count);
    const SeparationTables* t = separation_tables();
    if (!t)
        return false;
    SeparationCaches& cache = separation_caches();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t rgb = source[i] & 0xFFFFFF;
        if (!cache.cmyk_valid || rgb != cache.cmyk_rgb) {
            cache.cmyk_word = separation_cmyk_of(*t, rgb);
            cache.cmyk_rgb = rgb;
            cache.cmyk_valid = true;
        }
        destination[i] = cache.cmyk_word;
    }
    return true;
}

bool internal_to_separations(const uint32_t* source, uint8_t* destination, int32_t count, int16_t plate)
{
    if (plate < 0 || plate > 3)
        return false;
    if (active_color_conversion_plugin) {
        if (g_plate_row.size() != size_t(std::max(count, 0)))
            g_plate_row.assign(size_t(std::max(count, 0)), 0);
        SeparationsConversionMessage message;
        message.count = count;
        message.source = source;
        message.source_row_bytes = count * 4;
        message.destination = g_plate_row.data();
        message.destination_row_bytes = count * 4;
        send_plugin_selector(active_color_conversion_plugin, "Internal to Separations Printer conversion",
                             &message);
        // The plug-in host gives no result back yet: nothing is converted.
        return false;
    }
    const SeparationTables* t = separation_tables();
    if (!t)
        return false;
    SeparationCaches& cache = separation_caches();
    if (cache.plate != plate) {
        cache.plate = plate;
        cache.plate_valid = false;
    }
    const bool no_ink = plate >= t->inks;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t rgb = source[i] & 0xFFFFFF;
        if (!cache.plate_valid || rgb != cache.plate_rgb) {
            int32_t inks[4];
            cell_inks(*t, rgb, inks);
            cache.plate_ink = no_ink ? 0 : uint8_t(ink_byte(inks[plate]));
            cache.plate_rgb = rgb;
            cache.plate_valid = true;
        }
        destination[i] = cache.plate_ink;
    }
    return true;
}

bool cmyk_to_rgb_pixels(const uint32_t* source, uint32_t* destination, int32_t count)
{
    if (active_color_conversion_plugin)
        return plugin_row("CMYK to RGB pixel conversion", source, destination, count);
    const SeparationTables* t = separation_tables();
    if (!t)
        return false;
    // Runs of one ink word convert once.
    uint32_t last_word = 0, last_pixel = separation_rgb_of(*t, 0);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t word = source[i];
        if (word != last_word) {
            last_pixel = separation_rgb_of(*t, word);
            last_word = word;
        }
        destination[i] = last_pixel;
    }
    return true;
}

uint32_t make_color_printable(uint32_t color)
{
    uint32_t word = 0, rgb = 0;
    if (!rgb_to_cmyk_pixels(&color, &word, 1) || !cmyk_to_rgb_pixels(&word, &rgb, 1))
        return color;
    return (color & 0xFF000000u) | rgb;
}

int32_t convert_row_for_eps_plate(const uint32_t* source, void* destination, int32_t count)
{
    if (!active_color_conversion_plugin)
        return 0;
    // The plug-in host gives no result back yet: the row is not converted.
    plugin_row("RGB to Hexachrome pixel conversion", source, destination, count);
    return -1;
}
