// media/liquid_ink_render.cpp: the render of a liquid-ink layer: the volume
// contour by marching squares into the colour plane, lit through the front
// picture's impasto lighting when the layer's shading amount is above 0.
//
// Each volume row is read and transformed once: two rolling float rows hold
// row y and row y + 1 of the rectangle (one value more than its width), the
// pixel row holds the ink colour of row y and then its rendered pixels.
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "layers/floater_tree.h"
#include "media/impasto_settings.h"
#include "media/liquid_ink_layer.h"
#include "raster/lighting.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"

namespace {

// The crossing fraction from `p` (inside) toward `q` (outside).
inline float ink_crossing(float p, float q, float t)
{
    return (p - t) / (p - q);
}

// The front picture's lighting, given settings with the default light when
// it has none; null without a front picture or a light map.
const LightingSettings* front_lighting()
{
    DocumentRecord* front = front_document();
    if (front == nullptr)
        return nullptr;
    if (front->impasto_settings == nullptr)
        (void)impasto_ensure_lighting(front);
    const LightingSettings* lighting = front->impasto_settings;
    return lighting != nullptr && lighting->lightMap != nullptr ? lighting : nullptr;
}

// liquid_ink_transform_volume over `n` raw volume values, four at a time:
// the root of |v - t| (0 below 1e-38) with the sign of v - t, added to t.
void transform_volume_run(const uint32_t* raw, int32_t n, float t, float* out)
{
    int32_t i = 0;
    const __m128 threshold = _mm_set1_ps(t);
    const __m128 sign_bit = _mm_set1_ps(-0.0f);
    const __m128 smallest = _mm_set1_ps(1e-38f);
    for (; i + 4 <= n; i += 4) {
        const __m128 d = _mm_sub_ps(
            _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i))), threshold);
        const __m128 magnitude = _mm_andnot_ps(sign_bit, d);
        const __m128 root = _mm_and_ps(_mm_sqrt_ps(magnitude), _mm_cmpge_ps(magnitude, smallest));
        _mm_storeu_ps(out + i, _mm_add_ps(threshold, _mm_or_ps(root, _mm_and_ps(d, sign_bit))));
    }
    for (; i < n; ++i)
        out[i] = liquid_ink_transform_volume(std::bit_cast<float>(raw[i]), t);
}

// Reads volume row y from column x0, count values plus one (the last value
// repeated at the layer's right edge) and transforms them into `out`.
bool read_volume_row(LiquidInkLayer* layer, int16_t y, int16_t x0, int16_t count, float t, float* out)
{
    uint32_t* raw = liquid_ink_buffers.row;
    const bool at_edge = int32_t(x0) + count >= layer->width;
    const auto read = int16_t(at_edge ? count : count + 1);
    if (!tile_grid_get_row(&layer->third_plane, y, x0, read, raw))
        return false;
    if (at_edge)
        raw[count] = raw[count - 1];
    transform_volume_run(raw, count + 1, t, out);
    return true;
}

// The layer's weights as the lighting takes them: specular, diffuse, reflection.
SurfaceParameters ink_surface(const LiquidInkLayer& layer)
{
    const LiquidInkWeights w = layer.weights();
    SurfaceParameters surface;
    surface.shine = w.specular12;
    surface.amount = w.diffuse12;
    surface.reflection = w.reflection12;
    return surface;
}

// The normal of the cell whose transformed corners are a, b (right of a)
// and c (below a), 12-bit: the slopes tilt it.
inline void ink_normal(float amount, float a, float b, float c, int16_t* nx, int16_t* ny)
{
    const float gx = (b - a) * amount, gy = (c - a) * amount;
    const float r = 1.0f / std::sqrt(gx * gx + gy * gy + 1.0f);
    const float fx = gx * r * 4096.0f, fy = gy * r * 4096.0f;
    // A slope that is not finite is lit as flat.
    *nx = int16_t(std::isfinite(fx) ? -std::trunc(fx) : 0.0f);
    *ny = int16_t(std::isfinite(fy) ? std::trunc(fy) : 0.0f);
}

