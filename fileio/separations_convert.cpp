// fileio/separations_convert.cpp: the conversions of the separations colour
// model, by rows: RGB to CMYK, RGB to one plate and CMYK back to RGB.
#include "fileio/separations.h"

#include <algorithm>
#include <vector>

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

constexpr int32_t lerp(int32_t a, int32_t b, int32_t fraction)
{
    return int16_t(a + (((b - a) * fraction) >> 15));
}

// One ink's trilinear value at the pixel's cell.
inline int32_t grid_ink(const SeparationTables& t, const int16_t* base, int32_t fr, int32_t fg, int32_t fb,
                        int ink)
{
    const int32_t rs = t.red_stride, gs = t.green_stride, bs = t.blue_stride;
    const int16_t* p = base + ink;
    const int32_t c0 = lerp(p[0], p[rs], fr);
    const int32_t c1 = lerp(p[gs], p[gs + rs], fr);
    const int32_t c2 = lerp(p[bs], p[bs + rs], fr);
    const int32_t c3 = lerp(p[gs + bs], p[gs + bs + rs], fr);
    return lerp(lerp(c0, c1, fg), lerp(c2, c3, fg), fb);
}

inline uint32_t ink_byte(int32_t v)
{
    return v < 0 ? 0 : v < 4096 ? uint32_t(v >> 4) : 255;
}

struct Cell {
    const int16_t* base;
    int32_t fr, fg, fb;
};

inline Cell cell_of(const SeparationTables& t, uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return {t.grid + t.red_offset[r] + t.green_offset[g] + t.blue_offset[b], t.fraction[r], t.fraction[g],
            t.fraction[b]};
}

// Splits the area of every overprint without `bit` by one ink (0..0x7FFF):
// the inked part goes to the overprint with `bit` set. An ink at 0 or 0x7FFF
// moves the whole area, with no rounding loss.
inline void split_areas(int32_t* area, int32_t count, int32_t bit, int32_t ink)
{
    for (int32_t i = 0; i < count; ++i) {
        if (i & bit)
            continue;
        const int32_t inked = ink == 0 ? 0 : ink == 0x7FFF ? area[i] : (area[i] * ink) >> 15;
        area[i | bit] = inked;
        area[i] -= inked;
    }
}

} // namespace

uint32_t separation_cmyk_of(const SeparationTables& t, uint32_t pixel)
{
    const Cell c = cell_of(t, pixel);
    uint32_t word = 0;
    for (int ink = 0; ink < t.inks; ++ink)
        word |= ink_byte(grid_ink(t, c.base, c.fr, c.fg, c.fb, ink)) << (24 - 8 * ink);
    return word;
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
    // Demichel coverages in 15-bit fixed point: the paper and yellow, each
    // split by magenta, then by cyan, then by black.
    const int32_t count = 1 << t.inks;
    int32_t area[16] = {0x8000};
    split_areas(area, count, 4, iy);
    split_areas(area, count, 2, im);
    split_areas(area, count, 1, ic);
    if (t.inks == 4)
        split_areas(area, count, 8, ik);
    uint32_t pixel = 0;
    for (int channel = 0; channel < 3; ++channel) {
        int64_t sum = 0;
        for (int32_t i = 0; i < count; ++i)
            sum += int64_t(area[i]) * t.overprint[i][channel];
        const int64_t index = std::clamp<int64_t>(((sum >> 15) * 255) >> 10, 0, 1023);
        pixel = pixel << 8 | t.output[index];
    }
    return pixel;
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
            const Cell c = cell_of(*t, rgb);
            cache.plate_ink = no_ink ? 0 : uint8_t(ink_byte(grid_ink(*t, c.base, c.fr, c.fg, c.fb, plate)));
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
    for (int32_t i = 0; i < count; ++i)
        destination[i] = separation_rgb_of(*t, source[i]);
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
