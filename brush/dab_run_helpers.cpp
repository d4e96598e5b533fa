// brush/dab_run_helpers.cpp: the jagged split of a segment, the unit-disc
// offsets and the tapered dab run.
#include "brush/dab_run_helpers.h"

#include <cmath>
#include <numbers>

#include "brush/soft_dab.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "raster/engine_random.h"

namespace {

// Narrowing to float can round a value up, which is why the piece count in split_segment_jagged
// calls the engine's generator directly.
float random_unit()
{
    return float(engine_random_unit());
}

// Paints each dab of a run into a liquid-ink layer.
class SoftDabPainter : public TaperedDabSink {
  public:
    SoftDabPainter(LiquidInkLayer* layer, bool fixed_size, float grain)
        : layer_(layer), fixed_size_(fixed_size), grain_(grain)
    {
    }

    void Dab(const SoftDab& laid, float taper_size) override
    {
        // The walk has drawn its random numbers before it calls the sink, so a run without a layer
        // advances the generator just as a painted one does.
        if (layer_ == nullptr)
            return;
        // In a fixed-size run the walk sets the radius to the taper size, so taper_size adds
        // nothing here.
        if (fixed_size_) {
            soft_dab_smooth_volume(layer_, laid, laid.radius);
            soft_dab_smooth_color(layer_, laid, laid.radius, grain_);
            return;
        }
        soft_dab_add_volume(layer_, laid);
        // Volume goes down at the random radius and colour at the taper size. The copy needs its
        // bounds worked out again, or it would keep the box of the volume dab.
        SoftDab wet = laid;
        wet.radius = taper_size;
        soft_dab_bounds(&wet);
        soft_dab_paint_color(layer_, wet, primary_slot.rgb, grain_);
    }

  private:
    LiquidInkLayer* layer_;
    bool fixed_size_;
    float grain_;
};

} // namespace

void random_point_in_unit_disc(float* x, float* y)
{
    // Rejection sampling: a point on or outside the circle is thrown away and both coordinates are
    // drawn again. About pi/4 of the tries succeed, so the count of random numbers used varies
    // from call to call.
    do {
        *x = 2.0f * random_unit() - 1.0f;
        *y = 2.0f * random_unit() - 1.0f;
    } while (*x * *x + *y * *y >= 1.0f);
}

void mean_disc_offset(float* x, float* y, int16_t count)
{
    float sum_x = 0, sum_y = 0;
    for (int16_t i = 0; i < count; ++i) {
        float px = 0, py = 0;
        random_point_in_unit_disc(&px, &py);
        sum_x += px;
        sum_y += py;
    }
    // A count of 0 would make the scale infinite and both results NaN.
    const float scale = 1.0f / float(count);
    *x = sum_x * scale;
    *y = sum_y * scale;
}

// Keeps the length and the vector still to be covered, and aims each piece along that vector. The
// piece count is 4 + floor(r * 4 + 0.5): r = 0.1 gives 4, r = 0.5 gives 6, r = 0.9 gives 8.
void split_segment_jagged(const StrokeSegment& segment, float start_x, float start_y, int16_t* count,
                          StrokeSegment* records)
{
    // In double: a random number just below 0.125 must not round up to it.
    const auto n =
        int16_t(kFewestJaggedPieces +
                std::floor(engine_random_unit() * (kMostJaggedPieces - kFewestJaggedPieces) + 0.5));
    *count = n;
    float remaining = segment.length;
    float gx = segment.length * segment.direction_x;
    float gy = segment.length * segment.direction_y;
    for (int16_t k = n; k >= 1; --k) {
        float piece = remaining;
        float share = 1.0f;
        if (k > 1) {
            // An even share of what is left, give or take 20 percent: with 100 left and k = 4,
            // between 20 and 30. At k = 2 it takes at most 0.6 of the rest, so something remains
            // for the last piece.
            piece = (1.0f + kJaggedLengthJitter * (2.0f * random_unit() - 1.0f)) * remaining / float(k);
            share = remaining > 0.0f ? piece / remaining : 0.0f;
        }
        remaining -= piece;
        // A piece of length 0 has no direction (the whole segment is empty).
        float tx = piece > 0.0f ? share * gx / piece : 0.0f;
        float ty = piece > 0.0f ? share * gy / piece : 0.0f;
        if (k > 1) {
            float v = 0, w = 0;
            // The offset is turned into the piece's own frame, v along it and w across it. The
            // result is not normalised again, so a record's direction need not have length 1.
            mean_disc_offset(&v, &w, kJaggedDiscSamples);
            const float jx = tx + kJaggedDirectionJitter * (tx * v - ty * w);
            const float jy = ty + kJaggedDirectionJitter * (ty * v + tx * w);
            tx = jx;
            ty = jy;
        }
        StrokeSegment& record = records[n - k];
        record.length = piece;
        record.x = start_x;
        record.y = start_y;
        record.direction_x = tx;
        record.direction_y = ty;
        // Subtracts the piece as jittered, so the next one steers back towards the segment's end.
        gx -= piece * tx;
        gy -= piece * ty;
    }
}

