// media/float_trig.h: trigonometry on doubles computed through the
// framework's 16.16 arithmetic, so that the distortion and rotation effects
// and the selection handles get exactly the framework's angles, and the small
// inverted marker that shows a point on the screen.
//
// Results carry fixed-point precision (about 1/65536), not float precision.
// User-interface thread only (the marker draws into the current port).
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct FixedPoint;

// The side of the marker square in pixels, centred on the point's pixel.
constexpr int16_t kPointMarkerSide = 5;

// A double as 16.16: trunc(v x 65536 + 0.5), so a negative value is
// truncated toward zero after the half is added. Arguments beyond +-32767
// saturate to +-32767.0 first, so the product always fits 32 bits.
OktFixed double_to_fixed_saturated(double v);

// The angle of (x, y) in radians, -pi to pi: OktFixATan2 of the two
// coordinates in 16.16, the 16.16 result / 65536. (0, 0) gives 0.
float atan2_float(double y, double x);
// The sine and cosine of an angle in radians: OktFracSin / OktFracCos of
// the angle in 16.16, the 2.30 result shifted right by 14 to 16.16, / 65536.
float sin_float(double angle);
float cos_float(double angle);

// The pixel of a 16.16 coordinate: (c + 0x8000) >> 16, arithmetic shift.
int16_t fixed_coordinate_pixel(int32_t c);
// The 5 x 5 square centred on the point's pixel (px, py): top py - 2,
// left px - 2, bottom py + 3, right px + 3.
OktRect point_marker_rect(const FixedPoint& point);
// Inverts point_marker_rect in the current port. Inverting the same point
// twice restores the screen, which is how callers erase the marker.
void invert_point_marker(const FixedPoint* point);
