// toolkit/fixed_mapping.h: recorded coordinates mapped onto the current
// picture while a script replays.
//
// The mapping is part of the playback context, which decides whether to map
// at all. Products go through OktFixMul (rounded). The coordinates are
// recorded data, so sums that leave the 32-bit range saturate instead of
// wrapping, and 16-bit results are kept within the 16-bit range.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"
#include "toolkit/float_vector.h"

struct CircularList;
struct PathRecord;

struct FixedMapping {
    int32_t srcX = 0, srcY = 0;                 // origin in the recorded coordinates (16.16)
    int32_t scaleX = 0x10000, scaleY = 0x10000; // 16.16
    int32_t dstX = 0, dstY = 0;                 // origin in the current coordinates (16.16)

    // x = OktFixMul(x - srcX, scaleX) + dstX, y likewise.
    void MapPoint(FixedPoint& point) const;
    // Integer coordinates: h = (OktFixMul((h << 16) - srcX, scaleX) + dstX + 0x8000) >> 16,
    // v likewise; a result below 0 becomes 0, one past 32767 is 32767.
    void MapMacPoint(OktPoint& point) const;
    // Both corners by MapMacPoint.
    void MapMacRect(OktRect& rect) const;
    // Lengths: (OktFixMul(value << 16, scale) + 0x8000) >> 16, no origins.
    void ScaleH(int16_t& value) const;
    void ScaleV(int16_t& value) const;
    // Each coordinate through 16.16 (65536·v + 0.5 truncated), mapped as by
    // MapPoint, and back. A coordinate that is not finite leaves the point as
    // it is and answers false; finite ones past the 16.16 range saturate.
    [[nodiscard]] bool MapDoublePoint(DoublePoint& point) const;
    // Every point of the path's point list by MapPoint under the path's busy
    // mark, then every child path (defined with the paths, shapes/paths/).
    void MapShape(PathRecord* path) const;
    // MapShape for each active path (flag 0x2000) of a list of paths.
    void MapShapeList(CircularList* list) const;
};