TaperedDabParams tapered_dab_params_from_variant()
{
    const BrushVariant& v = current_variant;
    // Filled by position: the order must follow the fields of TaperedDabParams, and since they are
    // all floats a swap would still compile.
    return {v.radius, v.advance, v.volume, v.random_size, v.random_volume, v.smoothness, v.grain};
}

void tapered_dab_walk(const StrokeSegment& segment, bool fixed_size, const TaperedDabParams& params,
                      TaperedDabSink& sink)
{
    const float e = std::hypot(segment.direction_x, segment.direction_y);
    const float ux = e > 0.0f ? segment.direction_x / e : 0.0f;
    const float uy = e > 0.0f ? segment.direction_y / e : 0.0f;
    const float k = params.radius * params.advance;
    // The last divisor offsets the random shrinking: with random_size 0.5 the factor 1 - r * 0.5
    // averages 0.75, so the base is divided by 0.75. A zero vector or volume divides by 0 and is
    // caught below.
    float base = k * segment.length / (e * params.volume * std::numbers::pi_v<float>) /
                 (1.0f - params.random_size * 0.5f);
    if (!std::isfinite(base))
        base = 0.0f; // no length to walk or no volume: the one dab is empty
    float x = segment.x, y = segment.y, t = 0.0f;
    for (;;) {
        // Runs from 0.5 at the start towards -0.5 at the end, which makes the exponents fall
        // evenly and the size shrink geometrically.
        const float u = 0.5f - t;
        const float taper = std::exp2(kTaperExponentFixed * u) * kTaperSizeFactor * base;
        const float size = fixed_size ? taper
                                      : (1.0f - random_unit() * params.random_size) * base *
                                            std::exp2(kTaperExponentRandom * u);
        SoftDab dab;
        dab.center_x = x;
        dab.center_y = y;
        dab.radius = size;
        dab.softness = params.smoothness;
        dab.amount = (1.0f - random_unit() * params.random_volume) * params.volume;
        // The bounds depend on the dab's geometry, so they are computed after centre and radius
        // are set.
        soft_dab_bounds(&dab);
        sink.Dab(dab, taper);
        const float step = size * k;
        // Written as negated comparisons so that NaN also ends the walk.
        if (!(step > 0.0f) || !(e > 0.0f))
            return; // a step of 0 would never leave the start
        x += step * ux;
        y += step * uy;
        // The step follows the size just laid, so dabs crowd together as the run tapers; t is the
        // fraction of the segment covered.
        t += step / e;
        if (!(t < 1.0f))
            return;
    }
}

void tapered_dab_run(const StrokeSegment& segment, bool fixed_size)
{
    const TaperedDabParams params = tapered_dab_params_from_variant();
    SoftDabPainter painter(segment.renderer, fixed_size, params.grain);
    tapered_dab_walk(segment, fixed_size, params, painter);
}
