// shapes/raster/segment_stroker.h: polylines of float segments with varying
// width, anti-aliased by a falloff profile, drawn straight into the 240 x 240
// tiles of a layer's colour plane.
//
// A polyline is AddSegment calls, each drawing the previous segment's body
// (its end cut along the bisector of the two directions) and the join wedge
// at the new segment's start, and one Finish, drawing the last body and its
// end cap. Each tile is saved for undo before it is written. A pixel's
// colour moves toward the paint colour by its coverage times the opacity;
// its top byte stays. Profile kinds: 1 x^2, 2 smooth step 3x^2 - 2x^3,
// 4 1 - (1 - x)^2 (4097-byte tables), 3 and 6 without a table (6: solid
// inside with a one-pixel anti-aliased rim; others linear). User-interface
// thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/float_vector.h"

struct FloaterRecord;

// Entries of a profile table: positions 0 .. 1.0 in steps of 16/65536.
constexpr int32_t kStrokeProfileEntries = 4097;

class SegmentStroker {
  public:
    ~SegmentStroker();
    // Kinds 1, 2 and 4 build a table (none when memory is short: the falloff
    // is then linear), 3 and 6 free it; the same kind again does nothing.
    void SetProfile(int16_t kind);
    // Adds the segment p0 -> p1 (layer pixels) with the widths at its ends;
    // a zero-length segment adds nothing. `touched` gets the rectangle drawn.
    void AddSegment(FloatVector2 p0, FloatVector2 p1, float start_width, float end_width, OktRect* touched);
    // Ends the polyline; `touched` gets the rectangle drawn.
    void Finish(OktRect* touched);

    const uint8_t* profile() const { return profile_; }
    int16_t profile_kind() const { return profile_kind_; }

    uint32_t color = 0;
    float opacity = 1.0f;
    FloaterRecord* layer = nullptr;

  private:
    friend SegmentStroker* new_segment_stroker(FloaterRecord* layer, int16_t kind, uint32_t color, float opacity);
    SegmentStroker() = default;

    uint32_t spare_ = 0;
    uint8_t* profile_ = nullptr;
    int16_t profile_kind_ = -1;
    int16_t spare16_ = 0;
    FloatVector2 previous_start_, previous_end_;
    float previous_start_width_ = 0, previous_end_width_ = 0;
    FloatVector2 previous_direction_, previous_bisector_;
    float previous_length_ = 0;
    bool has_previous_ = false;
};

// A stroker over the layer with the profile kind, colour and opacity (0..1),
// or null when memory is short. Freed with delete.
SegmentStroker* new_segment_stroker(FloaterRecord* layer, int16_t kind, uint32_t color, float opacity);
// Entry i of a profile of `kind` (1, 2 or 4): f(i / 4096) x 255, rounded.
uint8_t stroke_profile_entry(int16_t kind, int32_t i);
