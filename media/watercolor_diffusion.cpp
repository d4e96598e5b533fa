// media/watercolor_diffusion.cpp: the diffusion step, settling, the wet-area
// scan, the wind weights, the flow between two pixels and the row writers.
#include "media/watercolor_diffusion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <immintrin.h>

#include "brush/variant_record.h"
#include "materials/paper_grain.h"
#include "media/watercolor_diffusion_internal.h"
#include "media/watercolor_layer.h"
#include "platform/okt_geometry.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/vector_switch.h"
#include "script/recording.h"
#include "shell/alerts.h"

namespace {

constexpr int16_t kAlertDiffusionNoMemory = 11;
constexpr float kTwoPiFloat = 6.2831855f;
constexpr float kGrainUnit = 0.0039216f;   // 1 / 255 as the settling uses it
constexpr float kWindTolerance = 0.00001f; // the wind on a direction's boundary belongs to the pair

// The 5 x 5 border, counter-clockwise from the right; q counts upwards.
constexpr int16_t kDirectionDx[16] = {2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1, 2, 2};
// Even indices are the axes and diagonals and odd ones lie between them, so a stride of 2 leaves
// eight directions. Index 3 is (1, 2).
constexpr int16_t kDirectionQ[16] = {0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};

WaterColorWind g_wind;
DiffusionRows g_diffusion_rows;
uint32_t* g_diffusion_block = nullptr; // the twenty rows in one allocation

TileGrid* plane_grid(WaterColorLayer* layer, int16_t plane)
{
    switch (plane) {
    case kWaterColorWaterPlane:
        return &layer->second_plane;
    case kWaterColorDryPigmentPlane:
        return &layer->third_plane;
    case kWaterColorWetPigmentPlane:
        return &layer->fourth_plane;
    default:
        return nullptr;
    }
}

bool rect_empty(const OktRect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

// The settled and suspended densities of one pixel, channel by channel.
struct PixelPigment {
    // Wider than the ten stored bits, since pickup can push a channel past 1023 until it is packed
    // again.
    int32_t dry[3];
    int32_t wet[3];
};

void unpack(uint32_t word, int32_t* channels)
{
    channels[0] = int32_t(pigment_red(word));
    channels[1] = int32_t(pigment_green(word));
    channels[2] = int32_t(pigment_blue(word));
}

// Pickup, evaporation and settling of one wet pixel; the new water.
float settle_pixel(const DiffusionSettings& s, float w, uint8_t grain, uint32_t* dry_word, uint32_t* wet_word)
{
    // The caller passes only water above 0, which the division by w below relies on. Pickup comes
    // before settling, so pigment lifted here can settle again in the same step.
    PixelPigment p;
    unpack(*dry_word, p.dry);
    unpack(*wet_word, p.wet);
    if (s.pickup > 0.0f) {
        for (int c = 0; c < 3; ++c) {
            // Cut to whole units and moved, not copied: 101 dry at a pickup of 0.25 lifts 25 and
            // leaves 76, so the two densities keep their sum.
            const auto m = int32_t(float(p.dry[c]) * s.pickup);
            p.dry[c] -= m;
            p.wet[c] += m;
        }
    }
    // Water below the threshold dries up entirely and drops all its pigment, hence a fraction of
    // 1.
    float evaporated = w;
    float fraction = 1.0f;
    if (!(w < s.evaporation_threshold)) {
        // Above the threshold only part of the excess goes: water 1.0, threshold 0.2 and dry rate
        // 0.5 give 0.2 + 0.8 * 0.5 = 0.6 evaporated, and the same 0.6 of the pigment settles
        // before grain is considered.
        evaporated = s.evaporation_threshold + (w - s.evaporation_threshold) * s.dry_rate;
        fraction = evaporated / w;
        // Held to 0..1 (also when a threshold that is not a number made it one).
        if (!(fraction > 0.0f))
            fraction = 0.0f;
        if (fraction > 1.0f)
            fraction = 1.0f;
        // Grain holds back settling only while some water stays. With a soak-in of 0.5, grain 0
        // halves the fraction and grain 255 leaves it nearly unchanged.
        if (fraction < 1.0f)
            fraction *= 1.0f + (float(grain) * kGrainUnit - 1.0f) * s.grain_soak_in;
    }
    if (fraction > 0.0f) {
        for (int c = 0; c < 3; ++c) {
            const auto m = int32_t(float(p.wet[c]) * fraction);
            p.wet[c] -= m;
            p.dry[c] += m;
        }
    }
    // Stored packed (each channel clamped at 1023) also when nothing moved:
    // the same densities.
    *dry_word = pack_pigment10(p.dry[0], p.dry[1], p.dry[2]);
    *wet_word = pack_pigment10(p.wet[0], p.wet[1], p.wet[2]);
    const float left = w - evaporated;
    return std::isfinite(left) ? left : 0.0f;
}

// Settles one row of the wet rectangle through the layer's scratch rows
// (grain bytes, dry pigment, wet pigment, water); a row without water is
// neither read further nor written.
void settle_row(WaterColorLayer* layer, const DiffusionSettings& s, int16_t y, int16_t left, int16_t count)
{
    // These shared rows must already hold count entries; watercolor_settle_pigment allocates them
    // before its loop.
    WaterColorRows& rows = g_watercolor_rows;
    float* water = rows.floats;
    (void)tile_grid_get_row_clipped(&layer->second_plane, y, left, count, reinterpret_cast<uint32_t*>(water));
    // A row in which values had to be zeroed counts as wet here, so the corrected water is written
    // back.
    if (!diffusion_water_sanitize(water, count))
        return;
    uint8_t* grain = rows.bytes;
    std::fill(grain, grain + count, uint8_t(0));
    get_paper_grain_row(y, left, count, grain);
    (void)tile_grid_get_row_clipped(&layer->third_plane, y, left, count, rows.words);
    (void)tile_grid_get_row_clipped(&layer->fourth_plane, y, left, count, rows.words2);
    diffusion_settle_span(s, water, grain, rows.words, rows.words2, count, diffusion_lanes_enabled());
    watercolor_put_row_clipped(layer, kWaterColorDryPigmentPlane, y, left, count, rows.words);
    watercolor_put_wet_pigment_row(layer, y, left, count, rows.words2);
    watercolor_put_water_row(layer, y, left, count, water);
}

void free_diffusion_rows()
{
    delete[] g_diffusion_block;
    g_diffusion_block = nullptr;
    g_diffusion_rows = DiffusionRows{};
}

// Splits a weight of 1 between the two neighbouring directions that enclose the wind and leaves
// the others at 0. The angle is expected in 0 to 2 pi, as watercolor_wind_angle gives it.
void set_wind_from(float angle, float amount, uint8_t accurate)
{
    WaterColorWind& wind = g_wind;
    std::fill(std::begin(wind.weights), std::end(wind.weights), 0.0f);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The accurate mode uses every second direction, eight in all; the other mode uses all
    // sixteen.
    const int16_t k = accurate ? 2 : 1;
    for (int16_t d = 0; d < 16; d = int16_t(d + k)) {
        const auto d2 = int16_t(d + k == 16 ? 0 : d + k);
        float px = 0.0f, py = 0.0f, qx = 0.0f, qy = 0.0f;
        watercolor_direction(d, &px, &py);
        watercolor_direction(d2, &qx, &qy);
        // The signs of two cross products place the wind: the first is positive when it lies past
        // the second direction, the other when it lies before the first.
        if (qx * s - qy * c > kWindTolerance || py * c - px * s > kWindTolerance)
            continue;
        float a = std::atan2(py, px);
        if (a < 0.0f)
            a += kTwoPiFloat;
        // For the pair that ends at direction 0 the end angle is 0, so a full turn is added to
        // keep b above a.
        float b = std::atan2(qy, qx);
        if (b < a)
            b += kTwoPiFloat;
        // The nearer direction gets more: a wind at 30 degrees between 0 and 45 gives t = 0.67, so
        // weights of 0.33 and 0.67.
        const float t = (angle - a) / (b - a);
        wind.weights[d] = 1.0f - t;
        wind.weights[d2] = t;
        break;
    }
    wind.angle = angle;
    wind.amount = amount;
    wind.accurate = accurate;
    wind.computed = 1;
}

} // namespace

// ---- settling spans

namespace {
bool g_diffusion_lanes = true;
} // namespace

bool diffusion_lanes_enabled()
{
    return g_diffusion_lanes;
}

bool set_diffusion_lanes(bool on)
{
    const bool was = g_diffusion_lanes;
    g_diffusion_lanes = on;
    return was;
}

// Sets values that are not finite to 0 in place. Answers true if any water is above 0 or anything
// had to be replaced; finite negative values stay and do not count.
bool diffusion_water_sanitize(float* water, int32_t count)
{
    bool any = false;
    int32_t i = 0;
    const __m128 zero = _mm_setzero_ps();
    __m128 seen = zero;
    for (; i + 4 <= count; i += 4) {
        const __m128 w = _mm_loadu_ps(water + i);
        // w - w is 0 exactly for finite values; NaN for the others.
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(w, w), zero);
        const __m128 kept = _mm_and_ps(w, finite);
        _mm_storeu_ps(water + i, kept);
        // NaN and infinity differ from their replacement 0, so the comparison marks those lanes
        // too.
        seen = _mm_or_ps(seen, _mm_or_ps(_mm_cmpgt_ps(kept, zero), _mm_cmpneq_ps(w, kept)));
    }
    any = _mm_movemask_ps(seen) != 0;
    for (; i < count; ++i) {
        if (!std::isfinite(water[i])) {
            water[i] = 0.0f;
            any = true;
        }
        any |= water[i] > 0.0f;
    }
    return any;
}

