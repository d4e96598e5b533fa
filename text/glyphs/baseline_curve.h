// text/glyphs/baseline_curve.h: the baseline curve a text layer sets its characters along.
//
// A chain of cubic segments from an origin, kept twice: the model curve (before rotation,
// the one stored) and the placed curve (rotated by the angle about the model origin and moved
// where the text lies). The placed curve is flattened into a polyline with unit tangents and
// cumulative lengths, along which MapPoint carries glyph outline points by arc length.
// Joints and, for the selected joint, its controls are edit handles.
//
// Point index p: 0 the origin, 3i + 1, 3i + 2, 3i + 3 control_point_1, control_point_2 and
// end_point of segment i. Handle ids: 0 .. n the joints; with joint s selected, n + 1 is
// control_point_2 of segment s - 1 and n + 2 control_point_1 of segment s.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "text/glyphs/edit_handles.h"
#include "toolkit/float_rect.h"
#include "toolkit/float_vector.h"
#include "toolkit/growable_array.h"
#include "toolkit/int_rect.h"

struct FloatAffine;
struct PixelMapView;

struct BezierSegment {
    FloatVector2 control_point_1; // leaving the previous joint
    FloatVector2 control_point_2; // entering end_point
    FloatVector2 end_point;
    int32_t flat_index = 0;  // index of end_point in the flattened points
    int32_t bezier_type = 0; // the joint at end_point: 1 smooth, 2 (and 0) corner
};

// The placed curve as a polyline: N >= 1 points, unit tangents and cumulative lengths.
struct FlattenedCurve {
    GrowableArray<FloatVector2> points;
    GrowableArray<FloatVector2> tangents;
    GrowableArray<float> lengths;

    FlattenedCurve();
    // From the origin through the segments with the tolerance; writes each segment's flat
    // index. False when memory ran out or the polyline would pass 65536 points.
    bool Build(const FloatVector2& origin, GrowableArray<BezierSegment>& segments, float tolerance);

  private:
    bool FlattenSegment(const FloatVector2& s, const FloatVector2& c1, const FloatVector2& c2,
                        const FloatVector2& e, float tolerance, int depth, float* length);
};

class DTCurveTransformation : public DTEditHandle {
  public:
    DTCurveTransformation();
    ~DTCurveTransformation() override;

    bool ResetToDefault();
    void MoveTo(const FloatVector2& point);
    FloatVector2 GetOrigin() const { return placed_origin_; }
    void MapPoint(const FloatVector2& p, FloatVector2* out, const FloatVector2& reference) const;
    bool Draw(PixelMapView& view, const IntRect& area, const FloatAffine& transform) const;
    void GetDrawBounds(FloatRect* out, float view_scale) const;
    void GetControlBounds(FloatRect* out) const;
    bool CopyFrom(const DTCurveTransformation& other);

    bool SetCurveMode(int32_t mode);
    int32_t curve_mode() const { return curve_mode_; }
    bool SetCentering(float centering);
    float centering() const { return centering_; }
    void SetAlignment(uint8_t code);
    void SetFixedAngle(float degrees);
    FloatVector2 fixed_direction() const { return fixed_direction_; }
    bool Rotate(double delta);
    bool ResetRotation();
    float angle() const { return angle_; }

    int32_t InsertJoint(const OktPoint& point);
    bool DeleteJoint(int32_t joint);
    bool SelectJoint(int32_t joint);
    int32_t selected_joint() const { return selected_joint_; }
    int32_t GetJointKind() const;
    bool SetJointKind(int32_t kind);

    int32_t SerializedSize() const;
    void Write(uint8_t*& cursor) const;
    // Reads one curve block from [cursor, end). False, with the curve unchanged and the
    // cursor where it was, for a block that runs past `end` or holds a non-finite number.
    bool Read(const uint8_t*& cursor, const uint8_t* end, bool floats_native);

    bool HandleMoved(int32_t id, const OktPoint& position, bool symmetric, bool toggle_kind) override;

    uint32_t SegmentCount() const { return model_.Count(); }
    const BezierSegment& PlacedSegment(uint32_t i) const { return placed_[i]; }
    const BezierSegment& ModelSegment(uint32_t i) const { return model_[i]; }
    FloatVector2 model_origin() const { return model_origin_; }
    const FlattenedCurve* flattened() const { return flattened_.get(); }

  private:
    void RebuildPlaced();
    void RebuildFlattened();
    void RebuildHandles();
    void SyncModelPoint(int32_t index);
    FloatVector2& PlacedPoint(int32_t index);
    FloatVector2& ModelPoint(int32_t index);
    FloatVector2 Joint(int32_t joint) const;
    bool AppendSegment(const BezierSegment& segment);
    bool InsertSegment(uint32_t at, const BezierSegment& segment);
    void RemoveSegment(uint32_t at);

    FloatVector2 placed_origin_;
    GrowableArray<BezierSegment> placed_{GrowableFill::Zero};
    FloatVector2 model_origin_;
    GrowableArray<BezierSegment> model_{GrowableFill::Zero};
    float angle_ = 0;
    std::unique_ptr<FlattenedCurve> flattened_;
    int32_t selected_joint_ = -1;
    int32_t curve_mode_ = 0;
    float centering_ = 0;
    FloatVector2 fixed_direction_{0, 1};
};
