// fuzz/curve_transformation_fuzz.cpp: a text layer's baseline curve read from its stored
// block, in either float order. A curve that reads is mapped along, edited by its handles and
// written back; the block written must read again to the same size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "text/glyphs/baseline_curve.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool native = data[0] & 1;
    const int32_t mode = data[0] >> 1 & 3;
    // Exactly as long as the block, so that a read past it is seen.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    DTCurveTransformation curve;
    const uint8_t* cursor = bytes.data();
    if (!curve.Read(cursor, bytes.data() + bytes.size(), native))
        return 0;
    if (size_t(cursor - bytes.data()) != size_t(curve.SerializedSize()))
        std::abort();
    curve.SetCurveMode(mode);
    curve.SetCentering(0.5f);
    FloatVector2 out;
    for (float x = -300; x <= 300; x += 37)
        curve.MapPoint({x, x / 7}, &out, {x / 2, 0});
    curve.SelectJoint(int32_t(curve.SegmentCount() / 2));
    curve.MoveHandle(int32_t(curve.SegmentCount()) + 1, OktPoint{12, -40}, true, true);
    curve.InsertJoint(OktPoint{3, 150});
    curve.SetJointKind(1);
    curve.DeleteJoint(0);
    FloatRect bounds;
    curve.GetDrawBounds(&bounds, 2.0f);

    std::vector<uint8_t> written(size_t(curve.SerializedSize()));
    uint8_t* w = written.data();
    curve.Write(w);
    if (size_t(w - written.data()) != written.size())
        std::abort();
    // What was written reads again, unless an edit carried a point past the float range.
    bool finite = true;
    for (uint32_t i = 0; i < curve.SegmentCount(); ++i) {
        const BezierSegment& s = curve.ModelSegment(i);
        for (const FloatVector2& p : {s.control_point_1, s.control_point_2, s.end_point})
            finite = finite && std::isfinite(p.x - curve.model_origin().x) &&
                     std::isfinite(p.y - curve.model_origin().y);
    }
    DTCurveTransformation again;
    const uint8_t* r = written.data();
    const bool read = again.Read(r, written.data() + written.size(), false);
    if (read != finite || (read && again.SegmentCount() != curve.SegmentCount()))
        std::abort();
    return 0;
}