namespace {

// Four pixels of settle_pixel at once, lane by lane the same arithmetic.
struct SettleLanes {
    __m128 pickup, threshold, dry_rate, soak, unit, one, zero;
    __m128i mask10, max10;
    bool pickup_on;

    explicit SettleLanes(const DiffusionSettings& s)
        : pickup(_mm_set1_ps(s.pickup)), threshold(_mm_set1_ps(s.evaporation_threshold)),
          dry_rate(_mm_set1_ps(s.dry_rate)), soak(_mm_set1_ps(s.grain_soak_in)),
          unit(_mm_set1_ps(kGrainUnit)), one(_mm_set1_ps(1.0f)), zero(_mm_setzero_ps()),
          mask10(_mm_set1_epi32(0x3FF)), max10(_mm_set1_epi32(0x3FF)), pickup_on(s.pickup > 0.0f)
    {
    }

    static __m128i channel(__m128i words, int shift, __m128i mask)
    {
        return _mm_and_si128(_mm_srli_epi32(words, shift), mask);
    }
    static __m128i moved(__m128i channel, __m128 fraction)
    {
        // Truncates towards zero like the int32_t casts in settle_pixel, which keeps both paths in
        // step.
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(channel), fraction));
    }
    __m128i pack(const __m128i* c) const
    {
        // Clamped before the shifts, or a green or blue above 1023 would spill into the channel
        // above it.
        const __m128i r = _mm_min_epi32(_mm_max_epi32(c[0], _mm_setzero_si128()), max10);
        const __m128i g = _mm_min_epi32(_mm_max_epi32(c[1], _mm_setzero_si128()), max10);
        const __m128i b = _mm_min_epi32(_mm_max_epi32(c[2], _mm_setzero_si128()), max10);
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 20), _mm_slli_epi32(g, 10)), b);
    }

    // Works out all four lanes without branches for each pixel and picks the results at the end.
    // Each pointer must have four entries behind it.
    void run(float* water, const uint8_t* grain, uint32_t* dry_words, uint32_t* wet_words) const
    {
        const __m128 w = _mm_loadu_ps(water);
        const __m128 wet_lanes = _mm_cmpgt_ps(w, zero);
        if (_mm_movemask_ps(wet_lanes) == 0)
            return;
        const __m128i dry_in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dry_words));
        const __m128i wet_in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wet_words));
        __m128i d[3] = {channel(dry_in, 20, mask10), channel(dry_in, 10, mask10), channel(dry_in, 0, mask10)};
        __m128i sw[3] = {channel(wet_in, 20, mask10), channel(wet_in, 10, mask10),
                         channel(wet_in, 0, mask10)};
        if (pickup_on) {
            for (int c = 0; c < 3; ++c) {
                const __m128i m = moved(d[c], pickup);
                d[c] = _mm_sub_epi32(d[c], m);
                sw[c] = _mm_add_epi32(sw[c], m);
            }
        }
        const __m128 below = _mm_cmplt_ps(w, threshold);
        const __m128 e_rate = _mm_add_ps(threshold, _mm_mul_ps(_mm_sub_ps(w, threshold), dry_rate));
        __m128 f = _mm_div_ps(e_rate, w);
        f = _mm_and_ps(f, _mm_cmpgt_ps(f, zero)); // not above 0 (or not a number): 0
        f = _mm_min_ps(f, one);
        int32_t g4;
        std::memcpy(&g4, grain, 4);
        const __m128 g = _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(g4)));
        const __m128 factor = _mm_add_ps(one, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(g, unit), one), soak));
        // Only lanes below 1 get the grain factor; where all the water goes, grain has no say.
        f = _mm_blendv_ps(f, _mm_mul_ps(f, factor), _mm_cmplt_ps(f, one));
        const __m128 fraction = _mm_blendv_ps(f, one, below);
        const __m128 evaporated = _mm_blendv_ps(e_rate, w, below);
        for (int c = 0; c < 3; ++c) {
            const __m128i m = moved(sw[c], fraction);
            sw[c] = _mm_sub_epi32(sw[c], m);
            d[c] = _mm_add_epi32(d[c], m);
        }
        // Lanes without water may have divided by 0 above; their results are dropped and the old
        // words kept. For water 0.5, 0, 0, 0.2 only the first and last pixel can change.
        const __m128i keep = _mm_castps_si128(wet_lanes);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dry_words), _mm_blendv_epi8(dry_in, pack(d), keep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wet_words), _mm_blendv_epi8(wet_in, pack(sw), keep));
        __m128 left = _mm_sub_ps(w, evaporated);
        left = _mm_and_ps(left, _mm_cmpeq_ps(_mm_sub_ps(left, left), zero));
        _mm_storeu_ps(water, _mm_blendv_ps(w, left, wet_lanes));
    }
};

} // namespace

