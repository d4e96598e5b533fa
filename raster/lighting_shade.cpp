// raster/lighting_shade.cpp: the per-pixel side of the lighting model, all
// in 12-bit fixed point: light map lookup, shading, the preview sphere.
#include <algorithm>

#include "raster/lighting.h"
#include "raster/pixel_map_view.h"

namespace {

// a + t (b - a) / 4096 with an arithmetic shift, kept to 16 bits.
int16_t lerp_light12(int16_t a, int16_t b, int32_t t)
{
    // The difference is widened first, so its product with a fraction up to 4095 fits 32 bits.
    // From 100 to 50 at t = 2048 the step is -25 and the result 75.
    return int16_t(a + ((t * (int32_t(b) - a)) >> 12));
}

LightMapEntry lerp_entry(const LightMapEntry& a, const LightMapEntry& b, int32_t t)
{
    return {lerp_light12(a.specular, b.specular, t), lerp_light12(a.red, b.red, t),
            lerp_light12(a.green, b.green, t), lerp_light12(a.blue, b.blue, t)};
}

uint32_t clamp_byte(int32_t value)
{
    return uint32_t(std::clamp(value, 0, 255));
}

} // namespace

void LightingSettings::SampleLightMap(const LightMapEntry* map, int16_t x, int16_t y,
                                      LightMapEntry* out) const
{
    const int32_t h = mapHalf;
    // At exactly 4096 the position is pulled back by one so the last row
    // and column are read with fraction 4095 rather than stepped past.
    const int32_t ex = h * x - (x == 4096 ? 1 : 0);
    const int32_t ey = h * y - (y == 4096 ? 1 : 0);
    // The shift rounds down, so negative positions keep a fraction of 0 to 4095: with h = 32, x =
    // -1 gives ex = -32, column 31 and fraction 4064. At x = 4096, ex is 131071, which reads
    // columns 63 and 64.
    const int32_t row = h + (ey >> 12);
    const int32_t column = h + (ex >> 12);
    const int32_t fx = ex & 0xFFF;
    const int32_t fy = ey & 0xFFF;
    const LightMapEntry* top = map + row * mapSize + column;
    const LightMapEntry* bottom = top + mapSize;
    // Blends down each of the two columns first, then across between them.
    const LightMapEntry left = lerp_entry(top[0], bottom[0], fy);
    const LightMapEntry right = lerp_entry(top[1], bottom[1], fy);
    *out = lerp_entry(left, right, fx);
}

uint32_t LightingSettings::ShadePixel(int16_t x, int16_t y, const SurfaceParameters& surface,
                                      const int16_t color12[3], const ReflectionSource* reflection) const
{
    LightMapEntry e;
    SampleLightMap(lightMap, x, y, &e);
    const int32_t lit[3] = {e.red, e.green, e.blue};
    int32_t v[3];
    for (int c = 0; c < 3; ++c) {
        // The surface colour tints only the light from the map; the ambient is added as it is.
        // With colour 4096, light 2048 and amount 2048, the map's part is 1024.
        v[c] = ambient12[c] + ((color12[c] * ((lit[c] * surface.amount) >> 12)) >> 12);
    }
    if (surface.reflection != 0 && reflection && reflection->sample) {
        // The disc of normals spans the whole picture, upright.
        const auto x16 = int32_t((int64_t(x) + 4096) * reflection->width * 8);
        // Rows run downward while y points up, so y is negated. At height 100, y = 0 gives
        // 3276800, which is 50.0 in 16.16.
        const auto y16 = int32_t((4096 - int64_t(y)) * reflection->height * 8);
        int16_t mirrored[3];
        reflection->sample(reflection->context, x16, y16, mirrored);
        for (int c = 0; c < 3; ++c) {
            // Moves the shaded value toward the mirrored one; a reflection of 4096 replaces it,
            // ambient included. The highlight is added afterwards, so it stays on top of the
            // mirrored picture.
            v[c] += ((mirrored[c] - v[c]) * surface.reflection) >> 12;
        }
    }
    if (e.specular != 0) {
        // One amount goes to all three channels, so highlights are white whatever the light's
        // colour.
        const int32_t highlight = (surface.shine * e.specular) >> 12;
        for (int32_t& value : v) {
            value += highlight;
        }
    }
    uint32_t pixel = 0;
    for (int32_t value : v) {
        // Adding 2048 rounds to nearest: 4096 becomes 255 and 2048 becomes 128. Red is shifted in
        // first and ends in bits 16 to 23.
        pixel = (pixel << 8) | clamp_byte((value * 255 + 2048) >> 12);
    }
    return pixel;
}

void LightingSettings::DrawPreviewSphere(PixelMapView* view, const LightMapEntry* map, int16_t size,
                                         int16_t intensity)
{
    if (!map || !view || !view->base || view->depth != 32) {
        return;
    }
    // SampleLightMap takes the map's geometry from this record, so the size passed in is put there
    // while drawing. A return added before the end must restore both fields.
    const int16_t savedSize = mapSize;
    const int16_t savedHalf = mapHalf;
    mapSize = size;
    mapHalf = int16_t((size - 1) / 2);
    // The disc's radius in rows, also the index of the centre row. A height of 64 gives 31, so the
    // last row has y = -4228 and falls outside the disc.
    const int32_t f = (view->height - 1) / 2;
    const int32_t fw = (view->width - 1) / 2;
    constexpr int32_t kRadiusSquared = 4096 * 4096;
    for (int32_t k = 0; k < view->height; ++k) {
        // A view one or two pixels high or wide has only its centre line.
        const int32_t y = f > 0 ? ((f - k) * 4096) / f : 0;
        auto* row = reinterpret_cast<uint32_t*>(view->RowPointer8(k));
        for (int32_t j = 0; j < view->width; ++j) {
            const int32_t x = fw > 0 ? ((j - fw) * 4096) / fw : 0;
            // Besides shaping the disc, this keeps x and y within the -4096 to 4096 that
            // SampleLightMap accepts.
            if (x * x + y * y > kRadiusSquared) {
                row[j] = 0;
                continue;
            }
            LightMapEntry e;
            SampleLightMap(map, int16_t(x), int16_t(y), &e);
            const int32_t specular = (e.specular * intensity) >> 12;
            const int32_t channels[3] = {(e.red * intensity) >> 12, (e.green * intensity) >> 12,
                                         (e.blue * intensity) >> 12};
            uint32_t pixel = 0;
            for (int32_t channel : channels) {
                pixel = (pixel << 8) | clamp_byte(((specular + channel) * 255) >> 12);
            }
            row[j] = pixel;
        }
    }
    mapSize = savedSize;
    mapHalf = savedHalf;
}

int16_t light_map_exposure_scale(const LightMapEntry* map, int16_t mapSize)
{
    if (!map) {
        return 0;
    }
    // The lowest start value lets a map without entries fall through to the result 256.
    int32_t brightest = INT32_MIN;
    const int32_t count = int32_t(mapSize) * mapSize;
    for (int32_t i = 0; i < count; ++i) {
        const LightMapEntry& e = map[i];
        for (int16_t channel : {e.red, e.green, e.blue}) {
            brightest = std::max<int32_t>(brightest, int16_t(e.specular + channel));
        }
    }
    if (brightest <= 0) {
        return 256;
    }
    // Scaling the brightest sum by this brings it to 1.0: a sum of 8192 gives 2048, and 8192 x
    // 2048 >> 12 is 4096.
    const auto scale = int16_t((1 << 24) / brightest);
    return scale < 256 ? int16_t(256) : scale;
}
