// shapes/raster/segment_stroker.h: a polyline of float segments of varying
// width, anti-aliased by a falloff profile, drawn straight into the 240 x 240
// tiles of a layer's colour plane.
//
// Each call draws pieces: the first segment's start cap (a half disc behind
// its start), each finished segment's body (a band whose radius runs from
// the start to the end radius), the join wedge between two segments (the
// part of a disc at the joint ahead of the earlier segment and behind the
// later one) and the last segment's end cap. Where two neighbouring bands
// overlap on the inside of a turn, the bisector of their directions decides
// which one owns a pixel, so no pixel is laid twice. Per pixel, with d the
// distance to the piece's axis or centre over its radius, the coverage is
// the profile's falloff; the pixel's colour moves toward the paint source's
// colour by coverage times opacity and its top byte stays. Pieces that are
// not neighbours (a stroke crossing itself, an end cap turned back over the
// band before it) each lay their own paint, as crossing strokes do. Every
// tile is saved for undo before it is written, into the current stroke's
// undo step (the tile walk of the pixel engines). User-interface thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "toolkit/int_rect.h"

struct FloaterRecord;

// Profile kinds: 1 x^2, 2 3x^2 - 2x^3, 4 1 - (1 - x)^2 (each a 4097-entry
// table over x = 1 - d); 3 and the other kinds linear; 6 solid with a
// one-pixel anti-aliased rim.
constexpr int16_t kSegmentProfileSquare = 1;
constexpr int16_t kSegmentProfileSmooth = 2;
constexpr int16_t kSegmentProfileLinear = 3;
constexpr int16_t kSegmentProfileRound = 4;
constexpr int16_t kSegmentProfileSolid = 6;
constexpr int32_t kSegmentProfileEntries = 4097;

// A float point in layer pixels.
struct StrokerPoint {
    float x = 0, y = 0;
};

// One segment's band: from `start` along the unit `direction` for `length`
// pixels, its radius running from start_radius to end_radius.
struct StrokerBand {
    StrokerPoint start, end;
    float start_radius = 0, end_radius = 0; // pixels, at least 0.5
    StrokerPoint direction;
    float length = 0;
};

class SegmentStroker {
  public:
    SegmentStroker(FloaterRecord* layer, uint32_t colour, float opacity);
    SegmentStroker(const SegmentStroker&) = delete;
    SegmentStroker& operator=(const SegmentStroker&) = delete;

    // Builds the falloff table of kinds 1, 2 and 4 (kept, linear falloff,
    // when it can't be allocated), frees it for the others; the same kind
    // again does nothing.
    void SetProfile(int16_t kind);
    // Adds the segment p0 -> p1 with its widths (pixels; radii below half a
    // pixel count as half a pixel). The first draws its start cap, a later
    // one the previous segment's body and the join at p0. A zero-length or
    // non-finite segment adds nothing. `out` gets the rectangle touched
    // (layer pixels, empty when nothing was drawn).
    void AddSegment(StrokerPoint p0, StrokerPoint p1, float start_width, float end_width, IntRect* out);
    // Draws the last segment's body and end cap and forgets it; `out` as for
    // AddSegment.
    void Finish(IntRect* out);

    int16_t profile_kind() const { return profile_kind_; }
    const uint8_t* profile() const { return profile_.get(); }

    // The pixel's colour moved toward the paint source's colour at `position`
    // (0 .. 1 along the segment, and the pixel itself) by coverage (0 .. 255)
    // times the opacity; the top byte stays.
    uint32_t DepositPixel(int32_t coverage, uint32_t pixel, float position, int32_t x, int32_t y) const;
    // The coverage (0 .. 255) at distance `distance` from the axis or centre
    // of a piece of radius `radius` (pixels): 0 beyond the rim.
    int32_t Coverage(float distance, float radius) const;

  private:
    // The radius a band owns pixels within (kind 6 widens it by half a pixel).
    float Reach(float radius) const;
    // The band's body, sharing its overlap with before_ (when there is one)
    // and `after` (when not null) by the bisectors at their joints.
    void DrawBody(const StrokerBand& band, const StrokerBand* after, StrokerPoint end_bisector,
                  IntRect* touched);
    void DrawDisc(StrokerPoint centre, float radius, StrokerPoint ahead_of, StrokerPoint behind,
                  float position, IntRect* touched);

    uint32_t colour_ = 0;
    float opacity_ = 1.0f;
    FloaterRecord* layer_ = nullptr; // owned by its document, outlives the stroker
    std::unique_ptr<uint8_t[]> profile_;
    int16_t profile_kind_ = -1;
    // The previous segment, the one before it and the bisector between them.
    StrokerBand previous_;
    StrokerBand before_;
    StrokerPoint start_bisector_;
    bool has_previous_ = false;
    bool has_before_ = false;
};

// A stroker into `layer` with its profile set, or null when memory is short
// or there is no layer.
std::unique_ptr<SegmentStroker> new_segment_stroker(FloaterRecord* layer, int16_t profile_kind,
                                                    uint32_t colour, float opacity);

// Entry i of profile `kind` (1, 2 or 4): clamp((f(x) x 255 + 0x8000) >> 16)
// for x = 16 i as 16.16.
uint8_t segment_profile_entry(int16_t kind, int32_t i);