void diffusion_settle_span(const DiffusionSettings& s, float* water, const uint8_t* grain, uint32_t* dry,
                           uint32_t* wet, int32_t count, bool lanes)
{
    // One index runs through all three stages, each continuing where the last stopped. For 11
    // pixels without AVX2, the groups of four cover 8 and the scalar loop the last 3; with lanes
    // off it takes all 11.
    int32_t i = 0;
    if (lanes && kernels_use_avx2())
        i = diffusion_settle_span_avx2(s, water, grain, dry, wet, count);
    if (lanes) {
        const SettleLanes four(s);
        for (; i + 4 <= count; i += 4)
            four.run(water + i, grain + i, dry + i, wet + i);
    }
    for (; i < count; ++i)
        if (water[i] > 0.0f)
            water[i] = settle_pixel(s, water[i], grain[i], &dry[i], &wet[i]);
}

// ---- settings

float diffusion_fraction(float value)
{
    // Written so that a value that is not a number fails the test and becomes 0.
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

DiffusionSettings diffusion_settings()
{
    // Read afresh from the current variant at each call. The threshold, capillary factor and wind
    // amount are passed on unclamped, so code using them must cope with odd values.
    const BrushVariant& v = current_variant;
    DiffusionSettings s;
    s.pickup = diffusion_fraction(v.pickup);
    s.dry_rate = diffusion_fraction(v.dry_rate);
    s.evaporation_threshold = v.evaporation_threshold;
    s.grain_soak_in = diffusion_fraction(v.grain_soak_in);
    s.diffusion_amount = diffusion_fraction(v.diffusion_amount);
    s.capillary_factor = v.capillary_factor;
    s.wind_amount = v.diffuse_direction_amount;
    s.accurate = v.diffuse_accurate != 0 ? 1 : 0;
    return s;
}

// ---- the step

bool watercolor_diffuse_step(WaterColorLayer* layer, OktRect* out)
{
    // A missing or dry layer is left alone: no token is recorded and the caller gets an empty
    // rectangle.
    if (layer == nullptr || layer->water_color_dry) {
        if (out != nullptr)
            *out = OktRect{0, 0, 0, 0};
        return false;
    }
    record_token(kTokenDiffuseWaterColorLayer);
    // Kept because the wet rectangle may shrink in the scan, while pixels that dried outside the
    // new one have changed too.
    const OktRect before = layer->water_color_wet_rect;
    // The order matters: settling changes the water, the scan then finds what is still wet, and
    // only then does the flow run.
    watercolor_settle_pigment(layer);
    watercolor_update_wet_area(layer);
    if (current_variant.diffuse_accurate)
        watercolor_diffuse_8(layer);
    else
        watercolor_diffuse_16(layer);
    OktRect changed = before;
    if (!layer->water_color_dry)
        OktUnionRect(&before, &layer->water_color_wet_rect, &changed);
    if (out != nullptr)
        *out = changed;
    watercolor_layer_update_icon(layer);
    return true;
}

void watercolor_settle_pigment(WaterColorLayer* layer)
{
    const OktRect r = layer->water_color_wet_rect;
    OktRect inside{0, 0, layer->height, layer->width};
    OktRect area;
    if (rect_empty(r) || !OktSectRect(&r, &inside, &area))
        return;
    // All three planes are saved before the first row is written, because settle_row overwrites
    // each of them.
    watercolor_save_plane_under(layer, area, kWaterColorSaveWetPigment);
    watercolor_save_plane_under(layer, area, kWaterColorSaveDryPigment);
    watercolor_save_plane_under(layer, area, kWaterColorSaveWater);
    const auto count = int16_t(area.right - area.left);
    if (!watercolor_rows_alloc(count))
        return;
    const DiffusionSettings s = diffusion_settings();
    for (int16_t y = area.top; y < area.bottom; ++y)
        settle_row(layer, s, y, area.left, count);
}

void watercolor_update_wet_area(WaterColorLayer* layer)
{
    OktRect r = layer->water_color_wet_rect;
    const OktRect inside{0, 0, layer->height, layer->width};
    // Starts inside out, so that the first wet pixel sets every edge. Here bottom and right are
    // the last wet row and column, not one past them.
    int32_t top = layer->height, left = layer->width, bottom = 0, right = 0;
    OktRect area;
    if (!rect_empty(r) && OktSectRect(&r, &inside, &area) &&
        watercolor_rows_alloc(int16_t(area.right - area.left))) {
        const int16_t count = int16_t(area.right - area.left);
        float* water = g_watercolor_rows.floats;
        for (int16_t y = area.top; y < area.bottom; ++y) {
            (void)tile_grid_get_row_clipped(&layer->second_plane, y, area.left, count,
                                            reinterpret_cast<uint32_t*>(water));
            int16_t first = 0;
            while (first < count && !(water[first] > 0.0f))
                ++first;
            if (first == count)
                continue;
            int16_t last = int16_t(count - 1);
            // Needs no lower bound: the pixel at first is wet and stops it.
            while (!(water[last] > 0.0f))
                --last;
            top = std::min<int32_t>(top, y);
            bottom = std::max<int32_t>(bottom, y);
            left = std::min<int32_t>(left, area.left + first);
            right = std::max<int32_t>(right, area.left + last);
        }
    }
    if (top > bottom || left > right) {
        layer->water_color_dry = 1;
        return;
    }
    // One is added since the rectangle excludes its bottom and right: wet rows 3 to 5 become top
    // 3, bottom 6.
    r = OktRect{int16_t(top), int16_t(left), int16_t(bottom + 1), int16_t(right + 1)};
    layer->water_color_wet_rect = r;
    layer->water_color_dry = 0;
}

// ---- flow

void watercolor_flow_to_neighbour(uint32_t old_source_pigment, float old_source_water,
                                  uint32_t* new_source_pigment, float* new_source_water,
                                  float old_target_water, uint32_t* new_target_pigment,
                                  float* new_target_water)
{
    diffusion_flow(diffusion_settings().diffusion_amount, old_source_pigment, old_source_water,
                   new_source_pigment, new_source_water, old_target_water, new_target_pigment,
                   new_target_water);
}

// ---- wind

WaterColorWind& watercolor_wind()
{
    return g_wind;
}

float watercolor_wind_angle(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // fmod keeps the sign, so a negative angle gets a full turn: -pi/2 becomes 3 pi/2. A tiny
    // negative one can round up to the full turn itself, which the last line turns into 0.
    float a = std::fmod(angle, kTwoPiFloat);
    if (a < 0.0f)
        a += kTwoPiFloat;
    return a >= kTwoPiFloat ? 0.0f : a;
}

void watercolor_wind_weights()
{
    const float angle = watercolor_wind_angle(current_variant.diffuse_direction);
    const float amount = current_variant.diffuse_direction_amount;
    const uint8_t accurate = current_variant.diffuse_accurate != 0 ? 1 : 0;
    const WaterColorWind& wind = g_wind;
    // The weights are reused while normalised angle, amount and mode are all unchanged. A changed
    // variant is noticed only here, so this has to be called before the weights are read.
    if (wind.computed && wind.angle == angle && wind.amount == amount && wind.accurate == accurate)
        return;
    set_wind_from(angle, amount, accurate);
}

void watercolor_direction_offset(int16_t d, int16_t* dx, int16_t* q)
{
    // An index outside 0 to 15 yields (0, 0), which watercolor_direction passes on as a zero
    // vector instead of dividing by 0.
    const bool known = d >= 0 && d < 16;
    *dx = known ? kDirectionDx[d] : 0;
    *q = known ? kDirectionQ[d] : 0;
}

void watercolor_direction(int16_t d, float* dx, float* q)
{
    int16_t x = 0, y = 0;
    watercolor_direction_offset(d, &x, &y);
    if (x == 0 && y == 0) {
        *dx = 0.0f;
        *q = 0.0f;
        return;
    }
    // Scales the offset to length 1: direction 1 is (2, 1), of length 2.236, and becomes about
    // (0.894, 0.447).
    const float length = std::sqrt(float(x * x + y * y));
    *dx = float(x) / length;
    *q = float(y) / length;
}

// ---- rows

DiffusionRows& diffusion_rows()
{
    return g_diffusion_rows;
}

int16_t watercolor_diffusion_rows_capacity()
{
    return g_diffusion_rows.capacity;
}

bool watercolor_diffusion_rows_alloc(int16_t length)
{
    // Rows only grow. Reused rows keep their old contents, as only a new block is zeroed.
    if (length <= g_diffusion_rows.capacity)
        return true;
    // Frees the old block first, so earlier row pointers are invalid after growth, and a failed
    // allocation leaves no rows at all.
    free_diffusion_rows();
    const size_t n = size_t(length);
    g_diffusion_block = new (std::nothrow) uint32_t[20 * n]();
    if (g_diffusion_block == nullptr) {
        alert_message(kAlertDiffusionNoMemory);
        return false;
    }
    DiffusionRows& rows = g_diffusion_rows;
    // Five sets of four rows share the block: set 1 takes rows 4 to 7, in the order old pigment,
    // new pigment, old water, new water.
    for (size_t i = 0; i < 5; ++i) {
        rows.old_pigment[i] = g_diffusion_block + (i * 4 + 0) * n;
        rows.new_pigment[i] = g_diffusion_block + (i * 4 + 1) * n;
        rows.old_water[i] = reinterpret_cast<float*>(g_diffusion_block + (i * 4 + 2) * n);
        rows.new_water[i] = reinterpret_cast<float*>(g_diffusion_block + (i * 4 + 3) * n);
    }
    rows.capacity = length;
    return true;
}

void watercolor_put_row_clipped(WaterColorLayer* layer, int16_t plane, int16_t row, int16_t first,
                                int16_t count, const uint32_t* data)
{
    TileGrid* grid = plane_grid(layer, plane);
    if (grid == nullptr || row < 0 || row >= layer->height)
        return;
    // Only the part inside the layer is written, and data moves along with it: on a wide enough
    // layer, first = -3 and count = 10 write 7 pixels from data[3], starting at column 0.
    const int32_t start = std::max<int32_t>(first, 0);
    const int32_t end = std::min<int32_t>(int32_t(first) + count, layer->width);
    if (end <= start)
        return;
    (void)tile_grid_put_row(grid, row, int16_t(start), int16_t(end - start), data + (start - first));
}

void watercolor_put_wet_pigment_row(WaterColorLayer* layer, int16_t row, int16_t first, int16_t count,
                                    const uint32_t* data)
{
    watercolor_put_row_clipped(layer, kWaterColorWetPigmentPlane, row, first, count, data);
}

void watercolor_put_water_row(WaterColorLayer* layer, int16_t row, int16_t first, int16_t count,
                              const float* data)
{
    // The water plane keeps the raw bits of each float in its 32-bit words, so nothing is
    // converted.
    watercolor_put_row_clipped(layer, kWaterColorWaterPlane, row, first, count,
                               reinterpret_cast<const uint32_t*>(data));
}
