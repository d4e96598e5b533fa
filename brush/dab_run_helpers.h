// brush/dab_run_helpers.h: helpers that draw a stroke segment as a rough,
// hand-drawn line: a split of the segment into a few jagged pieces, random
// offsets inside the unit disc, and a run of soft round dabs whose size
// tapers along the segment.
//
// Random numbers come from the rendering engine's generator
// (engine_random_unit), so a run is repeatable from a known seed.
// User-interface thread only: the dab run reads current_variant and paints
// through the soft dab renderers.
#pragma once
#include <cstdint>

struct LiquidInkLayer;
struct SoftDab;

// One stroke segment. The split reads length as the segment's length and
// direction as its unit direction; the dab run reads length as a size factor
// and direction as the segment's vector.
struct StrokeSegment {
    LiquidInkLayer* renderer = nullptr; // the dab run's target; the split leaves it alone
    float length = 0;
    float x = 0, y = 0; // start point
    float direction_x = 0, direction_y = 0;
};

constexpr int16_t kFewestJaggedPieces = 4;
constexpr int16_t kMostJaggedPieces = 8;
constexpr float kJaggedLengthJitter = 0.2f;
constexpr float kJaggedDirectionJitter = 0.8f;
constexpr int16_t kJaggedDiscSamples = 3;
constexpr float kTaperExponentRandom = 2.0f;
constexpr float kTaperExponentFixed = 1.3f;
constexpr float kTaperSizeFactor = 5.0f;

// A point drawn uniformly from the open unit disc.
void random_point_in_unit_disc(float* x, float* y);
// The mean of `count` points of random_point_in_unit_disc (count >= 1).
void mean_disc_offset(float* x, float* y, int16_t count);
// Splits `segment` into 4 to 8 pieces (stored in *count; `records` holds
// room for kMostJaggedPieces). Each piece starts at (start_x, start_y) and
// carries its length and a jittered direction; the lengths add up to the
// segment's, and the last piece, unjittered, reaches the segment's end. A
// segment of length 0 gives pieces of length 0 and direction (0, 0).
void split_segment_jagged(const StrokeSegment& segment, float start_x, float start_y, int16_t* count,
                          StrokeSegment* records);
// What the dab run reads of the current variant.
struct TaperedDabParams {
    float radius = 0;
    float advance = 0; // spacing, a fraction of the dab size
    float volume = 0;
    float random_size = 0;
    float random_volume = 0;
    float smoothness = 0;
    float grain = 0;
};
TaperedDabParams tapered_dab_params_from_variant();

// Receives the dabs of a run in order: the dab at its size s with its bounds
// computed, and the size w the wet deposit of a random-size run uses.
class TaperedDabSink {
  public:
    virtual ~TaperedDabSink() = default;
    virtual void Dab(const SoftDab& dab, float taper_size) = 0;
};
// Walks the segment as tapered_dab_run does and hands each dab to `sink`.
void tapered_dab_walk(const StrokeSegment& segment, bool fixed_size, const TaperedDabParams& params,
                      TaperedDabSink& sink);

// Lays the dabs of one segment with the current variant's parameters, from
// 2^0.65 (fixed size) or 2 (random size) times the base size at the start to
// 2^-0.65 or 1/2 at the end, into the segment's renderer (none: nothing is
// painted). The first dab is always laid; a segment of length 0, or a step
// of 0, lays that dab alone, and a base size that is not finite (no volume)
// lays it empty.
void tapered_dab_run(const StrokeSegment& segment, bool fixed_size);