inline uint32_t shade_normal(const LightingSettings& lighting, const SurfaceParameters& surface, int16_t nx,
                             int16_t ny, uint32_t color)
{
    const int16_t color12[3] = {int16_t(((color >> 16) & 0xFF) * 16), int16_t(((color >> 8) & 0xFF) * 16),
                                int16_t((color & 0xFF) * 16)};
    return lighting.ShadePixel(nx, ny, surface, color12, nullptr) & 0x00FFFFFFu;
}

inline uint32_t shade_ink(const LightingSettings& lighting, const SurfaceParameters& surface, float amount,
                          float a, float b, float c, uint32_t color)
{
    int16_t nx = 0, ny = 0;
    ink_normal(amount, a, b, c, &nx, &ny);
    return shade_normal(lighting, surface, nx, ny, color);
}

// The last lit pixel of a row: neighbours inside the ink often share their
// normal and colour.
struct InkShadeMemo {
    bool held = false;
    uint32_t key = 0; // nx and ny
    uint32_t color = 0, lit = 0;

    uint32_t shade(const LightingSettings& lighting, const SurfaceParameters& surface, float amount, float a,
                   float b, float c, uint32_t ink)
    {
        int16_t nx = 0, ny = 0;
        ink_normal(amount, a, b, c, &nx, &ny);
        const uint32_t pair = uint32_t(uint16_t(nx)) << 16 | uint16_t(ny);
        if (!held || pair != key || ink != color) {
            lit = shade_normal(lighting, surface, nx, ny, ink);
            held = true;
            key = pair;
            color = ink;
        }
        return lit;
    }
};

void render_one(FloaterRecord* floater, void*)
{
    if (floater->type == kFloaterLiquidInk)
        (void)liquid_ink_render(floater, nullptr);
}

} // namespace

float liquid_ink_transform_volume(float v, float t)
{
    const float d = v - t;
    const float magnitude = std::fabs(d);
    const float root = magnitude < 1e-38f ? 0.0f : std::sqrt(magnitude);
    return d < 0.0f ? t - root : t + root;
}

float liquid_ink_cell_coverage(float a, float b, float c, float d, float t)
{
    // Corners in order around the cell: a (top left), b (top right),
    // d (bottom right), c (bottom left).
    const float v[4] = {a, b, d, c};
    int inside = 0, mask = 0;
    for (int i = 0; i < 4; ++i)
        if (v[i] > t) {
            ++inside;
            mask |= 1 << i;
        }
    float z = 0.0f;
    switch (inside) {
    case 0:
        return 0.0f;
    case 4:
        return 1.0f;
    case 1: {
        const int p = std::countr_zero(unsigned(mask));
        z = 0.5f * ink_crossing(v[p], v[(p + 1) & 3], t) * ink_crossing(v[p], v[(p + 3) & 3], t);
        break;
    }
    case 3: {
        // The outside corner's triangle, its legs measured from that corner.
        const int q = std::countr_zero(unsigned(~mask & 15));
        const float f1 = 1.0f - ink_crossing(v[(q + 1) & 3], v[q], t);
        const float f2 = 1.0f - ink_crossing(v[(q + 3) & 3], v[q], t);
        z = 1.0f - 0.5f * f1 * f2;
        break;
    }
    default: {
        if (mask == 5 || mask == 10) {
            // Two opposite corners: two triangles.
            const int p = mask == 5 ? 0 : 1, r = p + 2;
            z = 0.5f * ink_crossing(v[p], v[(p + 1) & 3], t) * ink_crossing(v[p], v[(p + 3) & 3], t) +
                0.5f * ink_crossing(v[r], v[(r + 1) & 3], t) * ink_crossing(v[r], v[(r + 3) & 3], t);
        } else {
            // One side inside: the first inside corner of the pair going round.
            const int p = (mask == 9) ? 3 : std::countr_zero(unsigned(mask));
            const int p2 = (p + 1) & 3;
            z = 0.5f * (ink_crossing(v[p], v[(p + 3) & 3], t) + ink_crossing(v[p2], v[(p2 + 1) & 3], t));
        }
        break;
    }
    }
    // Damaged volumes (not finite) cover nothing rather than an undefined amount.
    if (!(z >= 0.0f))
        return 0.0f;
    return std::min(z, 1.0f);
}

