// effects/growth_drawing.h: the Growth effect's drawing kit: thick
// polylines with round caps and round joins whose half-width tapers along
// each segment, anti-aliased (solid) or soft, drawn either into the top byte
// of a layer's second plane through the falloff table of the current brush
// profile, or into a pixel array as the primary colour mixed into white.
//
// Every covered pixel gets a coverage from 0 to 1 (1 on the centre line, 0
// at the edge), made an 8-bit value and kept where it is larger than what
// the pixel holds. Points, radii and directions are 16.16 in the target's
// pixel coordinates (x right, y down); a pixel (x, y) is sampled at the
// integer point (x, y). Rectangles are half-open pixel rectangles.
//
// One drawing is bound at a time, program-wide: by growth_target_plane (a
// layer) or growth_begin (an array), released by growth_draw_end. A chain is
// growth_draw_branch for each consecutive segment, then growth_end_stroke.
// The trailing `reserved` argument of the drawing calls is 0 in every call
// and means nothing else. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;

// Entries of the falloff table: entry i is the mask value for coverage i / 4096.
constexpr int32_t kFalloffEntries = 4097;

// The falloff table built for the current brush profile, or null when there
// is none (profiles 3, 5 and 6, or before the first build): the linear rule
// round(255 c) stands in.
const uint8_t* falloff_table();
// Builds the table for current_brush_profile() when the profile is 1 (about
// 255 t^2), 2 (about 255 (3 t^2 - 2 t^3)) or 4 (about 255 (1 - (1 - t)^2))
// and not the one it was built for; profiles 3, 5 and 6 free it; any other
// code is only remembered. A table that cannot be allocated stays absent.
void build_falloff_table();

// Binds the drawing to the top byte of `layer`'s second plane (its size;
// `document` is not used): its work row is allocated and, with `mask_mode`
// set, the falloff table built. The Growth effect binds with mask mode 1 and
// tint 0, the only binding drawn; rows of a plane the layer lacks are left
// alone. False, with the binding before kept, when there is no layer or the
// row cannot be allocated.
bool growth_target_plane(DocumentRecord* document, FloaterRecord* layer, uint8_t mask_mode, uint8_t tint);
// Binds the drawing to `pixels` (height rows of width pixels), which it
// fills with 0x00FFFFFF (white, top byte 0). Always true.
bool growth_begin(uint32_t* pixels, int16_t height, int16_t width);
// Frees the work row of a layer binding. The falloff table stays.
void growth_draw_end();

// The rectangle a tapered segment can touch (the boxes of its two end
// discs), clipped to the drawing area, without drawing: false when it lies
// outside the area.
bool growth_segment_bounds(FixedPoint start, FixedPoint end, int32_t start_radius, int32_t end_radius,
                           OktRect* rect, bool solid);
// One segment of a chain; its body is drawn by the next call (or by
// growth_end_stroke), once the mitre with the following segment is known.
// True with the touched rectangle in `rect` when something was drawn; a
// segment of length 0 draws nothing and is false.
bool growth_draw_branch(FixedPoint start, FixedPoint end, int32_t start_radius, int32_t end_radius,
                        OktRect* rect, bool solid, int32_t reserved);
// Ends the chain: the last body (its end cut square) and its end cap.
bool growth_end_stroke(OktRect* rect, bool solid, int32_t reserved);

// ---- The primitives. With `solid` every radius grows by 0.5 and the
// coverage becomes a one-pixel ramp at the edge; every radius is at least
// 0.5. Each returns false, drawing nothing, when its bounds lie outside the
// drawing area, and otherwise true with the clipped bounds in `rect`.

// The half of the disc round `centre` that `direction` (a unit vector) faces.
bool coverage_half_disc(FixedPoint centre, int32_t radius, FixedPoint direction, OktRect* rect, bool solid,
                        int32_t reserved);
// The part of the disc behind `new_direction` and ahead of
// `previous_direction`: the round join on the outer side of a turn.
bool coverage_join_wedge(FixedPoint centre, int32_t radius, FixedPoint new_direction,
                         FixedPoint previous_direction, OktRect* rect, bool solid, int32_t reserved);
// The body from `start` to `end`, its half-width going from `start_radius`
// to `end_radius`, cut at the start by the line through `start` across
// `start_normal` and at the end by the line through `end` across
// `end_normal`.
bool coverage_segment_body(FixedPoint start, FixedPoint end, FixedPoint start_normal, FixedPoint end_normal,
                           int32_t start_radius, int32_t end_radius, OktRect* rect, bool solid,
                           int32_t reserved);