uint32_t liquid_ink_shade_pixel(const LiquidInkLayer& layer, const LightingSettings* lighting, float a,
                                float b, float c, uint32_t color)
{
    if (lighting == nullptr || lighting->lightMap == nullptr)
        return color;
    return shade_ink(*lighting, ink_surface(layer), layer.shading_amount(), a, b, c, color);
}

bool liquid_ink_render(FloaterRecord* floater, const OktRect* rect)
{
    LiquidInkLayer* layer = as_liquid_ink_layer(floater);
    if (layer == nullptr || layer->third_plane.valid == 0 || layer->second_plane.valid == 0)
        return false;
    OktRect area{0, 0, layer->height, layer->width};
    if (rect != nullptr) {
        area.top = std::max(rect->top, area.top);
        area.left = std::max(rect->left, area.left);
        area.bottom = std::min(rect->bottom, area.bottom);
        area.right = std::min(rect->right, area.right);
    }
    if (area.bottom <= area.top || area.right <= area.left)
        return false;
    const float t = layer->threshold();
    const float amount = layer->shading_amount();
    // Only shaded ink reads the lighting: a picture gets its settings (and
    // so its 'EIMP' chunk) only when a layer of it is shaded.
    const bool shading = amount > 0.0f && std::isfinite(amount);
    const LightingSettings* lighting = shading ? front_lighting() : nullptr;
    const bool shaded = shading && lighting != nullptr;
    const SurfaceParameters surface = ink_surface(*layer);
    if (!liquid_ink_buffers_alloc(layer->width))
        return false;

    const auto count = int16_t(area.right - area.left);
    float* current = liquid_ink_buffers.volume_rows[0];
    float* next = liquid_ink_buffers.volume_rows[1];
    uint32_t* pixels = liquid_ink_buffers.row;
    if (!read_volume_row(layer, area.top, area.left, count, t, current))
        return false;
    const int16_t last_row = int16_t(layer->height - 1);
    for (int16_t y = area.top; y < area.bottom; ++y) {
        if (y < last_row) {
            if (!read_volume_row(layer, int16_t(y + 1), area.left, count, t, next))
                return false;
        } else {
            std::copy(current, current + count + 1, next);
        }
        if (!tile_grid_get_row(&layer->second_plane, y, area.left, count, pixels))
            return false;
        InkShadeMemo memo;
        for (int32_t x = 0; x < count; ++x) {
            const float a = current[x], b = current[x + 1], c = next[x], d = next[x + 1];
            const uint32_t ink = pixels[x] & 0x00FFFFFFu;
            if (!(a > t) && !(b > t) && !(c > t) && !(d > t)) {
                pixels[x] = 0xFF000000u | ink;
                continue;
            }
            const float z = liquid_ink_cell_coverage(a, b, c, d, t);
            const auto transparency = uint32_t(std::floor((1.0f - z) * 255.0f + 0.5f));
            const uint32_t colour = shaded ? memo.shade(*lighting, surface, amount, a, b, c, ink) : ink;
            pixels[x] = (transparency << 24) | colour;
        }
        if (!tile_grid_put_row(&layer->color_plane, y, area.left, count, pixels))
            return false;
        std::swap(current, next);
    }
    return true;
}

void liquid_ink_render_all(DocumentRecord* picture)
{
    if (picture != nullptr)
        for_each_floater(picture, render_one, nullptr);
}

void liquid_ink_render_front()
{
    liquid_ink_render_all(front_document());
}
